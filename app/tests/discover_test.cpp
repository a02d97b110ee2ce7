// A discovery started from the real main window against the simulated agent: the window keeps
// turning while it runs, its progress window follows it and the results reach the set; a
// discovery that cannot reach any agent ends and frees the window again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "agent/agentcall.h"
#include "app/appwin.h"
#include "app/tests/apptest.h"
#include "canvas/canvas.h"
#include "dialogs/testing/modaldriver.h"
#include "events/eventlog.h"
#include "events/ui/discprog.h"
#include "events/ui/tests/uitest.h"
#include "model/network.h"
#include "mset/netimage.h"
#include "tools/agentsim/server.h"

namespace kovra {
namespace {

using test::eventuallyGui;

std::size_t adaptersIn(const NetworkImages& set) {
  std::size_t count = 0;
  for (const Network* network : set.allNetworks()) count += network->controllers().size();
  return count;
}

class DiscoveryFromTheWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed"; }
  void SetUp() override {
    setRpcTimeoutBase(5);
    setRpcTimeout(0);
    eventLog::instance().clear();
  }
  void TearDown() override {
    window.reset();
    server.reset();
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
  }
  void serve(const std::string& file) {
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    server = std::make_unique<agentsim::Server>(
        agentsim::Scenario::load(std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/" + file),
        options);
    server->start();
  }
  // A live window with a new set of these hosts.
  void openLive(const std::vector<std::string>& hosts) {
    window = std::make_unique<AppWindow>(std::vector<std::string>{"-L"},
                                         test::profileWithRules(test::testFolder()));
    window->command(105);  // the hosts window it opens is closed at once
    before = driver.opened().size();
    for (const std::string& host : hosts) ASSERT_NE(window->managementSet().addHost(host), nullptr);
  }
  // The progress window's step: OK once the discovery and its processing have ended. With
  // `heldTurns`, the agent holds its answers until the event loop has turned that often with the
  // discovery running, which it can only do when the discovery does not block the window.
  void closeProgressWhenDone(int heldTurns = 0) {
    if (heldTurns > 0) server->hold();
    driver.then([this, heldTurns](QDialog& dialog) {
      auto* progress = qobject_cast<discoverProgressWindow*>(&dialog);
      ASSERT_NE(progress, nullptr);
      auto* poll = new QTimer(&dialog);
      QObject::connect(poll, &QTimer::timeout, &dialog, [this, progress, poll, heldTurns] {
        if (turnsWhileOpen < heldTurns) {
          if (window->iDiscoveryRunning && ++turnsWhileOpen == heldTurns) server->release();
          return;
        }
        if (!progress->complete() || window->iDiscoveryRunning) return;
        poll->stop();
        progress->findControl<QPushButton>(6004)->click();
      });
      poll->start(5);
    });
  }

  test::ModalDriver driver;
  std::unique_ptr<agentsim::Server> server;
  std::unique_ptr<AppWindow> window;
  int turnsWhileOpen = 0;
  std::size_t before = 0;  // windows opened before the discovery
};

TEST_F(DiscoveryFromTheWindow, RunsWhileTheWindowTurnsAndItsResultsReachTheSet) {
  serve("shared-loop.scn");
  openLive({"127.0.0.2", "127.0.0.3"});
  closeProgressWhenDone(3);
  window->command(410);
  EXPECT_TRUE(window->iDiscoveryRunning);
  window->command(404);  // a second discovery is not started meanwhile
  ASSERT_TRUE(eventuallyGui([&] { return driver.opened().size() > before && driver.depth() == 0; }));
  EXPECT_EQ(driver.opened()[before].className, "kovra::discoverProgressWindow");
  EXPECT_EQ(driver.opened().size(), before + 1);
  EXPECT_EQ(turnsWhileOpen, 3);
  EXPECT_FALSE(window->iDiscoveryRunning);
  EXPECT_EQ(adaptersIn(window->managementSet()), 2u);
  // ... and are drawn: a view for each of the loop's devices.
  EXPECT_FALSE(window->canvas().visibleStore().bitmaps().empty());
  // A complete discovery with full attributes marks 410.
  EXPECT_TRUE(window->commandAction(410)->isChecked());
  EXPECT_FALSE(window->commandAction(404)->isChecked());
  // The monitor was opened by the start of the discovery.
  EXPECT_TRUE(eventuallyGui([&] { return !window->iEventMonitor.isNull(); }));
}

TEST_F(DiscoveryFromTheWindow, ADiscoveryReachingNoAgentEndsAndFreesTheWindow) {
  // A name that resolves nowhere: no agent can answer it, whatever other tests serve meanwhile
  // through the same port mapper.
  openLive({"no-such-host.invalid"});
  closeProgressWhenDone();
  window->command(404);
  ASSERT_TRUE(eventuallyGui([&] { return driver.opened().size() > before && driver.depth() == 0; }));
  EXPECT_FALSE(window->iDiscoveryRunning);
  EXPECT_FALSE(window->managementSet().discoverRunning());
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(adaptersIn(window->managementSet()), 0u);
  // The window takes the next discovery.
  window->managementSet().removeHost("no-such-host.invalid");
  ASSERT_NE(window->managementSet().addHost("127.0.0.2"), nullptr);
  serve("shared-loop.scn");
  closeProgressWhenDone();
  window->command(410);
  ASSERT_TRUE(
      eventuallyGui([&] { return driver.opened().size() == before + 2 && driver.depth() == 0; }));
  EXPECT_EQ(adaptersIn(window->managementSet()), 1u);
}

}  // namespace
}  // namespace kovra
