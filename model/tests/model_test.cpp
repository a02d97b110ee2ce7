// The network model: ports, cables and their kinds, buses and loop tracing, adapters and hosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/drawer/resil.h"
#include "model/drawer/slot.h"
#include "model/tests/helpers.h"
#include "model/tests/planned.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using namespace test;

TEST_F(PlanSet, CorrespondingPortPairsOneTwoAndThreeFour) {
  auto* adapter = new IntController(set);
  const std::vector<std::pair<int, int>> cases{{1, 2}, {2, 1}, {3, 4}, {4, 3}};
  for (auto [port, partner] : cases) {
    EXPECT_EQ(adapter->correspondingPort(port), partner);
    EXPECT_EQ(set.defaultNetwork()->correspondingPort(port), partner);
  }
  for (int bad : {0, 5}) {
    EXPECT_EQ(raisedText([&] { adapter->correspondingPort(bad); }), kAssert + "portNumber == 1");
    EXPECT_EQ(raisedText([&] { set.defaultNetwork()->correspondingPort(bad); }),
              kAssert + "portNumber == 1");
  }
}

TEST_F(PlanSet, PlannedAdapterJoinsTheDefaultNetworkWithoutChangeFlags) {
  auto* adapter = new IntController(set);
  EXPECT_EQ(adapter->network(), set.defaultNetwork());
  EXPECT_TRUE(set.defaultNetwork()->controllers().contains(adapter));
  EXPECT_FALSE(adapter->isNew());
  EXPECT_TRUE(adapter->inSync());
  ASSERT_EQ(adapter->numberOfPorts(), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(adapter->port(i)->iIdentifier, i);
    EXPECT_EQ(adapter->port(i)->iValidPortNumber, 1);
  }
  EXPECT_EQ(adapter->resourceId().Rid, "ADAPTER1");
  EXPECT_EQ(adapter->uniqueId(), resourceText(12538) + "1");
  EXPECT_EQ(adapter->VPD(), "VPD not implemented");
}

TEST(LiveSet, PlannedAdapterInLiveModeRegistersNothingAndStaysNew) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  IntController adapter(set);
  EXPECT_TRUE(adapter.isNew());
  EXPECT_EQ(adapter.network(), nullptr);
  EXPECT_TRUE(set.defaultNetwork()->controllers().empty());
}

TEST(LiveSet, DiscoveredAdapterHasUnknownPortNumbersAndNoType) {
  NetworkImages set(NetworkImages::liveMode);
  ResourceId rid(1, 3, 0, "A1");
  IntController adapter(rid, set);
  EXPECT_EQ(adapter.resourceId(), rid);
  EXPECT_TRUE(adapter.gatheredFullAttrs());
  EXPECT_FALSE(adapter.hasValidPortNumbers());
  EXPECT_EQ(raisedText([&] { adapter.type(); }),
            "IntController " + adapter.uniqueId() + " does not have a type set (iRule == NULL)");
  EXPECT_EQ(raisedText([&] { adapter.ruleName(); }), kAssert + "iRule != NULL");
  EXPECT_EQ(raisedText([&] { adapter.discoverHost(); }), kAssert + "( NULL != iDiscoverHost )");
  EXPECT_EQ(raisedText([&] { adapter.getAttribute(38); }),
            "IntController " + adapter.uniqueId() + " does not have attribute 38");
}

TEST(LiveSet, SetSyncNotifiesOnlyOnAChange) {
  NetworkImages set(NetworkImages::liveMode);
  ResourceId rid(1, 3, 0, "A1");
  IntController adapter(rid, set);
  EXPECT_EQ(countNotifications(adapter, NetworkResource::syncChangedId,
                               [&] { EXPECT_FALSE(adapter.setSync(true)); }),
            0);
  EXPECT_EQ(countNotifications(adapter, NetworkResource::syncChangedId,
                               [&] { EXPECT_TRUE(adapter.setSync(false)); }),
            1);
}

TEST_F(PlanSet, PlannedHostHasNoChangeFlagsAndIsItsOwnDiscoveryHost) {
  Host* host = set.addHost("alpha.example");
  ASSERT_NE(host, nullptr);
  EXPECT_FALSE(host->isNew());
  EXPECT_TRUE(host->inSync());
  EXPECT_EQ(host->getAttribute(5), "alpha.example");
  EXPECT_EQ(host->resourceId(), ResourceId(0, 0, 0, "alpha.example"));
  EXPECT_EQ(host->uniqueId(), resourceText(12541) + "1");
  EXPECT_EQ(host->discoverHost(), host);
  EXPECT_EQ(host->shortName(), "alpha");
  EXPECT_EQ(host->domainName(), "example");
  EXPECT_EQ(host->ipAddress(), "");
  EXPECT_EQ(raisedText([&] { host->type(); }), "Host  does not have a type set (iRule == NULL)");
  EXPECT_EQ(raisedText([&] { host->ruleName(); }), kAssert + "iRule != NULL");
}

