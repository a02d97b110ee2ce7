#include "dialogs/props/ldprop.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialogs/facades/ldfac.h"
#include "dialogs/base/gathmsg.h"
#include "dialogs/base/modal.h"
#include "model/disk/logdisk.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

LogicalDiskPropWin::LogicalDiskPropWin(QWidget* owner, const QString& title)
    : BuilderWindow("LogicalDiskPropWin", kWindowId, owner, title) {
  GridPlacer g(this);
  iName = g.field(kNameLabel, 6901, kName, 0, 0, 3);
  iHost = g.field(kHostLabel, 6902, kHost, 0, 1, 3);
  iType = g.field(kTypeLabel, 6903, kType, 0, 2, 3);
  iRaid = g.field(kRaidLabel, 6904, kRaid, 0, 3, 3);
  iCapacity = g.field(kCapacityLabel, 6905, kCapacity, 0, 4, 3);
  iState = g.field(kStateLabel, 6906, kState, 0, 5, 3);
  iRealState = g.field(kRealStateLabel, 6907, kRealState, 0, 6, 3);
  g.place(kAdaptersLabel, makeLabel(6908), 0, 7);
  iAdapters = g.place(kAdapters, new QListWidget, 1, 7, 3);
  g.place(kDisksLabel, makeLabel(6909), 0, 8);
  iDisks = g.place(kDisks, new QListWidget, 1, 8, 3);
  iIdentify = g.place(kIdentifyButton, makeButton(6910), 1, 9);
  iRefresh = g.place(kRefreshButton, makeButton(6911), 2, 9);
  iOk = g.place(kOkButton, makeButton(6912), 3, 9);
  iOk->setDefault(true);
  g.expandColumn(1).expandRow(8);
  resize(300, 345);
}

std::vector<ConnectionRow> LogicalDiskPropWin::makeConnections() {
  return {
      {1, "(ready) to LogDiskPropMediator1(initMediator)", ready(), [this] { initMediator(); }},
      {2, "PushButton1(buttonClickEvent) to LogDiskPropMediator1(identify)",
       signalOf(iIdentify, &QPushButton::clicked), [this] { identify(); }},
      {3, "PushButton2(buttonClickEvent) to LogDiskPropMediator1(refresh)",
       signalOf(iRefresh, &QPushButton::clicked), [this] { refresh(); }},
      {4, "PushButton3(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iOk, &QPushButton::clicked), [this] { accept(); }},
  };
}

void LogicalDiskPropWin::initMediator() {
  IASSERT(iFacade != nullptr);
  const LogDiskPropFacade& f = *iFacade;
  setText(iName, f.name());
  setText(iHost, f.hostName());
  setText(iType, f.type());
  setText(iRaid, f.raidLevel());
  setText(iCapacity, f.capacity());
  setText(iState, f.state());
  setText(iRealState, f.realState());
  fillList(iAdapters, f.adapters());
  fillList(iDisks, f.physicalDisks());
}

void LogicalDiskPropWin::identify() { iLamp.switchOn(); }

void LogicalDiskPropWin::switchLamps(bool on) { iFacade->setIdentify(on); }

void LogicalDiskPropWin::refresh() {
  LogDiskPropFacade* facade = iFacade;
  refreshWithMessage(this, 15602, 15600, 15601, [facade] { facade->refresh(); });
  facade->reload();
  initMediator();
}

void LogicalDiskPropWin::done(int result) {
  iLamp.switchOffOnClose(this);
  BuilderWindow::done(result);
}

void showLogicalDiskProperties(NetworkImages& set, const std::string& hostName,
                               const std::string& diskName, QWidget* owner) {
  ModalLockHook* hook = modalLockHook();
  if (hook && hook->isMainWindowBusy()) return;
  ITrace::write(" Create property facade for logicalDisk: " + hostName + ":" + diskName);
  std::unique_ptr<LogDiskPropFacade> facade;
  try {
    facade = std::make_unique<LogDiskPropFacade>(set, hostName, diskName);
  } catch (const IException&) {
    ITrace::write(" Could not create logical disk properties facade object.");
    showMessage(owner, 17600, resourceText(17601));
    return;
  }
  if (!facade->logicalDisk()->gatheredFullAttrs()) {
    LogDiskPropFacade* f = facade.get();
    refreshWithMessage(owner, 15602, 15600, 15601, [f] { f->refresh(); });
    facade->reload();
  }
  ITrace::write(" Creating/initing LogicalDisk PropertiesWindow");
  LogicalDiskPropWin window(owner);
  window.setLogDiskPropFacade(facade.get());
  ITrace::write(" Initialize Logical Disk PropertiesWindow ");
  window.initializePart();
  ITrace::write(" Show Logical Disk PropertiesWindow ");
  runModal(window, owner, 1);
}

}  // namespace kovra
