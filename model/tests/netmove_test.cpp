// Members leaving a network: removal, and migration into another network.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "model/disk/alias.h"
#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/tests/helpers.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using namespace test;

class TwoNetworks : public ::testing::Test {
 protected:
  TwoNetworks() {
    set.open();
    net = set.defaultNetwork();
    other = otherNetwork.get();
  }
  IntController* adapter(Network* into, const std::string& id) {
    ResourceId rid(1, 3, 0, id);
    auto* a = new IntController(rid, set);
    into->addController(a);
    return a;
  }
  PhysicalDisk* disk(Network* into, const std::string& id) {
    ResourceId rid(1, 7, 0, id);
    auto* d = new PhysicalDisk(rid, set);
    into->addPhysicalDisk(d);
    return d;
  }
  // What a device's own set-missing does to its state and membership.
  void goMissing(Device* device) {
    device->updateState(CE_Missing, 0);
    device->network()->moveToMissing(device);
  }
  Connection* cable(PhysicalDevice* a, int pa, PhysicalDevice* b, int pb, Network* into) {
    Connection* c = a->makeConnection(pa, b, pb);
    into->addConnection(c);
    return c;
  }
  NetworkImages set{NetworkImages::liveMode};
  // A second network of the set's kind, held by the test (it goes before the set).
  std::unique_ptr<Network> otherNetwork = std::make_unique<Network>(set);
  Network* net = nullptr;
  Network* other = nullptr;
};

TEST_F(TwoNetworks, RemovingTheLastCableOfABusRemovesTheBus) {
  IntController* a = adapter(net, "A1");
  PhysicalDisk* d = disk(net, "D1");
  Connection* c1 = cable(a, 1, d, 1, net);
  Connection* c2 = cable(a, 2, d, 2, net);
  auto* bus = new Bus(net);
  bus->addConnection(c1);
  bus->addConnection(c2);
  Connection stranger(std::string(), nullptr);
  EXPECT_FALSE(net->removeConnection(&stranger));
  EXPECT_TRUE(net->removeConnection(c1));
  EXPECT_FALSE(a->portIsConnected(1));
  EXPECT_EQ(net->buses().size(), 1u);
  EXPECT_TRUE(net->removeConnection(c2));
  EXPECT_TRUE(net->buses().empty());
  EXPECT_TRUE(net->connections().empty());
  ResourceId rid(1, 4, 0, "B1");
  Bus loose(rid);  // in no network
  EXPECT_FALSE(net->removeBus(&loose));
}

TEST_F(TwoNetworks, RemovingADeviceNeedsThatVeryObjectAndFreePorts) {
  IntController* a = adapter(net, "A1");
  PhysicalDisk* d = disk(net, "D1");
  Connection* c = cable(a, 1, d, 1, net);
  ResourceId same(1, 7, 0, "D1");
  PhysicalDisk twin(same, set);
  EXPECT_FALSE(net->removePhysicalDisk(&twin));  // another object under the key
  PhysicalDisk* stranger = new PhysicalDisk(ResourceId(1, 7, 0, "D2"), set);
  EXPECT_NE(raisedText([&] { net->removePhysicalDisk(stranger); }), "");
  delete stranger;
  // A connected adapter refuses to go, and stays.
  EXPECT_NE(raisedText([&] { net->removeController(a); }), "");
  EXPECT_TRUE(net->controllers().contains(a));
  EXPECT_TRUE(net->removeConnection(c));
  EXPECT_TRUE(net->removeController(a));
  EXPECT_TRUE(net->removePhysicalDisk(d));
  EXPECT_TRUE(net->isEmpty());
}

