// Placing devices in drawer slots and taking them out again, with the connections that follow.
#include "core/attrtypes.h"
#include "model/network/bus.h"
#include "model/tests/encl.h"
#include "model/disk/unknown.h"

namespace kovra {
namespace {

using namespace test;

class Placing : public EnclosureSet {
 protected:
  Placing() { drawer->setType("Plan16"); }

  PhysicalDisk* diskIn(int slot) {
    auto* d = new PhysicalDisk(set);
    drawer->add(*d, slot, true);
    return d;
  }
  // A device placed by hand that names itself in events without the disk model.
  UnknownDevice* unknownIn(int slot) {
    auto* d = new UnknownDevice(ResourceId("U" + std::to_string(slot)));
    set.defaultNetwork()->addUnknown(d);
    drawer->slot(slot)->replaceDevice(d, true);
    return d;
  }
  // An adapter put into a slot by hand stands in for a disk wherever a cable must go missing.
  IntController* adapterIn(int slot) {
    auto* a = new IntController(set);
    drawer->slot(slot)->replaceDevice(a, true);
    return a;
  }
  Blank* blankIn(int slot) {
    auto* b = new Blank(set, true);
    drawer->slot(slot)->replaceDevice(b, true);
    return b;
  }
  static bool joins(const Connection* c, const PhysicalDevice* a, int pa, const PhysicalDevice* b,
                    int pb) {
    return c && c->portNumber(a) == pa && c->portNumber(b) == pb;
  }

