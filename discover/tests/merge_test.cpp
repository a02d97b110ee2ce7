// Discoveries merged into a live management set.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "agent/llaccess.h"
#include "discover/tests/simfixture.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/drawer/empty.h"
#include "model/drawer/slot.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "rules/rule.h"

namespace discovertest {
namespace {

Network* onlyNetwork(NetworkImages& set) {
  std::vector<Network*> nets;
  for (Network* n : set.allNetworks())
    if (n != set.defaultNetwork()) nets.push_back(n);
  return nets.size() == 1 ? nets.front() : nullptr;
}

TEST_F(SimulatedHosts, AFirstDiscoveryFillsTheSetWithoutChangeMarks) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  const DiscoverLists lists = set->processDiscoverResults();
  EXPECT_EQ(set->pendingResultCount(), 0u);
  EXPECT_FALSE(set->discoverRunning());
  Network* net = onlyNetwork(*set);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->controllers().size(), 1u);
  EXPECT_EQ(net->physicalDisks().size(), 8u);
  EXPECT_EQ(net->connections().size(), 9u);
  EXPECT_EQ(net->buses().size(), 1u);
  EXPECT_TRUE(set->defaultNetwork()->physicalDisks().empty());
  EXPECT_EQ(lists.iNewNetworks.size(), 1u);
  EXPECT_EQ(lists.iNewDevices.size(), 9u);
  EXPECT_EQ(lists.iNewConnections.size(), 9u);
  for (PhysicalDisk* d : net->physicalDisks()) {
    EXPECT_FALSE(d->isNew());
    EXPECT_FALSE(d->isMissing());
  }
  for (Connection* c : net->connections()) EXPECT_FALSE(c->isNew());
  const std::vector<std::string> ids = funnel.ids();
  EXPECT_EQ(ids.back(), NetworkImages::processingCompleteId);
}

// The members of each kind a network lists, in its order, by identifier.
std::vector<std::string> membersOf(const Network& net) {
  std::vector<std::string> out;
  auto take = [&out](char kind, const auto& members) {
    for (const auto* m : members) out.push_back(kind + resourceKey(m->resourceId()).rid);
  };
  take('C', net.controllers());
  take('P', net.physicalDisks());
  take('L', net.logicalDisks());
  take('U', net.unknowns());
  take('B', net.blanks());
  return out;
}

// What a first discovery finds off every adapter's loop (an adapter with no cable, a disk known
// only as a logical disk's member, and that logical disk) stays in the default network; the
// loop's members are listed in their network alone, and each of its cables takes a name.
TEST_F(SimulatedHosts, AFirstDiscoveryLeavesWhatNoLoopHoldsInTheDefaultNetworkAlone) {
  serveScenario(
      "host 127.0.0.2\n"
      "adapter a1 host=127.0.0.2\n"
      "adapter a2 host=127.0.0.2\n"
      "disk d1\ndisk d2\ndisk d3\ndisk loner\n"
      "logical l1 adapter=a1\nmember l1 loner\n"
      "logical l2 adapter=a1\nmember l2 d1\n"
      "cable a1.1 d1.1\ncable d1.2 d2.1\ncable d2.2 d3.1\ncable d3.2 a1.2\n");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  const DiscoverLists lists = set->processDiscoverResults();
  Network* net = onlyNetwork(*set);
  ASSERT_NE(net, nullptr);
  std::vector<std::string> loop = membersOf(*net);
  std::sort(loop.begin(), loop.end());
  EXPECT_EQ(loop, (std::vector<std::string>{"Ca1", "Ll2", "Pd1", "Pd2", "Pd3"}));
  EXPECT_EQ(net->connections().size(), 4u);
  std::vector<std::string> names;
  for (const Connection* c : net->connections()) names.push_back(c->uniqueId());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CABLE1", "CABLE2", "CABLE3", "CABLE4"}));
  const Network& d = *set->defaultNetwork();
  EXPECT_EQ(membersOf(d), (std::vector<std::string>{"Ca2", "Ploner", "Ll1"}));
  EXPECT_TRUE(d.connections().empty());
  for (const PhysicalDisk* disk : d.physicalDisks()) EXPECT_EQ(disk->network(), &d);
  for (const Controller* adapter : d.controllers()) EXPECT_EQ(adapter->network(), &d);
  EXPECT_EQ(lists.iNewNetworks.size(), 2u) << "the loop's network and the default one";
}

TEST_F(SimulatedHosts, ASharedLoopIsOneNetworkWithItsLogicalDisk) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  Network* net = onlyNetwork(*set);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->controllers().size(), 2u);
  EXPECT_EQ(net->physicalDisks().size(), 8u);
  EXPECT_EQ(net->logicalDisks().size(), 1u);
  EXPECT_TRUE(net->unknowns().empty());
  ASSERT_EQ(net->logicalDisks().size(), 1u);
  LogicalDisk* r5 = *net->logicalDisks().begin();
  EXPECT_EQ(r5->physicalDisks().size(), 4u);
  EXPECT_EQ(r5->controllers().size(), 1u);
}

TEST_F(SimulatedHosts, AKilledDiscoveryIsClosedWithoutAMerge) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  set->discover(true, false);
  set->killDiscover();
  set->waitForDiscovery();
  set->processDiscoverResults();
  EXPECT_FALSE(set->discoverRunning());
  EXPECT_EQ(onlyNetwork(*set) == nullptr || set->discoveryKilled(), true);
  const std::string last = funnel.ids().back();
  EXPECT_TRUE(last == NetworkImages::processingCompleteId ||
              last == NetworkImages::processingCompleteWithEventsId)
      << last;
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// Rewires the one-loop scenario: d4 is taken out (d3 cabled to d5) and d9 is added between d8
// and the adapter.
void changeOneLoop(agentsim::Scenario& s) {
  const std::size_t d3 = *s.resourceByName("d3"), d4 = *s.resourceByName("d4"),
                    d5 = *s.resourceByName("d5"), d8 = *s.resourceByName("d8"),
                    ssa0 = *s.resourceByName("ssa0");
  std::erase_if(s.cables, [&](const agentsim::Cable& c) {
    return c.end1 == d4 || c.end2 == d4 || (c.end1 == d8 && c.end2 == ssa0) ||
           (c.end1 == ssa0 && c.end2 == d8);
  });
  agentsim::Resource d9 = s.resources[d8];
  d9.name = "d9";
  d9.rid = "d9";
  s.resources.push_back(d9);
  const std::size_t n9 = s.resources.size() - 1;
  s.cables.push_back({d3, 2, 0, d5, 1, 0});
  s.cables.push_back({d8, 2, 0, n9, 1, 0});
  s.cables.push_back({n9, 2, 0, ssa0, 2, 0});
}

TEST_F(SimulatedHosts, ASecondDiscoveryMarksMissingChangedAndNewDevicesAndConnections) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  Network* net = onlyNetwork(*set);
  ASSERT_NE(net, nullptr);
  const std::string name = net->name();

  server->update(changeOneLoop);
  ASSERT_NE(discover(), nullptr);
  const DiscoverLists lists = set->processDiscoverResults();
  Network* after = onlyNetwork(*set);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->name(), name);  // the recorded name comes back

  const ResourceId d4(1, 7, 2, "d4"), d9(1, 7, 2, "d9");
  EXPECT_EQ(after->physicalDisks().size(), 8u);
  EXPECT_FALSE(after->physicalDisks().containsKey(d4));
  ASSERT_TRUE(after->missingDevices().containsKey(d4));
  EXPECT_TRUE(after->missingDevices().find(d4)->isMissing());
  PhysicalDisk* added = after->physicalDisks().find(d9);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(added->isNew());
  EXPECT_EQ(std::ranges::count(lists.iNewDevices, static_cast<NetworkResource*>(added)), 1);
  EXPECT_EQ(lists.iNewConnections.size(), 3u);  // d3-d5, d8-d9, d9-ssa0
  for (Connection* c : lists.iNewConnections) EXPECT_TRUE(c->isNew());
  EXPECT_EQ(after->missingConnections().size(), 3u);  // d3-d4, d4-d5, d8-ssa0
  for (Connection* c : after->missingConnections()) EXPECT_TRUE(c->isMissing());
  EXPECT_TRUE(lists.iNewNetworks.empty());
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

