#include "app/setwins.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/appwin.h"
#include "app/help.h"
#include "app/settings.h"
#include "canvas/annot/box.h"
#include "canvas/canvas.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdisk.h"
#include "canvas/base/viewprefs.h"
#include "dialogs/base/modal.h"
#include "dialogs/props/msprops.h"
#include "dialogs/netlist.h"
#include "dialogs/netnav.h"
#include "dialogs/props/netprops.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

StringColl texts(std::initializer_list<std::uint32_t> ids) {
  StringColl result;
  for (std::uint32_t id : ids) result.push_back(resourceText(id));
  return result;
}

// F1 and the Help buttons of these windows open each window's page while they run: the page
// of a window is its window id.
class HelpFor : public QObject {
 public:
  HelpFor(AppWindow& window, std::vector<int> windowIds)
      : iHelp(window.helpWindow()), iIds(std::move(windowIds)) {
    if (iHelp) qApp->installEventFilter(this);
  }
  ~HelpFor() override {
    if (iHelp) qApp->removeEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const int id = controlId(widget->window());
    if (std::find(iIds.begin(), iIds.end(), id) == iIds.end()) return false;
    iHelp->showPanel(id);
    return true;
  }

 private:
  HelpWindow* iHelp;
  std::vector<int> iIds;
};

}  // namespace

MSPreferences programDefaultsOf(const DefaultSettings& s) {
  MSPreferences v;
  v.diskType = s.iDefaultDisk;
  v.adapterType = s.iDefaultAdapter;
  v.drawerType = s.iDefaultDrawer;
  v.cableType = s.iDefaultCable;
  v.boxColor = s.iDefaultBoxColor;
  v.drawerPopulate = s.iDefaultDrawerPopulate != 0;
  v.showPortInfoPlanMode = s.iShowPortInfo != 0;
  v.showPortInfoLiveMode = s.iShowPortInfoLiveMode != 0;
  v.diskPlanMode = s.iDiskLabelTypes;
  v.diskLiveMode = s.iDiskLabelTypesLiveMode;
  v.adapterPlanMode = s.iAdapterLabelTypes;
  v.adapterLiveMode = s.iAdapterLabelTypesLiveMode;
  v.drawerPlanMode = s.iDrawerLabelTypes;
  v.drawerLiveMode = s.iDrawerLabelTypesLiveMode;
  v.pollingTime = s.iDefaultPollingTime;
  v.domains = s.iDefaultDomains;
  return v;
}

void storeProgramDefaults(DefaultSettings& s, const MSPreferences& v) {
  s.iDefaultDisk = v.diskType;
  s.iDefaultAdapter = v.adapterType;
  s.iDefaultDrawer = v.drawerType;
  s.iDefaultCable = v.cableType;
  s.iDefaultBoxColor = v.boxColor;
  s.iDefaultDrawerPopulate = v.drawerPopulate ? 1 : 0;
  s.iShowPortInfo = v.showPortInfoPlanMode ? 1 : 0;
  s.iShowPortInfoLiveMode = v.showPortInfoLiveMode ? 1 : 0;
  s.iDiskLabelTypes = v.diskPlanMode;
  s.iDiskLabelTypesLiveMode = v.diskLiveMode;
  s.iAdapterLabelTypes = v.adapterPlanMode;
  s.iAdapterLabelTypesLiveMode = v.adapterLiveMode;
  s.iDrawerLabelTypes = v.drawerPlanMode;
  s.iDrawerLabelTypesLiveMode = v.drawerLiveMode;
  s.iDefaultPollingTime = v.pollingTime;
  s.iDefaultDomains = v.domains;
  s.save();
}

NetworkImages& CanvasAccess::managementSet() { return iCanvas.managementSet(); }

StringColl CanvasAccess::labelTypes(LabelKind kind, bool planMode) const {
  switch (kind) {
    case LabelKind::disk:
      return planMode ? VDisk::planLabelTypes() : VDisk::liveLabelTypes();
    case LabelKind::adapter:
      return planMode ? VAdapter::planLabelTypes() : VAdapter::liveLabelTypes();
    case LabelKind::drawer:
      break;
  }
  return planMode ? texts({15577, 15579}) : texts({15580, 15578, 15579});
}

StringColl CanvasAccess::boxColorNames() const { return Box::colorNames(); }

bool CanvasAccess::forwardEvents() const { return iSettings.iDefaultForwardEvents != 0; }

MSPreferences CanvasAccess::programDefaults() const { return programDefaultsOf(iSettings); }

void CanvasAccess::storeProgramDefaults(const MSPreferences& values) {
  kovra::storeProgramDefaults(iSettings, values);
}