TEST(LiveSet, HostMadeInLiveModeKeepsItsNewFlag) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Host* host = set.addHost("beta");
  EXPECT_TRUE(host->isNew());
}

TEST_F(PlanSet, QualifyNameRenamesTheHostAndItsListedName) {
  Host* host = set.addHost("alpha");
  host->qualifyName("dom");
  EXPECT_EQ(host->getAttribute(5), "alpha.dom");
  EXPECT_EQ(set.hostNames(), StringColl{"alpha.dom"});
  EXPECT_EQ(host->domainName(), "dom");
}

TEST_F(PlanSet, AvailablePortsWithAndWithoutResilientConnections) {
  auto* adapter = new IntController(set);
  auto* disk = new PhysicalDisk(set);
  EXPECT_EQ(adapter->availablePorts(false), (PortNumberList{1, 2, 3, 4}));
  Connection* c = adapter->makeConnection(2, disk, 1);
  c->iResiliency = 1;
  EXPECT_EQ(adapter->availablePorts(false), (PortNumberList{1, 3, 4}));
  EXPECT_EQ(adapter->availablePorts(true), (PortNumberList{1, 2, 3, 4}));
  EXPECT_EQ(adapter->availablePorts(3, false), (PortNumberList{4}));
  EXPECT_EQ(adapter->availablePorts(1, false), (PortNumberList{}));
  EXPECT_EQ(adapter->availablePorts(1, true), (PortNumberList{2}));
  EXPECT_EQ(raisedText([&] { adapter->availablePorts(5, false); }), kAssert + "false");
  EXPECT_TRUE(adapter->availablePortsFor(adapter, 1, false).empty());
  EXPECT_EQ(disk->availablePortsFor(disk, 2, false), (PortNumberList{}));
  EXPECT_EQ(raisedText([&] { adapter->makeConnection(2, disk, 2); }),
            kAssert + "!this->portIsConnected( thisPortNum)");
  EXPECT_EQ(raisedText([&] { adapter->port(0); }),
            kAssert + "!(n == 0 || n > iPorts.numberOfElements())");
}

TEST_F(PlanSet, PlannedConnectionJoinsThePlannedNetworkWithBothEnds) {
  auto* adapter = new IntController(set);
  auto* disk = new PhysicalDisk(set);
  Connection* c = adapter->makeConnection(1, disk, 2);
  EXPECT_EQ(c->iNet, set.defaultNetwork());
  EXPECT_EQ(set.defaultNetwork()->connections(), ConnectionRefColl{c});
  EXPECT_EQ(c->leftDevice(), adapter);
  EXPECT_EQ(c->rightDevice(), disk);
  EXPECT_EQ(adapter->getConnection(1), c);
  EXPECT_EQ(disk->deviceConnectedToPort(2), adapter);
  EXPECT_EQ(c->portNumber(disk), 2);
  EXPECT_EQ(raisedText([&] { c->portNumber(nullptr); }), "PhysicalDevice not found in Connection");
  EXPECT_FALSE(c->isNew()) << "nothing in a plan is new";
}

TEST_F(PlanSet, MissingPortIsSetAsideAndRestored) {
  auto* adapter = new IntController(set);
  auto* disk = new PhysicalDisk(set);
  Connection* c = adapter->makeConnection(2, disk, 1);
  Port* old = adapter->port(2);
  adapter->addMissingPort(2);
  EXPECT_FALSE(adapter->portIsConnected(2));
  EXPECT_EQ(adapter->port(2)->iValidPortNumber, 1);
  EXPECT_EQ(adapter->missingPorts(), PortSequence{old});
  EXPECT_EQ(adapter->getMissingPortConnection(1), c);
  EXPECT_EQ(adapter->getAllOtherConnections(nullptr), ConnectionRefColl{c});
  adapter->restoreMissingPort(*old);
  EXPECT_EQ(adapter->port(2), old);
  EXPECT_TRUE(adapter->missingPorts().empty());
  EXPECT_EQ(raisedText([&] { adapter->getMissingPortConnection(1); }),
            kAssert + "!(portNumber > iMissingPorts.numberOfElements() || portNumber == 0)");
  EXPECT_FALSE(adapter->removeMissingPort(nullptr));
}

