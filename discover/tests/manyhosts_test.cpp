// Discoveries of many hosts sharing loops two by two, as generated scenarios lay them out: every
// disk and cable is found, and the comparison of loop views asks only the hosts that see a loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "core/llwire.h"
#include "discover/tests/simfixture.h"
#include "model/disk/physdisk.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/host/host.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "mset/tests/planset.h"
#include "platform/testing/textlines.h"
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

// Four times the large scenario, with fewer disks per loop.
agentsim::Scenario fourTimesLarge() {
  return agentsim::Scenario::parse(agentsim::generateScenario(64, 256, 1024));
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
  const agentsim::Scenario scenario = fourTimesLarge();
  discoverEveryHost(scenario);
  const Found found = foundIn(*set);
  EXPECT_EQ(found.disks, 1024u);
  EXPECT_EQ(found.adapters, 256u);
  EXPECT_EQ(found.cables, scenario.cables.size());
  EXPECT_EQ(found.unknowns, 0u);
  EXPECT_TRUE(set->defaultNetwork()->physicalDisks().empty());
}

// The disks asked by host address (each a disk's identifier), for each list of attributes asked
// of disks: a host's base pass asks every disk of its list for the disks' base attributes, and its
// host-based pass asks every disk it sees for the host-based ones.
using DisksByHost = std::map<std::string, std::multiset<std::string>>;
std::map<std::vector<int>, DisksByHost> disksAsked(
    const std::vector<agentsim::RecordedCall>& calls) {
  std::map<std::vector<int>, DisksByHost> asked;
  for (const agentsim::RecordedCall& call : calls) {
    if (call.procedure != LL_GETATTR) continue;
    llwire::Decoded<ll_getattr_args> args(xdr_ll_getattr_args);
    if (!args.decode(call.arguments.data(), call.arguments.size())) continue;
    const ll_attr_id_list& ids = args->attributes;
    const std::vector<int> list(ids.ll_attr_id_list_val,
                                ids.ll_attr_id_list_val + ids.ll_attr_id_list_len);
    const ll_resource_id_list& resources = args->resources;
    for (u_int i = 0; i < resources.ll_resource_id_list_len; ++i) {
      const ll_resource_id& resource = resources.ll_resource_id_list_val[i];
      if (resource.type.MajorType != 7) continue;
      asked[list][call.address].insert(
          std::string(resource.rid.ll_rid_val, resource.rid.ll_rid_len));
    }
  }
  return asked;
}

// Each host's base pass is given the resources that host discovered, and no other host's: at four
// times the large scenario, where every loop is seen by two hosts, the disks' base attributes are
// asked of each disk's discovering host alone, once.
TEST_F(ManyHosts, EachHostIsAskedForTheDisksItDiscoveredAndNoOthers) {
  discoverEveryHost(fourTimesLarge(), true);
  DisksByHost discovered;
  std::size_t disks = 0;
  for (Network* n : set->allNetworks())
    for (PhysicalDisk* d : n->physicalDisks()) {
      discovered[d->discoverHost()->agentAccess().hostName()].insert(d->resourceId().Rid);
      ++disks;
    }
  ASSERT_EQ(disks, 1024u);
  const auto asked = disksAsked(server->takeRecordedCalls());
  ASSERT_FALSE(asked.empty());
  // The base attributes are one of the lists asked; the host-based ones are asked of both hosts.
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                          [&](const auto& list) { return list.second == discovered; }));
}

// The first line where two saved sets differ, the save time aside; "" when none does.
std::string savedDifference(const std::string& one, const std::string& other) {
  return test::firstDifference(test::withoutSaveTime(test::readWhole(one)),
                               test::withoutSaveTime(test::readWhole(other)));
}

