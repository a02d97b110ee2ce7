// The hosts window as the main window opens it: what OK starts (a discovery, asked for or not)
// and what any other close puts back, over sets whose hosts' agent is the simulated agent.
// The agent's wire types name a member "slots": they come before Qt's keyword macros.
#include "discover/tests/simfixture.h"
// (kept apart so that the include order stays)
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "app/launch.h"
#include "dialogs/hostswin.h"
#include "dialogs/testing/modaldriver.h"
#include "dialogs/tests/uitest.h"
#include "platform/trace.h"

namespace discovertest {
namespace {

using W = MSHostsWin;

struct Case {
  const char* what;
  bool plan;
  bool ok;             // OK, else Cancel
  bool full;           // the full-discovery choice, else topology only
  bool ask;            // command 420, else 415
  bool answer;         // the answer to the question
  bool running;        // a discovery of the main window's is running already
  bool forwardEvents;  // the settings' flag
  // What the case must come to.
  bool asked;
  bool discovered;
  bool runningAfter;
  bool hostKept;
};

// Adds the host in the window, chooses the kind of discovery and closes it.
void addAndClose(QDialog& d, const Case& c) {
  QTest::keyClicks(kovra::findControl<QWidget>(&d, W::kNameField), "127.0.0.3");
  QTest::mouseClick(kovra::findControl<QPushButton>(&d, W::kAddButton), Qt::LeftButton);
  // A live set's host is added once its agent has answered, in the background.
  auto& hosts = static_cast<W&>(d);
  ASSERT_TRUE(kovra::test::eventuallyGui([&] { return !hosts.checking(); }));
  kovra::findControl<QRadioButton>(&d, c.full ? W::kFullRadio : W::kTopologyRadio)
      ->setChecked(true);
  QTest::mouseClick(kovra::findControl<QPushButton>(&d, c.ok ? W::kOkButton : W::kCancelButton),
                    Qt::LeftButton);
}

class HostsLauncher : public SimulatedHosts {};

TEST_F(HostsLauncher, OkDiscoversWhatWasAddedAsAskedAndCancelPutsTheHostsBack) {
  serveFile("shared-loop.scn");
  const Case cases[] = {
      {"full, forwarding off", false, true, true, false, false, false, false,  //
       false, true, false, true},
      {"full, forwarding on", false, true, true, false, false, false, true,  //
       false, true, true, true},
      {"topology, forwarding on", false, true, false, false, false, false, true,  //
       false, true, false, true},
      {"asked, No", false, true, true, true, false, false, false,  //
       true, false, false, true},
      {"asked, Yes", false, true, true, true, true, false, false,  //
       true, true, true, true},
      {"asked, Yes, one running", false, true, true, true, true, true, false,  //
       true, false, true, true},
      {"Cancel", false, false, true, false, false, false, false,  //
       false, false, false, false},
      {"plan mode", true, true, true, true, true, false, false,  //
       false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetworkImages live(c.plan ? NetworkImages::planMode : NetworkImages::liveMode);
    live.open();
    ASSERT_NE(live.addHost("127.0.0.2"), nullptr);
    bool running = c.running;
    int asked = 0;
    HostInfoOwner owner{live,
                        nullptr,
                        c.plan,
                        running,
                        c.forwardEvents,
                        [&] {
                          ++asked;
                          return c.answer;
                        },
                        {}};
    kovra::test::ModalDriver driver;
    driver.then([&](QDialog& d) { addAndClose(d, c); });
    ITrace::Capture trace;
    showHostInfo(owner, c.ask);
    live.waitForDiscovery();

    EXPECT_EQ(driver.opened().front().className, "kovra::MSHostsWin");
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    EXPECT_EQ(live.firstPendingResults() != nullptr, c.discovered);
    EXPECT_EQ(running, c.runningAfter);
    const bool kept =
        std::count(live.hostNames().begin(), live.hostNames().end(), "127.0.0.3") == 1;
    EXPECT_EQ(kept, c.hostKept);
    EXPECT_TRUE(trace.contains(c.ok ? " MSHostWn OK was pressed" : " MSHostWn CANCEL was pressed"));
    EXPECT_TRUE(trace.contains(" Deleting MSHostWn"));
  }
}

TEST_F(HostsLauncher, CancelWithNothingChangedStillCompletesItsRollBack) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2"});
  bool running = false;
  HostInfoOwner owner{*set, nullptr, false, running, false, {}, {}};
  kovra::test::ModalDriver driver;  // the window is closed at once, as the frame would close it
  ITrace::Capture trace;
  showHostInfo(owner, false);
  EXPECT_TRUE(trace.contains(" MSHostWn CANCEL processing complete."));
  EXPECT_EQ(set->hostNames(), StringColl{"127.0.0.2"});
}

}  // namespace
}  // namespace discovertest