  DumbDrawer* drawer = new DumbDrawer(set);
};

TEST_F(Placing, ARefusedSlotChangesNothing) {
  PhysicalDisk* first = diskIn(4);
  auto* second = new PhysicalDisk(set);
  ITrace::Capture trace;
  EXPECT_EQ(raisedText([&] { drawer->add(*second, 4, true); }), " Slot not available");
  EXPECT_TRUE(trace.contains("addDevice - Slot not available"));
  EXPECT_EQ(drawer->slot(4)->physicalDevice(), first);
  EXPECT_EQ(second->slot(), nullptr);
  auto* adapter = new IntController(set);
  EXPECT_EQ(raisedText([&] { drawer->add(*adapter, 5, true); }), " Slot not available");
}

TEST_F(Placing, NeighboursWithFreePortsAreJoinedAlongTheBackplane) {
  PhysicalDisk* d1 = diskIn(1);
  EXPECT_EQ(d1->getConnection(1), nullptr);  // a drawer port and an empty slot: nothing to join
  EXPECT_EQ(d1->getConnection(2), nullptr);
  auto* d2 = new PhysicalDisk(set);
  const DrawerChanges changes = drawer->add(*d2, 2, true);
  ASSERT_EQ(changes.iMadeConnections.size(), 1u);
  Connection* c = changes.iMadeConnections[0];
  // d1 took the order the backplane gives: its port 2 faces slot 2.
  EXPECT_TRUE(joins(c, d2, 1, d1, 2));
  EXPECT_EQ(c->typeText(), resourceText(12240));
  EXPECT_TRUE(changes.iChangedConnections.empty());
  EXPECT_TRUE(changes.iRemovedConnections.empty());
  EXPECT_EQ(c->iNet, set.defaultNetwork());

  // No connection towards an empty device.
  drawer->add(*new EmptyDevice(set), 4, false);
  auto* d3 = new PhysicalDisk(set);
  const DrawerChanges third = drawer->add(*d3, 3, true);
  ASSERT_EQ(third.iMadeConnections.size(), 1u);
  EXPECT_TRUE(joins(third.iMadeConnections[0], d3, 1, d2, 2));
  EXPECT_EQ(d3->getConnection(2), nullptr);
}

TEST_F(Placing, AnEmptyDeviceIsOnlyStored) {
  auto* empty = new EmptyDevice(set);
  diskIn(5);
  const DrawerChanges changes = drawer->add(*empty, 6, false);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(drawer->slot(6)->physicalDevice(), empty);
  EXPECT_FALSE(drawer->slot(6)->manuallySpecified());
  EXPECT_EQ(empty->getConnection(1), nullptr);
}

TEST_F(Placing, ADeviceTakesOverTheCableOfTheEmptyDeviceItReplaces) {
  auto* empty = new EmptyDevice(set);
  drawer->add(*empty, 5, false);
  auto* adapter = new IntController(set);
  Connection* cable = empty->makeConnection(1, adapter, 3);
  auto* disk = new PhysicalDisk(set);
  const DrawerChanges changes = drawer->add(*disk, 5, true);
  EXPECT_EQ(changes.iChangedConnections, ConnectionRefColl{cable});
  EXPECT_EQ(changes.iRemovedDevices, PhysicalDeviceRefColl{empty});
  EXPECT_TRUE(changes.iMadeConnections.empty());
  EXPECT_TRUE(joins(cable, disk, 1, adapter, 3));
  EXPECT_EQ(empty->getConnection(1), nullptr);
  EXPECT_EQ(empty->slot(), nullptr);
}

TEST_F(Placing, AnOutsideCableMovesToTheFarEndOfTheBlanksAndTheDeviceJoinsItsNeighbour) {
  Blank* b1 = blankIn(1);
  Blank* b2 = blankIn(2);
  b1->makeConnection(2, b2, 1);
  auto* adapter = new IntController(set);
  auto* disk = new PhysicalDisk(set);
  Connection* cable = disk->makeConnection(1, adapter, 2);
  const DrawerChanges changes = drawer->add(*disk, 3, true);
  EXPECT_EQ(changes.iChangedConnections, ConnectionRefColl{cable});
  EXPECT_TRUE(joins(cable, b1, 1, adapter, 2));
  ASSERT_EQ(changes.iMadeConnections.size(), 1u);
  EXPECT_TRUE(joins(changes.iMadeConnections[0], disk, 1, b2, 2));
}

TEST_F(Placing, TakingOutABlankBetweenACableAndTheBackplaneJoinsTheTwoEnds) {
  IntController* d1 = adapterIn(1);
  Blank* blank = blankIn(2);
  Connection* backplane = d1->makeConnection(2, blank, 1);
  backplane->updateType();
  auto* adapter = new IntController(set);
  Connection* cable = blank->makeConnection(2, adapter, 1);
  const DrawerChanges changes = drawer->remove(*blank);
  EXPECT_EQ(changes.iRemovedDevices, PhysicalDeviceRefColl{blank});
  EXPECT_EQ(changes.iRemovedConnections, (ConnectionRefColl{backplane, cable}));
  ASSERT_EQ(changes.iMadeConnections.size(), 1u);
  EXPECT_TRUE(joins(changes.iMadeConnections[0], d1, 2, adapter, 1));
  EXPECT_TRUE(backplane->isMissing());
  EXPECT_TRUE(cable->isMissing());
  EXPECT_EQ(drawer->slot(2)->physicalDevice(), nullptr);
}

TEST_F(Placing, TakingOutABlankBetweenTwoBackplaneConnectionsJoinsNothing) {
  IntController* d1 = adapterIn(1);
  Blank* blank = blankIn(2);
  IntController* d3 = adapterIn(3);
  Connection* left = d1->makeConnection(2, blank, 1);
  Connection* right = blank->makeConnection(2, d3, 1);
  left->updateType();
  right->updateType();
  ASSERT_EQ(left->typeText(), resourceText(12240));
  ASSERT_EQ(right->typeText(), resourceText(12240));
  const DrawerChanges changes = drawer->remove(*blank);
  EXPECT_TRUE(changes.iMadeConnections.empty());
  EXPECT_EQ(changes.iRemovedConnections.size(), 2u);
}

TEST_F(Placing, TakingOutADeviceJoinsItToTheDeviceBeyondTheBlanks) {
  UnknownDevice* disk = unknownIn(1);
  Blank* b2 = blankIn(2);
  Blank* b3 = blankIn(3);
  Connection* toB2 = disk->makeConnection(2, b2, 1);
  Connection* inner = b2->makeConnection(2, b3, 1);
  auto* adapter = new IntController(set);
  Connection* out = b3->makeConnection(2, adapter, 4);
  for (Connection* c : {toB2, inner, out}) c->updateType();
  const DrawerChanges changes = drawer->remove(*disk);
  EXPECT_EQ(changes.iRemovedConnections, (ConnectionRefColl{out, toB2}));
  ASSERT_EQ(changes.iMadeConnections.size(), 1u);
  EXPECT_TRUE(joins(changes.iMadeConnections[0], disk, 2, adapter, 4));
  EXPECT_FALSE(inner->isMissing());
  EXPECT_TRUE(changes.iRemovedDevices.empty());
  EXPECT_EQ(disk->slot(), nullptr);
}

// A planned disk taken out between two neighbours leaves its backplane cables behind: the slot
// it left takes any disk again, and the disk itself can go back.
TEST_F(Placing, TakingOutAPlannedDiskLeavesTheBackplaneAndItsSlotTakesAnotherDisk) {
  PhysicalDisk* d1 = diskIn(1);
  PhysicalDisk* d2 = diskIn(2);
  PhysicalDisk* d3 = diskIn(3);
  Connection* left = d1->getConnection(2) ? d1->getConnection(2) : d1->getConnection(1);
  Connection* right = d3->getConnection(1) ? d3->getConnection(1) : d3->getConnection(2);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_EQ(left->otherDevice(d1), d2);
  ASSERT_EQ(right->otherDevice(d3), d2);
  ASSERT_EQ(left->typeText(), resourceText(12240));
  const DrawerChanges changes = drawer->remove(*d2);
  EXPECT_EQ(changes.iRemovedConnections, (ConnectionRefColl{left, right}));
  EXPECT_TRUE(changes.iMadeConnections.empty());
  EXPECT_TRUE(changes.iRemovedDevices.empty());
  EXPECT_TRUE(left->isMissing());
  EXPECT_TRUE(right->isMissing());
  for (Connection* c : {left, right}) c->network()->removeConnection(c);
  auto* other = new PhysicalDisk(set);
  const std::vector<int> offered = drawer->availableSlots(*other);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 2), 1);
  drawer->add(*other, 2, true);
  EXPECT_EQ(drawer->slot(2)->physicalDevice(), other);
  EXPECT_EQ(other->deviceConnectedToPort(1) == d1 || other->deviceConnectedToPort(2) == d1, true);
  EXPECT_EQ(other->deviceConnectedToPort(1) == d3 || other->deviceConnectedToPort(2) == d3, true);
}

