// A cable's change state: going missing and coming back, the comparison with what a discovery
// found, its unique id.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/discres.h"
#include "model/drawer/drawer.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "model/tests/helpers.h"
#include "model/tests/netfiles.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using namespace test;

// The entries the event log gained while f ran.
template <class F>
std::vector<LoggedEvent> eventsOf(F f) {
  eventLog::instance().clear();
  f();
  return eventLog::instance().entries();
}

// A live network with an adapter cabled from its port 3 to port 1 of an unknown device, on one
// bus.
class LiveCable : public ::testing::Test {
 protected:
  LiveCable() {
    set.open();
    net = set.defaultNetwork();
    ResourceId ra(1, 3, 0, "A1"), rd(1, 7, 0, "D1");
    adapter = new IntController(ra, set);
    disk = new UnknownDevice(rd);
    net->addController(adapter);
    net->addUnknown(disk);
    cable = adapter->makeConnection(3, disk, 1);
    net->addConnection(cable);
    cable->setUniqueId();
    bus = new Bus(net);
    bus->addConnection(cable);
  }
  NetworkImages set{NetworkImages::liveMode};
  Network* net = nullptr;
  IntController* adapter = nullptr;
  UnknownDevice* disk = nullptr;
  Connection* cable = nullptr;
  Bus* bus = nullptr;
};

TEST_F(LiveCable, SyncAndNewAreNotifiedOnlyWhenTheyChange) {
  EXPECT_EQ(countNotifications(*cable, Connection::connSyncChangedId,
                               [&] {
                                 EXPECT_TRUE(cable->setSync(true));
                                 EXPECT_FALSE(cable->setSync(true));
                               }),
            1);
  EXPECT_TRUE(cable->isNew());
  EXPECT_EQ(countNotifications(*cable, Connection::connStateChangedId,
                               [&] { EXPECT_FALSE(cable->setState(1)); }),
            0);
}

TEST_F(LiveCable, AMissingCableLeavesItsPortsAsideAndComesBackSuspect) {
  Port* adapterPort = adapter->port(3);
  Port* diskPort = disk->port(1);
  std::vector<LoggedEvent> events;
  int notified = 0;
  events = eventsOf([&] {
    notified = countNotifications(*cable, Connection::connStateChangedId,
                                  [&] { EXPECT_TRUE(cable->setState(0)); });
  });
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(cable->isMissing());
  EXPECT_EQ(adapter->missingPorts(), PortSequence{adapterPort});
  EXPECT_EQ(disk->missingPorts(), PortSequence{diskPort});
  EXPECT_FALSE(adapter->portIsConnected(3));
  EXPECT_FALSE(disk->portIsConnected(1));
  EXPECT_NE(adapter->port(3), adapterPort);
  EXPECT_EQ(net->missingConnections(), ConnectionRefColl{cable});
  EXPECT_TRUE(net->connections().empty());
  EXPECT_TRUE(bus->connections().empty());
  EXPECT_EQ(cable->iBus, nullptr);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type(), 110);
  EXPECT_EQ(events[0].deviceId(), cable->uniqueId());
  EXPECT_NE(cable->uniqueId(), "");
  const std::string text =
      resourceText(12130) + " " + resourceText(12129) + " " + resourceText(12132) + " " +
      adapter->displayName() + " " + resourceText(1004) + " " + resourceText(12131) + " " +
      resourceText(12123) + " " + resourceText(12144) + " 1 " + resourceText(12143) + " " +
      resourceText(12126) + ". " + resourceText(12135) + ": " + resourceText(12126) + " " +
      resourceText(12138) + " " + resourceText(12269) + " " + resourceText(12133) + " " +
      resourceText(12266);
  EXPECT_EQ(events[0].text(), text);

  // Going missing again changes nothing: the fresh ports stay where they are.
  Port* fresh = adapter->port(3);
  events = eventsOf([&] { EXPECT_FALSE(cable->setState(0)); });
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(adapter->port(3), fresh);
  EXPECT_EQ(adapter->missingPorts().size(), 1u);

  events = eventsOf([&] { EXPECT_TRUE(cable->setState(2)); });
  EXPECT_TRUE(cable->isSuspect());
  EXPECT_FALSE(cable->isMissing());
  EXPECT_EQ(adapter->port(3), adapterPort);
  EXPECT_EQ(disk->port(1), diskPort);
  EXPECT_TRUE(adapter->missingPorts().empty());
  EXPECT_EQ(adapter->getConnection(3), cable);
  EXPECT_EQ(net->connections(), ConnectionRefColl{cable});
  EXPECT_TRUE(net->missingConnections().empty());
  EXPECT_EQ(cable->iBus, nullptr);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type(), 130);

  // Seeing a present cable again changes nothing either.
  events = eventsOf([&] { EXPECT_FALSE(cable->setState(2)); });
  EXPECT_TRUE(events.empty());
}

