// Killing a discovery at each of its phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "discover/tests/simfixture.h"
#include "model/host/host.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

// Kills the set's discovery when the status text first becomes the given one.
class KillAt : public IObserver {
 public:
  KillAt(NetworkImages& set, std::string status) : iSet(set), iStatus(std::move(status)) {}
  void dispatchNotificationEvent(const INotificationEvent&) override {
    if (!iDone && iSet.statusText().find(iStatus) == 0) {
      iDone = true;
      iSet.killDiscover();
    }
  }
  bool done() const { return iDone; }

 private:
  NetworkImages& iSet;
  std::string iStatus;
  std::atomic<bool> iDone{false};
};

struct Phase {
  const char* name;
  std::uint32_t statusText;  // the status at which the kill is requested
};

class KillPhase : public SimulatedHosts, public testing::WithParamInterface<Phase> {};

TEST_P(KillPhase, AKilledDiscoveryReportsTheKillAndQueuesNothing) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  KillAt killer(*set, resourceText(GetParam().statusText));
  set->addObserver(killer);
  set->discover(true, false);
  set->waitForDiscovery();
  set->removeObserver(killer);
  ASSERT_TRUE(killer.done());
  EXPECT_EQ(set->pendingResultCount(), 0u);
  EXPECT_TRUE(set->discoveryKilled());
  EXPECT_FALSE(set->killRequested());
  const std::vector<std::string> ids = funnel.ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), NetworkImages::discoverKilledId), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), NetworkImages::discoverCompleteId), 0);
  EXPECT_EQ(ids.back(), NetworkImages::discoverKilledId);
  // The hosts stay with the set; what the run made died with its results.
  EXPECT_EQ(set->hosts().size(), 2u);
  for (Host* host : set->hosts()) EXPECT_TRUE(host->controllers().empty());

  // The window closes the killed discovery; the next one runs to its end.
  set->processDiscoverResults();
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iPhysicalDisks.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(EachPhase, KillPhase,
                         testing::Values(Phase{"Start", 12081}, Phase{"Resolving", 12077},
                                         Phase{"Attributes", 12076}, Phase{"HostBasedPass", 12248},
                                         Phase{"BasePass", 12251}),
                         [](const testing::TestParamInfo<Phase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SimulatedHosts, AKillBeforeTheRunBeginsIsForgotten) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  discoverController(*set).kill();  // before the run clears the flag
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iPhysicalDisks.size(), 8u);
}

TEST_F(SimulatedHosts, AKillRightAfterTheStartIsHonoured) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(set->discover(true, false), NetworkImages::DiscoverId());
  set->killDiscover();
  set->waitForDiscovery();
  EXPECT_TRUE(set->discoveryKilled());
  EXPECT_FALSE(set->killRequested());
  EXPECT_EQ(set->pendingResultCount(), 0u);
}

TEST_F(SimulatedHosts, ASecondDiscoverWhileOneRunsIsRefusedAtOnce) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(set->discover(true, false), NetworkImages::DiscoverId());
  EXPECT_EQ(set->discover(true, false), NetworkImages::DiscoverId());
  set->waitForDiscovery();
  // Ended, but the window has not closed it yet: it still runs for the window.
  EXPECT_TRUE(set->discoverRunning());
  EXPECT_EQ(set->discover(true, false), NetworkImages::DiscoverId());
  EXPECT_EQ(set->pendingResultCount(), 1u);
  set->processDiscoverResults();
  EXPECT_FALSE(set->discoverRunning());
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iPhysicalDisks.size(), 8u);
}

TEST_F(SimulatedHosts, ADiscoverIsRefusedWhileTheRunsThreadGoesOnAfterAnEarlyClose) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  HoldAt hold;
  set->addObserver(hold);
  ASSERT_NE(set->discover(true, false), NetworkImages::DiscoverId());
  hold.waitUntilHeld();
  set->processDiscoverResults();  // the window closes the discovery on an error report
  EXPECT_FALSE(set->discoverRunning());
  EXPECT_EQ(set->discover(true, false), NetworkImages::DiscoverId());
  hold.release();
  set->waitForDiscovery();
  set->removeObserver(hold);
  EXPECT_EQ(set->pendingResultCount(), 1u);
}

// The window may ask for the next run as soon as it has taken the last one's end, as the
// countdown's rediscovery does: the run's thread reports its end only once it has nothing else
// left to do, so the next run starts instead of being refused while that thread unwinds. The
// held thread, once let go, races the next discover: each ending is tried five times.
TEST_F(SimulatedHosts, TheNextDiscoverStartsOnceTheWindowHasTakenTheEnding) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  for (const bool killed : {false, true, false, true, false, true, false, true, false, true}) {
    SCOPED_TRACE(killed ? "killed" : "complete");
    HoldAt hold(killed ? NetworkImages::discoverKilledId : NetworkImages::discoverCompleteId);
    set->addObserver(hold);
    ASSERT_NE(set->discover(true, false), NetworkImages::DiscoverId());
    if (killed) set->killDiscover();
    hold.waitUntilHeld();
    set->processDiscoverResults();  // the window takes the end
    EXPECT_FALSE(set->discoverRunning());
    hold.release();
    const NetworkImages::DiscoverId next = set->discover(true, false);
    set->removeObserver(hold);
    EXPECT_NE(next, NetworkImages::DiscoverId());
    set->waitForDiscovery();
    if (next == NetworkImages::DiscoverId()) continue;
    ASSERT_EQ(set->pendingResultCount(), 1u);
    EXPECT_EQ(set->firstPendingResults()->iPhysicalDisks.size(), 8u);
    set->processDiscoverResults();
  }
}

}  // namespace
}  // namespace discovertest