TEST_F(Placing, TheSlotsForABlankAreFoundWithAProbeThatDoesNotStay) {
  diskIn(2);
  const std::size_t blanksBefore = set.defaultNetwork()->blanks().size();
  const std::vector<int> slots = drawer->blankSlots();
  EXPECT_EQ(set.defaultNetwork()->blanks().size(), blanksBefore);
  EXPECT_EQ(std::count(slots.begin(), slots.end(), 2), 0);
  EXPECT_EQ(slots.size(), 15u);
}

TEST_F(Placing, ADrawerThatTakesNoBlankOffersNoSlotAndKeepsNoProbe) {
  auto* other = new DumbDrawer(set);
  other->setType("Disks Only");
  const std::size_t blanksBefore = set.defaultNetwork()->blanks().size();
  EXPECT_TRUE(other->blankSlots().empty());
  EXPECT_EQ(set.defaultNetwork()->blanks().size(), blanksBefore);
}

TEST_F(Placing, TheFreeDrawerPortsAreThoseOfBoundarySlotsWithAFreePort) {
  EXPECT_EQ(drawer->availableDrawerPorts(false), (PortNumberList{1, 2, 3, 4, 5, 6, 7, 8}));
  PhysicalDisk* d1 = diskIn(1);
  auto* adapter = new IntController(set);
  Connection* c = d1->makeConnection(1, adapter, 1);
  EXPECT_EQ(drawer->availableDrawerPorts(false), (PortNumberList{2, 3, 4, 5, 6, 7, 8}));
  c->iResiliency = 1;
  EXPECT_EQ(drawer->availableDrawerPorts(true), (PortNumberList{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(drawer->availablePorts(*d1, 1, true), (PortNumberList{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(drawer->availablePorts(*d1, 2, false), (PortNumberList{2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

using namespace test;

class LivePlacing : public LiveEnclosureSet {
 protected:
  LivePlacing() {
    for (int n = 1; n <= 16; ++n) {
      auto* s = new Slot(n, drawer);
      s->iContents = Slot::contentsDevice;
      drawer.addSlot(s);
    }
    drawer.setAttribute(std::make_unique<StringAttribute>(8, "SMART16-X"));
    drawer.setAttribute(std::make_unique<SesValueAttribute>(11300, 16));
    drawer.identifyRule();
  }
  ~LivePlacing() override { drawer.removeAllDevices(); }
  PhysicalDisk* disk(const std::string& id) {
    ResourceId rid(1, 7, 0, id);
    auto* d = new PhysicalDisk(rid, set);
    set.defaultNetwork()->addPhysicalDisk(d);
    return d;
  }
  SmartDrawer drawer{ResourceId(1, 15, 0, "E1"), set};
};

TEST_F(LivePlacing, ADiskNextToADiskGetsNoCableButABlankJoinsItsNeighboursNetwork) {
  PhysicalDisk* a = disk("A");
  drawer.add(*a, 1, false);
  PhysicalDisk* b = disk("B");
  const DrawerChanges placed = drawer.add(*b, 2, true);
  EXPECT_TRUE(placed.iMadeConnections.empty());
  EXPECT_EQ(b->slot(), drawer.slot(2));
  EXPECT_TRUE(drawer.slot(2)->manuallySpecified());

  auto* blank = new Blank(set, false);
  const DrawerChanges joined = drawer.add(*blank, 3, true);
  ASSERT_EQ(joined.iMadeConnections.size(), 1u);
  Connection* c = joined.iMadeConnections[0];
  EXPECT_EQ(c->portNumber(blank), 1);
  EXPECT_EQ(c->portNumber(b), 2);  // b took the backplane's order
  EXPECT_EQ(blank->network(), set.defaultNetwork());
  EXPECT_EQ(c->iNet, set.defaultNetwork());
  EXPECT_TRUE(set.defaultNetwork()->blanks().contains(blank));
  EXPECT_EQ(c->typeText(), resourceText(12240));
}

TEST_F(LivePlacing, ANewCableOfAPlaceholderJoinsTheBusBehindItsRealEnd) {
  PhysicalDisk* d = disk("D");
  drawer.add(*d, 5, false);
  ResourceId rx(1, 3, 0, "X");
  auto* adapter = new IntController(rx, set);
  set.defaultNetwork()->addController(adapter);
  Connection* toAdapter = d->makeConnection(1, adapter, 1);
  set.defaultNetwork()->addConnection(toAdapter);
  auto* bus = new Bus(set.defaultNetwork());
  bus->addConnection(toAdapter);
  auto* blank = new Blank(set, false);
  drawer.slot(6)->replaceDevice(blank, false);
  Connection* c = blank->makeConnection(1, d, 2);
  EXPECT_EQ(c->iNet, nullptr);
  drawer.joinLiveConnection(blank, d, c);
  EXPECT_EQ(c->iNet, set.defaultNetwork());
  EXPECT_EQ(c->iBus, bus);
  EXPECT_EQ(blank->network(), set.defaultNetwork());

  NetworkImages plan(NetworkImages::planMode);
  plan.open();
  auto* planned = new DumbDrawer(plan);
  Blank loose(plan, false);
  Connection other(std::string(), nullptr);
  planned->joinLiveConnection(&loose, d, &other);  // plan mode: nothing happens
  EXPECT_EQ(other.iNet, nullptr);
  EXPECT_EQ(loose.network(), nullptr);
}

}  // namespace
}  // namespace kovra