TEST_F(LiveCable, DeletingAMissingCableDeletesThePortsSetAsideForIt) {
  cable->setState(0);
  // The network owns the missing cable; its destructor must free the two set-aside ports
  // (the leak checker watches).
  EXPECT_EQ(adapter->missingPorts().size(), 1u);
}

// Discovery's view of the same adapter and device, with or without the cable. The test owns
// what it made (the unknown device is a shell that cannot tell the results whether it was
// taken over).
class Discovered {
 public:
  Discovered(NetworkImages& set, bool withCable, int adapterPort = 3) {
    ResourceId ra(1, 3, 0, "A1"), rd(1, 7, 0, "D1");
    adapter = new IntController(ra, set);
    disk = new UnknownDevice(rd);
    results.iDevices.add(adapter);
    results.iDevices.add(disk);
    for (Port* p : adapter->ports()) p->iValidPortNumber = 1;  // as the agent reported them
    if (withCable) cable = adapter->makeConnection(adapterPort, disk, 1);
  }
  ~Discovered() {
    delete cable;
    delete adapter;
    delete disk;
  }
  DiscoverResults results;
  IntController* adapter = nullptr;
  UnknownDevice* disk = nullptr;
  Connection* cable = nullptr;
};

TEST_F(LiveCable, ACableDiscoveryFoundAgainIsConfirmedAndComesBack) {
  adapter->port(3)->iValidPortNumber = 1;
  struct Case {
    bool withCable;
    int discoveredPort;
    bool startMissing;
    int result;
    bool missingAfter;
  };
  const std::vector<Case> cases{
      {true, 3, false, 1, false},  // confirmed
      {true, 3, true, 1, false},   // confirmed: a missing one is seen again
      {true, 4, false, 0, true},   // the adapter knows its port numbers: another port differs
      {false, 3, false, 0, true},  // not found: goes missing
      {false, 3, true, 0, true},   // not found and missing already: stays missing
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    if (k.startMissing != cable->isMissing()) cable->setState(k.startMissing ? 0 : 2);
    Discovered found(set, k.withCable, k.discoveredPort);
    EXPECT_EQ(cable->compareExistance(found.results), k.result) << "case " << i;
    EXPECT_EQ(cable->isMissing(), k.missingAfter) << "case " << i;
    if (found.cable) {
      EXPECT_EQ(found.cable->isNew(), k.result == 0) << "case " << i;
    }
  }
}

TEST_F(LiveCable, ACableFoundAgainOnAPortAnotherCableTookKeepsItsSetAsidePort) {
  Port* adapterPort = adapter->port(3);
  Port* diskPort = disk->port(1);
  cable->setState(kEventMissing);
  Connection* other = adapter->makeConnection(3, disk, 2);
  net->addConnection(other);
  {
    Discovered found(set, true, 3);
    EXPECT_EQ(cable->compareExistance(found.results), 1);
  }
  EXPECT_FALSE(cable->isMissing());
  EXPECT_EQ(net->connections(), (ConnectionRefColl{other, cable}));
  EXPECT_EQ(adapter->getConnection(3), other);
  EXPECT_EQ(disk->port(1), diskPort) << "the disk's end was free: it is back";
  // The adapter's end has no place: it stays set aside, owned by the adapter, with its cable.
  EXPECT_EQ(adapter->missingPorts(), PortSequence{adapterPort});
  EXPECT_EQ(adapterPort->iConnection, cable);
  EXPECT_EQ(PortSequence(cable->iPorts), (PortSequence{adapterPort, diskPort}));
  EXPECT_EQ(adapter->getAllOtherConnections(nullptr), (ConnectionRefColl{other, cable}));

  // Going missing and coming back once more changes nothing about it.
  cable->setState(kEventMissing);
  cable->setState(kEventChanged);
  EXPECT_EQ(adapter->missingPorts(), PortSequence{adapterPort});
  EXPECT_EQ(adapter->getConnection(3), other);

  // The cable takes its set-aside end along when it goes (the leak checker watches the rest).
  EXPECT_TRUE(net->removeConnection(cable));
  EXPECT_TRUE(adapter->missingPorts().empty());
  EXPECT_EQ(disk->port(1), diskPort);
  EXPECT_FALSE(disk->portIsConnected(1));
}

TEST_F(LiveCable, ACableMadeInALiveSetIsNew) { EXPECT_TRUE(cable->isNew()); }

