// Networks and buses after a change, missing devices, and networks and hosts merged in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "mset/netimage.h"
#include "mset/tests/helpers.h"
#include "mset/tests/planset.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using test::countNotifications;

std::vector<std::string> namesOf(const std::vector<Network*>& networks) {
  std::vector<std::string> names;
  for (Network* n : networks) names.push_back(n->name());
  return names;
}

class PlanRebuild : public test::PlanSetFixture {
 protected:
  Network* networkOf(PhysicalDevice* device) { return device->network(); }
};

TEST_F(PlanRebuild, EachGroupOfLoopsBecomesANetworkWithItsOwnBus) {
  EXPECT_EQ(countNotifications(set, NetworkImages::networkChangedId,
                               [&] { set.resolveStorageNetworks(); }),
            1);
  EXPECT_EQ(namesOf(set.networks()), (StringColl{"$NET1", "$NET2"}));
  Network* first = networkOf(adapters[0]);
  Network* second = networkOf(adapters[2]);
  EXPECT_EQ(first->name(), "$NET1");
  EXPECT_EQ(networkOf(adapters[1]), first);
  EXPECT_EQ(networkOf(disks[1]), first);
  EXPECT_EQ(logical->network(), first);
  EXPECT_EQ(networkOf(disks[3]), second);
  EXPECT_EQ(networkOf(disks[4]), second);
  ASSERT_EQ(first->buses().size(), 1u);
  ASSERT_EQ(second->buses().size(), 1u);
  EXPECT_EQ(first->buses().at(1)->connections().size(), 4u);
  EXPECT_EQ(second->buses().at(1)->connections().size(), 4u);
  EXPECT_TRUE(set.defaultNetwork()->isEmpty());
  EXPECT_FALSE(set.hasMissing());
}

// The set holds its default network under its name even while the network is empty and is left
// out of the list: a rename to that name, or to another network's in any letter case, is refused
// before anything changes, and the saved set still holds every network.
TEST_F(PlanRebuild, ARenameToANameTheSetHoldsIsRefusedAndEveryNetworkIsKept) {
  set.resolveStorageNetworks();
  Network* first = networkOf(adapters[0]);
  Network* second = networkOf(adapters[2]);
  first->setName("Payroll");
  ASSERT_TRUE(set.defaultNetwork()->isEmpty());
  const std::vector<Network*> held = {first, second, set.defaultNetwork()};
  ASSERT_EQ(set.allNetworks(), held);
  eventLog::instance().clear();
  for (const char* taken : {"<Default>", "<DEFAULT>", "payroll"}) {
    EXPECT_THROW(second->setName(taken), IException) << taken;
    EXPECT_EQ(second->name(), "$NET2") << taken;
    EXPECT_EQ(set.allNetworks(), held) << taken;
  }
  EXPECT_EQ(eventLog::instance().size(), 0u);

  NetworkImages again(NetworkImages::planMode);
  test::loadSet(again, test::saveSet(set, "renamed.kps"));
  EXPECT_EQ(namesOf(again.allNetworks()), (StringColl{"Payroll", "$NET2", "<Default>"}));
  EXPECT_EQ(again.defaultNetwork(), again.allNetworks().back());
}

// A rebuild puts each recorded network back in the place of the one formed again, and a removed
// network lets its name go: the set finds each network by the name it holds now, and checks a new
// name against those alone, in any letter case.
TEST_F(PlanRebuild, ANameIsFoundAfterARebuildAndFreeAgainOnceItsNetworkIsRemoved) {
  set.resolveStorageNetworks();
  Network* payroll = networkOf(adapters[0]);
  payroll->setName("Payroll");
  networkOf(adapters[2])->setName("Backup");
  set.resolveStorageNetworks();
  ASSERT_EQ(networkOf(adapters[0]), payroll);
  Network* backup = networkOf(adapters[2]);
  EXPECT_EQ(set.network("Payroll"), payroll);
  EXPECT_EQ(set.network("Backup"), backup);
  EXPECT_THROW(backup->setName("PAYROLL"), IException);
  EXPECT_EQ(backup->name(), "Backup");

  // Its adapters leave their hosts first, as they leave a plan's drawing.
  ASSERT_TRUE(alpha->detachController(adapters[0]));
  ASSERT_TRUE(beta->detachController(adapters[1]));
  set.removeNetwork("Payroll");
  EXPECT_THROW(set.network("Payroll"), IException);
  backup->setName("PAYROLL");
  EXPECT_EQ(set.network("PAYROLL"), backup);
  EXPECT_THROW(set.network("Backup"), IException);
  EXPECT_EQ(namesOf(set.networks()), (StringColl{"PAYROLL"}));
}

