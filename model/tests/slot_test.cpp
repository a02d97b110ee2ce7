// Slots: the device in a bay, its contents code, and the drawer's slot-change notifications.
#include <fstream>
#include <functional>
#include <memory>

#include "core/filetexts.h"
#include "core/infile.h"
#include "model/discres.h"
#include "model/tests/encl.h"

namespace kovra {
namespace {

using namespace test;

using Slots = EnclosureSet;

TEST_F(Slots, ReplacingKeepsBothSidesInStepAndSetsTheContentsCodeOfAManualPlacement) {
  auto* drawer = new DumbDrawer(set);
  Slot& slot = *drawer->slot(4);
  auto* disk = new PhysicalDisk(set);
  auto* blank = new Blank(set, true);
  auto* empty = new EmptyDevice(set);
  struct Case {
    const char* what;
    PhysicalDevice* device;
    bool manual;
    int contentsBefore;  // -1: as left by the case before
    int contents, notifications;
  };
  const std::vector<Case> cases{
      {"a disk by hand", disk, true, -1, Slot::contentsDevice, 1},
      {"the same disk again", disk, true, -1, Slot::contentsDevice, 0},
      {"nothing by hand", nullptr, true, -1, Slot::contentsNothing, 2},
      {"nothing on nothing", nullptr, true, -1, Slot::contentsNothing, 0},
      {"a blank by hand", blank, true, -1, Slot::contentsBlank, 1},
      {"an empty device replacing it", empty, true, -1, Slot::contentsNothing, 2},
      {"a disk by discovery on a reported slot", disk, false, Slot::contentsReported,
       Slot::contentsReported, 2},
      {"a blank by hand on a reported slot", blank, true, Slot::contentsReported,
       Slot::contentsBlank, 2},
      {"a disk by hand on a reported slot", disk, true, Slot::contentsReported,
       Slot::contentsDevice, 2},
  };
  for (const Case& c : cases) {
    if (c.contentsBefore >= 0) slot.iContents = c.contentsBefore;
    PhysicalDevice* before = slot.physicalDevice();
    EXPECT_EQ(countNotifications(*drawer, Drawer::slotChangeId,
                                 [&] { EXPECT_TRUE(slot.replaceDevice(c.device, c.manual)); }),
              c.notifications)
        << c.what;
    EXPECT_EQ(slot.physicalDevice(), c.device) << c.what;
    if (c.device) {
      EXPECT_EQ(c.device->slot(), &slot) << c.what;
    }
    if (before && before != c.device) {
      EXPECT_EQ(before->slot(), nullptr) << c.what;
    }
    EXPECT_EQ(slot.contents(), c.contents) << c.what;
    if (c.notifications) {
      EXPECT_EQ(slot.manuallySpecified(), c.manual) << c.what;
    }
    EXPECT_EQ(drawer->slotChanged(), 0);
  }
  slot.replaceDevice(nullptr, true);
}

TEST_F(Slots, MovingADeviceEmptiesItsOldSlotWhichKeepsItsCodeOnlyInASmartDrawer) {
  auto* dumb = new DumbDrawer(set);
  auto* disk = new PhysicalDisk(set);
  dumb->slot(1)->replaceDevice(disk, true);
  EXPECT_EQ(countNotifications(*dumb, Drawer::slotChangeId,
                               [&] { dumb->slot(2)->replaceDevice(disk, true); }),
            2);  // once for the slot it left, once for the slot it entered
  EXPECT_EQ(dumb->slot(1)->physicalDevice(), nullptr);
  EXPECT_EQ(dumb->slot(1)->contents(), Slot::contentsNothing);
  EXPECT_EQ(disk->slot(), dumb->slot(2));

  set.setMode(NetworkImages::liveMode);
  SmartDrawer smart(ResourceId(1, 15, 0, "E"), set);
  smart.addSlot(new Slot(1, smart));
  smart.slot(1)->iContents = Slot::contentsDevice;
  smart.slot(1)->replaceDevice(disk, false);
  EXPECT_EQ(dumb->slot(2)->contents(), Slot::contentsNothing);
  dumb->slot(3)->replaceDevice(disk, true);
  EXPECT_EQ(smart.slot(1)->physicalDevice(), nullptr);
  EXPECT_EQ(smart.slot(1)->contents(), Slot::contentsDevice);
  dumb->slot(3)->replaceDevice(nullptr, true);
}

TEST_F(Slots, RemovingTakesOutOnlyTheSlotsOwnDevice) {
  auto* drawer = new DumbDrawer(set);
  auto* disk = new PhysicalDisk(set);
  auto* other = new PhysicalDisk(set);
  Slot& slot = *drawer->slot(7);
  slot.replaceDevice(disk, true);
  EXPECT_EQ(countNotifications(*drawer, Drawer::slotChangeId,
                               [&] { EXPECT_FALSE(slot.removeDevice(other)); }),
            0);
  EXPECT_EQ(slot.physicalDevice(), disk);
  EXPECT_EQ(countNotifications(*drawer, Drawer::slotChangeId,
                               [&] { EXPECT_TRUE(slot.removeDevice(disk)); }),
            1);
  EXPECT_EQ(disk->slot(), nullptr);
  EXPECT_EQ(slot.contents(), Slot::contentsNothing);
  EXPECT_TRUE(slot.manuallySpecified());  // removal leaves the flag alone
}

TEST_F(Slots, TheLoadTimePlacementSetsTheSlotSideAndItsCodeOnly) {
  auto* drawer = new DumbDrawer(set);
  auto* disk = new PhysicalDisk(set);
  auto* blank = new Blank(set, true);
  Slot& slot = *drawer->slot(2);
  struct Case {
    PhysicalDevice* device;
    int before, after;
  };
  for (const Case& c : std::vector<Case>{{disk, Slot::contentsReported, Slot::contentsReported},
                                         {disk, Slot::contentsNothing, Slot::contentsDevice},
                                         {blank, Slot::contentsReported, Slot::contentsBlank},
                                         {nullptr, Slot::contentsDevice, Slot::contentsNothing}}) {
    slot.iContents = c.before;
    EXPECT_EQ(countNotifications(*drawer, Drawer::slotChangeId, [&] { slot.setDevice(c.device); }),
              1);
    EXPECT_EQ(slot.physicalDevice(), c.device);
    EXPECT_EQ(slot.contents(), c.after);
  }
  EXPECT_EQ(disk->slot(), nullptr);  // the device side is the caller's
  slot.Ref_Id = "31";
  const std::string name = tempName("slotref");
  std::ofstream(name) << "\n";
  InFile in(name);
  EXPECT_EQ(placeDeviceInSlot(set.drawers(), disk, "31", in, "PhysicalDisk"), &slot);
  EXPECT_EQ(slot.physicalDevice(), disk);
  try {
    placeDeviceInSlot(set.drawers(), disk, "32", in, "PhysicalDisk");
    ADD_FAILURE() << "a slot reference that names no slot was taken";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), kSetCorrupted);
    EXPECT_NE(e.text(1).find("PhysicalDisk block names 32"), std::string::npos) << e.text(1);
    EXPECT_NE(e.text(1).find(name), std::string::npos) << e.text(1);
  }
  slot.setDevice(nullptr);
}

