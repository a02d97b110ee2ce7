// A discovery started from the real main window against the simulated agent: the window keeps
// turning while it runs, its progress window follows it and the results reach the set; a
// discovery that cannot reach any agent ends and frees the window again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "app/tests/livewindow.h"
#include "canvas/canvas.h"

namespace kovra {
namespace {

using test::adaptersIn;
using test::eventuallyGui;

class DiscoveryFromTheWindow : public test::LiveWindow {
 protected:
  // A live window with a new set of these hosts.
  void openLive(const std::vector<std::string>& hosts) {
    start({"-L"});
    newLiveSet(hosts);
    before = driver.opened().size();
  }

  std::size_t before = 0;  // windows opened before the discovery
};

TEST_F(DiscoveryFromTheWindow, RunsWhileTheWindowTurnsAndItsResultsReachTheSet) {
  serveFile("shared-loop.scn");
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
  serveFile("shared-loop.scn");
  closeProgressWhenDone();
  window->command(410);
  ASSERT_TRUE(
      eventuallyGui([&] { return driver.opened().size() == before + 2 && driver.depth() == 0; }));
  EXPECT_EQ(adaptersIn(window->managementSet()), 1u);
}

}  // namespace
}  // namespace kovra
