#pragma once
// What the management-set properties window decides without a display: the values it shows and
// stores (for the open set or for the program's defaults), the access to where they live, the
// domain-name rule of its domain list, and the ordered icon-label choices with their seven-line
// preview. GUI thread.

#include <array>
#include <string>

#include "model/fwd.h"

namespace kovra {

class NetworkImages;

// The values of one source: the program's defaults, or the open set with the view and
// annotation defaults its file carries.
struct MSPreferences {
  std::string diskType, adapterType, drawerType, cableType, boxColor;
  bool drawerPopulate = false;
  bool showPortInfoPlanMode = false, showPortInfoLiveMode = false;
  StringColl diskPlanMode, diskLiveMode;
  StringColl adapterPlanMode, adapterLiveMode;
  StringColl drawerPlanMode, drawerLiveMode;
  // Only the program's defaults carry these two; the set keeps its own.
  std::string pollingTime;
  StringColl domains;
};

enum class LabelKind { disk, adapter, drawer };

// Where the window reads and writes: the main window gives it over the canvas, the view
// defaults and the settings object. Stores never fail.
class MSPropertiesAccess {
 public:
  virtual ~MSPropertiesAccess() = default;
  virtual NetworkImages& managementSet() = 0;
  // The icon-label types a device kind offers in one mode, and the box colours.
  virtual StringColl labelTypes(LabelKind kind, bool planMode) const = 0;
  virtual StringColl boxColorNames() const = 0;
  // Whether the settings forward logged events as traps.
  virtual bool forwardEvents() const = 0;
  virtual MSPreferences programDefaults() const = 0;
  // Every value into the settings, and the profile written.
  virtual void storeProgramDefaults(const MSPreferences& values) = 0;
  virtual MSPreferences viewDefaults() const = 0;
  // Every value into the view and annotation defaults (not the polling time nor the domains).
  virtual void storeViewDefaults(const MSPreferences& values) = 0;
  // Every view drawn again with the preferences of the set's mode.
  virtual void applyViewPreferences() = 0;
};

// Whether the list holds the domain: the whole name, letters in any case.
bool holdsDomain(const StringColl& domains, const std::string& name);
// Whether the typed name may join the list: not held yet, two to four non-empty parts of
// letters, digits and hyphens between single dots, neither first nor last a hyphen.
bool checkDomainName(const StringColl& domains, const std::string& name);

// The chosen label types follow the list's selection (its selected texts in list order): those
// still selected keep their order, new ones are appended in list order, the others leave.
void followSelection(StringColl& preferences, const StringColl& selected);
// Lines 1 to 7 of an icon's label: the first seven preferences, the rest empty.
std::array<std::string, 7> previewLines(const StringColl& preferences);

// The number of networks the set shows: its default network counts only while it holds
// something.
std::size_t shownNetworkCount(const NetworkImages& set);

}  // namespace kovra