TEST_F(Slots, ADrawerGoingLetsItsDevicesLiveWithoutASlot) {
  auto* disk = new PhysicalDisk(set);
  set.setMode(NetworkImages::liveMode);
  {
    SmartDrawer drawer(ResourceId(1, 15, 0, "E"), set);  // in no collection of the set
    drawer.addSlot(new Slot(5, drawer));
    drawer.slot(5)->replaceDevice(disk, true);
  }
  EXPECT_EQ(disk->slot(), nullptr);
  EXPECT_TRUE(set.defaultNetwork()->physicalDisks().contains(disk));
}

TEST_F(Slots, ADeviceGoingFirstLeavesNoTraceInItsSlot) {
  auto* drawer = new DumbDrawer(set);
  Network& net = *set.defaultNetwork();
  auto* disk = new PhysicalDisk(set);
  auto* adapter = new IntController(set);
  auto* blank = new Blank(set, true);
  struct Case {
    const char* what;
    PhysicalDevice* device;
    std::function<bool()> remove;  // takes the device out of its network and deletes it
  } const cases[]{
      {"a disk", disk, [&] { return net.removePhysicalDisk(disk); }},
      {"an adapter", adapter, [&] { return net.removeController(adapter); }},
      {"a blank", blank, [&] { return net.removeBlank(blank); }},
  };
  for (const Case& c : cases) {
    Slot& slot = *drawer->slot(3);
    slot.replaceDevice(c.device, true);
    ASSERT_TRUE(c.remove()) << c.what;
    EXPECT_EQ(slot.physicalDevice(), nullptr) << c.what;
  }
  // The set, closing, deletes the drawer: its slot no longer reaches for any of them.
}

