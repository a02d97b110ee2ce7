#include "dialogs/props/hostprop.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "dialogs/base/modal.h"
#include "dialogs/facades/hostfac.h"
#include "model/host/host.h"
#include "platform/exception.h"
#include "platform/notifier.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

QListWidget* listPage(QTabWidget* notebook, int id, std::uint32_t tabText, QWidget** page) {
  *page = new QWidget;
  GridPlacer g(*page);
  auto* list = g.place(id, new QListWidget, 0, 0);
  notebook->addTab(*page, qtext(tabText));
  return list;
}

}  // namespace

HostPropertiesWindow::HostPropertiesWindow(QWidget* owner, const QString& title)
    : BuilderWindow("HostPropertiesWindow", kWindowId, owner, title) {
  GridPlacer g(this);
  iNotebook = g.place(kNotebook, new QTabWidget, 0, 0, 2);
  auto* general = new QWidget;
  GridPlacer p(general);
  iName = p.field(kNameLabel, 7502, kName, 0, 0);
  iShortName = p.field(kShortNameLabel, 7503, kShortName, 0, 1);
  iDomain = p.field(kDomainLabel, 7504, kDomain, 0, 2);
  iAddress = p.field(kAddressLabel, 7505, kAddress, 0, 3);
  iType = p.field(kTypeLabel, 7506, kType, 0, 4);
  iState = p.field(kStateLabel, 7507, kState, 0, 5);
  p.expandColumn(1).expandRow(6);
  iNotebook->addTab(general, qtext(7501));
  QWidget* page = nullptr;
  iAdapters = listPage(iNotebook, kAdapters, 7508, &page);
  iLogicalDisks = listPage(iNotebook, kLogicalDisks, 7509, &iLogicalDisksPage);
  iDisks = listPage(iNotebook, kDisks, 7510, &page);
  iOk = g.place(kOkButton, makeButton(7511), 1, 1);
  iOk->setDefault(true);
  g.expandColumn(0).expandRow(0);
  resize(385, 442);
}

HostPropertiesWindow::~HostPropertiesWindow() {
  // Once detached, no call of the observer is in flight: it can go.
  if (iNamesWatch && iFacade) iFacade->stopWatchingNames(*iNamesWatch);
}

std::vector<ConnectionRow> HostPropertiesWindow::makeConnections() {
  return {
      {1, "(ready) to HostPropertiesMediator1(initMediator)", ready(), [this] { initMediator(); }},
      {2, "PushButton1(buttonClickEvent) to FrameWindow1(close)",
       signalOf(iOk, &QPushButton::clicked), [this] { accept(); }},
  };
}

void HostPropertiesWindow::initMediator() {
  IASSERT(iFacade != nullptr);
  // The names told on the resolver's thread are read here; the call only posts, as an observer
  // must not wait for the thread that detaches it.
  QPointer<HostPropertiesWindow> window(this);
  iNamesWatch = std::make_unique<IFunctionObserver>([window](const INotificationEvent& event) {
    if (event.notificationId() != Host::namesChangedId) return;
    QMetaObject::invokeMethod(
        qApp,
        [window] {
          if (window) guarded(window, [&] { window->namesCame(); });
        },
        Qt::QueuedConnection);
  });
  iFacade->watchNames(*iNamesWatch);
  // Names that came since the facade read them were told to no one.
  iFacade->readNamesAgain();
  const HostPropertiesFacade& f = *iFacade;
  iName->setText(QString::fromStdString(f.name()));
  showNames();
  iType->setText(QString::fromStdString(f.type()));
  iState->setText(QString::fromStdString(f.state()));
  fillList(iAdapters, f.adapters());
  fillList(iDisks, f.physicalDisks());
  fillList(iLogicalDisks, f.logicalDisks());
  // A planned host has no logical disks of its own to show.
  if (f.planMode()) iNotebook->removeTab(iNotebook->indexOf(iLogicalDisksPage));
}

void HostPropertiesWindow::showNames() {
  const HostPropertiesFacade& f = *iFacade;
  iShortName->setText(QString::fromStdString(f.shortName()));
  iDomain->setText(QString::fromStdString(f.domain()));
  iAddress->setText(QString::fromStdString(f.ipAddress()));
}

void HostPropertiesWindow::namesCame() {
  if (iFacade != nullptr && iFacade->readNamesAgain()) showNames();
}

void showHostProperties(NetworkImages& set, const std::string& hostName, QWidget* owner) {
  std::unique_ptr<HostPropertiesFacade> facade;
  try {
    facade = std::make_unique<HostPropertiesFacade>(set, hostName);
  } catch (const IException&) {
    ITrace::write(" Could not create host properties facade object.");
    showMessage(owner, 18205, resourceText(18206));
    return;
  }
  ITrace::write(" Creating/initing HostPropertiesWindow");
  HostPropertiesWindow window(owner);
  window.setHostPropertiesFacade(facade.get());
  ITrace::write(" Initialize HostPropertiesWindow ");
  window.initializePart();
  ITrace::write(" Show HostPropertiesWindow ");
  runModal(window, owner, 1);
}

}  // namespace kovra