// Whether the set, saved, reopened from its file saves the bytes it was read from: save, open,
// save, open, save; the first line where the last two saves differ, "" when none does.
std::string reopenedDifference(NetworkImages& set) {
  const std::string discovered = test::saveSet(set, "discovered.kls");
  NetworkImages once(NetworkImages::liveMode);
  test::loadSet(once, discovered);
  const std::string first = test::saveSet(once, "reopened.kls");
  once.close();
  NetworkImages twice(NetworkImages::liveMode);
  test::loadSet(twice, first);
  const std::string second = test::saveSet(twice, "reopened-again.kls");
  twice.close();
  return savedDifference(first, second);
}

// At four times the large scenario a set reopened from its file saves the bytes it was read
// from.
TEST_F(ManyHosts, AFourTimesLargeSetReopenedSavesTheSameBytes) {
  discoverEveryHost(fourTimesLarge());
  EXPECT_EQ(reopenedDifference(*set), "");
}

// A site whose disks sit in enclosures, three to a loop of eight loops: each disk is found in the
// slot of the enclosure its bay names, each enclosure holds its blank fillers, every cable is found
// once, and the set reopened saves the same bytes.
TEST_F(ManyHosts, ASiteInEnclosuresIsFoundWithEachDiskInItsBayAndReopensToTheSameBytes) {
  const agentsim::Scenario scenario =
      agentsim::Scenario::parse(agentsim::generateScenario(8, 16, 240, true));
  discoverEveryHost(scenario);
  const Found found = foundIn(*set);
  EXPECT_EQ(found.disks, 240u);
  EXPECT_EQ(found.cables, scenario.cables.size());
  EXPECT_EQ(found.unknowns, 0u);
  EXPECT_TRUE(set->defaultNetwork()->physicalDisks().empty());
  // Where the scenario's bays put each disk and blank: enclosure identifier and slot.
  std::map<std::string, std::pair<std::string, int>> bayOf;
  std::map<std::pair<std::string, int>, int> blanks;
  for (const agentsim::Bay& bay : scenario.bays) {
    const std::string enclosure = scenario.resources[bay.enclosure].rid;
    if (bay.device)
      bayOf[scenario.resources[*bay.device].rid] = {enclosure, bay.slot};
    else
      ++blanks[{enclosure, bay.slot}];
  }
  ASSERT_EQ(bayOf.size(), 240u);
  EXPECT_EQ(set->smartDrawers().size(), 24u);
  std::map<std::pair<std::string, int>, int> blanksFound;
  for (Network* n : set->allNetworks()) {
    for (PhysicalDisk* disk : n->physicalDisks()) {
      const Slot* slot = disk->slot();
      ASSERT_NE(slot, nullptr) << disk->resourceId().Rid;
      EXPECT_EQ(std::make_pair(slot->drawer().resourceId().Rid, slot->number()),
                bayOf[disk->resourceId().Rid])
          << disk->resourceId().Rid;
    }
    for (Blank* blank : n->blanks())
      if (const Slot* slot = blank->slot())
        ++blanksFound[{slot->drawer().resourceId().Rid, slot->number()}];
  }
  EXPECT_EQ(blanksFound, blanks);
  EXPECT_EQ(reopenedDifference(*set), "");
}

// The set's own block as saved: its hosts, its networks in order with the default one among them,
// and its monitor list. The counters (every object a discovery makes takes the next number of
// its kind, twins included) and the save time are left out.
std::vector<std::string> setBlock(const std::string& file) {
  std::vector<std::string> block;
  for (const std::string& line : test::linesOf(test::readWhole(file))) {
    if (line.rfind("}", 0) == 0) break;
    if (line.find("Count: ") == std::string::npos && line.rfind("iLastSaveTime: ", 0) != 0)
      block.push_back(line);
  }
  return block;
}

// The networks' names in the order the set holds them.
std::vector<std::string> networkNames(const NetworkImages& set) {
  std::vector<std::string> names;
  for (const Network* n : set.allNetworks()) names.push_back(n->name());
  return names;
}

