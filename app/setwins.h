#pragma once
// The main window's launchers of the management-set properties window (commands 160: the open
// set, 162: the program's defaults), of the network list and of the network navigator (430),
// and what those windows reach through it: the canvas, the view defaults and the settings
// object. GUI thread.

#include <memory>

#include "dialogs/facades/msprefs.h"
#include "dialogs/facades/netfac.h"

namespace kovra {

class AppWindow;
class Canvas;
class DefaultSettings;

// The settings' values as the properties window shows them, and back.
MSPreferences programDefaultsOf(const DefaultSettings& settings);
void storeProgramDefaults(DefaultSettings& settings, const MSPreferences& values);

// The properties windows' way to the canvas and the settings.
class CanvasAccess : public MSPropertiesAccess, public NetworkCanvas {
 public:
  CanvasAccess(Canvas& canvas, DefaultSettings& settings) : iCanvas(canvas), iSettings(settings) {}

  NetworkImages& managementSet() override;
  StringColl labelTypes(LabelKind kind, bool planMode) const override;
  StringColl boxColorNames() const override;
  bool forwardEvents() const override;
  MSPreferences programDefaults() const override;
  void storeProgramDefaults(const MSPreferences& values) override;
  MSPreferences viewDefaults() const override;
  void storeViewDefaults(const MSPreferences& values) override;
  void applyViewPreferences() override;

  bool planMode() const override;
  StringColl visibleNetworkNames() const override;
  void addToShowList(const StringColl& names) override;
  void hideNetwork(Network& network) override;
  void highlightAdapters(const StringColl& entries) override;
  void clearSelection() override;

 private:
  Canvas& iCanvas;
  DefaultSettings& iSettings;
};

void showMSProperties(AppWindow& window, bool defaults);
void showNetworkList(AppWindow& window);
// The network navigator (command 430).
void showNetworkNavigator(AppWindow& window);

}  // namespace kovra