// A deleted device leaves the device list of a bus that outlives its cable (a bus only adds
// devices while its cables come and go), present or missing, of every kind a cable reaches: disks,
// adapters, unknown devices, empty slots and blanks.
TEST_F(TwoNetworks, ADeletedDeviceLeavesTheDeviceListsOfTheBuses) {
  struct Case {
    const char* what;
    bool missing;
    std::function<PhysicalDevice*(Network*)> make;
    std::function<bool(Network*, PhysicalDevice*)> remove;
  };
  const auto removeDisk = [](Network* n, PhysicalDevice* d) {
    return n->removePhysicalDisk(static_cast<PhysicalDisk*>(d));
  };
  const Case cases[] = {
      {"disk", false, [&](Network* n) { return disk(n, "X"); }, removeDisk},
      {"missing disk", true, [&](Network* n) { return disk(n, "X"); }, removeDisk},
      {"adapter", false, [&](Network* n) { return adapter(n, "X"); },
       [](Network* n, PhysicalDevice* d) {
         return n->removeController(static_cast<Controller*>(d));
       }},
      {"unknown device", true,
       [](Network* n) {
         auto* u = new UnknownDevice(ResourceId(1, 13, 0, "X"));
         n->addUnknown(u);
         return u;
       },
       [](Network* n, PhysicalDevice* d) {
         return n->removeUnknown(static_cast<UnknownDevice*>(d));
       }},
      {"empty slot", false,
       [&](Network* n) {
         auto* e = new EmptyDevice(set);
         n->addEmpty(e);
         return e;
       },
       [](Network* n, PhysicalDevice* d) { return n->removeEmpty(static_cast<EmptyDevice*>(d)); }},
      {"blank", false,
       [&](Network* n) {
         auto* b = new Blank(set, false);
         n->addBlank(b);
         return b;
       },
       [](Network* n, PhysicalDevice* d) { return n->removeBlank(static_cast<Blank*>(d)); }},
      {"missing blank", true,
       [&](Network* n) {
         auto* b = new Blank(set, false);
         n->addBlank(b);
         return b;
       },
       [](Network* n, PhysicalDevice* d) { return n->removeBlank(static_cast<Blank*>(d)); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Network n(set);
    IntController* a = adapter(&n, "A1");
    PhysicalDisk* kept = disk(&n, "D2");
    PhysicalDevice* gone = k.make(&n);
    const ResourceId goneId = gone->resourceId();
    Connection* toGone = cable(a, 1, gone, 1, &n);
    Connection* toKept = cable(a, 2, kept, 1, &n);
    auto* bus = new Bus(&n);
    bus->addConnection(toGone);
    bus->addConnection(toKept);
    bus->updateDevices();
    ASSERT_TRUE(bus->devices().containsKey(goneId));
    ASSERT_TRUE(n.removeConnection(toGone));
    if (k.missing) goMissing(gone);
    ASSERT_TRUE(k.remove(&n, gone));
    ASSERT_EQ(n.buses().elements(), std::vector<Bus*>{bus});
    EXPECT_FALSE(bus->devices().containsKey(goneId));
    ASSERT_EQ(bus->devices().size(), 2u);
    EXPECT_TRUE(bus->devices().contains(a));
    EXPECT_TRUE(bus->devices().contains(kept));
    EXPECT_EQ(bus->controllers(), std::vector<PhysicalDevice*>{a});
  }
}

TEST_F(TwoNetworks, MissingLogicalDisksAreRemovedAllAndOnlyThem) {
  net->removeMissingLogicalDisks();  // none: nothing happens
  std::vector<LogicalDisk*> disks;
  for (int i = 0; i < 4; ++i) {
    auto* d = new LogicalDisk(ResourceId(1, 6, 0, "L" + std::to_string(i)));
    net->addLogicalDisk(d);
    disks.push_back(d);
  }
  for (int i = 0; i < 3; ++i) goMissing(disks[i]);
  ASSERT_EQ(net->missingLogicalDisks().size(), 3u);
  net->removeMissingLogicalDisks();
  EXPECT_TRUE(net->missingLogicalDisks().empty());
  EXPECT_EQ(net->logicalDisks().elements(), std::vector<LogicalDisk*>{disks[3]});
  net->removeAllLogicalDisks();
  EXPECT_TRUE(net->logicalDisks().empty());
}

TEST_F(TwoNetworks, MigratedMembersKeepTheirStandingInTheTarget) {
  auto* gone = new LogicalDisk(ResourceId(1, 6, 0, "L1"));
  net->addLogicalDisk(gone);
  goMissing(gone);
  EXPECT_TRUE(net->migrateLogicalDisk(gone, *other));
  EXPECT_TRUE(other->missingDevices().contains(gone));
  EXPECT_FALSE(net->missingDevices().contains(gone));
  EXPECT_EQ(gone->network(), other);

  // A present device this network does not hold is still taken by the target, with the trace.
  auto* loose = new PhysicalDisk(ResourceId(1, 7, 0, "D7"), set);
  {
    ITrace::Capture trace;
    EXPECT_TRUE(net->migratePhysicalDisk(loose, *other));
    EXPECT_TRUE(trace.contains("Net::migratePhysicalDisk - could not remove pdisk from old net"));
  }
  EXPECT_EQ(loose->network(), other);

  // One the target cannot take stays where it was.
  PhysicalDisk* here = disk(net, "D8");
  disk(other, "D8");
  ITrace::Capture trace;
  EXPECT_FALSE(net->migratePhysicalDisk(here, *other));
  EXPECT_TRUE(trace.contains("Net::migratePhysicalDisk - add PhysicalDisk failed"));
  EXPECT_TRUE(net->physicalDisks().contains(here));
  EXPECT_EQ(here->network(), net);
}

TEST_F(TwoNetworks, EveryKindTracesAMemberItCouldNotTakeOut) {
  // Members that no list of `net` holds: the trace says so and the target takes them.
  auto* logical = new LogicalDisk(ResourceId(1, 6, 0, "L5"));
  IntController* a = adapter(other, "A5");
  auto* unknown = new UnknownDevice(ResourceId(1, 13, 0, "U5"));
  other->addUnknown(unknown);
  Connection* c = a->makeConnection(1, unknown, 1);
  struct Case {
    const char* text;
    std::function<bool()> migrate;
  };
  const Case cases[] = {
      {"Net::migrateLogicalDisk - could not remove from old net",
       [&] { return net->migrateLogicalDisk(logical, *other); }},
      {"Net::migrateConnection - could not remove from old net",
       [&] { return net->migrateConnection(c, *other); }},
  };
  for (const Case& k : cases) {
    ITrace::Capture trace;
    EXPECT_TRUE(k.migrate()) << k.text;
    EXPECT_TRUE(trace.contains(k.text)) << k.text;
  }
  EXPECT_EQ(logical->network(), other);
  EXPECT_EQ(c->network(), other);
}

TEST_F(TwoNetworks, AMissingCableMovesBetweenTheMissingLists) {
  IntController* a = adapter(net, "A1");
  auto* u = new UnknownDevice(ResourceId(1, 13, 0, "U1"));
  net->addUnknown(u);
  Connection* c = cable(a, 1, u, 1, net);
  c->setState(0);
  EXPECT_TRUE(net->migrateConnection(c, *other));
  EXPECT_EQ(other->missingConnections(), ConnectionRefColl{c});
  EXPECT_TRUE(net->missingConnections().empty());
  EXPECT_EQ(c->network(), other);
  net->migrateController(a, *other);
  net->migrateUnknown(u, *other);
}

TEST_F(TwoNetworks, ABusMovesWithItsDevicesAndCables) {
  IntController* a = adapter(net, "A1");
  PhysicalDisk* d = disk(net, "D1");
  Connection* c1 = cable(a, 1, d, 1, net);
  Connection* c2 = cable(d, 2, a, 2, net);
  auto* bus = new Bus(net);
  bus->addConnection(c1);
  bus->addConnection(c2);
  bus->updateDevices();
  c2->setState(0);  // it left the bus as it went missing
  EXPECT_TRUE(net->migrateBus(bus, *other));
  EXPECT_TRUE(net->isEmpty());
  EXPECT_EQ(net->missingConnections(), ConnectionRefColl{c2});
  EXPECT_TRUE(other->buses().contains(bus));
  EXPECT_TRUE(other->controllers().contains(a));
  EXPECT_TRUE(other->physicalDisks().contains(d));
  EXPECT_EQ(other->connections(), ConnectionRefColl{c1});
  EXPECT_TRUE(net->migrateConnection(c2, *other));
  EXPECT_EQ(other->missingConnections(), ConnectionRefColl{c2});
}

TEST_F(TwoNetworks, ABusLeavesTheMembersItDoesNotTakeInTheirOrder) {
  IntController* a1 = adapter(net, "A1");
  IntController* a2 = adapter(net, "A2");
  std::vector<PhysicalDisk*> d;
  for (const char* id : {"D1", "D2", "D3", "D4", "D5", "D6"}) d.push_back(disk(net, id));
  // A loop of A1 over D2, D4 (which the target holds already) and D6; one of A2 over the rest.
  Connection* c1 = cable(a2, 1, d[0], 1, net);
  Connection* b1 = cable(a1, 1, d[1], 1, net);
  Connection* c2 = cable(d[0], 2, d[2], 1, net);
  Connection* b2 = cable(d[1], 2, d[3], 1, net);
  Connection* c3 = cable(d[2], 2, d[4], 1, net);
  Connection* b3 = cable(d[3], 2, d[5], 1, net);
  Connection* c4 = cable(d[4], 2, a2, 2, net);
  Connection* b4 = cable(d[5], 2, a1, 2, net);
  PhysicalDisk* clash = disk(other, "D4");
  auto* bus = new Bus(net);
  for (Connection* c : {b1, b2, b3, b4}) bus->addConnection(c);
  bus->updateDevices();
  ITrace::Capture trace;
  EXPECT_TRUE(net->migrateBus(bus, *other));
  EXPECT_TRUE(trace.contains("Net::migratePhysicalDisk - add PhysicalDisk failed"));
  EXPECT_EQ(net->physicalDisks().elements(), (std::vector<PhysicalDisk*>{d[0], d[2], d[3], d[4]}));
  EXPECT_EQ(net->controllers().elements(), std::vector<Controller*>{a2});
  EXPECT_EQ(net->connections(), (ConnectionRefColl{c1, c2, c3, c4}));
  std::vector<PhysicalDisk*> taken;
  for (PhysicalDevice* device : bus->devices()) {
    if (device != d[3] && device->whatClassAmI() == CT_PhysicalDisk) {
      taken.push_back(static_cast<PhysicalDisk*>(device));
    }
  }
  taken.insert(taken.begin(), clash);
  EXPECT_EQ(other->physicalDisks().elements(), taken);
  EXPECT_EQ(other->connections(), (ConnectionRefColl{b1, b2, b3, b4}));
  // The lists still answer by key after the move.
  EXPECT_EQ(net->physicalDisks().find(d[3]->resourceId()), d[3]);
  EXPECT_EQ(net->physicalDisks().find(d[1]->resourceId()), nullptr);
  EXPECT_EQ(other->physicalDisks().find(d[5]->resourceId()), d[5]);
  EXPECT_TRUE(net->migrateConnection(c2, *other));
  EXPECT_EQ(net->connections(), (ConnectionRefColl{c1, c3, c4}));
}

// Loops leaving one after another in one move, as the networks of a set are formed: each network
// takes its loop's members and cables, and what stays keeps its order.
TEST_F(TwoNetworks, BusesLeavingInOneMoveTakeTheirOwnMembers) {
  Network third(set);
  IntController* a1 = adapter(net, "A1");
  IntController* a2 = adapter(net, "A2");
  IntController* a3 = adapter(net, "A3");
  std::vector<PhysicalDisk*> d;
  for (const char* id : {"D1", "D2", "D3", "D4", "D5", "D6"}) d.push_back(disk(net, id));
  // Three loops whose cables interleave in the list: A1 over D1 and D4, A2 over D2 and D5, A3
  // over D3 and D6.
  std::vector<ConnectionRefColl> loops(3);
  PhysicalDevice* adapters[] = {a1, a2, a3};
  for (int hop = 0; hop < 3; ++hop)
    for (int l = 0; l < 3; ++l) {
      PhysicalDevice* from = hop == 0 ? adapters[l] : d[l + 3 * (hop - 1)];
      PhysicalDevice* to = hop == 2 ? adapters[l] : d[l + 3 * hop];
      loops[l].push_back(cable(from, hop == 0 ? 1 : 2, to, hop == 2 ? 2 : 1, net));
    }
  std::vector<Bus*> buses;
  for (const ConnectionRefColl& loop : loops) {
    buses.push_back(new Bus(net));
    for (Connection* c : loop) buses.back()->addConnection(c);
    buses.back()->updateDevices();
  }
  {
    Network::BusesLeaving leaving(*net);
    EXPECT_TRUE(net->migrateBus(buses[1], *other));
    EXPECT_TRUE(net->migrateBus(buses[0], third));
  }
  EXPECT_EQ(other->connections(), loops[1]);
  EXPECT_EQ(third.connections(), loops[0]);
  EXPECT_EQ(net->connections(), loops[2]);
  EXPECT_EQ(other->physicalDisks().elements(), (std::vector<PhysicalDisk*>{d[1], d[4]}));
  EXPECT_EQ(third.physicalDisks().elements(), (std::vector<PhysicalDisk*>{d[0], d[3]}));
  EXPECT_EQ(net->physicalDisks().elements(), (std::vector<PhysicalDisk*>{d[2], d[5]}));
  EXPECT_EQ(net->controllers().elements(), std::vector<Controller*>{a3});
  EXPECT_EQ(net->physicalDisks().find(d[0]->resourceId()), nullptr);
  for (Connection* c : loops[0]) EXPECT_EQ(c->network(), &third);
  // The network answers as before once the move has ended.
  EXPECT_TRUE(net->migrateConnection(loops[2][1], *other));
  EXPECT_EQ(net->connections(), (ConnectionRefColl{loops[2][0], loops[2][2]}));
}

TEST_F(TwoNetworks, AWholeNetworkMovesOrNothingDoes) {
  IntController* a = adapter(net, "A1");
  PhysicalDisk* d = disk(net, "D1");
  PhysicalDisk* gone = disk(net, "D2");
  goMissing(gone);
  Connection* c = cable(a, 1, d, 1, net);
  PhysicalDisk* clash = disk(other, "D1");
  EXPECT_EQ(raisedText([&] { net->migrateNetwork(*other); }),
            kAssert + "newNet.iPhysicalDisks.add(pdisk)");
  EXPECT_EQ(c->network(), net);
  EXPECT_TRUE(net->controllers().contains(a));
  EXPECT_EQ(other->controllers().size(), 0u);
  other->removePhysicalDisk(clash);
  net->migrateNetwork(*other);
  EXPECT_TRUE(net->isEmpty());
  EXPECT_TRUE(net->missingDevices().empty());
  EXPECT_TRUE(other->missingDevices().contains(gone));
  EXPECT_EQ(gone->network(), other);
  EXPECT_EQ(a->network(), other);
  EXPECT_EQ(c->network(), other);
}

// Whether the target starts empty or not, and whether a member's identifier changed after it
// joined: the members arrive in their order, learn their network and are found under the
// identifier they have now, not the one they joined under.
TEST_F(TwoNetworks, AWholeNetworkArrivesInOrderUnderTheKeysItsMembersHaveNow) {
  struct Case {
    bool targetHolds;
    bool renamed;
  };
  for (const Case& k :
       {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(k.targetHolds) + std::to_string(k.renamed));
    auto source = std::make_unique<Network>(set);
    auto target = std::make_unique<Network>(set);
    PhysicalDisk* held = k.targetHolds ? disk(target.get(), "T1") : nullptr;
    IntController* a = adapter(source.get(), "A1");
    PhysicalDisk* d1 = disk(source.get(), "D1");
    PhysicalDisk* d2 = disk(source.get(), "D2");
    Connection* c = cable(a, 1, d1, 1, source.get());
    if (k.renamed) d1->setResourceId(ResourceId(1, 7, 0, "D9"));
    source->migrateNetwork(*target);
    EXPECT_TRUE(source->isEmpty());
    EXPECT_EQ(source->physicalDisks().find(d2->resourceId()), nullptr);
    std::vector<PhysicalDisk*> expected{d1, d2};
    if (held) expected.insert(expected.begin(), held);
    EXPECT_EQ(target->physicalDisks().elements(), expected);
    EXPECT_EQ(target->physicalDisks().find(d1->resourceId()), d1);
    EXPECT_EQ(target->physicalDisks().find(ResourceId(1, 7, 0, "D1")), k.renamed ? nullptr : d1);
    EXPECT_EQ(target->controllers().find(a->resourceId()), a);
    EXPECT_EQ(target->connections(), ConnectionRefColl{c});
    for (Device* member : std::vector<Device*>{a, d1, d2})
      EXPECT_EQ(member->network(), target.get());
    EXPECT_EQ(c->network(), target.get());
  }
}

TEST_F(TwoNetworks, ARemovedHostIsForgottenEverywhere) {
  Host* host = set.addHost("h1");
  IntController* a = adapter(net, "A1");
  a->setHostAttribute("ssa0", *host);
  a->setDiscoverHost(host);
  IntController* missing = adapter(net, "A2");
  missing->setHostAttribute("ssa1", *host);
  net->moveToMissing(missing);
  net->removeHost(host);
  EXPECT_TRUE(a->hosts().empty());
  EXPECT_EQ(a->alias()->iHost, nullptr);
  EXPECT_EQ(raisedText([&] { a->discoverHost(); }), kAssert + "( NULL != iDiscoverHost )");
  EXPECT_TRUE(missing->hosts().empty());
  EXPECT_EQ(missing->alias()->iHost, nullptr);
  net->moveFromMissing(missing);
  // The host still lists the adapters it reached; the management set drops it next.
  host->detachController(a);
  host->detachController(missing);
}

}  // namespace
}  // namespace kovra