TEST_F(SimulatedHosts, ASecondDiscoveryOfTheSameLoopChangesNothing) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  Network* net = onlyNetwork(*set);
  ASSERT_NE(net, nullptr);
  const std::string name = net->name();
  ASSERT_NE(discover(), nullptr);
  const DiscoverLists lists = set->processDiscoverResults();
  Network* after = onlyNetwork(*set);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after, net);  // the recorded network object comes back
  EXPECT_EQ(after->name(), name);
  EXPECT_EQ(after->controllers().size(), 2u);
  EXPECT_EQ(after->physicalDisks().size(), 8u);
  EXPECT_EQ(after->logicalDisks().size(), 1u);
  EXPECT_TRUE(after->missingDevices().empty());
  EXPECT_TRUE(after->missingConnections().empty());
  EXPECT_TRUE(lists.iNewDevices.empty());
  EXPECT_TRUE(lists.iNewConnections.empty());
  EXPECT_TRUE(lists.iNewNetworks.empty());
  EXPECT_EQ(after->buses().size(), 1u);
}

// What a merge told its progress: each step's count, its total, and whether the set said it was
// merging then.
struct MergeReport {
  std::size_t done, total;
  bool merging;
};

// Watches the merges of a set: every report, and whether each call made since was a whole step.
struct MergeWatch {
  explicit MergeWatch(NetworkImages& watched) : set(watched) {
    set.setMergeProgress([this](std::size_t done, std::size_t total) {
      reports.push_back({done, total, set.merging()});
    });
  }
  MergeWatch(const MergeWatch&) = delete;
  MergeWatch& operator=(const MergeWatch&) = delete;
  ~MergeWatch() { set.setMergeProgress({}); }
  // The reports of one merge: none done at its start, then the steps counted up under the merge,
  // each of the same total, the last alone with done equal to total, told once the merge is
  // over.
  void expectOneWholeMerge(std::size_t atLeastSteps) {
    ASSERT_FALSE(reports.empty());
    const std::size_t total = reports.front().total;
    EXPECT_GE(total, atLeastSteps);
    EXPECT_GE(reports.size(), 3u) << "the start, a step at least, and the end";
    for (std::size_t i = 0; i < reports.size(); ++i) {
      const MergeReport& r = reports[i];
      EXPECT_EQ(r.total, total) << i;
      if (i == 0) {
        EXPECT_EQ(r.done, 0u) << "the start";
        EXPECT_TRUE(r.merging);
      } else if (i + 1 < reports.size()) {
        EXPECT_GT(r.done, reports[i - 1].done) << "each step is told once, in order";
        EXPECT_LT(r.done, total) << i;
        EXPECT_TRUE(r.merging) << i;
      } else {
        EXPECT_EQ(r.done, total) << "the end comes last, and once";
        EXPECT_FALSE(r.merging) << "the end is told once the merge is over";
      }
    }
    reports.clear();
  }
  NetworkImages& set;
  std::vector<MergeReport> reports;
};

TEST_F(SimulatedHosts, AFirstMergeAndARediscoverysTellTheirStepsAndEndOnceWhenTheyAreOver) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  MergeWatch watch(*set);
  ASSERT_NE(discover(), nullptr);
  EXPECT_TRUE(watch.reports.empty()) << "a discovery alone tells nothing";
  set->processDiscoverResults();
  ASSERT_NE(onlyNetwork(*set), nullptr);
  watch.expectOneWholeMerge(2);
  EXPECT_FALSE(set->merging());
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  // A step for each network compared, the default one as well, twice over.
  watch.expectOneWholeMerge(2 * set->allNetworks().size());
  // With nothing queued, the step still begins and ends.
  set->processDiscoverResults();
  ASSERT_EQ(watch.reports.size(), 2u);
  EXPECT_EQ(watch.reports[0].done, 0u);
  EXPECT_EQ(watch.reports[1].done, watch.reports[1].total);
}

// 127.0.0.3's agent stops; a rediscovery asks 127.0.0.2 alone, which reports 127.0.0.3's adapter
// on the shared loop as a device it cannot identify. What only 127.0.0.3 reports stays as it was.
// Where the set knows that adapter under the identifier the neighbour reports, the unknown device
// is that adapter and nothing changes; under another identifier, it is a new unknown device, whose
// cables cannot take the ports the kept adapter's cables hold.
class LostNeighbour : public SimulatedHosts, public testing::WithParamInterface<bool> {};

