// Hosts that leave the watch while the event services poll, against the simulated agent: the
// hosts that stay are polled at every pass after, and nothing polls, or holds, the one gone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "discover/tests/simfixture.h"
#include "events/services/evntsvcs.h"
#include "model/host/host.h"
#include "mset/netimage.h"

namespace kovra {
namespace hostgone {
namespace {

using agentsim::RecordedCall;

// This program's simulated agents serve 127.0.67.x, where no other test program asks.
constexpr const char* kGoing = "127.0.67.2";
constexpr const char* kStaying = "127.0.67.3";

bool within(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::size_t callsAt(const std::vector<RecordedCall>& calls, const std::string& address) {
  std::size_t count = 0;
  for (const RecordedCall& call : calls) count += call.address == address ? 1 : 0;
  return count;
}

// Two hosts of the shared loop, added to a live set and not discovered (so that either may be
// removed), both watched by the set's services, whose passes the test starts itself.
class HostGone : public discovertest::SimulatedHosts {
 protected:
  void SetUp() override {
    SimulatedHosts::SetUp();
    agentsim::Scenario scenario =
        agentsim::Scenario::load(discovertest::scenarioPath("shared-loop.scn"));
    scenario.moveHost("127.0.0.2", kGoing);
    scenario.moveHost("127.0.0.3", kStaying);
    serve(scenario, true);
    openSet({kGoing, kStaying});
    auto owned = std::make_unique<EventServices>();
    services = owned.get();
    set->setEventServices(std::move(owned));
    services->setPollingInterval(EventServices::kPollingOff);
    ASSERT_NE(set->host(kGoing), nullptr);
  }

  // The calls of one pass.
  std::vector<RecordedCall> pass() {
    server->takeRecordedCalls();
    services->pollTick();
    EXPECT_TRUE(services->waitForPollEnd(std::chrono::minutes(1)));
    return server->takeRecordedCalls();
  }

  EventServices* services = nullptr;
};

// The host removed from the set while its round waits inside an agent call: the removal waits
// for the round, and the passes after ask the other host, never the one gone.
TEST_F(HostGone, AHostRemovedWhileItsRoundIsInAnAgentCallLeavesTheOthersPolled) {
  ASSERT_EQ(callsAt(pass(), kStaying), 1u);
  server->hold();
  services->pollTick();
  std::vector<RecordedCall> held;
  ASSERT_TRUE(within([&] {
    const std::vector<RecordedCall> more = server->takeRecordedCalls();
    held.insert(held.end(), more.begin(), more.end());
    return callsAt(held, kGoing) > 0 && callsAt(held, kStaying) > 0;
  }));
  std::thread remover([&] { set->removeHost(kGoing); });
  server->release();
  remover.join();
  ASSERT_TRUE(services->waitForPollEnd(std::chrono::minutes(1)));
  for (int i = 0; i < 3; ++i) {
    const std::vector<RecordedCall> calls = pass();
    EXPECT_EQ(callsAt(calls, kStaying), 1u) << "pass " << i;
    EXPECT_EQ(callsAt(calls, kGoing), 0u) << "pass " << i;
  }
}

// A host watched twice is forgotten with one forget: no pass asks it after, and once it is gone
// from the set nothing touches it.
TEST_F(HostGone, AHostWatchedTwiceThenForgottenIsNoLongerPolled) {
  Host* going = set->host(kGoing);
  services->watchHost(*going);
  services->forgetHost(*going);
  std::vector<RecordedCall> calls = pass();
  EXPECT_EQ(callsAt(calls, kGoing), 0u);
  EXPECT_EQ(callsAt(calls, kStaying), 1u);
  set->removeHost(kGoing);
  calls = pass();
  EXPECT_EQ(callsAt(calls, kGoing), 0u);
  EXPECT_EQ(callsAt(calls, kStaying), 1u);
}

}  // namespace
}  // namespace hostgone
}  // namespace kovra
