// A discovery that meets a powered-off host (agent/tests/ownnet.h: nothing at its address answers
// at all): it waits for it no longer than the call's time-out, leaves it out with its reason, and
// a kill while it waits cuts the wait off and logs no failure of the host.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "agent/tests/ownnet.h"
#include "core/eventlog.h"
#include "discover/tests/simfixture.h"
#include "model/host/host.h"

namespace discovertest {
namespace {

using agenttest::inOwnNetwork;
using agenttest::kOff;
using agenttest::OwnNetwork;

// The log's entries from `from` on that name the host.
std::vector<std::string> entriesOf(std::size_t from, const std::string& host) {
  std::vector<std::string> texts;
  const std::vector<LoggedEvent> entries = eventLog::instance().entries();
  for (std::size_t i = from; i < entries.size(); ++i)
    if (entries[i].text().find(host) != std::string::npos) texts.push_back(entries[i].text());
  return texts;
}

class PoweredOff : public SimulatedHosts {
 protected:
  // An open live set of the one powered-off host, lost as it is added.
  void openWithTheHostOff() {
    setRpcTimeoutBase(1);
    openSet({kOff});
    ASSERT_TRUE(set->host(kOff)->isMissing());
  }
};

// One call's time-out (a second here), not the port mapper's minute nor three attempts: a bound
// of twenty seconds holds on a loaded machine and fails either of those.
TEST_F(PoweredOff, ADiscoveryWaitsOneTimeOutAndLeavesTheHostOutWithItsReason) {
  inOwnNetwork([&](OwnNetwork&) {
    openWithTheHostOff();
    const auto start = std::chrono::steady_clock::now();
    set->discover(true, false);
    set->waitForDiscovery();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    const auto notReached = set->hostsNotReached();
    ASSERT_EQ(notReached.size(), 1u);
    EXPECT_EQ(notReached[0].first, kOff);
    EXPECT_EQ(notReached[0].second, "rpc: port mapper failure - timed out");
    EXPECT_TRUE(set->host(kOff)->isMissing());
    set->removeObserver(funnel);
    set.reset();
  });
}

// As a set opens with the host powered off: the host is not known lost yet (its connection test
// still waits), and the discovery opens its connection ahead while its version ask waits for
// that. The ask takes the opening's failure as its own: the discovery waits one time-out (ten
// seconds here), not one for the opening and another for the ask, and leaves the host out.
TEST_F(PoweredOff, ADiscoveryOfAHostNotKnownLostWaitsOneTimeOutForIt) {
  inOwnNetwork([&](OwnNetwork&) {
    setRpcTimeoutBase(10);
    set = std::make_unique<NetworkImages>(NetworkImages::liveMode);
    set->open();
    set->addObserver(funnel);
    ASSERT_NE(set->addHost(kOff), nullptr);
    ASSERT_FALSE(set->host(kOff)->isMissing());
    const auto start = std::chrono::steady_clock::now();
    set->discover(true, false);
    set->waitForDiscovery();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    const auto notReached = set->hostsNotReached();
    ASSERT_EQ(notReached.size(), 1u);
    EXPECT_EQ(notReached[0].second, "rpc: port mapper failure - timed out");
    EXPECT_TRUE(set->host(kOff)->isMissing());
    set->removeObserver(funnel);
    set.reset();
  });
}

// The time-out is an hour while the discovery asks: a kill that did not cut the query off would
// hold the test until its program's time-out stops it. The call cut off is no failure of the host.
TEST_F(PoweredOff, AKillCutsOffTheWaitForTheHostAndLogsNoFailureOfIt) {
  inOwnNetwork([&](OwnNetwork& network) {
    openWithTheHostOff();
    setRpcTimeoutBase(3600);
    const std::size_t logged = eventLog::instance().size();
    network.drain();  // the queries of the host's adding
    set->discover(true, false);
    EXPECT_FALSE(network.packetTo(17, 111).empty());
    set->killDiscover();
    set->waitForDiscovery();
    EXPECT_TRUE(set->discoveryKilled());
    EXPECT_EQ(entriesOf(logged, kOff), std::vector<std::string>());
    EXPECT_TRUE(set->hostsNotReached().empty());
    set->removeObserver(funnel);
    set.reset();
  });
}

}  // namespace
}  // namespace discovertest