TEST_P(LostNeighbour, ARediscoveryKeepsTheLostHostsAdapterAndItsCables) {
  const bool sameIdentifier = GetParam();
  agentsim::Scenario scenario = agentsim::Scenario::load(scenarioPath("shared-loop.scn"));
  serve(scenario);
  openSet({"127.0.0.2", "127.0.0.3"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  Network* net = onlyNetwork(*set);
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(net->controllers().size(), 2u);
  const std::size_t cables = net->connections().size();
  IntController* lost = nullptr;
  for (Controller* c : net->controllers())
    if (c->resourceId().Rid == "ssa1.0") lost = static_cast<IntController*>(c);
  ASSERT_NE(lost, nullptr);
  if (!sameIdentifier) {
    ResourceId other = lost->resourceId();
    other.Rid = "ssa9.0";
    lost->setResourceId(other);
  }

  scenario.hosts[1].faults.push_back(agentsim::Fault{});  // 127.0.0.3 refuses every call
  server->reload(scenario);
  ASSERT_NE(discover(), nullptr);
  ASSERT_TRUE(set->host("127.0.0.3")->isMissing());
  set->processDiscoverResults();
  net = onlyNetwork(*set);
  ASSERT_NE(net, nullptr);
  EXPECT_FALSE(lost->isMissing());
  EXPECT_TRUE(net->controllers().contains(lost));
  EXPECT_TRUE(net->missingDevices().empty());
  EXPECT_TRUE(net->missingConnections().empty());
  EXPECT_EQ(net->connections().size(), cables);
  for (Connection* c : net->connections()) EXPECT_FALSE(c->isNew());
  std::size_t unknowns = 0;
  for (Network* n : set->allNetworks())
    for (UnknownDevice* u : n->unknowns()) {
      ++unknowns;
      for (int p = 1; p <= u->numberOfPorts(); ++p) EXPECT_FALSE(u->portIsConnected(p));
    }
  EXPECT_EQ(unknowns, sameIdentifier ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(UnderTheAdaptersIdentifier, LostNeighbour, testing::Values(true, false));

// 127.0.0.3's agent stops as d5 is taken out of the shared loop and two new disks take its place,
// d9 beside the adapter ssa1, then d10. The rediscovery asks 127.0.0.2 alone, which reports ssa1 as
// a device it cannot identify, cabled to d9. That cable cannot be taken (the set keeps ssa1 and
// its cables as they were) and dies with the results: neither d9's port nor the loop rebuilt
// through d10 and d9 keeps it, nor any cable of what discovery built for the devices beyond it.
// Each loop and each port holds only cables of the set.
TEST_F(SimulatedHosts, ALoopRebuiltThroughDiscoveredTwinsKeepsNoneOfTheirCables) {
  agentsim::Scenario scenario = agentsim::Scenario::load(scenarioPath("shared-loop.scn"));
  serve(scenario);
  openSet({"127.0.0.2", "127.0.0.3"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  ASSERT_NE(onlyNetwork(*set), nullptr);

  const std::size_t ssa1 = *scenario.resourceByName("ssa1"), d5 = *scenario.resourceByName("d5"),
                    d6 = *scenario.resourceByName("d6");
  auto newDisk = [&](const char* name) {
    agentsim::Resource disk = scenario.resources[d5];
    disk.name = name;
    disk.rid = name;
    scenario.resources.push_back(disk);
    return scenario.resources.size() - 1;
  };
  const std::size_t d9 = newDisk("d9"), d10 = newDisk("d10");
  std::erase_if(scenario.cables,
                [&](const agentsim::Cable& c) { return c.end1 == d5 || c.end2 == d5; });
  scenario.cables.push_back({ssa1, 2, 0, d9, 2, 0});
  scenario.cables.push_back({d9, 1, 0, d10, 2, 0});
  scenario.cables.push_back({d10, 1, 0, d6, 1, 0});
  scenario.hosts[1].faults.push_back(agentsim::Fault{});  // 127.0.0.3 refuses every call
  server->reload(scenario);
  ASSERT_NE(discover(), nullptr);
  ASSERT_TRUE(set->host("127.0.0.3")->isMissing());
  set->processDiscoverResults();

  // Compared as pointers first: a cable of the results is gone by now.
  std::set<const Connection*> own;
  std::vector<const Bus*> buses;
  for (Network* n : set->allNetworks()) {
    own.insert(n->connections().begin(), n->connections().end());
    own.insert(n->missingConnections().begin(), n->missingConnections().end());
    buses.insert(buses.end(), n->buses().begin(), n->buses().end());
  }
  ASSERT_FALSE(buses.empty());
  std::size_t foreign = 0;
  for (const Bus* bus : buses)
    for (const Connection* c : bus->connections()) foreign += own.contains(c) ? 0 : 1;
  ASSERT_EQ(foreign, 0u) << "a loop holds cables of the deleted results";
  // Nor does a port of the set's devices, the new disks' among them.
  std::vector<std::string> heldByPorts;
  for (Network* n : set->allNetworks())
    for (PhysicalDisk* disk : n->physicalDisks())
      for (int p = 1; p <= disk->numberOfPorts(); ++p) {
        const Connection* c = disk->port(p)->iConnection;
        if (c != nullptr && !own.contains(c))
          heldByPorts.push_back(resourceKey(disk->resourceId()).rid + "." + std::to_string(p));
      }
  ASSERT_TRUE(heldByPorts.empty())
      << "ports hold cables of the deleted results: " << testing::PrintToString(heldByPorts);
  for (const char* name : {"d9", "d10"}) {
    bool found = false;
    for (Network* n : set->allNetworks())
      found = found || n->physicalDisks().containsKey(ResourceId(1, 7, 2, name));
    EXPECT_TRUE(found) << name;
  }
  // What the loops hold is read as a save reads it.
  EXPECT_FALSE(test::readWhole(test::saveSet(*set, "rebuilt.kls")).empty());
}

// Each host with a loop of its own; 127.0.0.3's loop is seen by it alone.
constexpr const char* kOwnLoops = R"(
host 127.0.0.2
host 127.0.0.3
adapter a0 host=127.0.0.2
adapter b0 host=127.0.0.3
disk d1
disk d2
disk e1
disk e2
cable a0.1 d1.1
cable d1.2 d2.1
cable d2.2 a0.2
cable b0.1 e1.1
cable e1.2 e2.1
cable e2.2 b0.2
)";

// 127.0.0.3 stops answering, a rediscovery leaves it out, and a poll finds it again before that
// rediscovery is merged. Its devices were not asked by the rediscovery: the merge keeps them as
// they were, whether another host sees them too or none does, and logs nothing of them; the
// host's outage is its loss and its return alone.
class FoundAgainBeforeTheMerge : public SimulatedHosts,
                                 public testing::WithParamInterface<const char*> {};

TEST_P(FoundAgainBeforeTheMerge, KeepsTheDevicesOfTheHostLeftOutAsTheyWere) {
  agentsim::Scenario scenario = serveScenarioOf(GetParam());
  openSet({"127.0.0.2", "127.0.0.3"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  std::size_t devices = 0, cables = 0;
  for (Network* n : set->allNetworks()) {
    devices += n->controllers().size() + n->physicalDisks().size();
    cables += n->connections().size();
  }
  ASSERT_GE(devices, 6u);

  Host* lost = set->host("127.0.0.3");
  scenario.hosts[1].faults.push_back(agentsim::Fault{});  // refuses every call
  server->reload(scenario);
  ASSERT_NE(discover(), nullptr);
  ASSERT_TRUE(lost->isMissing());
  scenario.hosts[1].faults.clear();
  server->reload(scenario);
  lost->askAgent();  // as a poll finds it
  ASSERT_FALSE(lost->isMissing());
  const std::size_t logged = eventLog::instance().size();
  set->processDiscoverResults();

  std::size_t after = 0, cablesAfter = 0;
  for (Network* n : set->allNetworks()) {
    EXPECT_TRUE(n->missingDevices().empty()) << n->name();
    EXPECT_TRUE(n->missingConnections().empty()) << n->name();
    after += n->controllers().size() + n->physicalDisks().size();
    cablesAfter += n->connections().size();
  }
  EXPECT_EQ(after, devices);
  EXPECT_EQ(cablesAfter, cables);
  const std::vector<LoggedEvent> entries = eventLog::instance().entries();
  for (std::size_t i = logged; i < entries.size(); ++i)
    EXPECT_TRUE(entries[i].deviceId().empty()) << entries[i].text();
}

INSTANTIATE_TEST_SUITE_P(Loops, FoundAgainBeforeTheMerge,
                         testing::Values("shared-loop.scn", kOwnLoops));

}  // namespace
}  // namespace discovertest

#include "mset/tests/planset.h"

namespace discovertest {
namespace {

struct ScenarioFile {
  const char* file;
  std::vector<std::string> hosts;
  std::size_t adapters, disks, logicalDisks, drawers, networks;
};

class DiscoveredSet : public SimulatedHosts, public testing::WithParamInterface<ScenarioFile> {};

TEST_P(DiscoveredSet, FillsTheSetAsTheScenarioSaysAndSavesAndLoadsBackEqual) {
  discoverScenario(GetParam().file, GetParam().hosts);
  std::size_t adapters = 0, disks = 0, logicalDisks = 0, networks = 0;
  for (Network* n : set->allNetworks()) {
    if (n == set->defaultNetwork()) continue;
    ++networks;
    adapters += n->controllers().size();
    disks += n->physicalDisks().size();
    logicalDisks += n->logicalDisks().size();
    EXPECT_TRUE(n->unknowns().empty());
    EXPECT_TRUE(n->missingDevices().empty());
  }
  EXPECT_EQ(adapters, GetParam().adapters);
  EXPECT_EQ(disks, GetParam().disks);
  EXPECT_EQ(logicalDisks, GetParam().logicalDisks);
  EXPECT_EQ(set->smartDrawers().size(), GetParam().drawers);
  EXPECT_EQ(networks, GetParam().networks);
  EXPECT_TRUE(set->defaultNetwork()->physicalDisks().empty());
  const std::string first = test::saveSet(*set, "discovered.kls");

  NetworkImages loaded(NetworkImages::liveMode);
  test::loadSet(loaded, first);
  const std::string second = test::saveSet(loaded, "reloaded.kls");
  // Byte for byte, rules included: a loaded network and bus identify theirs again, a live host
  // takes its own again from its agent, and each finds the one it had.
  EXPECT_EQ(test::withoutSaveTime(test::readWhole(first)),
            test::withoutSaveTime(test::readWhole(second)));
  EXPECT_EQ(loaded.allNetworks().size(), set->allNetworks().size());
  loaded.close();
}

// A first discovery ends with each network's state rolled up from its members' marks as the
// discovery leaves them, the enclosures' included, and each cable's type taken from its ends:
// rolling up or typing again changes nothing.
TEST_P(DiscoveredSet, EachNetworksStateIsTheOneItsMembersGiveOnceTheDiscoveryIsDone) {
  discoverScenario(GetParam().file, GetParam().hosts);
  for (Network* n : set->allNetworks()) {
    const std::string state = n->state().detailText();
    const std::uint8_t summary = n->state().summaryState();
    n->rollUpState();
    EXPECT_EQ(n->state().detailText(), state) << n->name();
    EXPECT_EQ(n->state().summaryState(), summary) << n->name();
    for (Connection* c : n->connections()) {
      const std::string type = c->typeText();
      c->updateType();
      EXPECT_EQ(c->typeText(), type) << n->name();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachScenario, DiscoveredSet,
    testing::Values(ScenarioFile{"one-loop.scn", {"127.0.0.2"}, 1, 8, 0, 0, 1},
                    ScenarioFile{"shared-loop.scn", {"127.0.0.2", "127.0.0.3"}, 2, 8, 1, 0, 1},
                    ScenarioFile{"enclosure.scn", {"127.0.0.2"}, 1, 10, 0, 1, 1},
                    ScenarioFile{"broken-loop.scn", {"127.0.0.2"}, 1, 8, 0, 0, 1},
                    ScenarioFile{
                        "miscabled-drawer.scn", {"127.0.0.2", "127.0.0.3"}, 2, 6, 0, 1, 1}),
    [](const testing::TestParamInfo<ScenarioFile>& info) { return scenarioName(info.param.file); });

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

TEST_F(SimulatedHosts, ARunEndedByAFailureIsReportedAsAnErrorAndStillClosed) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  set->setDiscoverRunning(true);
  Progress ending = discoverController(*set).abandon("an unexpected failure");
  set->progress(&ending);
  EXPECT_EQ(funnel.ids().back(), NetworkImages::discoverErrorId);
  bool logged = false;
  for (const LoggedEvent& e : eventLog::instance().entries())
    logged = logged || (e.type() == 12 && e.text() == "an unexpected failure");
  EXPECT_TRUE(logged);
  set->processDiscoverResults();  // what the window does on the error
  EXPECT_FALSE(set->discoverRunning());
  EXPECT_EQ(funnel.ids().back(), NetworkImages::processingCompleteId);
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// The blank fillers of the set, present and missing.
struct Blanks {
  std::vector<Blank*> present, missing;
  std::size_t withoutSlot = 0;
};

Blanks blanksOf(NetworkImages& set) {
  Blanks b;
  for (Network* n : set.allNetworks()) {
    for (Blank* blank : n->blanks()) {
      b.present.push_back(blank);
      if (blank->slot() == nullptr) ++b.withoutSlot;
    }
    for (Device* d : n->missingDevices())
      if (d->whatClassAmI() == CT_Blank) b.missing.push_back(static_cast<Blank*>(d));
  }
  // The networks' order may change with a merge; the blanks are compared as a set.
  std::sort(b.present.begin(), b.present.end());
  return b;
}

std::size_t missingConnections(NetworkImages& set) {
  std::size_t n = 0;
  for (Network* net : set.allNetworks()) n += net->missingConnections().size();
  return n;
}

// The enclosure's bay of that slot: a blank filler, or nothing in it.
void setBay(agentsim::Scenario& s, int slot, bool blank) {
  const std::size_t enclosure = *s.resourceByName("enc0");
  std::erase_if(s.bays, [&](const agentsim::Bay& b) { return b.slot == slot; });
  if (blank) s.bays.push_back(agentsim::Bay{enclosure, slot, std::nullopt});
  s.resources[enclosure].ses.bays[slot - 1].contents = blank ? 1 : 0;
}

TEST_F(SimulatedHosts, ARediscoveredEnclosureKeepsItsBlanksAndMarksOnlyWhatChanged) {
  serveFile("enclosure.scn");
  server->update([](agentsim::Scenario& s) { setBay(s, 16, false); });
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  const Blanks first = blanksOf(*set);
  ASSERT_EQ(first.present.size(), 5u);  // slots 7, 8, 13, 14, 15
  EXPECT_EQ(first.withoutSlot, 0u);
  Blank* fifteen = nullptr;
  for (Blank* blank : first.present)
    if (blank->slot() && blank->slot()->iNumber == 15) fifteen = blank;
  ASSERT_NE(fifteen, nullptr);

  // Nothing changed: nothing new, nothing missing, the same blanks in their slots.
  ASSERT_NE(discover(), nullptr);
  DiscoverLists lists = set->processDiscoverResults();
  Blanks again = blanksOf(*set);
  EXPECT_EQ(again.present, first.present);
  EXPECT_TRUE(again.missing.empty());
  EXPECT_EQ(again.withoutSlot, 0u);
  EXPECT_TRUE(lists.iNewDevices.empty());
  EXPECT_TRUE(lists.iNewConnections.empty());
  EXPECT_EQ(missingConnections(*set), 0u);
  for (Blank* blank : again.present) EXPECT_FALSE(blank->isNew() || blank->isMissing());

  // The blank of slot 15 taken out, one put into slot 16.
  server->update([](agentsim::Scenario& s) {
    setBay(s, 15, false);
    setBay(s, 16, true);
  });
  ASSERT_NE(discover(), nullptr);
  lists = set->processDiscoverResults();
  const Blanks changed = blanksOf(*set);
  ASSERT_EQ(changed.missing.size(), 1u);
  EXPECT_EQ(changed.missing.front(), fifteen);
  EXPECT_EQ(changed.present.size(), 5u);
  EXPECT_EQ(changed.withoutSlot, 0u);
  std::size_t added = 0;
  for (Blank* blank : changed.present)
    if (blank->isNew()) {
      ++added;
      EXPECT_EQ(blank->slot()->iNumber, 16);
      EXPECT_EQ(std::ranges::count(lists.iNewDevices, static_cast<NetworkResource*>(blank)), 1);
    }
  EXPECT_EQ(added, 1u);
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// Merges that move devices between networks (a loop broken and cabled anew, devices gone and
// come back) leave a set that saves and loads back as it was.
TEST_F(SimulatedHosts, ASetSavedAfterMergesAndMigrationsLoadsBackEqual) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  server->update(changeOneLoop);
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  server->update(
      [](agentsim::Scenario& s) { s = agentsim::Scenario::load(scenarioPath("one-loop.scn")); });
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  const std::string first = test::saveSet(*set, "merged.kls");
  NetworkImages loaded(NetworkImages::liveMode);
  ASSERT_NO_THROW(test::loadSet(loaded, first));
  const std::string second = test::saveSet(loaded, "merged-again.kls");
  EXPECT_EQ(test::withoutSaveTime(test::readWhole(first)),
            test::withoutSaveTime(test::readWhole(second)));
  loaded.close();
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// Each network of the set but the default one: its name and the identifiers of its devices, and
// the number of its cables.
std::map<std::string, std::pair<std::vector<std::string>, std::size_t>> networksOf(
    NetworkImages& set) {
  std::map<std::string, std::pair<std::vector<std::string>, std::size_t>> shape;
  for (Network* n : set.allNetworks()) {
    if (n == set.defaultNetwork()) continue;
    std::vector<std::string> ids;
    auto take = [&](const auto& devices) {
      for (const auto* d : devices) ids.push_back(resourceKey(d->resourceId()).rid);
    };
    take(n->physicalDisks());
    take(n->logicalDisks());
    take(n->controllers());
    take(n->unknowns());
    take(n->blanks());
    take(n->empties());
    std::sort(ids.begin(), ids.end());
    shape[n->name()] = {ids, n->connections().size()};
  }
  return shape;
}

// While it lives, every host made names its agent's machine as in a domain of its own, "site<n>"
// for the last number of its address (the simulated agents' addresses have no domain).
class HostDomains {
 public:
  explicit HostDomains(bool on) : iOn(on) {
    if (!iOn) return;
    LLAccess::setFactory([](const std::string& name, bool live, AgentOwner* owner) {
      return std::make_unique<Agent>(name, live, owner);
    });
  }
  ~HostDomains() {
    if (iOn) LLAccess::setFactory({});
  }
  HostDomains(const HostDomains&) = delete;
  HostDomains& operator=(const HostDomains&) = delete;

  static std::string of(const std::string& address) {
    return "site" + address.substr(address.rfind('.') + 1);
  }

 private:
  class Agent : public LLAccess {
   public:
    using LLAccess::LLAccess;
    std::string domainName() const override { return of(hostName()); }
  };
  bool iOn;
};

// The failing observer outlives the set: the set's connections may still tell it something while
// the set closes.
class FailingMerge : public SimulatedHosts {
 protected:
  void TearDown() override {
    if (set) {
      set->waitForDiscovery();
      set->removeObserver(failing);
    }
    SimulatedHosts::TearDown();
  }

  // Throws once, on the first notification with that identifier.
  void failOn(INotificationId id) {
    failId = std::move(id);
    failed = false;
  }

  INotificationId failId;
  bool failed = false;
  IFunctionObserver failing{[this](const INotificationEvent& event) {
    if (failed || event.notificationId() != failId) return;
    failed = true;
    throw IException("the window failed");
  }};
};

// The merge has moved every network into the default one when the kind of a discovered cable is
// decided; a failure there leaves the networks as they were.
TEST_F(FailingMerge, AMergeThatFailsAfterTheNetworksMovedKeepsThemAsTheyWere) {
  serveFile("enclosure.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  const auto before = networksOf(*set);
  ASSERT_FALSE(before.empty());

  DiscoverResults* results = discover();
  ASSERT_NE(results, nullptr);
  failOn(Connection::connTypeChangedId);
  for (Connection* c : results->iConnections) c->addObserver(failing);
  set->processDiscoverResults();
  ASSERT_TRUE(failed) << "no discovered cable changed its kind during the merge";
  EXPECT_EQ(set->pendingResultCount(), 0u);
  EXPECT_FALSE(set->discoverRunning());
  EXPECT_EQ(networksOf(*set), before);
  const auto& all = set->allNetworks();
  EXPECT_TRUE(std::find(all.begin(), all.end(), set->defaultNetwork()) != all.end())
      << "the default network stays in the set";
}

// A merge that fails part way still ends its progress, and the set is no longer merging.
TEST_F(FailingMerge, AMergeThatFailsStillEndsItsProgress) {
  serveFile("enclosure.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  MergeWatch watch(*set);
  DiscoverResults* results = discover();
  ASSERT_NE(results, nullptr);
  failOn(Connection::connTypeChangedId);
  for (Connection* c : results->iConnections) c->addObserver(failing);
  set->processDiscoverResults();
  ASSERT_TRUE(failed);
  EXPECT_FALSE(set->merging());
  ASSERT_GE(watch.reports.size(), 3u) << "the merge failed after some of its steps";
  EXPECT_EQ(watch.reports.back().done, watch.reports.back().total);
  EXPECT_FALSE(watch.reports.back().merging);
  for (std::size_t i = 0; i + 1 < watch.reports.size(); ++i)
    EXPECT_LT(watch.reports[i].done, watch.reports[i].total) << "only the end is the end";
}

// Only one discovery runs at a time, so the second result set is queued by hand; the first fails
// after its merge has taken it out of the queue, when the set tells that the networks changed.
TEST_F(FailingMerge, AFailedMergeDropsOnlyItsOwnResult) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  server->update(changeOneLoop);
  ASSERT_NE(discover(), nullptr);
  auto* next = new DiscoverResults();
  set->add(next);
  ASSERT_EQ(set->pendingResultCount(), 2u);

  failOn(NetworkImages::networkChangedId);
  set->addObserver(failing);
  set->processDiscoverResults();
  set->removeObserver(failing);
  ASSERT_TRUE(failed);
  ASSERT_EQ(set->pendingResultCount(), 1u) << "the next result set is still queued";
  EXPECT_EQ(set->firstPendingResults(), next);
  EXPECT_NE(onlyNetwork(*set), nullptr) << "the set keeps its network";
}

// The same for the first discovery of an empty set: it fails when the set tells that its networks
// changed, after its result set has left the queue.
TEST_F(FailingMerge, AFailedFirstDiscoveryDropsOnlyItsOwnResult) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  ASSERT_NE(discover(), nullptr);
  auto* next = new DiscoverResults();
  set->add(next);
  ASSERT_EQ(set->pendingResultCount(), 2u);

  failOn(NetworkImages::networkChangedId);
  set->addObserver(failing);
  set->processDiscoverResults();
  set->removeObserver(failing);
  ASSERT_TRUE(failed);
  ASSERT_EQ(set->pendingResultCount(), 1u) << "the next result set is still queued";
  EXPECT_EQ(set->firstPendingResults(), next);
}

// A merge that fails, of a first discovery or of a rediscovery, ends the discovery as failed: the
// status and one error entry of the log give the reason, the result is not whole, and nothing
// says it was processed.
TEST_F(FailingMerge, AFailedMergeEndsTheDiscoveryAsAFailureWithItsReason) {
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first discovery" : "rediscovery");
    serveFile("one-loop.scn");
    openSet({"127.0.0.2"});
    if (!first) {
      ASSERT_NE(discover(), nullptr);
      set->processDiscoverResults();
      server->update(changeOneLoop);
    }
    ASSERT_NE(discover(), nullptr);
    eventLog::instance().clear();
    failOn(NetworkImages::networkChangedId);
    set->addObserver(failing);
    set->processDiscoverResults();
    set->removeObserver(failing);
    ASSERT_TRUE(failed);

    const std::string ending = formatText(12080, {"the window failed"});
    EXPECT_EQ(set->mergeFailure(), "the window failed");
    EXPECT_EQ(set->statusText(), ending);
    EXPECT_FALSE(set->discoveryWhole());
    // The ending is the log's last entry and its one error; no entry calls the run processed.
    const std::vector<LoggedEvent> logged = eventLog::instance().entries();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().type(), 12);
    EXPECT_EQ(logged.back().text(), ending);
    for (const LoggedEvent& e : logged) {
      EXPECT_TRUE(e.type() != 12 || &e == &logged.back()) << e.text();
      EXPECT_EQ(e.text().find("processed"), std::string::npos) << e.text();
    }
    const auto ids = funnel.ids();
    EXPECT_EQ(ids.back(), NetworkImages::processingCompleteId);
    EXPECT_FALSE(set->discoverRunning());

    // The next discovery that merges is whole again.
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
    EXPECT_TRUE(set->mergeFailure().empty());
    EXPECT_EQ(set->statusText(), resourceText(12085));
    EXPECT_TRUE(set->discoveryWhole());
    TearDown();
    SetUp();
  }
}

// What the log's observers hear (the forwarding and the event monitor among them): the type and
// text of each entry, in order.
class HeardEntries {
 public:
  HeardEntries() { eventLog::instance().addObserver(iObserver); }
  ~HeardEntries() { eventLog::instance().removeObserver(iObserver); }
  std::vector<std::string> iHeard;

 private:
  IFunctionObserver iObserver{[this](const INotificationEvent& event) {
    if (event.notificationId() != eventLog::eventLogged) return;
    const LoggedEvent logged = eventLog::instance().currentEvent();
    iHeard.push_back(std::to_string(logged.type()) + " " + logged.text() + " @" +
                     logged.deviceId());
  }};
};

// The log's entries as HeardEntries gives them.
std::vector<std::string> loggedEntries() {
  std::vector<std::string> out;
  for (const LoggedEvent& e : eventLog::instance().entries())
    out.push_back(std::to_string(e.type()) + " " + e.text() + " @" + e.deviceId());
  return out;
}

// A rediscovery whose merge fails once it has logged the changes it found is undone, and so is
// what it logged: the log and its observers hold the failure and none of the changes. The same
// change merged next logs, and tells, what a merge that never failed logs, in the same order.
TEST_F(FailingMerge, AnUndoneMergeLogsNoneOfTheChangesItUndid) {
  auto rediscover = [this] {
    serveFile("one-loop.scn");
    openSet({"127.0.0.2"});
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
    server->update(changeOneLoop);
  };
  // The change merged at once, as a reference.
  rediscover();
  ASSERT_NE(discover(), nullptr);
  eventLog::instance().clear();
  std::vector<std::string> merged;
  {
    HeardEntries heard;
    set->processDiscoverResults();
    merged = loggedEntries();
    EXPECT_EQ(heard.iHeard, merged);
  }
  // d4 taken out with its two cables and the adapter's cable to d8; d9 in its place, and the
  // bypass of d4.
  auto cable = [](const std::string& from, const std::string& to, const std::string& end) {
    return "Cable event: from " + from + " to " + to + end;
  };
  const std::string missing = " has changed. Status: changed from Unchanged to Missing";
  const std::vector<std::string> changes = {
      "41 " + resourceText(12078),
      "110 " +
          cable("Adapter 127.0.0.2:ssa0 port A2", "Physical disk 127.0.0.2:d8 port 2", missing),
      "110 " +
          cable("Physical disk 127.0.0.2:d3 port 2", "Physical disk 127.0.0.2:d4 port 1", missing),
      "110 " +
          cable("Physical disk 127.0.0.2:d4 port 2", "Physical disk 127.0.0.2:d5 port 1", missing),
      "110 Physical disk 127.0.0.2:d4. Status changed from Good to Missing",
      "112 " + cable("Physical disk 127.0.0.2:d8 port 2", "Physical disk 127.0.0.2:d9 port 1",
                     " appeared"),
      "112 " + cable("Physical disk 127.0.0.2:d3 port 2", "Physical disk 127.0.0.2:d5 port 1",
                     " appeared"),
      "112 " +
          cable("Adapter 127.0.0.2:ssa0 port A2", "Physical disk 127.0.0.2:d9 port 2", " appeared"),
      "41 " + resourceText(12085)};
  std::vector<std::string> texts;
  for (const std::string& entry : merged) texts.push_back(entry.substr(0, entry.rfind(" @")));
  EXPECT_EQ(texts, changes);
  TearDown();
  SetUp();

  rediscover();
  ASSERT_NE(discover(), nullptr);
  eventLog::instance().clear();
  {
    HeardEntries heard;
    // d4 goes missing once its cables and the adapter's have been logged missing.
    Network* net = onlyNetwork(*set);
    ASSERT_NE(net, nullptr);
    PhysicalDisk* d4 = net->physicalDisks().find(ResourceId(1, 7, 2, "d4"));
    ASSERT_NE(d4, nullptr);
    failOn(NetworkResource::stateChangedId);
    d4->addObserver(failing);
    set->processDiscoverResults();
    d4->removeObserver(failing);
    ASSERT_TRUE(failed);
    const std::vector<std::string> expected = {
        "41 " + resourceText(12078) + " @",
        "12 " + formatText(12080, {"the window failed"}) + " @"};
    EXPECT_EQ(loggedEntries(), expected);
    EXPECT_EQ(heard.iHeard, expected);
  }

  ASSERT_NE(discover(), nullptr);
  eventLog::instance().clear();
  HeardEntries heard;
  set->processDiscoverResults();
  EXPECT_EQ(loggedEntries(), merged);
  EXPECT_EQ(heard.iHeard, merged);
}

}  // namespace
}  // namespace discovertest

namespace discovertest {
namespace {

// The set's saved bytes, the save time and the rules lines taken out.
std::string savedBytes(NetworkImages& set, const std::string& stem) {
  return test::withoutSaveTime(test::readWhole(test::saveSet(set, stem)));
}

// Where a merge is made to fail: the scenario and its change, the objects the failing observer
// watches and the notification it fails on.
struct FailurePoint {
  const char* name;
  const char* scenario;  // a file, or the text of one
  void (*change)(agentsim::Scenario&);
  INotificationId id;
  bool onResults;  // the discovered cables; else every device and cable the set holds
  const char* watched = nullptr;  // only the set's device of that name, when given
  std::size_t missingAfter = 1;   // devices missing once the change is merged
  std::size_t hostsTyped = 0;     // the scenario's first hosts the set lists; 0: all
  void (*before)(agentsim::Scenario&) = nullptr;  // applied before the set's first discovery
  bool domains = false;                           // each host in a domain of its own
  const char* typedLater = nullptr;               // a host typed in after the set's first discovery
};

void PrintTo(const FailurePoint& point, std::ostream* out) { *out << point.name; }

// The blank filler of slot 15 taken out.
void takeABlankOut(agentsim::Scenario& s) { setBay(s, 15, false); }

// The logical disk r5 gains d5 as its fifth member, or loses d4.
void addAMember(agentsim::Scenario& s) {
  s.members.push_back(agentsim::Member{*s.resourceByName("r5"), *s.resourceByName("d5"), 5});
}
void takeAMemberOut(agentsim::Scenario& s) {
  const std::size_t d4 = *s.resourceByName("d4");
  std::erase_if(s.members, [d4](const agentsim::Member& m) { return m.disk == d4; });
}

// The adapter ssa1 becomes local to 127.0.0.2: both hosts' adapter lists change, and every disk
// gains a record for the host that now sees it through ssa1.
void moveTheSecondAdapter(agentsim::Scenario& s) {
  s.resources[*s.resourceByName("ssa1")].host = s.hosts[0].name;
}

// Two hosts with a loop each: the networks are compared one after the other.
const char* const kTwoLoops = R"(host 127.0.0.2
host 127.0.0.3
adapter ssa0 host=127.0.0.2
adapter ssa1 host=127.0.0.3
attr ssa0 RDE_VPD vpd "SKERRY-RA4 SN100001"
attr ssa1 RDE_VPD vpd "SKERRY-RA4 SN100002"
disk d1
disk d2
disk d3
disk d4
attr d1 RDE_VPD vpd "FJELL-D9100 SN200001"
attr d2 RDE_VPD vpd "FJELL-D9100 SN200002"
attr d3 RDE_VPD vpd "FJELL-D9100 SN200003"
attr d4 RDE_VPD vpd "FJELL-D9100 SN200004"
attr d4 RDE_SizeInMB uint 9100
cable ssa0.1 d1.1
cable d1.2 d2.1
cable d2.2 ssa0.2
cable ssa1.1 d3.1
cable d3.2 d4.1
cable d4.2 ssa1.2
)";

// The adapter ssa0 becomes local to 127.0.0.3, and d4 of the other loop grows: the merge fails at
// d4, once the first network's adapter has changed both hosts' lists.
void moveTheFirstAdapter(agentsim::Scenario& s) {
  s.resources[*s.resourceByName("ssa0")].host = s.hosts[1].name;
  s.resources[*s.resourceByName("d4")].base[agentsim::attributeCode("RDE_SizeInMB").value()] = {
      agentsim::parseValue("uint", "18200")};
}

// The first host's agent is updated to a compatible build.
void updateTheFirstAgent(agentsim::Scenario& s) { s.hosts[0].version = "5.3.8.1"; }

// r5 loses d4, and the first host's agent is updated.
void takeAMemberOutAndUpdateTheFirstAgent(agentsim::Scenario& s) {
  takeAMemberOut(s);
  updateTheFirstAgent(s);
}

// The set's devices that a failing row watches.
std::vector<NetworkResource*> watchedDevices(NetworkImages& set, const char* name) {
  std::vector<NetworkResource*> all;
  auto take = [&](const auto& devices) {
    for (auto* d : devices)
      if (name == nullptr || resourceKey(d->resourceId()).rid == name) all.push_back(d);
  };
  for (Network* n : set.allNetworks()) {
    take(n->physicalDisks());
    take(n->logicalDisks());
    take(n->controllers());
    take(n->blanks());
  }
  return all;
}

class FailingMergeAt : public FailingMerge, public testing::WithParamInterface<FailurePoint> {};

// A merge that fails part-way leaves every mark, state, value, cable and loop of the set as it
// was before the merge began; a later merge then takes the change in as usual.
TEST_P(FailingMergeAt, LeavesTheSetsSavedBytesAsTheyWere) {
  serveScenario(GetParam().scenario);
  std::vector<std::string> hosts;
  for (const agentsim::Host& host : server->scenario().hosts) hosts.push_back(host.address);
  if (GetParam().hostsTyped != 0) hosts.resize(GetParam().hostsTyped);
  if (GetParam().before != nullptr) server->update(GetParam().before);
  const HostDomains domains(GetParam().domains);
  openSet(hosts);
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  if (GetParam().typedLater != nullptr) {
    ASSERT_NE(set->addHost(GetParam().typedLater), nullptr);
  }
  server->update(GetParam().change);
  DiscoverResults* results = discover();
  ASSERT_NE(results, nullptr);
  // What discovery itself hands out (names of what it found) is the set's before the merge.
  const std::string before = savedBytes(*set, "before.kls");
  failOn(GetParam().id);
  if (GetParam().onResults) {
    for (Connection* c : results->iConnections) c->addObserver(failing);
  } else {
    if (GetParam().watched == nullptr)
      for (Network* n : set->allNetworks())
        for (Connection* c : n->connections()) c->addObserver(failing);
    const std::vector<NetworkResource*> watched = watchedDevices(*set, GetParam().watched);
    ASSERT_FALSE(watched.empty());
    for (NetworkResource* d : watched) d->addObserver(failing);
  }
  const DiscoverLists lists = set->processDiscoverResults();
  ASSERT_TRUE(failed) << "the merge never reached the failure point";
  EXPECT_EQ(set->pendingResultCount(), 0u);
  EXPECT_FALSE(set->discoverRunning());
  EXPECT_TRUE(lists.iNewDevices.empty());
  EXPECT_TRUE(lists.iNewConnections.empty());
  EXPECT_EQ(savedBytes(*set, "after.kls"), before);

  // The next merge takes the change in.
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  std::size_t missing = 0;
  for (Network* n : set->allNetworks()) missing += n->missingDevices().size();
  EXPECT_EQ(missing, GetParam().missingAfter);
  EXPECT_NE(savedBytes(*set, "merged.kls"), before);
}

INSTANTIATE_TEST_SUITE_P(
    MergeSteps, FailingMergeAt,
    testing::Values(
        FailurePoint{"ACableOfTheSetGoesMissing", "one-loop.scn", changeOneLoop,
                     Connection::connStateChangedId, false},
        FailurePoint{"ADeviceOfTheSetChangesState", "one-loop.scn", changeOneLoop,
                     NetworkResource::stateChangedId, false},
        FailurePoint{"ABlankOfTheSetGoesMissing", "enclosure.scn", takeABlankOut,
                     NetworkResource::stateChangedId, false},
        FailurePoint{"ADiscoveredCableTakesItsKind", "enclosure.scn", takeABlankOut,
                     Connection::connTypeChangedId, true},
        FailurePoint{"ALogicalDiskGainsAMember", "shared-loop.scn", addAMember,
                     NetworkResource::stateChangedId, false, "d5", 0},
        FailurePoint{"ALogicalDiskLosesAMember", "shared-loop.scn", takeAMemberOut,
                     NetworkResource::stateChangedId, false, "r5", 0},
        FailurePoint{"AnAdapterMovesToAnotherHost", "shared-loop.scn", moveTheSecondAdapter,
                     NetworkResource::stateChangedId, false, "ssa1.0", 0},
        FailurePoint{"AnAdapterOfAnEarlierNetworkMovesToAnotherHost", kTwoLoops,
                     moveTheFirstAdapter, NetworkResource::stateChangedId, false, "d4", 0},
        FailurePoint{"AHostOfTheSetTakesNewValues", "shared-loop.scn",
                     takeAMemberOutAndUpdateTheFirstAgent, NetworkResource::stateChangedId, false,
                     "r5", 0},
        FailurePoint{"TheLoopMeetsAHostTheSetLacks", kRemoteAdapter, bringTheRemoteAdapterIn,
                     Connection::connStateChangedId, false, nullptr, 0, 1, takeTheRemoteAdapterOut},
        FailurePoint{"TheLoopMeetsAHostOfAnotherDomain", kRemoteAdapter, bringTheRemoteAdapterIn,
                     Connection::connStateChangedId, false, nullptr, 0, 1, takeTheRemoteAdapterOut,
                     true},
        FailurePoint{"AnAdapterMovesToAHostTypedIn", kTwoLoops, moveTheFirstAdapter,
                     NetworkResource::stateChangedId, false, "ssa0", 0, 1, nullptr, false,
                     "127.0.0.3"}),
    [](const testing::TestParamInfo<FailurePoint>& info) { return std::string(info.param.name); });

// The lines of a saved set whose list of references holds an empty item.
std::vector<std::string> emptyReferences(const std::string& bytes) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    if (line.find("EndOfList,") != std::string::npos &&
        (line.find(",,") != std::string::npos || line.find(": ,") != std::string::npos))
      found.push_back(line);
    at = end + 1;
  }
  return found;
}

// What the set holds when the discovery runs: nothing, or the scenario merged before it changed.
struct PendingCase {
  const char* name;
  void (*change)(agentsim::Scenario&);  // null: the set is empty
};

void PrintTo(const PendingCase& c, std::ostream* out) { *out << c.name; }

// A set saved while a discovery's results wait for their merge writes references only to
// objects it holds, and opens again as it was.
class SavedWithResultsPending : public SimulatedHosts,
                                public testing::WithParamInterface<PendingCase> {};

TEST_P(SavedWithResultsPending, NamesOnlyTheSetsOwnAdaptersAndOpensAgain) {
  {
    serveFile("shared-loop.scn");
    openSet({"127.0.0.2", "127.0.0.3"});
    if (GetParam().change != nullptr) {
      ASSERT_NE(discover(), nullptr);
      set->processDiscoverResults();
      server->update(GetParam().change);
    }
    ASSERT_NE(discover(), nullptr);
    ASSERT_EQ(set->pendingResultCount(), 1u);
    const std::string first = test::saveSet(*set, "pending.kls");
    const std::string bytes = test::readWhole(first);
    EXPECT_EQ(emptyReferences(bytes), std::vector<std::string>{});

    NetworkImages loaded(NetworkImages::liveMode);
    ASSERT_NO_THROW(test::loadSet(loaded, first));
    const std::string second = test::saveSet(loaded, "pending-again.kls");
    // Also before any merge has reached the set: its default network is typed when the set is
    // made, as the loader types every network it reads.
    const std::size_t network = bytes.find("iName: <Default>\r\n");
    ASSERT_NE(network, std::string::npos);
    EXPECT_EQ(bytes.find("iRule: StorageNetwork\r\n", network), bytes.find("iRule: ", network));
    EXPECT_EQ(test::withoutSaveTime(bytes), test::withoutSaveTime(test::readWhole(second)));
    loaded.close();

    // The results still merge as usual.
    set->processDiscoverResults();
    EXPECT_EQ(set->pendingResultCount(), 0u);
    ASSERT_NE(onlyNetwork(*set), nullptr);
    EXPECT_EQ(onlyNetwork(*set)->controllers().size(), 2u);
  }
}

const PendingCase kPendingCases[]{{"OfAnEmptySet", nullptr},
                                  {"WhereAnAdapterMovesToAnotherHost", moveTheSecondAdapter}};

std::string pendingCaseName(const testing::TestParamInfo<PendingCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Discoveries, SavedWithResultsPending, testing::ValuesIn(kPendingCases),
                         pendingCaseName);

// Each host's name with the identifiers of the adapters it lists. (The names are taken before a
// run: a run's workers store the hosts' own values.)
using HostNames = std::map<std::string, Host*>;
std::map<std::string, std::vector<std::string>> adaptersOfHosts(const HostNames& hosts) {
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& [name, host] : hosts) {
    std::vector<std::string>& ids = out[name];
    for (IntController* adapter : host->controllers()) ids.push_back(adapter->resourceId().Rid);
    std::sort(ids.begin(), ids.end());
  }
  return out;
}

// Starts a discovery and reads the set as the window would until the run reports its end (the
// thread checker sees any change beside the reads); true when every read answered true.
class ReadWhileDiscovering : public SimulatedHosts {
 protected:
  bool unchangedWhileDiscovering(const std::function<bool()>& unchanged) {
    const std::size_t ended = funnel.ids().size();
    set->discover(true, false);
    auto runEnded = [&] {
      const std::vector<std::string> ids = funnel.ids();
      for (std::size_t i = ended; i < ids.size(); ++i)
        if (ids[i] == NetworkImages::discoverCompleteId ||
            ids[i] == NetworkImages::discoverKilledId || ids[i] == NetworkImages::discoverErrorId)
          return true;
      return false;
    };
    bool all = true;
    while (!runEnded()) {
      all = unchanged() && all;
      std::this_thread::yield();
    }
    return all;
  }
};

// Discovery leaves the set's hosts alone: the window reads their adapters at any time, and only
// the merge, on the window's thread, attaches what a run found.
class HostsWhileDiscovering : public ReadWhileDiscovering,
                              public testing::WithParamInterface<PendingCase> {};

TEST_P(HostsWhileDiscovering, ListTheDiscoveredAdaptersOnlyOnceMerged) {
  serveFile("shared-loop.scn");
  openSet({"127.0.0.2", "127.0.0.3"});
  HostNames hosts;
  for (Host* host : set->hostList()) hosts[host->getAttribute(RDE_Name)] = host;
  if (GetParam().change != nullptr) {
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
    server->update(GetParam().change);
  }
  const auto before = adaptersOfHosts(hosts);
  EXPECT_TRUE(unchangedWhileDiscovering([&] { return adaptersOfHosts(hosts) == before; }));
  set->waitForDiscovery();
  ASSERT_EQ(set->pendingResultCount(), 1u);
  EXPECT_EQ(adaptersOfHosts(hosts), before);

  set->processDiscoverResults();
  std::map<std::string, std::vector<std::string>> local;
  for (const auto& entry : hosts) local[entry.first];
  for (const agentsim::Resource& resource : server->scenario().resources)
    if (resource.major == 3) local[resource.host].push_back(resource.rid);
  for (auto& [name, ids] : local) std::sort(ids.begin(), ids.end());
  EXPECT_EQ(adaptersOfHosts(hosts), local);
}

INSTANTIATE_TEST_SUITE_P(Discoveries, HostsWhileDiscovering, testing::ValuesIn(kPendingCases),
                         pendingCaseName);

// What the window shows of the set's hosts: the list with each host's identifier, type, discovery
// host and values, the host names and the domains.
std::vector<std::string> hostsAsSeen(NetworkImages& set) {
  std::vector<std::string> seen;
  for (Host* host : set.hosts()) {
    seen.push_back("host " + host->nameOr("?") + " " + host->resourceId().asString() + " " +
                   (host->rule() ? host->rule()->name : "-") +
                   (host->discoverHost() == host ? "" : " found through another"));
    for (const Attribute& value : host->attributes())
      seen.push_back("  " + value.name() + " " + value.valueString());
  }
  for (const std::string& name : set.hostNames()) seen.push_back("name " + name);
  for (const std::string& domain : set.domains()) seen.push_back("domain " + domain);
  return seen;
}

struct HostRun {
  const char* name;
  const char* scenario;                           // a file, or the text of one
  std::size_t hostsTyped;                         // the scenario's first hosts the set lists
  void (*change)(agentsim::Scenario&);            // null: the run watched is the set's first
  void (*before)(agentsim::Scenario&) = nullptr;  // applied before the set's first discovery
  bool domains = false;                           // each host in a domain of its own
  bool typedIn = false;  // the hosts as typed in, not yet keyed by their agents' host resources
};

void PrintTo(const HostRun& run, std::ostream* out) { *out << run.name; }

// Discovery changes neither the set's list of hosts nor their values: a host a probe makes joins
// the set, and every host takes the values gathered for it, at the merge on the window's thread.
class SetsHostsWhileDiscovering : public ReadWhileDiscovering,
                                  public testing::WithParamInterface<HostRun> {};

TEST_P(SetsHostsWhileDiscovering, StayAsTheyWereUntilTheMerge) {
  serveScenario(GetParam().scenario);
  if (GetParam().before != nullptr) server->update(GetParam().before);
  const agentsim::Scenario scenario = server->scenario();
  std::vector<std::string> typed;
  for (std::size_t i = 0; i < GetParam().hostsTyped; ++i)
    typed.push_back(scenario.hosts[i].address);
  const HostDomains domains(GetParam().domains);
  openSet(typed);
  // Else keyed by their agents' host resources, as the hosts of a set read from a file are.
  if (!GetParam().typedIn)
    for (Host* host : set->hostList()) host->resolveResourceId();
  if (GetParam().change != nullptr) {
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
    server->update(GetParam().change);
  }
  const std::vector<std::string> before = hostsAsSeen(*set);
  EXPECT_TRUE(unchangedWhileDiscovering([&] { return hostsAsSeen(*set) == before; }));
  set->waitForDiscovery();
  ASSERT_EQ(set->pendingResultCount(), 1u);
  EXPECT_EQ(hostsAsSeen(*set), before);

  set->processDiscoverResults();
  // Every host of the scenario, in the order met, each with what its agent reports and the type
  // that gives.
  const agentsim::Scenario now = server->scenario();
  std::vector<std::string> names;
  for (const agentsim::Host& host : now.hosts) names.push_back(host.name);
  EXPECT_EQ(set->hostNames(), names);
  StringColl hostDomains;
  if (GetParam().domains)
    for (const agentsim::Host& host : now.hosts)
      hostDomains.push_back(HostDomains::of(host.address));
  EXPECT_EQ(set->domains(), hostDomains);
  ASSERT_EQ(set->hosts().size(), now.hosts.size());
  for (std::size_t i = 0; i < now.hosts.size(); ++i) {
    Host* host = set->hosts().elements()[i];
    EXPECT_EQ(host->nameOr("?"), now.hosts[i].name);
    EXPECT_NE(host->rule(), nullptr) << now.hosts[i].name;
    EXPECT_EQ(host->resourceId().MajorType, 8u) << now.hosts[i].name;  // its agent's host resource
    EXPECT_EQ(host->getAttribute(agentsim::attributeCode("RDE_AgentVersion").value()),
              now.hosts[i].version);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Discoveries, SetsHostsWhileDiscovering,
    testing::Values(
        HostRun{"TheFirstRunMeetsAHostTheSetLacks", kRemoteAdapter, 1, nullptr},
        HostRun{"ALaterRunMeetsAHostTheSetLacks", kRemoteAdapter, 1, bringTheRemoteAdapterIn,
                takeTheRemoteAdapterOut},
        HostRun{"AHostsAgentReportsNewValues", "shared-loop.scn", 2, updateTheFirstAgent},
        HostRun{"AHostLabelLeadsToAnotherDomain", kRemoteAdapter, 1, nullptr, nullptr, true},
        HostRun{"AHostLabelNamesAHostOfTheSet", kRemoteAdapter, 2, nullptr},
        HostRun{"TheFirstRunOfHostsTypedIn", "shared-loop.scn", 2, nullptr, nullptr, false, true},
        HostRun{"AHostLabelNamesAHostTypedIn", kRemoteAdapter, 2, nullptr, nullptr, false, true}),
    [](const testing::TestParamInfo<HostRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace discovertest
