// Slot reachability: what each slot port of a device would meet, in which port order, at what
// cost.
#include "core/attrtypes.h"
#include "model/tests/encl.h"

namespace kovra {
namespace {

using namespace test;

class Reach : public EnclosureSet {
 protected:
  Reach() { drawer->setType("Plan16"); }

  // The record as (state, slot reached, port reached, hop count).
  struct Seen {
    int state, slot, port, hops;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  static Seen seen(const SlotDirectionResults& r) {
    return Seen{r.state(), r.drawerPort().ID(), r.drawerPort().portNumber(), r.hopCount()};
  }
  PhysicalDisk* diskIn(int slot) {
    auto* d = new PhysicalDisk(set);
    if (slot) drawer->slot(slot)->replaceDevice(d, true);
    return d;
  }
  Blank* blankIn(int slot) {
    auto* b = new Blank(set, true);
    drawer->slot(slot)->replaceDevice(b, true);
    return b;
  }

  DumbDrawer* drawer = new DumbDrawer(set);
};

TEST_F(Reach, WithoutARuleAFreeDeviceMeetsTwoDrawerPortsAndTheStraightOrderWinsTheTie) {
  auto* plain = new DumbDrawer(set);
  auto* disk = new PhysicalDisk(set);
  ITrace::Capture trace;
  SlotReachResults r = plain->slotReachability(*disk, 3, true, true);
  EXPECT_TRUE(trace.contains("Checking slotReachability for " + disk->uniqueId() + " in slot 3"));
  EXPECT_EQ(seen(r.iPort1), (Seen{reachOpenEnd, 3, 1, 100}));
  EXPECT_EQ(seen(r.iPort2), (Seen{reachOpenEnd, 3, 2, 200}));
  EXPECT_EQ(r.iPort1.drawer(), plain);
  EXPECT_FALSE(r.secondDirection);
  EXPECT_TRUE(r.bothDirections);
  r = plain->slotReachability(*disk, 3, true, false);
  EXPECT_TRUE(r.available());
  EXPECT_FALSE(r.secondDirection);
  EXPECT_FALSE(r.bothDirections);
}

TEST_F(Reach, TheAnswerForEachNeighbourhood) {
  struct Case {
    const char* what;
    std::function<PhysicalDevice*()> arrange;  // answers the device to place
    int slot;
    Seen port1, port2;
    bool second, both;
  };
  const std::vector<Case> cases{
      {"two empty neighbours cost nothing",
       [&] { return diskIn(0); },
       2,
       {reachEmptySlot, 1, 2, 0},
       {reachEmptySlot, 3, 1, 0},
       false,
       true},
      {"a drawer port and an empty neighbour",
       [&] { return diskIn(0); },
       1,
       {reachOpenEnd, 1, 1, 100},
       {reachEmptySlot, 2, 1, 0},
       false,
       true},
      {"a free neighbour",
       [&] {
         diskIn(2);
         return diskIn(0);
       },
       3,
       {reachDevice, 2, 2, 0},
       {reachEmptySlot, 4, 1, 0},
       false,
       true},
      {"a neighbour whose facing port is cabled and which may swap",
       [&] {
         PhysicalDisk* x = diskIn(2);
         x->makeConnection(2, diskIn(0), 1);
         return diskIn(0);
       },
       3,
       {reachDevice, 2, 2, 0},
       {reachEmptySlot, 4, 1, 0},
       false,
       true},
      {"the same neighbour with fixed numbering",
       [&] {
         PhysicalDisk* x = diskIn(2);
         x->makeConnection(2, diskIn(0), 1);
         x->setDrawerSpecified(1);
         return diskIn(0);
       },
       3,
       {reachRefused, 0, 0, 0},
       {reachRefused, 0, 0, 0},
       true,
       false},
      {"through two blanks to a drawer port",
       [&] {
         blankIn(2)->makeConnection(1, blankIn(1), 2);
         return diskIn(0);
       },
       3,
       {reachOpenEnd, 1, 1, 102},
       {reachEmptySlot, 4, 1, 0},
       false,
       true},
      {"a resilient cable behind a blank",
       [&] {
         Blank* b = blankIn(2);
         b->makeConnection(1, diskIn(0), 1)->iResiliency = 1;
         return diskIn(0);
       },
       3,
       {reachResilient, 2, 1, 101},
       {reachEmptySlot, 4, 1, 0},
       false,
       true},
      {"blanks cabled into a ring",
       [&] {
         Blank* b2 = blankIn(2);
         Blank* b1 = blankIn(1);
         b2->makeConnection(1, b1, 2);
         b1->makeConnection(1, b2, 2);
         return diskIn(0);
       },
       3,
       {reachRefused, 0, 0, 0},
       {reachRefused, 0, 0, 0},
       true,
       false},
      {"its own slot",
       [&] { return diskIn(6); },
       6,
       {reachOpenEnd, 0, 0, 0},
       {reachOpenEnd, 0, 0, 0},
       false,
       true},
      {"a slot held by another device",
       [&] {
         diskIn(7);
         return diskIn(0);
       },
       7,
       {reachRefused, 0, 0, 0},
       {reachRefused, 0, 0, 0},
       false,
       false},
      {"a slot holding an empty device",
       [&] {
         drawer->slot(7)->replaceDevice(new EmptyDevice(set), true);
         return diskIn(0);
       },
       7,
       {reachEmptySlot, 6, 2, 0},
       {reachEmptySlot, 8, 1, 0},
       false,
       true},
      {"a kind the drawer does not take",
       [&] { return new IntController(set); },
       3,
       {reachRefused, 0, 0, 0},
       {reachRefused, 0, 0, 0},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Slot* s : drawer->slots()) s->replaceDevice(nullptr, true);
    PhysicalDevice* device = c.arrange();
    const SlotReachResults r = drawer->slotReachability(*device, c.slot, true, true);
    EXPECT_EQ(seen(r.iPort1), c.port1);
    EXPECT_EQ(seen(r.iPort2), c.port2);
    EXPECT_EQ(r.secondDirection, c.second);
    EXPECT_EQ(r.bothDirections, c.both);
  }
  for (Slot* s : drawer->slots()) s->replaceDevice(nullptr, true);
}

TEST_F(Reach, ADeviceWhoseNumberingDiscoveryFixedNeverTriesTheOtherOrder) {
  PhysicalDisk* x = diskIn(2);
  x->makeConnection(2, diskIn(0), 1);
  x->setDrawerSpecified(1);
  PhysicalDisk* y = diskIn(0);
  y->port(1)->iValidPortNumber = 1;
  const SlotReachResults r = drawer->slotReachability(*y, 3, true, true);
  EXPECT_FALSE(r.available());
  EXPECT_EQ(r.iPort1.state(), reachRefused);
  EXPECT_TRUE(r.secondDirection);
  EXPECT_FALSE(r.bothDirections);
}

TEST_F(Reach, TheNeighbourTestsAreTraced) {
  PhysicalDisk* x = diskIn(2);
  PhysicalDisk* y = diskIn(0);
  ITrace::Capture trace;
  drawer->slotReachability(*y, 3, true, false);
  const std::vector<std::string> lines = trace.lines();
  const std::string n = x->uniqueId();
  const std::vector<std::string> expected{
      "Testing to see if port 1 of device " + y->uniqueId() +
          " can be connected to the neighboring device " + n,
      y->uniqueId() + "   port 1 is not connected",
      n + "   does not have drawer specified ports",
      n + "   does not have discover specified ports",
      n + "   port 2 is not connected",
      n + "   port 1 is not connected",
  };
  auto at = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 6);
  EXPECT_EQ(std::vector<std::string>(at, at + 6), expected);
}

using LiveReach = LiveEnclosureSet;

TEST_F(LiveReach, ASmartDrawerTakesDevicesOnlyWhereTheEnclosureReportsOne) {
  SmartDrawer drawer(ResourceId(1, 15, 0, "E"), set);
  for (int n = 1; n <= 3; ++n) drawer.addSlot(new Slot(n, drawer));
  ResourceId rd(1, 7, 0, "D");
  PhysicalDisk disk(rd, set);
  for (int contents : {0, 1, 2, 3}) {
    drawer.slot(2)->iContents = contents;
    EXPECT_EQ(drawer.slotReachability(disk, 2, false, true).available(), contents >= 2) << contents;
  }
  EXPECT_EQ(drawer.availableSlots(disk), std::vector<int>{2});
  drawer.slot(1)->iContents = Slot::contentsDevice;
  EXPECT_EQ(drawer.availableSlots(disk), (std::vector<int>{1, 2}));
}

TEST_F(Reach, AMissingDeviceIsOfferedNoSlot) {
  auto* blank = new Blank(set, true);
  EXPECT_EQ(drawer->availableSlots(*blank).size(), 16u);
  blank->updateState(kEventMissing, 0);
  EXPECT_TRUE(drawer->availableSlots(*blank).empty());
}

}  // namespace
}  // namespace kovra