TEST_F(PlanRebuild, ANetworkKeepsItsNameDescriptionAndObjectThroughAnEdit) {
  set.resolveStorageNetworks();
  Network* payroll = networkOf(adapters[0]);
  payroll->setName("Payroll");
  payroll->setDescription("the payroll disks");
  networkOf(adapters[2])->setName("Backup");
  // A new disk on a free port pair of the first adapter: an open string.
  auto* extra = new PhysicalDisk(set);
  extra->setType("Fjell 9.1 GB Disk");
  adapters[0]->makeConnection(3, extra, 1);
  set.resolveStorageNetworks();
  EXPECT_EQ(namesOf(set.networks()), (StringColl{"Payroll", "Backup"}));
  EXPECT_EQ(networkOf(adapters[0]), payroll);
  EXPECT_EQ(payroll->description(), "the payroll disks");
  EXPECT_EQ(networkOf(extra), payroll);
  EXPECT_EQ(payroll->buses().size(), 2u);
  EXPECT_EQ(networkOf(adapters[2])->name(), "Backup");
}

TEST_F(PlanRebuild, ANetworkSplitInTwoGivesItsNameToNeitherPart) {
  set.resolveStorageNetworks();
  networkOf(adapters[0])->setName("Payroll");
  Network* net = networkOf(adapters[0]);
  // Loop 1 loses the cable between the disks and the one between its adapters.
  for (Connection* c : std::vector<Connection*>(net->connections())) {
    const bool disks01 = c->connectsDevice(disks[0]) && c->connectsDevice(disks[1]);
    const bool adapters01 = c->connectsDevice(adapters[0]) && c->connectsDevice(adapters[1]);
    if (disks01 || adapters01) net->removeConnection(c);
  }
  set.resolveStorageNetworks();
  EXPECT_NE(networkOf(adapters[0]), networkOf(adapters[1]));
  for (Network* n : set.networks()) EXPECT_NE(n->name(), "Payroll");
}

// Opening a plan rebuilds its networks: a set already rebuilt must come out of that as it was
// saved, so that saving it again gives the same file (same order, names, buses and counters).
TEST_F(PlanRebuild, ARebuildOfASetReadBackChangesNothingItWrites) {
  // A disk left on its own in the default network.
  auto* loose = new PhysicalDisk(set);
  loose->setType("Fjell 9.1 GB Disk");
  set.resolveStorageNetworks();
  networkOf(adapters[0])->setName("Payroll");
  const std::string first = test::withoutSaveTime(test::readWhole(test::saveSet(set, "first.kps")));
  for (int round = 0; round < 2; ++round) {
    NetworkImages again(NetworkImages::planMode);
    test::loadSet(again, test::saveSet(set, "round.kps"));
    again.resolveStorageNetworks();
    EXPECT_EQ(test::withoutSaveTime(test::readWhole(test::saveSet(again, "second.kps"))), first)
        << "round " << round;
    again.resolveStorageNetworks();
    EXPECT_EQ(test::withoutSaveTime(test::readWhole(test::saveSet(again, "third.kps"))), first)
        << "a second rebuild, round " << round;
  }
}

