// Notifications reaching views: at once on the GUI thread, queued from any other thread, and never
// after the monitor is gone.
#include "canvas/base/viewmon.h"

#include <gtest/gtest.h>

#include <QThread>
#include <thread>

#include "canvas/tests/canvastest.h"

namespace kovra::test {
namespace {

struct Seen {
  std::vector<std::string> ids;
  bool offGuiThread = false;
};

ViewMonitor::Handler recorder(Seen& seen) {
  return [&seen](const INotificationId& id) {
    seen.ids.push_back(id);
    if (QThread::currentThread() != qtApp().thread()) seen.offGuiThread = true;
  };
}

TEST(ViewMonitor, HandsOnAtOnceOnTheGuiThread) {
  qtApp();
  INotifier model;
  model.enableNotification();
  Seen seen;
  ViewMonitor monitor(model, recorder(seen));
  model.notifyObservers("stateChangedId");
  EXPECT_EQ(seen.ids, std::vector<std::string>{"stateChangedId"});
}

TEST(ViewMonitor, QueuesNotificationsFromOtherThreadsToTheGuiThread) {
  qtApp();
  INotifier model;
  model.enableNotification();
  Seen seen;
  ViewMonitor monitor(model, recorder(seen));
  std::thread worker([&model] {
    model.notifyObservers("stateChangedId");
    model.notifyObservers("syncChangedId");
  });
  worker.join();
  EXPECT_TRUE(seen.ids.empty());  // nothing ran on the worker
  QCoreApplication::processEvents();
  EXPECT_EQ(seen.ids, (std::vector<std::string>{"stateChangedId", "syncChangedId"}));
  EXPECT_FALSE(seen.offGuiThread);
}

TEST(ViewMonitor, AQueuedNotificationNeverReachesAMonitorThatIsGone) {
  qtApp();
  INotifier model;
  model.enableNotification();
  Seen seen;
  auto monitor = std::make_unique<ViewMonitor>(model, recorder(seen));
  std::thread worker([&model] { model.notifyObservers("stateChangedId"); });
  worker.join();
  monitor.reset();
  QCoreApplication::processEvents();
  EXPECT_TRUE(seen.ids.empty());
  model.notifyObservers("stateChangedId");  // no longer observed
  EXPECT_TRUE(seen.ids.empty());
}

}  // namespace
}  // namespace kovra::test
