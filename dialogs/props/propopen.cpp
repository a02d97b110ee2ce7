#include "dialogs/props/propopen.h"

#include <QApplication>

#include "canvas/select/propif.h"
#include "dialogs/props/adprop.h"
#include "dialogs/props/dkprop.h"
#include "dialogs/base/gathmsg.h"
#include "dialogs/props/infoconn.h"
#include "dialogs/base/modal.h"

namespace kovra {

namespace {

bool mainWindowBusy() {
  ModalLockHook* hook = modalLockHook();
  return hook && hook->isMainWindowBusy();
}

class WaitPointer {
 public:
  WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitPointer() { restore(); }
  void restore() {
    if (iOn) QApplication::restoreOverrideCursor();
    iOn = false;
  }

 private:
  bool iOn = true;
};

// The device windows: filled for plan mode by their ready connections, then told the real mode.
template <class Window, class Iface>
void openDeviceWindow(Iface& iface, QWidget* mainWindow, bool planMode, QPoint near,
                      void (Window::*setIface)(Iface*), std::uint32_t title, std::uint32_t text,
                      std::uint32_t failure, const QString& windowTitle) {
  if (mainWindowBusy()) return;
  WaitPointer wait;
  if (!planMode && !iface.gatheredFullAttrs()) {
    refreshWithMessage(mainWindow, title, text, failure, [&iface] { iface.refresh(); });
  }
  Window window(mainWindow, windowTitle.isEmpty() ? Window::defaultTitle() : windowTitle);
  (window.*setIface)(&iface);
  window.initializePart();
  window.planMode.setState(planMode ? 1 : 0);
  wait.restore();
  runModalBesidePart(window, mainWindow, near, 1);
}

}  // namespace

void showAdapterProperties(VAdapterPropertiesInterface& adapter, QWidget* mainWindow, bool planMode,
                           QPoint near, const QString& title) {
  openDeviceWindow<AdapterPropWin>(adapter, mainWindow, planMode, near,
                                   &AdapterPropWin::setVAdapterPropertiesInterface, 15593, 15591,
                                   15592, title);
}

void showDiskProperties(VDiskInterfaceProxy& disk, QWidget* mainWindow, bool planMode, QPoint near,
                        const QString& title) {
  openDeviceWindow<DiskPropWin>(disk, mainWindow, planMode, near, &DiskPropWin::setVDiskProxy,
                                15596, 15594, 15595, title);
}

void showConnectionProperties(VConnectionPropertiesInterface& cable, QWidget* mainWindow,
                              bool planMode, QPoint near, const QString& title) {
  InfoConn window(mainWindow, title.isEmpty() ? InfoConn::defaultTitle() : title);
  window.setVConnectionPropertiesInterface1This(&cable);
  window.planMode.setState(planMode ? 1 : 0);
  window.initializePart();
  runModalBesidePart(window, mainWindow, near, 1);
}

void showEnclosureProperties(const EnclosureWindowSource& source, QWidget* mainWindow,
                             bool planMode, QPoint near, const QString& title) {
  if (mainWindowBusy()) return;
  WaitPointer wait;
  EnclosurePropertiesInterface& enclosure = *source.enclosure;
  if (!planMode && source.gatherFirst) {
    refreshWithMessage(mainWindow, 15599, 15597, 15598, [&enclosure] { enclosure.refresh(); });
  }
  EncPrpWn window(mainWindow, title.isEmpty() ? EncPrpWn::defaultTitle() : title);
  window.setManagementSet(source.managementSet);
  window.setEnclosurePropertiesInterface(&enclosure);
  window.setSlotReader(source.slots);
  window.setPictures(source.pictures);
  window.planModeThis.setState(planMode ? 1 : 0);
  window.liveEnclosureThis.setState(source.liveEnclosure ? 1 : 0);
  window.initializePart();
  wait.restore();
  runModalBesidePart(window, mainWindow, near, source.liveEnclosure ? 1 : 0);
}

}  // namespace kovra