TEST(PlanLoops, ABusClosesOnItselfRunsAsAStringOrJoinsLoopsThroughAnAdapter) {
  NetworkImages set;
  set.open();
  auto* a = new IntController(set);
  auto* b = new IntController(set);
  auto* d1 = new PhysicalDisk(set);
  auto* d2 = new PhysicalDisk(set);
  auto* d3 = new PhysicalDisk(set);
  auto* lone = new PhysicalDisk(set);
  auto* p = new PhysicalDisk(set);
  auto* q = new PhysicalDisk(set);
  // An open string on a's ports 1-2: a - d1 - d2, nothing back.
  a->makeConnection(1, d1, 1);
  d1->makeConnection(2, d2, 1);
  // A loop on a's ports 3-4 with b's ports 1-2: a shares an adapter with it.
  a->makeConnection(3, d3, 1);
  d3->makeConnection(2, b, 1);
  b->makeConnection(2, a, 4);
  // A disk whose cable comes back to itself, and two disks joined to nothing else.
  lone->makeConnection(1, lone, 2);
  p->makeConnection(2, q, 1);
  set.resolveStorageNetworks();
  ASSERT_EQ(set.networks().size(), 2u);  // one network, and the default one that kept the rest
  Network* net = a->network();
  EXPECT_EQ(b->network(), net);
  EXPECT_EQ(d2->network(), net);
  EXPECT_EQ(net->buses().size(), 2u);
  Network* d = set.defaultNetwork();
  EXPECT_EQ(lone->network(), d);
  EXPECT_EQ(p->network(), d);
  EXPECT_EQ(d->buses().size(), 2u);
  for (Bus* bus : d->buses()) EXPECT_EQ(bus->connections().size(), 1u);
}

// A live set whose devices are made as discovery makes them.
class LiveRebuild : public ::testing::Test {
 protected:
  LiveRebuild() { set.open(); }
  IntController* adapter(const std::string& id) {
    ResourceId rid(1, 3, 0, id);
    auto* a = new IntController(rid, set);
    set.add(a);
    return a;
  }
  UnknownDevice* device(const std::string& id) {
    auto* u = new UnknownDevice(ResourceId(1, 99, 0, id));
    set.add(u);
    return u;
  }
  Connection* cable(PhysicalDevice* a, int pa, PhysicalDevice* b, int pb) {
    Connection* c = a->makeConnection(pa, b, pb);
    set.defaultNetwork()->addConnection(c);
    return c;
  }
  // A bus of the default network over the given connections, as discovery would report it.
  void bus(std::initializer_list<Connection*> connections) {
    auto* b = new Bus(set.defaultNetwork());
    for (Connection* c : connections) b->addConnection(c);
  }
  NetworkImages set{NetworkImages::liveMode};
};

TEST_F(LiveRebuild, AGroupOfMissingDevicesJoinsTheNetworkItTouchesOrMakesItsOwn) {
  IntController* a = adapter("A");
  UnknownDevice* u1 = device("U1");
  UnknownDevice* u2 = device("U2");
  UnknownDevice* far1 = device("F1");
  UnknownDevice* far2 = device("F2");
  Connection* c1 = cable(a, 1, u1, 1);
  Connection* c2 = cable(u1, 2, a, 2);
  Connection* hanging = cable(u1, 3, u2, 1);
  Connection* alone = cable(far1, 1, far2, 1);
  bus({c1, c2});
  hanging->setState(0);
  alone->setState(0);
  EXPECT_TRUE(set.hasMissing());
  ITrace::Capture capture;
  set.resolveStorageNetworks();
  EXPECT_TRUE(capture.contains("processMissing() is starting with 2 missing connection(s)."));
  Network* net = a->network();
  ASSERT_NE(net, set.defaultNetwork());
  EXPECT_EQ(u2->network(), net);
  EXPECT_EQ(hanging->network(), net);
  Network* own = far1->network();
  EXPECT_NE(own, net);
  EXPECT_NE(own, set.defaultNetwork());
  EXPECT_EQ(far2->network(), own);
  EXPECT_EQ(namesOf(set.networks()).size(), 2u);
}