MSPreferences CanvasAccess::viewDefaults() const {
  using P = ViewPreferences;
  MSPreferences v;
  v.diskType = P::iMSDefaultDiskType;
  v.adapterType = P::iMSDefaultAdapterType;
  v.drawerType = P::iMSDefaultDrawerType;
  v.cableType = P::iMSDefaultCableType;
  v.boxColor = P::iMSDefaultBoxColor;
  v.drawerPopulate = P::iMSDrawerPopulateWithDisks != 0;
  v.showPortInfoPlanMode = P::iShowPortInfoPlanMode != 0;
  v.showPortInfoLiveMode = P::iShowPortInfoLiveMode != 0;
  v.diskPlanMode = P::iDiskViewPreferencesPlanMode;
  v.diskLiveMode = P::iDiskViewPreferencesLiveMode;
  v.adapterPlanMode = P::iAdapterViewPreferencesPlanMode;
  v.adapterLiveMode = P::iAdapterViewPreferencesLiveMode;
  v.drawerPlanMode = P::iDrawerViewPreferencesPlanMode;
  v.drawerLiveMode = P::iDrawerViewPreferencesLiveMode;
  return v;
}

void CanvasAccess::storeViewDefaults(const MSPreferences& v) {
  using P = ViewPreferences;
  P::iMSDefaultDiskType = v.diskType;
  P::iMSDefaultAdapterType = v.adapterType;
  P::iMSDefaultDrawerType = v.drawerType;
  P::iMSDefaultCableType = v.cableType;
  P::iMSDefaultBoxColor = v.boxColor;
  P::iMSDrawerPopulateWithDisks = v.drawerPopulate ? 1 : 0;
  P::iShowPortInfoPlanMode = v.showPortInfoPlanMode ? 1 : 0;
  P::iShowPortInfoLiveMode = v.showPortInfoLiveMode ? 1 : 0;
  P::iDiskViewPreferencesPlanMode = v.diskPlanMode;
  P::iDiskViewPreferencesLiveMode = v.diskLiveMode;
  P::iAdapterViewPreferencesPlanMode = v.adapterPlanMode;
  P::iAdapterViewPreferencesLiveMode = v.adapterLiveMode;
  P::iDrawerViewPreferencesPlanMode = v.drawerPlanMode;
  P::iDrawerViewPreferencesLiveMode = v.drawerLiveMode;
}

void CanvasAccess::applyViewPreferences() { iCanvas.applyViewPreferences(); }

bool CanvasAccess::planMode() const { return iCanvas.mode() == CM_Plan; }

StringColl CanvasAccess::visibleNetworkNames() const { return iCanvas.visibleNetworkNames(); }

void CanvasAccess::addToShowList(const StringColl& names) { iCanvas.addToShowList(names); }

void CanvasAccess::hideNetwork(Network& network) { iCanvas.hideNetwork(network); }

void CanvasAccess::highlightAdapters(const StringColl& entries) {
  iCanvas.highlightAdapters(entries);
}

void CanvasAccess::clearSelection() { iCanvas.select(nullptr); }

void showMSProperties(AppWindow& window, bool defaults) {
  ITrace::write("AppWindow::showMSProperties(IBase::Boolean)");
  CanvasAccess access(window.canvas(), window.settings());
  MSPropertiesWin properties(&window, MSPropertiesWin::titleFor(defaults));
  properties.setAppWindowPtrThis(&window);
  properties.setCanvasPtrThis(&access);
  properties.planModeState.setState(window.planMode());
  properties.kovraDefaultSettingsState.setState(defaults);
  properties.initializePart();
  HelpFor help(window, {MSPropertiesWin::kWindowId});
  runModal(properties, &window, 0);
}

void showNetworkList(AppWindow& window) {
  ITrace::write("AppWindow::showNetworkList()");
  CanvasAccess access(window.canvas(), window.settings());
  netListWindow list(access, &window);
  list.setAppWindowThis(&window);
  list.planModeState.setState(window.planMode());
  list.initializePart();
  HelpFor help(window, {netListWindow::kWindowId, StorageNetworkProperties::kWindowId});
  runModal(list, &window, 1);
}

void showNetworkNavigator(AppWindow& window) {
  ITrace::write("AppWindow::showNetworkNavigator()");
  CanvasAccess access(window.canvas(), window.settings());
  NetworkNavigator navigator(&window);
  navigator.setKovraCanvasThis(&window.canvas());
  navigator.setAppWindow1This(&window);
  navigator.planModeThis.setState(window.planMode());
  navigator.setNetworkCanvas(&access);
  const PictureSet& pictures = window.canvas().pictures();
  navigator.setPictures([&pictures](int id) { return pictures.keyed(id); });
  navigator.initializePart();
  HelpFor help(window, {NetworkNavigator::kWindowId, StorageNetworkProperties::kWindowId});
  runModal(navigator, &window, 0);
}

}  // namespace kovra
