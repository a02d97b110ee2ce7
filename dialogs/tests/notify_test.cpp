// The notification windows on the offscreen platform: they open, follow events posted from
// worker threads, and close as they should, also when the close comes before the window's modal
// run has started.
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

#include "dialogs/base/gathmsg.h"
#include "dialogs/base/modal.h"
#include "dialogs/events/autorfr.h"
#include "dialogs/events/discprog.h"
#include "dialogs/events/evmsg.h"
#include "dialogs/testing/modaldriver.h"
#include "dialogs/tests/uitest.h"
#include "platform/exception.h"

namespace kovra {
namespace {

using test::eventuallyGui;
using test::FakeHost;

class NotificationWindows : public test::CleanLock {
 protected:
  // The lock manager is the modal opener's hook, as in the program.
  ScopedModalLockHook hook{&WindowLockManager::instance()};
  FakeHost host;
};

TEST_F(NotificationWindows, DiscoverProgressFollowsTheDiscoveryFromItsThreadAndClosesOnOk) {
  discoverProgressWindow window(host, host.hostWindow());
  host.iDiscoverWindow = &window;
  EXPECT_EQ(window.windowTitle(), qtext(14189));
  auto* status = window.findControl<QLabel>(6008);
  auto* button = window.findControl<QPushButton>(6004);
  EXPECT_EQ(button->text(), qtext(14001));
  int result = -1;
  QTimer::singleShot(0, &window, [&] {
    // The discovery thread: progress, then complete; the window stays open until OK.
    std::thread discovery([target = QPointer<discoverProgressWindow>(&window)] {
      discoverProgressWindow::post(target, discoverProgressWindow::kProgress);
      discoverProgressWindow::post(target, discoverProgressWindow::kError);  // left alone
      discoverProgressWindow::post(target, discoverProgressWindow::kComplete);
    });
    discovery.join();
  });
  QTimer::singleShot(0, &window, [&] {
    ASSERT_TRUE(eventuallyGui([&] { return window.complete(); }));
    EXPECT_EQ(host.iCalls, std::vector<std::string>{"discoverComplete"});
    EXPECT_EQ(button->text(), qtext(14002));
    EXPECT_FALSE(window.findControl<Animation>(6006)->isRunning());
    // Processing: sent on the GUI thread.
    host.iProgress = "Processing complete";
    EXPECT_TRUE(window.dispatchDiscoverEvent(discoverProgressWindow::kProcessingStarted));
    EXPECT_FALSE(window.findControl<Animation>(6006)->isStill());
    EXPECT_TRUE(window.dispatchDiscoverEvent(discoverProgressWindow::kProcessingComplete));
    // Nothing goes on any more: the tick, not the busy ring.
    EXPECT_TRUE(window.findControl<Animation>(6006)->isStill());
    EXPECT_FALSE(window.noticeShown());  // the main window alone is open
    EXPECT_EQ(status->text(), "Processing complete");
    QTest::keyClick(&window, Qt::Key_Escape);  // not a way out
    EXPECT_TRUE(window.isVisible());
    button->click();
  });
  result = runModal(window, host.hostWindow(), 0);
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(locks.depth(), 0u);  // pushed for the run, popped after it
  EXPECT_FALSE(window.isVisible());
}

TEST_F(NotificationWindows, DiscoverProgressKillsThenShowsTheNoticeOnlyWhenDiscoveredDataIsOpen) {
  QWidget property;  // a property window of a discovered object is topmost
  const auto token = locks.push(&property, 1);
  {
    discoverProgressWindow window(host, &property);
    host.iDiscoverWindow = &window;
    window.command();
    window.command();  // pressed twice while running: both ask for the kill
    EXPECT_EQ(host.iCalls, (std::vector<std::string>{"killDiscover", "killDiscover"}));
    EXPECT_TRUE(window.dispatchDiscoverEvent(discoverProgressWindow::kKilled));
    EXPECT_TRUE(window.killed());
    EXPECT_TRUE(window.dispatchDiscoverEvent(discoverProgressWindow::kProcessingComplete));
    EXPECT_FALSE(window.noticeShown());  // killed: no notice
    EXPECT_FALSE(window.killed());
    // What was asked for was not done in full: the warning sign, not the tick.
    EXPECT_TRUE(window.findControl<Animation>(6006)->showsWarning());
  }
  EXPECT_TRUE(host.iDiscoverWindow.isNull());  // the destructor cleared it
  discoverProgressWindow window(host, &property);
  host.iProgress = "Done";
  EXPECT_TRUE(window.dispatchDiscoverEvent(discoverProgressWindow::kComplete));
  EXPECT_TRUE(window.dispatchDiscoverEvent(discoverProgressWindow::kVersionMismatch));
  EXPECT_TRUE(window.events());
  EXPECT_TRUE(window.dispatchDiscoverEvent(discoverProgressWindow::kProcessingComplete));
  EXPECT_TRUE(window.noticeShown());
  EXPECT_EQ(window.findControl<QLabel>(6008)->text(), "Done.");
  EXPECT_NE(window.findControl<QLabel>(6009), nullptr);
  EXPECT_FALSE(window.dispatchDiscoverEvent(discoverProgressWindow::kCompleteWithEvents));
  locks.pop(token);
}

TEST_F(NotificationWindows, ACloseBeforeTheModalRunStartsEndsTheRunAtOnce) {
  for (bool fromThread : {false, true}) {
    SCOPED_TRACE(fromThread ? "posted by a worker" : "on the GUI thread");
    discoverProgressWindow window(host, host.hostWindow());
    if (fromThread) {
      std::thread worker(
          [target = QPointer<NoticeWindow>(&window)] { NoticeWindow::closeFromAnyThread(target); });
      worker.join();
      QApplication::processEvents();  // the close arrives before the run
    } else {
      window.closeByProgram();
    }
    EXPECT_TRUE(window.closeRequested());
    runModal(window, host.hostWindow(), 0);  // returns: the run ends at once
    EXPECT_FALSE(window.isVisible());
  }
}

TEST_F(NotificationWindows, TheEventMessageClosesOnOkAndClearsTheMainWindowsMember) {
  auto* message = new eventMessage(host);
  host.iEventMessage = message;
  message->show();
  QTest::keyClick(message, Qt::Key_Escape);
  EXPECT_TRUE(message->isVisible());
  EXPECT_EQ(message->findControl<QLabel>(6060)->text(), qtext(14051));
  message->findControl<QPushButton>(6054)->click();
  ASSERT_TRUE(eventuallyGui([&] { return host.iEventMessage.isNull(); }));  // deleted on close
}

TEST_F(NotificationWindows, TheCountdownCountsPausesAndIsCancelled) {
  host.iAutoRefreshPending = true;
  host.iDiscoveryRunning = true;
  auto* countdown = new AutoRfrMsg(host);
  host.iAutoRefreshMessage = countdown;
  countdown->show();
  EXPECT_EQ(countdown->countText(), "35");
  countdown->startCountdown();
  AutoRefreshTimer* timer = countdown->timer();
  EXPECT_EQ(locks.autoRefreshTimer(), timer);
  EXPECT_TRUE(timer->isRunning());
  timer->tick();
  timer->tick();
  EXPECT_EQ(countdown->countText(), "33");
  // One sentence on one line, not pieces side by side.
  EXPECT_EQ(countdown->findControl<QLabel>(6055)->text(), "Refreshing in 33 seconds.");
  // A property refresh meanwhile pauses it.
  bool pausedDuringRefresh = false;
  EXPECT_TRUE(runGathering(
      host.hostWindow(), "Refresh", "Gathering", [&] { pausedDuringRefresh = !timer->isRunning(); },
      std::chrono::milliseconds(0)));
  EXPECT_TRUE(pausedDuringRefresh);
  EXPECT_TRUE(timer->isRunning());
  EXPECT_EQ(timer->remaining(), 33);
  QTest::keyClick(countdown, Qt::Key_Escape);  // the user's only way out is the button
  EXPECT_TRUE(countdown->isVisible());
  countdown->findControl<QPushButton>(6054)->click();
  EXPECT_FALSE(host.iAutoRefreshPending);
  EXPECT_FALSE(host.iDiscoveryRunning);
  EXPECT_EQ(locks.autoRefreshTimer(), nullptr);
  ASSERT_TRUE(eventuallyGui([&] { return host.iAutoRefreshMessage.isNull(); }));
  // A fresh countdown starts from the full delay again.
  AutoRfrMsg again(host);
  EXPECT_EQ(again.countText(), "35");
}

TEST_F(NotificationWindows, TheCountdownsZeroReachesItsObserverAndTheCloseComesAfterIt) {
  host.iAutoRefreshSeconds = 2;
  auto* countdown = new AutoRfrMsg(host);
  host.iAutoRefreshMessage = countdown;
  countdown->show();
  countdown->startCountdown();
  int refreshes = 0;
  // The main window at the zero: closes the window through the event loop.
  IFunctionObserver mainWindow([&](const INotificationEvent& e) {
    if (e.notificationId() != AutoRefreshTimer::autoRefreshId) return;
    ++refreshes;
    NoticeWindow::closeFromAnyThread(countdown);
  });
  countdown->timer()->addObserver(mainWindow);
  countdown->timer()->tick();
  countdown->timer()->tick();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(countdown->countText(), "0");
  ASSERT_TRUE(eventuallyGui([&] { return host.iAutoRefreshMessage.isNull(); }));
  EXPECT_EQ(locks.autoRefreshTimer(), nullptr);
}

TEST_F(NotificationWindows, TheGatherWindowStaysUntilTheWorkerClosesItAndIgnoresKeys) {
  std::atomic<bool> release{false};
  std::atomic<bool> shownAndKeysTried{false};
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(eventuallyGui([] {
      auto* modal = qobject_cast<gatherMessage*>(QApplication::activeModalWidget());
      return modal != nullptr && modal->isVisible();
    }));
    auto* window = qobject_cast<gatherMessage*>(QApplication::activeModalWidget());
    EXPECT_EQ(window->windowTitle(), "Refresh adapter");
    EXPECT_EQ(window->findControl<QLabel>(6073)->text(), "Gathering attributes");
    EXPECT_TRUE(window->animation()->isRunning());
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
      QTest::keyClick(window, key);
    EXPECT_TRUE(window->isVisible());
    shownAndKeysTried = true;
    release = true;
  });
  EXPECT_TRUE(runGathering(
      host.hostWindow(), "Refresh adapter", "Gathering attributes",
      [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      },
      std::chrono::milliseconds(0)));
  EXPECT_TRUE(shownAndKeysTried);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(locks.autoRefreshSuspended());
}

TEST_F(NotificationWindows, AGatheringThatFailsShowsTheErrorAfterTheWindowHasGone) {
  test::ModalDriver driver;  // records the windows; the gather window is left to its worker
  const auto step = [](QDialog& d) {
    if (qobject_cast<QMessageBox*>(&d) != nullptr) d.reject();
  };
  driver.then(step);
  driver.then(step);
  EXPECT_FALSE(runGathering(
      host.hostWindow(), "Refresh disk", "Gathering",
      [] { throw IAccessError("Communications failure for host h1"); },
      std::chrono::milliseconds(0)));
  ASSERT_GE(driver.opened().size(), 1u);
  EXPECT_EQ(
      driver.opened().back().text.find("Communications failure for host h1") != std::string::npos,
      true);
  EXPECT_EQ(driver.depth(), 0);
}

}  // namespace
}  // namespace kovra