TEST_F(LiveRebuild, AMissingGroupThatTouchesTwoNetworksMakesThemOne) {
  IntController* a = adapter("A");
  IntController* b = adapter("B");
  UnknownDevice* ua = device("UA");
  UnknownDevice* ub = device("UB");
  UnknownDevice* between = device("M");
  bus({cable(a, 1, ua, 1), cable(ua, 2, a, 2)});
  bus({cable(b, 1, ub, 1), cable(ub, 2, b, 2)});
  Connection* left = cable(ua, 3, between, 1);
  Connection* right = cable(between, 2, ub, 3);
  Connection* twice = cable(between, 3, ua, 4);  // the group meets the first network twice
  set.resolveStorageNetworks();
  ASSERT_NE(a->network(), b->network());
  for (Connection* c : {left, right, twice}) c->setState(0);
  set.resolveStorageNetworks();
  EXPECT_EQ(a->network(), b->network());
  EXPECT_EQ(between->network(), a->network());
  EXPECT_EQ(set.networks().size(), 1u);
  EXPECT_EQ(a->network()->missingConnections().size(), 3u);
}

// A missing cable that no pass can place (it names a network that does not hold it, as a failed
// move may leave it) stays where it is: the walk over missing cables ends when a pass places
// nothing, instead of trying the same group for ever.
TEST_F(LiveRebuild, AMissingCableNoPassCanPlaceEndsTheWalk) {
  IntController* a = adapter("A");
  UnknownDevice* u1 = device("U1");
  UnknownDevice* u2 = device("U2");
  bus({cable(a, 1, u1, 1), cable(u1, 2, a, 2)});
  set.resolveStorageNetworks();
  Network* net = a->network();
  ASSERT_NE(net, set.defaultNetwork());
  Connection* stuck = cable(u1, 3, u2, 1);
  stuck->setState(0);
  Network* d = set.defaultNetwork();
  ASSERT_EQ(d->missingConnections(), ConnectionRefColl{stuck});
  stuck->iNet = net;
  ITrace::Capture capture;
  set.resolveStorageNetworks();
  EXPECT_TRUE(capture.contains("processMissing() is starting with 1 missing connection(s)."));
  EXPECT_EQ(set.defaultNetwork()->missingConnections(), ConnectionRefColl{stuck});
  stuck->iNet = set.defaultNetwork();  // as it was, so the set can close
}

TEST_F(LiveRebuild, WithNoMissingConnectionTheWalkIsTracedWithNone) {
  IntController* a = adapter("A");
  UnknownDevice* u = device("U");
  bus({cable(a, 1, u, 1), cable(u, 2, a, 2)});
  ITrace::Capture capture;
  set.resolveStorageNetworks();
  EXPECT_TRUE(capture.contains("processMissing() is starting with 0 missing connection(s)."));
  EXPECT_FALSE(set.hasMissing());
}

TEST_F(LiveRebuild, EveryNetworkWithoutARecordedNameTakesAFreshOne) {
  IntController* a = adapter("A");
  UnknownDevice* u = device("U");
  bus({cable(a, 1, u, 1), cable(u, 2, a, 2)});
  set.resolveStorageNetworks();
  EXPECT_EQ(a->network()->name(), "$NET2");  // the first rebuild's name replaced at once
  a->network()->setName("Mine");
  set.resolveStorageNetworks();
  EXPECT_EQ(a->network()->name(), "Mine");
}

TEST_F(LiveRebuild, AChangedNetworkStateIsToldOnce) {
  EXPECT_EQ(
      countNotifications(set, NetworkImages::networkChangedId, [&] { set.refreshNetworkStates(); }),
      1);  // the empty default network is missing now
  EXPECT_EQ(
      countNotifications(set, NetworkImages::networkChangedId, [&] { set.refreshNetworkStates(); }),
      0);
}

TEST(DiscoveredState, LogicalDisksGoAndAdapterPortNumbersBecomeValid) {
  NetworkImages set;
  set.open();
  auto* adapter = new IntController(set);
  new LogicalDisk(set);
  for (Port* port : adapter->ports()) port->iValidPortNumber = 0;
  set.clearDiscoveredState();
  EXPECT_TRUE(set.defaultNetwork()->logicalDisks().empty());
  for (Port* port : adapter->ports()) EXPECT_EQ(port->iValidPortNumber, 1);
}