TEST_F(PlanSet, BreakConnectionMovesOneEndOnlyWhenTheTargetIsFree) {
  auto* adapter = new IntController(set);
  auto* d1 = new PhysicalDisk(set);
  auto* d2 = new PhysicalDisk(set);
  Connection* c = adapter->makeConnection(1, d1, 1);
  Connection* other = adapter->makeConnection(2, d2, 2);
  EXPECT_EQ(raisedText([&] { PhysicalDevice::BreakConnection(*d1, 1, *d2, 2); }),
            " BreakConnection - other device connected ");
  EXPECT_EQ(d1->getConnection(1), c);  // the cable stays where it was
  PhysicalDevice::BreakConnection(*d1, 1, *d2, 1);
  EXPECT_EQ(d1->getConnection(1), nullptr);
  EXPECT_EQ(d2->getConnection(1), c);
  EXPECT_EQ(c->otherDevice(d2), adapter);
  EXPECT_EQ(d2->getConnection(2), other);
}

TEST_F(PlanSet, SwapPortsTwiceRestoresTheFirstArrangement) {
  auto* adapter = new IntController(set);
  auto* disk = new PhysicalDisk(set);
  Port* p1 = disk->port(1);
  Port* p2 = disk->port(2);
  Connection* c = adapter->makeConnection(1, disk, 2);
  disk->swapPorts();
  EXPECT_EQ(disk->port(1), p2);
  EXPECT_EQ(disk->getConnection(1), c);
  disk->swapPorts();
  EXPECT_EQ(disk->port(1), p1);
  EXPECT_EQ(disk->port(2), p2);
  EXPECT_EQ(disk->getConnection(2), c);
}

// A drawer whose backplane and resiliency pairs are given by a table.
template <class Kind>
class WiredDrawer : public Kind {
 public:
  using Kind::Kind;
  DrawerPort connectionTo(const DrawerPort& port) const override {
    for (auto& [a, b] : wiring) {
      if (a == port) return b;
      if (b == port) return a;
    }
    return Kind::connectionTo(port);
  }
  bool isResiliencyPair(const DrawerPort& a, const DrawerPort& b) const override {
    for (auto& [x, y] : resilient)
      if ((x == a && y == b) || (x == b && y == a)) return true;
    return false;
  }
  std::vector<std::pair<DrawerPort, DrawerPort>> wiring;
  std::vector<std::pair<DrawerPort, DrawerPort>> resilient;
};

TEST_F(PlanSet, ConnectionKindFollowsTheDrawerWiringWithOneNotificationPerChange) {
  auto* wired = new WiredDrawer<DumbDrawer>(set);
  wired->wiring.push_back({DrawerPort::slotPort(4, 1), DrawerPort::slotPort(3, 2)});
  wired->resilient.push_back({DrawerPort::slotPort(1, 1), DrawerPort::slotPort(8, 1)});
  auto* element = new Resiliency(*wired, DrawerPort::slotPort(1, 1), DrawerPort::slotPort(8, 1));
  ASSERT_TRUE(wired->addResiliency(element));
  auto* a = new PhysicalDisk(set);
  auto* b = new PhysicalDisk(set);
  auto place = [&](PhysicalDisk* d, int slotNumber) {
    Slot* s = wired->slot(slotNumber);
    s->setDevice(d);
    d->setSlot(s);
  };
  place(a, 3);
  place(b, 4);
  Connection* c = a->makeConnection(2, b, 1);
  struct Case {
    std::function<void()> arrange;
    int backplane, resilient, notifications;
  };
  const std::vector<Case> cases{
      {[] {}, 1, 0, 1},  // slots 3 and 4 joined by the backplane
      {[] {}, 1, 0, 0},  // the same again: no change
      {[&] {
         place(a, 1);
         place(b, 8);
       },
       0, 1, 1},  // slots 1 and 8: a resilient pair
      {[] {}, 0, 1, 0},
      {[&] { a->setSlot(nullptr); }, 0, 0, 1},  // out of the drawer: a plain cable
      {[] {}, 0, 0, 0},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    cases[i].arrange();
    EXPECT_EQ(countNotifications(*c, Connection::connTypeChangedId, [&] { c->updateType(); }),
              cases[i].notifications)
        << "case " << i;
    EXPECT_EQ(c->iBackplane, cases[i].backplane) << "case " << i;
    EXPECT_EQ(c->iResiliency, cases[i].resilient) << "case " << i;
    if (i == 2) {
      EXPECT_EQ(element->iConnection, c);
      EXPECT_EQ(element->iOpenFlag, 0);
    }
  }
  // Leaving the resilient pair opened the element again and let the connection go.
  EXPECT_EQ(element->iConnection, nullptr);
  EXPECT_EQ(element->iOpenFlag, 1);
  EXPECT_EQ(c->typeText(), c->iType);
}