// The saved stanzas of one kind, in the order they were written.
std::vector<std::string> stanzasOf(const std::string& file, const std::string& kind) {
  std::vector<std::string> stanzas;
  bool inside = false;
  for (const std::string& line : test::linesOf(test::readWhole(file))) {
    if (line == "object_type: " + kind) inside = true;
    if (inside) stanzas.push_back(line);
    if (line.rfind("}", 0) == 0) inside = false;
  }
  return stanzas;
}

// A rediscovery that finds the network as it was gives the set back its networks as they were:
// the same names in the same order, the default one where it was, so the set's block saves as
// before; and each host keeps its adapters in the order it listed them. Five hosts on six loops
// show it.
TEST_F(ManyHosts, AnUnchangedRediscoveryKeepsTheSetsNetworksAndTheHostsAdaptersInTheirOrder) {
  discoverEveryHost(agentsim::Scenario::parse(agentsim::generateScenario(5, 12, 40)));
  const std::vector<std::string> names = networkNames(*set);
  const std::string before = test::saveSet(*set, "discovered.kls");
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  EXPECT_EQ(networkNames(*set), names);
  const std::string after = test::saveSet(*set, "rediscovered.kls");
  EXPECT_EQ(test::firstDifference(setBlock(before), setBlock(after)), "");
  EXPECT_EQ(test::firstDifference(stanzasOf(before, "Host"), stanzasOf(after, "Host")), "");
}

// What a merge may change of the set's disks and cables, one line each, sorted: a disk's
// identifier, state, marks, values and each host's record; a cable's ends, state and marks.
std::vector<std::string> disksAndCables(const NetworkImages& set) {
  std::vector<std::string> lines;
  auto valuesOf = [](const AttributeColl& values) {
    std::string text;
    for (const Attribute& value : values) text += " " + value.name() + "=" + value.valueString();
    return text;
  };
  for (Network* n : set.allNetworks()) {
    for (PhysicalDisk* d : n->physicalDisks()) {
      std::string line = d->resourceId().asString() + " " + d->stateText() +
                         (d->isNew() ? " new" : "") + valuesOf(d->attributes());
      for (Host* host : d->aliasHosts())
        line += " | " + host->resourceId().asString() + valuesOf(d->attrs(*host));
      lines.push_back(line);
    }
    for (Connection* c : n->connections()) {
      std::string ends[] = {c->leftDevice()->resourceId().asString() + ":" +
                                std::to_string(c->portNumber(c->leftDevice())),
                            c->rightDevice()->resourceId().asString() + ":" +
                                std::to_string(c->portNumber(c->rightDevice()))};
      std::sort(std::begin(ends), std::end(ends));
      lines.push_back(ends[0] + " - " + ends[1] + " " + c->stateText() +
                      (c->isNew() ? " new" : "") + (c->isMissing() ? " missing" : ""));
    }
    if (!n->missingDevices().empty() || !n->missingConnections().empty())
      lines.push_back(n->name() + " misses something");
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A rediscovery of four times the large scenario that finds the site as it was changes nothing:
// it logs no change, only its progress, and every disk and cable stays as it was.
TEST_F(ManyHosts, AnUnchangedRediscoveryOfFourTimesTheLargeScenarioLogsAndChangesNothing) {
  discoverEveryHost(fourTimesLarge());
  const std::vector<std::string> before = disksAndCables(*set);
  ASSERT_EQ(before.size(), 1024u + fourTimesLarge().cables.size());
  eventLog::instance().clear();
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  EXPECT_EQ(set->mergeFailure(), "");
  std::vector<std::string> logged;
  for (const EventEntry& entry : eventLog::instance().eventEntries())
    logged.push_back(entry.text.substr(entry.text.find(" - ") + 3));
  EXPECT_EQ(logged,
            (std::vector<std::string>{"Discovering the storage networks with all attributes...",
                                      "Processing the discovery results...",
                                      "Discovery with all attributes processed."}));
  EXPECT_EQ(test::firstDifference(before, disksAndCables(*set)), "");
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
  const agentsim::Scenario scenario =
      agentsim::Scenario::parse(agentsim::generateScenario(5, 12, 40) + "host 127.0.0.90\n");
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