TEST(NetworkNames, TheNextNetworkNamePassesOverTheNamesInUse) {
  NetworkImages set;
  set.open();
  for (int i = 0; i < 2; ++i) {
    auto* a = new IntController(set);
    a->makeConnection(1, a, 2);
  }
  set.resolveStorageNetworks();
  EXPECT_EQ(namesOf(set.networks()), (StringColl{"$NET1", "$NET2"}));
  set.counters().iNetworkCount = 0;
  EXPECT_EQ(set.counters().nextNetworkName(), "$NET3");
  EXPECT_EQ(set.counters().iNetworkCount, 3u);
}

// A name a network of the set carries in any letter case is in use, the default network's too
// while it is empty: a network named so would be refused, and the rebuild with it.
TEST(NetworkNames, TheNextNetworkNamePassesOverNamesInUseInAnyCase) {
  NetworkImages set;
  set.open();
  Network& d = *set.defaultNetwork();
  auto next = [&set] {
    set.counters().iNetworkCount = 0;
    return set.counters().nextNetworkName();
  };
  d.setName("$net1");
  EXPECT_EQ(next(), "$NET2");
  new PhysicalDisk(set);
  d.setName("$net2");
  EXPECT_EQ(next(), "$NET1");  // renamed, and filed under its new name
  for (int i = 0; i < 2; ++i) {
    auto* a = new IntController(set);
    a->makeConnection(1, a, 2);
  }
  set.resolveStorageNetworks();  // the count goes on from $NET1
  EXPECT_EQ(namesOf(set.networks()), (StringColl{"$NET3", "$NET4", "$net2"}));
  EXPECT_EQ(next(), "$NET1");
}

TEST(MergeNetwork, ADefaultNetworkThatClashesIsRenamedWithARunningNumber) {
  NetworkImages set;
  set.open();
  new PhysicalDisk(set);  // the open set's default network holds something
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    NetworkImages source(nullptr, NetworkImages::planMode, "", 1);
    source.open();
    new PhysicalDisk(source);
    Network* merged = source.defaultNetwork();
    set.mergeNetwork(merged);
    names.push_back(merged->name());
    EXPECT_EQ(&merged->managementSet(), &set);
  }
  // The running number counts clashes over the whole program run, so a test that merged a
  // default network before this one has moved it on: the three names follow each other from
  // wherever it stood ("<New Default>" stands for 0).
  auto runningNumber = [](const std::string& name) -> int {
    if (name == "<New Default>") return 0;
    const std::string head = "<New Default ";
    if (name.rfind(head, 0) != 0 || name.back() != '>') return -1;
    return std::stoi(name.substr(head.size(), name.size() - head.size() - 1));
  };
  ASSERT_EQ(names.size(), 3u);
  const int first = runningNumber(names[0]);
  ASSERT_GE(first, 0) << names[0];
  EXPECT_EQ(runningNumber(names[1]), first + 1) << names[1];
  EXPECT_EQ(runningNumber(names[2]), first + 2) << names[2];
  EXPECT_EQ(set.allNetworks().size(), 4u);
}