TEST_F(LiveCable, ACableKeepsItsSetAsideEndThroughASaveAndLoad) {
  cable->setState(kEventMissing);
  net->addConnection(adapter->makeConnection(3, disk, 2));
  cable->setState(kEventChanged);  // back, but port 3 is taken: the adapter's end stays aside
  ASSERT_EQ(adapter->missingPorts().size(), 1u);

  const std::string name = tempName("setaside.kls");
  writeNetwork(name, {}, *net);
  NetworkImages other(NetworkImages::liveMode);
  other.open();
  LoadedNetwork read(name, 0, other);
  Network* loaded = read.network.get();
  ASSERT_EQ(loaded->controllers().size(), 1u);
  auto* a = static_cast<IntController*>(*loaded->controllers().begin());
  ASSERT_EQ(a->missingPorts().size(), 1u);
  Connection* back = a->missingPorts().front()->iConnection;
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(back->isMissing());
  EXPECT_NE(a->getConnection(3), back);
  // As before the save, the cable takes its set-aside end along when it goes.
  EXPECT_TRUE(loaded->removeConnection(back));
  EXPECT_TRUE(a->missingPorts().empty());
}

TEST_F(LiveCable, ACableWhoseDeviceDiscoveryDidNotFindIsLeftAlone) {
  DiscoverResults empty;
  EXPECT_EQ(cable->compareExistance(empty), 0);
  EXPECT_FALSE(cable->isMissing());
}

TEST(CableUniqueId, ComesFromTheManagementSetOfItsNetwork) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Connection loose(std::string(), nullptr);
  loose.setUniqueId();
  EXPECT_EQ(loose.uniqueId(), "");
  auto* a = new Connection(std::string(), set.defaultNetwork());
  auto* b = new Connection(std::string(), set.defaultNetwork());
  a->setUniqueId();
  b->setUniqueId();
  EXPECT_NE(a->uniqueId(), b->uniqueId());
  EXPECT_TRUE(a->hasUniqueId(a->uniqueId()));
  EXPECT_FALSE(a->hasUniqueId(b->uniqueId()));
}

// In a DumbDrawer two Blanks pass a loop through: disk - blank - blank - adapter is one cable
// for discovery, which reports only the disk-to-adapter connection.
TEST(BlankGroup, IsConfirmedAsAWholeAndJoinsTheDiscoveredBus) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  Network* net = set.defaultNetwork();
  ResourceId ra(1, 3, 0, "A1"), rd(1, 7, 0, "D1");
  auto* adapter = new IntController(ra, set);
  auto* disk = new UnknownDevice(rd);
  net->addController(adapter);
  net->addUnknown(disk);
  auto* drawer = new DumbDrawer(set);
  Blank b1(set, false), b2(set, false);
  for (Blank* b : {&b1, &b2}) {
    Slot* s = drawer->slot(b == &b1 ? 1 : 2);
    s->setDevice(b);
    b->setSlot(s);
  }
  Connection* c1 = disk->makeConnection(1, &b1, 1);
  Connection* c2 = b1.makeConnection(2, &b2, 1);
  Connection* c3 = b2.makeConnection(2, adapter, 3);
  for (Connection* c : {c1, c2, c3}) net->addConnection(c);
  c2->setState(0);  // the middle cable went missing at an earlier discovery
  ASSERT_TRUE(c2->isMissing());

  Discovered found(set, false);
  Connection* whole = found.cable = found.disk->makeConnection(1, found.adapter, 3);
  ResourceId rb(1, 4, 0, "LOOP");
  auto discoveredBus = std::make_unique<Bus>(rb);
  discoveredBus->addConnection(whole);

  EXPECT_EQ(c1->compareExistance(found.results), 1);
  for (Connection* c : {c1, c2, c3}) {
    EXPECT_EQ(c->iBus, discoveredBus.get());
    EXPECT_FALSE(c->isMissing());
  }
  EXPECT_TRUE(c2->isSuspect());
  EXPECT_TRUE(discoveredBus->devices().contains(&b1));
  EXPECT_TRUE(discoveredBus->devices().contains(&b2));
  EXPECT_FALSE(whole->isNew());
  // The blanks belong to no one here: let every cable go of them before they go.
  for (Connection* c : {c1, c2, c3}) {
    c->iBus = nullptr;
    const PortSequence ends = c->iPorts;
    for (Port* p : ends)
      if (p->iPhysicalDevice == &b1 || p->iPhysicalDevice == &b2) c->removePort(p);
  }
  discoveredBus->detachConnections();
  for (Slot* slot : drawer->slots()) slot->setDevice(nullptr);
}

}  // namespace
}  // namespace kovra