TEST_F(PlanSet, GroupRunsThroughBlanksFromTheDiskToTheAdapter) {
  auto* adapter = new IntController(set);
  auto* disk = new PhysicalDisk(set);
  Blank b1(set, false);
  Blank b2(set, false);
  Connection* c1 = disk->makeConnection(1, &b1, 1);
  Connection* c2 = b1.makeConnection(2, &b2, 1);
  Connection* c3 = b2.makeConnection(2, adapter, 3);
  ConnectionRefColl connections;
  DeviceRefColl devices;
  PortRefColl ports;
  c1->getGroup(connections, devices, ports);
  EXPECT_EQ(connections, (ConnectionRefColl{c1, c2, c3}));
  EXPECT_EQ(devices, (DeviceRefColl{disk, &b1, &b1, &b2, adapter}));
  // Each step's far end goes in at position 2: the chain's two ends stand first.
  ASSERT_GE(ports.size(), 2u);
  EXPECT_EQ(ports[0], disk->port(1));
  EXPECT_EQ(ports[1], adapter->port(3));
  // Only the disk's cable joined the planned network (the blanks are in none): the other two
  // are this test's to delete, and every cable lets go of the blanks before they go.
  for (Connection* c : {c1, c2, c3}) {
    const PortSequence ends = c->iPorts;
    for (Port* p : ends)
      if (p->iPhysicalDevice == &b1 || p->iPhysicalDevice == &b2) c->removePort(p);
  }
  for (Connection* c : {c2, c3}) {
    for (Port* p : c->iPorts) p->iConnection = nullptr;
    delete c;
  }
}

// Two blanks joined by both their port pairs close a chain on itself: the walk from one of those
// cables must end once it meets a blank again rather than go round for ever.
TEST_F(PlanSet, GroupOfBlanksJoinedInARingEnds) {
  Blank b1(set, false);
  Blank b2(set, false);
  Connection* c1 = b1.makeConnection(1, &b2, 1);
  Connection* c2 = b1.makeConnection(2, &b2, 2);
  ConnectionRefColl connections;
  DeviceRefColl devices;
  PortRefColl ports;
  c1->getGroup(connections, devices, ports);
  EXPECT_FALSE(connections.empty());
  EXPECT_NE(std::find(devices.begin(), devices.end(), &b1), devices.end());
  EXPECT_NE(std::find(devices.begin(), devices.end(), &b2), devices.end());
  for (Connection* c : {c1, c2}) {
    for (Port* p : c->iPorts) p->iConnection = nullptr;
    delete c;
  }
}

TEST(BusLinkText, NamesBothEndsOrNull) {
  NetworkImages set(NetworkImages::liveMode);
  ResourceId r1(1, 3, 0, "1"), r2(1, 3, 0, "2");
  IntController a1(r1, set), a2(r2, set);
  a1.setUniqueId("A1");
  a2.setUniqueId("A2");
  std::string out;
  BusLink{&a1, &a2, 1, 2, 4}.text(out);
  EXPECT_EQ(out, "A1:1,A2:2[4]");
  BusLink{&a1, nullptr, 3, 0, 0}.text(out);
  EXPECT_EQ(out, "A1:3,NULL[0]");
}

TEST_F(PlannedNetwork, EveryMemberIsInTheNetworkAndEveryAdapterInItsHost) {
  EXPECT_EQ(net->controllers().size(), 4u);
  EXPECT_EQ(net->physicalDisks().size(), 8u);
  EXPECT_EQ(net->connections().size(), 12u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(hosts[i / 2]->controllers().contains(adapters[i]));
    EXPECT_EQ(adapters[i]->nameForHost(hosts[i / 2]), "ssa" + std::to_string(i));
  }
  EXPECT_EQ(hosts[0]->controllerNames(), (StringColl{"ssa0", "ssa1"}));
  EXPECT_FALSE(net->isEmpty());
}

