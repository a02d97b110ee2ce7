#include "app/prefwins.h"

#include <algorithm>

#include "app/appwin.h"
#include "app/settings.h"
#include "canvas/canvas.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdisk.h"
#include "canvas/base/viewprefs.h"
#include "dialogs/base/modal.h"
#include "dialogs/viewnets.h"
#include "dialogs/viewpref.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

std::string firstOf(const StringColl& names) { return names.empty() ? std::string() : names[0]; }

// The program's default for a kind's first label line: the profile's, or the built-in one when
// the profile names none.
std::string defaultLabel(const StringColl& profile, const StringColl& builtIn) {
  return profile.empty() ? firstOf(builtIn) : profile[0];
}

}  // namespace

void putFirst(StringColl& preferences, const std::string& label) {
  if (label.empty()) return;
  preferences.erase(std::remove(preferences.begin(), preferences.end(), label), preferences.end());
  preferences.insert(preferences.begin(), label);
}

void showViewPreferences(AppWindow& window) {
  ITrace::write("AppWindow::showViewPreferences()");
  using P = ViewPreferences;
  const bool plan = window.planMode();
  const DefaultSettings& settings = window.settings();
  StringColl& disks = plan ? P::iDiskViewPreferencesPlanMode : P::iDiskViewPreferencesLiveMode;
  StringColl& adapters =
      plan ? P::iAdapterViewPreferencesPlanMode : P::iAdapterViewPreferencesLiveMode;
  int& ports = plan ? P::iShowPortInfoPlanMode : P::iShowPortInfoLiveMode;
  const StringColl diskTypes = plan ? VDisk::planLabelTypes() : VDisk::liveLabelTypes();
  const StringColl adapterTypes = plan ? VAdapter::planLabelTypes() : VAdapter::liveLabelTypes();

  ViewPreferencesWin preferences(&window);
  ViewPreferencesMediator& m = preferences.viewPreferencesMediator();
  m.diskLabelTypes = &diskTypes;
  m.adapterLabelTypes = &adapterTypes;
  m.diskLabel = firstOf(disks);
  m.adapterLabel = firstOf(adapters);
  m.defaultDiskLabel =
      plan ? defaultLabel(settings.iDiskLabelTypes, VDisk::defaultPlanLabelTypes())
           : defaultLabel(settings.iDiskLabelTypesLiveMode, VDisk::defaultLiveLabelTypes());
  m.defaultAdapterLabel =
      plan ? defaultLabel(settings.iAdapterLabelTypes, VAdapter::defaultPlanLabelTypes())
           : defaultLabel(settings.iAdapterLabelTypesLiveMode, VAdapter::defaultLiveLabelTypes());
  m.showPorts = ports != 0;
  m.defaultShowPorts = (plan ? settings.iShowPortInfo : settings.iShowPortInfoLiveMode) != 0;
  preferences.initializePart();
  runModal(preferences, &window, 0);
  if (!preferences.okPressed.state()) return;
  putFirst(disks, m.diskLabel);
  putFirst(adapters, m.adapterLabel);
  ports = m.showPorts ? 1 : 0;
  window.canvas().applyViewPreferences();
}

namespace {

// The set's network of that name; none when the set holds none.
Network* networkNamed(NetworkImages& set, const std::string& name) {
  try {
    return set.network(name);
  } catch (const IException&) {
    ITrace::write("AppWindow::showViewNetworks - " + name + " has left the set");
    return nullptr;
  }
}

}  // namespace

void showViewNetworks(AppWindow& window) {
  ITrace::write("AppWindow::showViewNetworks()");
  Canvas& canvas = window.canvas();
  const StringColl hidden = canvas.hiddenNetworkNames();
  const StringColl visible = canvas.visibleNetworkNames();
  ViewNetworksWin networks(&window);
  networks.viewNetworksMediator().hiddenNetworks = &hidden;
  networks.viewNetworksMediator().visibleNetworks = &visible;
  networks.planMode.setState(window.planMode());
  networks.initializePart();
  runModal(networks, &window, 0);
  if (!networks.okPressed.state()) return;
  // Each network is looked up again by its name: the set may have changed while the window ran
  // (a refresh merges discoveries meanwhile), and a network gone since is left out.
  NetworkImages& set = canvas.managementSet();
  for (const std::string& name : networks.viewNetworksMediator().networksToHide())
    if (Network* network = networkNamed(set, name)) canvas.hideNetwork(*network);
  StringColl show;
  for (const std::string& name : networks.viewNetworksMediator().networksToView())
    if (networkNamed(set, name)) show.push_back(name);
  if (!show.empty()) canvas.addToShowList(show);
}

}  // namespace kovra
