// What discovery, the event poller, the event log and the countdown tell the main window. The
// observer runs on the notifying thread and does no more than post (or, on the GUI thread, call)
// the reaction; every window is touched on the GUI thread only.
//
// The discovery's progress events are queued to the main window in the order they come and
// handed to the progress window there. The start event is queued ahead of them and opens the
// progress window before the window's modal run takes the next one, so the discovery thread
// never has to wait for the window to exist.

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <utility>
#include <vector>

#include "app/appbridge.h"
#include "app/appwin.h"
#include "app/pictures.h"
#include "canvas/canvas.h"
#include "core/eventlog.h"
#include "dialogs/base/modal.h"
#include "dialogs/base/winlock.h"
#include "dialogs/events/autorfr.h"
#include "dialogs/events/autotimer.h"
#include "dialogs/events/discprog.h"
#include "dialogs/events/eventmon.h"
#include "dialogs/events/evmsg.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

void AppWindow::onGui(std::function<void()> work) {
  if (QThread::currentThread() == thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Posted events go through the main window's queue, behind the start event; sent ones (from the
// GUI thread, inside processing) reach the progress window at once.
void AppWindow::forwardToProgressWindow(int event, bool send) {
  auto deliver = [this, event] {
    if (discoverProgressWindow* window = iDiscoverWindow.data())
      window->dispatchDiscoverEvent(event);
  };
  if (send && QThread::currentThread() == thread()) {
    deliver();
    return;
  }
  QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
}

void AppWindow::clearDiscoveryFlags() {
  iAutoRefreshPending = false;
  iDiscoveryRunning = false;
}

namespace {

// How a discovery notification reaches the progress window: its event, whether it is sent (on
// the GUI thread, at once) or posted, and whether it ends the discovery's flags.
struct ProgressRow {
  const INotificationId* id;
  const char* trace;
  int event;
  bool send;
  bool clearsFlags;
};

const ProgressRow kProgressRows[] = {
    {&NetworkImages::discoverProgressId,
     " AppWindow - dispatchNotificationEvent - discover progress - posting to iDiscoverWindow...",
     discoverProgressWindow::kProgress, false, false},
    {&NetworkImages::versionMismatchId,
     " AppWindow - dispatchNotificationEvent - discover complete - posting to iDiscoverWindow...",
     discoverProgressWindow::kVersionMismatch, true, true},
    {&NetworkImages::discoverCompleteId,
     " AppWindow - dispatchNotificationEvent - discover complete - posting to iDiscoverWindow...",
     discoverProgressWindow::kComplete, false, false},
    {&NetworkImages::discoverErrorId,
     " AppWindow - dispatchNotificationEvent - discover Error - posting to iDiscoverWindow...",
     discoverProgressWindow::kError, false, true},
    {&NetworkImages::discoverKilledId,
     " AppWindow - dispatchNotificationEvent - discover Killed - posting to iDiscoverWindow...",
     discoverProgressWindow::kKilled, false, false},
    {&NetworkImages::discoverCompleteWithEventsId,
     " AppWindow - dispatchNotificationEvent - discover complete with events - posting to "
     "iDiscoverWindow...",
     discoverProgressWindow::kCompleteWithEvents, false, true},
    {&NetworkImages::processingStartedId,
     " AppWindow - dispatchNotificationEvent - processing started - posting to iDiscoverWindow...",
     discoverProgressWindow::kProcessingStarted, true, false},
    {&NetworkImages::processingCompleteId,
     " AppWindow - dispatchNotificationEvent - processing complete - posting to iDiscoverWindow...",
     discoverProgressWindow::kProcessingComplete, true, true},
};

}  // namespace

void AppWindow::notified(const INotificationEvent& event) {
  const INotificationId& id = event.notificationId();
  if (id == NetworkImages::discoverStartedId) {
    ITrace::write(
        " AppWindow - dispatchNotificationEvent - discover started - posting to AppWindow...");
    QMetaObject::invokeMethod(
        this, [this] { dispatchDiscoverEvent(ID_DISCOVER_STARTED); }, Qt::QueuedConnection);
    return;
  }
  for (const ProgressRow& row : kProgressRows) {
    if (id != *row.id) continue;
    ITrace::write(row.trace);
    forwardToProgressWindow(row.event, row.send);
    if (row.clearsFlags) clearDiscoveryFlags();
    return;
  }
  if (id == NetworkImages::processingCompleteWithEventsId) {
    ITrace::write(
        " AppWindow - dispatchNotificationEvent - processing complete - posting to "
        "iDiscoverWindow...");
    onGui([this] { processingCompleteWithEvents(); });
  } else if (id == NetworkImages::topologyEventId) {
    ITrace::write(" AppWindow - dispatchNotificationEvent - topology event ...");
    agentChange(
        ID_TOPOLOGY_EVENT,
        " AppWindow - dispatchNotificationEvent - topology event - closing iDiscoverWindow ...",
        " AppWindow - dispatchNotificationEvent - posting appWindow topology event ...");
  } else if (id == NetworkImages::hostLostId) {
    // No agent reported a change: the host stopped answering (or never did), which the event log
    // tells and the drawing shows out of step. The change window's "the agents reported a
    // change, discover again" would be untrue, and a discovery would only leave the host out;
    // its return, a topology event, is told as a change.
    ITrace::write(" AppWindow - dispatchNotificationEvent - host lost ...");
  } else if (id == NetworkImages::logicalDiskEventId) {
    ITrace::write(" AppWindow - dispatchNotificationEvent - logical disk event ...");
    agentChange(
        ID_LOGICAL_DISK_EVENT,
        " AppWindow - dispatchNotificationEvent - logical disk event - closing iDiscoverWindow ...",
        " AppWindow - dispatchNotificationEvent - posting appWindow logical event ...");
  } else if (id == NetworkImages::errorLogEventId) {
    ITrace::write(" AppWindow - dispatchNotificationEvent - error log event ...");
    agentChange(
        ID_ERROR_LOG_EVENT,
        " AppWindow - dispatchNotificationEvent - error event - closing iDiscoverWindow ...",
        " AppWindow - dispatchNotificationEvent - posting appWindow error log event ...");
  } else if (id == eventLog::eventLogged) {
    ITrace::write(" AppWindow - dispatchNotificationEvent - eventLog::eventLogged event ...");
    const std::uint8_t category = eventLog::instance().currentEvent().category();
    if (category == 10 || category == 11 || category == 20 || category == 21) {
      if (iEventIconId != 8209)
        changeEventIcon(
            8209,
            " AppWindow - dispatchNotificationEvent - changing event status icon to error ...");
    } else if (iEventIconId == 8201) {
      changeEventIcon(
          8208, " AppWindow - dispatchNotificationEvent - changing event status icon to new ...");
    }
  } else if (id == eventLog::logCleared) {
    ITrace::write(" AppWindow - dispatchNotificationEvent - eventLog::logCleared event ...");
    if (iEventIconId != 8201)
      changeEventIcon(
          8201, " AppWindow - dispatchNotificationEvent - changing event status icon to normal...");
  } else if (id == AutoRefreshTimer::autoRefreshId) {
    onGui([this] { endOfCountdown(); });
  }
}

// The member changes at once (any thread); the button's picture on the GUI thread.
void AppWindow::changeEventIcon(int picture, const char* trace) {
  if (trace != nullptr) ITrace::write(trace);
  iEventIconId = picture;
  onGui([this] {
    if (QAction* button = commandAction(8201)) button->setIcon(toolIcon(iEventIconId));
  });
}

void AppWindow::processingCompleteWithEvents() {
  if (iSettings->iDefaultForwardEvents != 0) {
    iAutoRefreshPending = true;
    iDiscoveryRunning = false;
    if (discoverProgressWindow* window = iDiscoverWindow.data()) window->closeByProgram();
    startAutoRefresh();
    return;
  }
  forwardToProgressWindow(discoverProgressWindow::kVersionMismatch, true);
  clearDiscoveryFlags();
}

void AppWindow::agentChange(int event, const char* closingTrace, const char* postingTrace) {
  if (iDiscoverWindow) {
    ITrace::write(closingTrace);
    NoticeWindow::closeFromAnyThread(QPointer<NoticeWindow>(iDiscoverWindow.data()));
  }
  ITrace::write(postingTrace);
  QMetaObject::invokeMethod(
      this, [this, event] { dispatchDiscoverEvent(event); }, Qt::QueuedConnection);
}

void AppWindow::startAutoRefresh() {
  if (!iAutoRefreshMessage) {
    auto* message = new AutoRfrMsg(*this);
    iAutoRefreshMessage = message;
    message->timer()->addObserver(*iBridge);
  }
  AutoRfrMsg* message = iAutoRefreshMessage.data();
  message->show();
  message->activateWindow();
  message->startCountdown();
}

void AppWindow::endOfCountdown() {
  QMetaObject::invokeMethod(
      this, [this] { command(412); }, Qt::QueuedConnection);
  try {
    WindowLockManager::instance().lockTopWindow(this);
  } catch (const IException&) {
    // No window to hold: the refresh goes on all the same.
  }
  // This runs inside the timer's own notification: the window, which owns the timer, goes once
  // the notification has returned.
  if (AutoRfrMsg* message = iAutoRefreshMessage.data()) message->closeAfterZero();
}

bool AppWindow::dispatchDiscoverEvent(int event) {
  switch (event) {
    case ID_DISCOVER_STARTED:
      ITrace::write(" AppWindow - dispatchDiscoverEvent - discover started...");
      QMetaObject::invokeMethod(
          this, [this] { command(505); }, Qt::QueuedConnection);
      discoverStarted();
      return true;
    case ID_TOPOLOGY_EVENT:
      ITrace::write(" AppWindow - dispatchDiscoverEvent - topologyEvent...");
      changeEvent("topologyEvent", " AppWindow - topologyEvent...",
                  " AppWindow - topologyEvent - creating event message Window...");
      return true;
    case ID_LOGICAL_DISK_EVENT:
      ITrace::write(" AppWindow - dispatchDiscoverEvent - logicalDiskEvent...");
      changeEvent("logicalDiskEvent", " AppWindow - logicalDiskEvent...",
                  " AppWindow - logicalDiskEvent - creating event message Window...");
      return true;
    case ID_ERROR_LOG_EVENT:
      ITrace::write(" AppWindow - dispatchDiscoverEvent - errorLogEvent...");
      changeEvent("errorEvent", " AppWindow - errorEvent...",
                  " AppWindow - errorEvent - creating event message Window...");
      return true;
    default:
      return false;
  }
}

void AppWindow::discoverStarted() {
  ITrace::write("AppWindow::discoverStarted()");
  if (eventMessage* message = iEventMessage.data()) {
    ITrace::write("closing the event message window.");
    message->closeByProgram();
  }
  if (iAutoRefreshPending) cancelCanvasAction();
  ITrace::write(" opening discover progress window...");
  WindowLockManager& locks = WindowLockManager::instance();
  const bool heldDisabled = locks.locked();
  QWidget* owner = heldDisabled ? this : locks.topWindow();
  if (owner == nullptr) owner = this;
  discoverProgressWindow window(*this, owner);
  iDiscoverWindow = &window;
  // An automatic refresh waits for nobody: its window closes itself, and its result stays in
  // the event log and on the status line.
  const bool unattended = iUnattendedDiscovery;
  if (unattended) window.closeWhenProcessed();
  // Exit's key reaches the program from the window too.
  if (QAction* exit = commandAction(190)) window.addAction(exit);
  // Over another modal window (disabled to bring this one forward) it runs modally too, above it.
  if (owner == this && !heldDisabled && QApplication::activeModalWidget() == nullptr)
    runDiscoverWindow(window);
  else
    runModal(window, owner, 0);
  if (heldDisabled) locks.unlockTopWindow();
  if (unattended) statusBar()->showMessage(QString::fromStdString(progressMessage()));
  if (const int next = std::exchange(iCommandAfterDiscovery, 0)) {
    QMetaObject::invokeMethod(
        this, [this, next] { command(next); }, Qt::QueuedConnection);
  }
}

// The discovery's window leaves the main window's File menu to the user, with Close and Exit in
// it, which cut the discovery off (a click on the menu bar, its key in either window). The rest of
// the main window waits for the window to go, as under a modal window: every other command, the
// drawing, the bars and the event monitor. When the window goes with the keyboard, the keyboard
// goes back to the main window, not to a window that opened meanwhile.
void AppWindow::runDiscoverWindow(QDialog& window) {
  std::vector<std::pair<QAction*, bool>> heldActions;
  for (const auto& [id, action] : iActions)
    if (id != 130 && id != 190) heldActions.emplace_back(action, action->isEnabled());
  const QList<QAction*> menus = menuBar()->actions();
  for (qsizetype i = 1; i < menus.size(); ++i)
    heldActions.emplace_back(menus[i], menus[i]->isEnabled());
  std::vector<std::pair<QWidget*, bool>> heldWidgets;
  for (QWidget* w :
       {centralWidget(), static_cast<QWidget*>(iToolBar), static_cast<QWidget*>(iPaletteBar)})
    if (w != nullptr) heldWidgets.emplace_back(w, w->isEnabled());
  for (auto& [action, enabled] : heldActions) action->setEnabled(false);
  for (auto& [w, enabled] : heldWidgets) w->setEnabled(false);
  iHeldByDiscovery = true;
  if (eventmon* monitor = iEventMonitor.data()) monitor->setEnabled(false);
  if (!menus.isEmpty()) {
    QAction* file = menus.front();
    auto* openFile = new QAction(&window);
    openFile->setShortcut(QKeySequence::mnemonic(file->text()));
    connect(openFile, &QAction::triggered, this, [this, file] {
      activateWindow();
      menuBar()->setActiveAction(file);
    });
    window.addAction(openFile);
  }
  // Asked as the window goes, so that a window the closing itself brings forward (the automatic
  // refresh's countdown) keeps the keyboard.
  connect(&window, &QDialog::finished, this, [this, &window] {
    if (QGuiApplication::focusWindow() == window.windowHandle() && isVisible()) activateWindow();
  });
  runLeavingOwnerOpen(window, this, 0);
  iHeldByDiscovery = false;
  for (auto& [action, enabled] : heldActions) action->setEnabled(enabled);
  for (auto& [w, enabled] : heldWidgets) w->setEnabled(enabled);
  if (eventmon* monitor = iEventMonitor.data()) monitor->setEnabled(true);
}

void AppWindow::changeEvent(const char* name, const char* first, const char* creation) {
  ITrace::write(std::string("AppWindow::") + name + "()");
  ITrace::write(first);
  if (iSettings->iDefaultForwardEvents == 0 && !iAutoRefreshPending) {
    if (!iEventMessage) {
      ITrace::write(creation);
      iEventMessage = new eventMessage(*this);
    }
    iEventMessage->show();
    iEventMessage->activateWindow();
    return;
  }
  if (iAutoRefreshPending || iDiscoveryRunning) return;
  iAutoRefreshPending = true;
  cancelCanvasAction();
  if (!iAutoRefreshMessage)
    ITrace::write(
        " AppWindow - topologyEvent - creating event message Window in auto refresh mode...");
  startAutoRefresh();
}

// The canvas merges what the discovery found and draws it.
void AppWindow::processDiscover() { iCanvas->processDiscover(); }

void AppWindow::endOfDiscovery(const char* function, const char* calling) {
  ITrace::write(function);
  ITrace::write(calling);
  setCursor(Qt::WaitCursor);
  processDiscover();
  unsetCursor();
  updateEmptySetHint();
}

void AppWindow::discoverComplete() {
  endOfDiscovery("AppWindow::discoverComplete()",
                 " AppWindow - discover Complete - calling process Discover...");
  updateDiscoverMenu();
  ITrace::write(" AppWindow - discover Complete - returned from process Discover...");
}

void AppWindow::discoverKilled() {
  endOfDiscovery("AppWindow::discoverKilled()",
                 " AppWindow - discover Killed - calling process Discover...");
  ITrace::write(" AppWindow - discover Killed - returned from process Discover...");
}

void AppWindow::discoverError() {
  endOfDiscovery("AppWindow::discoverError()",
                 " AppWindow - discover Error - calling process Discover...");
  ITrace::write(" AppWindow - discover Error - returned from process Discover...");
  clearDiscoveryFlags();
  updateDiscoverMenu();
}

void AppWindow::discoverCompleteWithEvents() {
  endOfDiscovery("AppWindow::discoverCompleteWithEvents()",
                 " AppWindow - discoverCompleteWithEvents - calling processDiscover...");
  updateDiscoverMenu();
  ITrace::write(" AppWindow - discoverCompleteWithEvents - return from processDiscover...");
}

void AppWindow::killDiscover() {
  ITrace::write("AppWindow::killDiscover()");
  ITrace::write(" AppWindow - kill discover - calling networkImage::killDiscover...");
  setCursor(Qt::WaitCursor);
  managementSet().killDiscover();
  ITrace::write(" AppWindow - discover Killed - returned from networkImage::killDiscover...");
}

void AppWindow::postTopologyEvent() {
  QMetaObject::invokeMethod(
      this, [this] { dispatchDiscoverEvent(ID_TOPOLOGY_EVENT); }, Qt::QueuedConnection);
}

std::string AppWindow::progressMessage() const { return managementSet().statusText(); }

bool AppWindow::gatherFullAttrs() const { return managementSet().gatherFullAttrs() != 0; }

bool AppWindow::discoveryWhole() const { return managementSet().discoveryWhole(); }

void AppWindow::locateDevice(const std::string& deviceId) { iCanvas->locateDevice(deviceId); }

void AppWindow::updateDiscoverMenu() {
  iLastDiscoverFull = managementSet().lastGatheredFullAttrs() != 0;
  if (iLastDiscoverFull) {
    check(410, true);
    check(404, false);
  } else {
    check(410, false);
    if (iSettings->iDefaultForwardEvents == 0) check(404, true);
  }
}

void AppWindow::cancelCanvasAction() {
  if (iCanvas->cancelConnection()) return;
  if (iCanvas->cancelGroupSelect()) return;
  if (iCanvas->cancelBox()) return;
  iCanvas->cancelMove();
}

}  // namespace kovra