// A merge leaves the run's physical disks to its result set, which another thread deletes once the
// merge is over: by then the set's drawer may have gone, so the disks leave their slots at once.
TEST_F(Slots, ARunsDiskLeftToItsResultsLeavesItsSlotAtOnceAndGoesWithThem) {
  auto* drawer = new DumbDrawer(set);
  Slot& slot = *drawer->slot(2);
  auto results = std::make_unique<DiscoverResults>();
  set.setMode(NetworkImages::liveMode);  // a live set's disk joins no network as it is made
  auto* disk = new PhysicalDisk(ResourceId(1, 7, 0, "D"), set);
  disk->clearChanges();  // the run's own: the merge took another in its place
  ASSERT_TRUE(results->iDL.add(disk));
  ASSERT_TRUE(results->iPhysicalDisks.add(disk));
  slot.setDevice(disk);  // as the run placed it: in no network of the set
  disk->setSlot(&slot);

  results->deleteOwned({}, true);
  EXPECT_EQ(slot.physicalDevice(), nullptr);
  EXPECT_EQ(disk->slot(), nullptr);
  EXPECT_TRUE(results->iDL.empty());
  // The drawer goes before the results: deleting the disk reaches into no slot.
  ASSERT_TRUE(set.removeDrawer(drawer));
  results.reset();
}

TEST_F(Slots, TwoDevicesLoadedIntoOneSlotLeaveTheEarlierInNone) {
  auto* drawer = new DumbDrawer(set);
  auto* first = new PhysicalDisk(set);
  auto* second = new PhysicalDisk(set);
  Slot& slot = *drawer->slot(1);
  slot.Ref_Id = "S1";
  const std::string name = tempName("slotref");
  std::ofstream(name) << "\n";
  InFile in(name);
  first->setSlot(placeDeviceInSlot(set.drawers(), first, "S1", in, "PhysicalDisk"));
  second->setSlot(placeDeviceInSlot(set.drawers(), second, "S1", in, "PhysicalDisk"));
  EXPECT_EQ(slot.physicalDevice(), second);
  EXPECT_EQ(first->slot(), nullptr);
  EXPECT_EQ(second->slot(), &slot);
}

TEST_F(Slots, ChangingTheRuleOfTheDrawerRetypesOnlyWhenItHasOne) {
  auto* drawer = new DumbDrawer(set);
  drawer->setType("Plan16");
  auto* a = new PhysicalDisk(set);
  auto* b = new PhysicalDisk(set);
  Connection* c = a->makeConnection(2, b, 1);
  drawer->slot(1)->replaceDevice(a, true);
  EXPECT_EQ(c->typeText(), c->iType);
  drawer->slot(2)->replaceDevice(b, true);
  EXPECT_EQ(c->typeText(), resourceText(12240));  // both ends on the backplane
  drawer->slot(2)->replaceDevice(nullptr, true);
  EXPECT_EQ(c->typeText(), c->iType);  // the displaced device's connection is retyped
}

}  // namespace
}  // namespace kovra