TEST_F(PlannedNetwork, EachLoopIsTracedIntoItsOwnBus) {
  Bus* loop1 = traceFrom(adapters[0]);
  Bus* loop2 = traceFrom(adapters[2]);
  EXPECT_EQ(loop1->connections().size(), 6u);
  EXPECT_EQ(loop1->devices().size(), 6u);
  EXPECT_EQ(loop2->connections().size(), 6u);
  for (Connection* c : loop1->connections()) EXPECT_EQ(c->iBus, loop1);
  for (Connection* c : loop2->connections()) EXPECT_EQ(c->iBus, loop2);
  for (PhysicalDevice* d : loop1->devices()) EXPECT_TRUE(d->isMarked());
  EXPECT_EQ(loop1->network(), net);
  EXPECT_EQ(net->buses().size(), 2u);
  EXPECT_EQ(adapters[0]->portsInBus(loop1).size(), 2u);
  EXPECT_TRUE(adapters[0]->portsInBus(loop2).empty());

  std::vector<std::string> texts;
  for (auto& link : loop1->links()) {
    std::string t;
    link->text(t);
    texts.push_back(t);
  }
  const std::string a0 = adapters[0]->uniqueId(), a1 = adapters[1]->uniqueId();
  EXPECT_EQ(texts.size(), 4u);
  for (const std::string& expected : {a0 + ":1," + a1 + ":2[4]", a0 + ":2," + a1 + ":1[0]",
                                      a1 + ":2," + a0 + ":1[4]", a1 + ":1," + a0 + ":2[0]"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
}

TEST_F(PlannedNetwork, FollowLoopTellsClosedLoopsFromOpenStrings) {
  Bus* loop1 = traceFrom(adapters[0]);
  EXPECT_TRUE(loop1->followLoop(disks[1], disks[1]->getConnection(2)));
  // Open the loop: take the direct cable out; the string from disk 1 now ends at adapter 0.
  Connection* direct = adapters[1]->getConnection(1);
  direct->removePort(adapters[1]->port(1));
  direct->removePort(adapters[0]->port(2));
  for (PhysicalDevice* d : loop1->devices()) d->clearMark();
  EXPECT_FALSE(loop1->followLoop(disks[1], disks[1]->getConnection(2)));
  EXPECT_TRUE(adapters[1]->isMarked());
}

TEST_F(PlanSet, WalksThatRunIntoARingNotThroughTheirStartEnd) {
  // Adapter port 1 to x, x to y, and a stale cable from y back to x's port 1 (x's port keeps
  // its first cable): a walk from the adapter, or from w through it, goes round x and y for
  // ever unless it stops at a cable it has walked.
  Network* net = set.defaultNetwork();
  auto* adapter = new IntController(set);
  auto* w = new PhysicalDisk(set);
  auto* x = new PhysicalDisk(set);
  auto* y = new PhysicalDisk(set);
  w->makeConnection(1, adapter, 2);
  adapter->makeConnection(1, x, 1);
  x->makeConnection(2, y, 1);
  auto* stale = new Connection("Cable", net);
  stale->iPorts.push_back(y->port(2));
  stale->iPorts.push_back(x->port(1));
  y->port(2)->iConnection = stale;

  auto* bus = new Bus(net);
  bus->addConnection(adapter->getConnection(1));
  bus->updateDevices();
  const std::vector<std::unique_ptr<BusLink>> links = bus->links();
  ASSERT_EQ(links.size(), 2u);  // ports 1 and 2 of the adapter, each ending nowhere
  for (const auto& link : links) {
    EXPECT_EQ(link->iStart, adapter);
    EXPECT_EQ(link->iEnd, nullptr);
  }
  EXPECT_FALSE(bus->followLoop(adapter, adapter->getConnection(1)));
  EXPECT_TRUE(y->isMarked());
  EXPECT_TRUE(w->hosts().empty());  // the plan-mode walk to the adapters' hosts

  y->port(2)->iConnection = nullptr;
  stale->iPorts.clear();
  bus->removeConnection(stale);
}

// A loop's walk starts at each device from its even ports first: the device's last port among
// them, a disk's 2 or a four-port adapter's 4, gives the walk its cable like any other.
TEST_F(PlanSet, ALoopWalkedFromADeviceWhoseEvenPortIsItsLastTakesThatPortsCable) {
  Network* net = set.defaultNetwork();
  struct Case {
    const char* name;
    PhysicalDevice* from;
  };
  const Case cases[] = {{"a disk's port 2", new PhysicalDisk(set)},
                        {"an adapter's port 4", new IntController(set)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* far = new PhysicalDisk(set);
    Connection* cable = c.from->makeConnection(c.from->numberOfPorts(), far, 2);
    auto* bus = new Bus(net);
    bus->devices().add(c.from);
    bus->devices().add(far);
    bus->traceLoops({});
    EXPECT_EQ(bus->connections(), ConnectionRefColl{cable});
    EXPECT_EQ(cable->iBus, bus);
  }
}

}  // namespace
}  // namespace kovra
