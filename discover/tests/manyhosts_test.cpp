// Discoveries of many hosts sharing loops two by two, as generated scenarios lay them out: every
// disk and cable is found, and the comparison of loop views asks only the hosts that see a loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "discover/tests/simfixture.h"
#include "model/network/network.h"
#include "tools/agentsim/answers.h"

namespace discovertest {
namespace {

struct Found {
  std::size_t disks = 0, cables = 0, unknowns = 0, adapters = 0;
};

Found foundIn(const NetworkImages& set) {
  Found found;
  for (Network* n : set.allNetworks()) {
    found.disks += n->physicalDisks().size();
    found.cables += n->connections().size();
    found.unknowns += n->unknowns().size();
    found.adapters += n->controllers().size();
  }
  return found;
}

class ManyHosts : public SimulatedHosts {
 protected:
  // Discovers every host of the scenario into a new set and merges what was found.
  void discoverEveryHost(const agentsim::Scenario& scenario, bool record = false) {
    serve(scenario, record);
    std::vector<std::string> hosts;
    for (const agentsim::Host& host : scenario.hosts) hosts.push_back(host.address);
    openSet(hosts);
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
  }
};

// The hosts and loops of four times the large scenario (64 hosts, 256 adapters on 128 shared
// loops), with fewer disks per loop so that the run stays short: the whole network is found and
// every other host's adapter is recognised.
TEST_F(ManyHosts, AFourTimesLargeDiscoveryFindsEveryDiskAndCableTheScenarioHolds) {
  const agentsim::Scenario scenario =
      agentsim::Scenario::parse(agentsim::generateScenario(64, 256, 1024));
  discoverEveryHost(scenario);
  const Found found = foundIn(*set);
  EXPECT_EQ(found.disks, 1024u);
  EXPECT_EQ(found.adapters, 256u);
  EXPECT_EQ(found.cables, scenario.cables.size());
  EXPECT_EQ(found.unknowns, 0u);
  EXPECT_TRUE(set->defaultNetwork()->physicalDisks().empty());
}

// The first word of a reply to a listing: its status.
std::int32_t statusOf(const std::vector<char>& reply) {
  if (reply.size() < 4) return -1;
  const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(reply[i])); };
  return std::int32_t(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
}

// The major type a listing's arguments name (its resource's type comes first: technology, major).
std::int32_t majorTypeAsked(const std::string& arguments) {
  if (arguments.size() < 8) return -1;
  const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(arguments[i])); };
  return std::int32_t(byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7));
}

// Every loop is compared, yet no host is asked for a loop it does not see: each listing of a loop
// the discovery makes is answered by the host it asks. Hosts with one or two adapters on a loop
// shared with a neighbour, and a host without adapters.
TEST_F(ManyHosts, NoHostIsAskedForTheListingOfALoopItDoesNotSee) {
  const agentsim::Scenario scenario = agentsim::Scenario::parse(
      agentsim::generateScenario(5, 12, 40) + "host 127.0.0.90\n");
  discoverEveryHost(scenario, true);
  const Found found = foundIn(*set);
  EXPECT_EQ(found.disks, 40u);
  EXPECT_EQ(found.cables, scenario.cables.size());
  EXPECT_EQ(found.unknowns, 0u);

  constexpr int kPrimaryConnected = 14;
  constexpr std::int32_t kBus = 10;
  agentsim::Answers answers(scenario);
  std::size_t loopListings = 0;
  for (const agentsim::RecordedCall& call : server->takeRecordedCalls()) {
    if (call.procedure != kPrimaryConnected || majorTypeAsked(call.arguments) != kBus) continue;
    ++loopListings;
    const agentsim::Host* host = scenario.hostByAddress(call.address);
    ASSERT_NE(host, nullptr) << call.address;
    std::vector<char> reply;
    ASSERT_TRUE(answers.answer(*host, kPrimaryConnected, call.arguments.data(),
                               call.arguments.size(), reply));
    EXPECT_EQ(statusOf(reply), agentsim::kSuccess) << "loop listing asked of " << call.address;
  }
  // Each of the six loops listed by both its hosts during the walk at least.
  EXPECT_GE(loopListings, 12u);
}

}  // namespace
}  // namespace discovertest