TEST(MergeNetwork, TheFirstDefaultNetworkRenamedInAProgramRunIsNewDefault) {
  // Run in a program of its own (started afresh, not forked from this one), so that no earlier
  // clash has moved the running number on.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        NetworkImages set;
        set.open();
        new PhysicalDisk(set);
        NetworkImages source(nullptr, NetworkImages::planMode, "", 1);
        source.open();
        new PhysicalDisk(source);
        Network* merged = source.defaultNetwork();
        set.mergeNetwork(merged);
        std::_Exit(merged->name() == "<New Default>" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST(MergeNetwork, ANetworkNamedLikeOneOfTheSetTakesTheNextGeneratedName) {
  test::ShippedRules rules;
  // An adapter whose two ports are cabled to each other is a network of its own.
  auto looped = [](NetworkImages& s) {
    auto* a = new IntController(s);
    a->makeConnection(1, a, 2);
    s.resolveStorageNetworks();
  };
  NetworkImages set;
  set.open();
  looped(set);  // $NET1
  NetworkImages source(nullptr, NetworkImages::planMode, "", 1);
  source.open();
  looped(source);  // $NET1 as well
  Network* merged = source.network("$NET1");
  set.mergeNetwork(merged);
  EXPECT_EQ(merged->name(), "$NET2");
  EXPECT_EQ(namesOf(set.networks()), (StringColl{"$NET1", "$NET2"}));
  EXPECT_TRUE(source.networks().empty());
}

TEST(MergeNetwork, ItsAdaptersAndDisksAnswerToTheSetTheyJoinedAfterTheSourceIsGone) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  set.addHost("alpha.example");
  auto source = std::make_unique<NetworkImages>(nullptr, NetworkImages::liveMode, "", 1);
  source->open();
  ResourceId adapterId(1, 3, 0, "A1");
  auto* adapter = new IntController(adapterId, *source);
  auto* disk = new PhysicalDisk(ResourceId(1, 1, 0, "D1"), *source);
  source->add(adapter);
  source->add(disk);
  set.mergeNetwork(source->defaultNetwork());
  source.reset();
  // Both look their host up in their set: the one they were merged into, not the one read from
  // the merged file, which is gone.
  adapter->setAttribute(std::make_unique<StringAttribute>(RDE_SerialNumber, "A1"), "alpha.example");
  disk->setAttribute(std::make_unique<StringAttribute>(RDE_SerialNumber, "D1"), "alpha.example");
  EXPECT_EQ(&adapter->network()->managementSet(), &set);
}

TEST(MergeHost, LiveHostsOfOneKeyBecomeOneHoldingEveryAdapter) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Host* kept = set.addHost("alpha.example");
  ResourceId ra(1, 3, 0, "A1"), rb(1, 3, 0, "B1");
  auto* mine = new IntController(ra, set);
  kept->addController(mine);
  set.add(mine);
  NetworkImages source(nullptr, NetworkImages::liveMode, "", 1);
  source.open();
  Host* merged = source.addHost("alpha.example");
  auto* theirs = new IntController(rb, source);
  merged->addController(theirs);
  theirs->setDiscoverHost(merged);
  source.add(theirs);
  set.mergeNetwork(source.defaultNetwork());
  set.mergeHost(merged);
  EXPECT_EQ(set.hosts().size(), 1u);
  EXPECT_EQ(kept->controllers().size(), 2u);
  EXPECT_EQ(theirs->discoverHost(), kept);
  EXPECT_TRUE(theirs->hosts().contains(kept));
  EXPECT_TRUE(source.hosts().empty());
}

TEST(MergeHost, ALiveHostWhoseNameIsTakenIsMarkedConflicting) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  set.addHost("beta");
  NetworkImages source(nullptr, NetworkImages::liveMode, "", 1);
  source.open();
  Host* merged = source.addHost("beta");
  merged->setResourceId(ResourceId(1, 8, 0, "other machine"));
  set.mergeHost(merged);
  EXPECT_EQ(set.hostNames(), (StringColl{"beta", "<Conflicting beta>"}));
  EXPECT_EQ(set.hosts().size(), 2u);
}

TEST(MergeHost, APlannedHostTakesNewIdentifiersAndASpareNameWhenItsNameIsTaken) {
  NetworkImages set;
  set.open();
  set.addHost("gamma");
  NetworkImages source(nullptr, NetworkImages::planMode, "", 1);
  source.open();
  Host* merged = source.addHost("gamma");
  set.mergeHost(merged);
  EXPECT_EQ(merged->resourceId().Rid, "HOST_SYSTEM1");
  EXPECT_EQ(merged->uniqueId(), resourceText(12541) + "2");
  EXPECT_EQ(merged->getAttribute(5), resourceText(12548) + "1");
  EXPECT_EQ(set.hostNames(), (StringColl{"gamma", resourceText(12548) + "1"}));
  EXPECT_EQ(&merged->managementSet(), &set);
}

}  // namespace
}  // namespace kovra
