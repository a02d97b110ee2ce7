// Discovery's threads against each other and against the window: the one lock over a device's
// changes, the order of a kill, and threads that cannot be made. The run's hooks order the
// threads; nothing here waits for time to pass.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "discover/hooks.h"
#include "discover/tests/simfixture.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/host/intcont.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

// A simulated-host test whose set's discovery runs with the test's hooks.
class HookedHosts : public SimulatedHosts {
 protected:
  void useHooks() { discoverController(*set).setHooks(&hooks); }
  DiscoverHooks hooks;
};

// Calls what it is given at every notification of the set, from the notifying thread.
class Watcher : public IObserver {
 public:
  explicit Watcher(std::function<void(const INotificationEvent&)> seen) : iSeen(std::move(seen)) {}
  void dispatchNotificationEvent(const INotificationEvent& event) override { iSeen(event); }

 private:
  std::function<void(const INotificationEvent&)> iSeen;
};

// A thread starter that refuses threads of one kind once `allowed` of them were made.
struct Refusing {
  DiscoverHooks::Thread refused;
  int allowed;
  std::shared_ptr<std::atomic<int>> made = std::make_shared<std::atomic<int>>(0);

  std::thread operator()(DiscoverHooks::Thread kind, std::function<void()> body) const {
    if (kind == refused && (*made)++ >= allowed)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  }
};

// In the base pass a logical disk that has no members yet links the ones its agent lists now
// (connection building, under the result set's lock) while the other host's worker stores values
// into those same disks. Every store must be made under the lock connection building takes.
TEST_F(HookedHosts, AWorkerStoresADevicesValuesOnlyUnderTheLockConnectionBuildingTakes) {
  agentsim::Scenario scenario = agentsim::Scenario::load(scenarioPath("shared-loop.scn"));
  const std::vector<agentsim::Member> members = scenario.members;
  scenario.members.clear();  // the walk meets r5 without members
  serve(scenario);
  openSet({"127.0.0.2", "127.0.0.3"});
  // The members appear as the base pass begins, before its workers start.
  const std::string basePass = resourceText(12251);
  std::atomic<bool> restored{false};
  Watcher restore([&](const INotificationEvent&) {
    if (!restored && set->statusText().find(basePass) == 0) {
      restored = true;
      server->update([&members](agentsim::Scenario& s) { s.members = members; });
    }
  });
  set->addObserver(restore);

  std::mutex seenLock;
  std::map<std::string, int> stores, unguarded;  // by pass
  hooks.storingValues = [&](const NetworkResource&) {
    DiscoverResults* results = discoverController(*set).results();
    // Another thread asks for the lock connection building takes: it must be held now.
    const bool free = std::async(std::launch::async, [results] {
                        if (!results->iLock.try_lock()) return false;
                        results->iLock.unlock();
                        return true;
                      }).get();
    std::lock_guard<std::mutex> lock(seenLock);
    const std::string pass = DiscoverController::phaseText();
    ++stores[pass];
    if (free) ++unguarded[pass];
  };
  useHooks();
  DiscoverResults* r = discover();
  set->removeObserver(restore);
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(restored);
  ASSERT_EQ(r->iLogicalDisks.size(), 1u);
  EXPECT_EQ(r->iLogicalDisks.elements()[0]->physicalDisks().size(), 4u);  // linked in the pass
  std::lock_guard<std::mutex> lock(seenLock);
  EXPECT_GT(stores[resourceText(12248)], 0);  // the host-based pass
  EXPECT_GT(stores[basePass], 0);
  EXPECT_EQ(unguarded, (std::map<std::string, int>{}));
}

// The run clears the set's kill request when it reports the kill. A request raised after the
// engine's signal could arrive after that and outlive the run it was meant for.
TEST_F(HookedHosts, AKillRequestEndsWithTheRunItKilled) {
  openSet({});
  HoldAt hold;
  set->addObserver(hold);
  // Between the engine's signal and the return of killDiscover the run sees the kill and ends.
  hooks.killSignalled = [&] {
    hold.release();
    set->waitForDiscovery();
  };
  useHooks();
  set->discover(true, false);
  hold.waitUntilHeld();
  set->killDiscover();
  set->removeObserver(hold);
  EXPECT_TRUE(set->discoveryKilled());
  EXPECT_FALSE(set->killRequested());
}

TEST_F(HookedHosts, ADiscoveryThreadThatCannotBeMadeLeavesNoRunBehind) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  hooks.startThread = Refusing{DiscoverHooks::Thread::discovery, 0};
  useHooks();
  EXPECT_EQ(set->discover(true, false), NetworkImages::DiscoverId());  // refused, not thrown
  EXPECT_FALSE(set->discoverRunning());
  hooks.startThread = nullptr;
  DiscoverResults* r = discover();  // the next one is not refused as if one ran
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iPhysicalDisks.size(), 8u);
}

struct WorkerThreads {
  const char* name;
  int made;  // the pool threads that can be made
};

void PrintTo(const WorkerThreads& c, std::ostream* out) { *out << c.name; }

// When the pool cannot have the threads it asks for, the threads it has (or the run's own)
// serve every host: the attribute phase ends, and with every value.
class RefusedWorkers : public HookedHosts, public testing::WithParamInterface<WorkerThreads> {};

TEST_P(RefusedWorkers, StillServeEveryHost) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  hooks.startThread = Refusing{DiscoverHooks::Thread::worker, GetParam().made};
  useHooks();
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(int{discoverController(*set).threadsMade()}, GetParam().made);
  ASSERT_EQ(r->iPhysicalDisks.size(), 8u);
  for (PhysicalDisk* d : r->iPhysicalDisks) {
    EXPECT_EQ(d->aliasHosts().size(), 2u) << d->resourceId().Rid;  // both hosts' values
    EXPECT_EQ(d->getAttribute(RDE_RealState), "3") << d->resourceId().Rid;
    EXPECT_FALSE(d->type().empty()) << d->resourceId().Rid;
  }
  PhysicalDisk* d1 = r->iPhysicalDisks.find(ResourceId(1, 7, 2, "d1"));
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->name("127.0.0.2"), "hdisk2");
  EXPECT_EQ(d1->name("127.0.0.3"), "hdisk10");
  for (IntController* a : r->iAdapters) EXPECT_FALSE(a->type().empty()) << a->resourceId().Rid;
}

INSTANTIATE_TEST_SUITE_P(Pool, RefusedWorkers,
                         testing::Values(WorkerThreads{"NoThread", 0},
                                         WorkerThreads{"OneThread", 1}),
                         [](const testing::TestParamInfo<WorkerThreads>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace discovertest
