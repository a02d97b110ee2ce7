// A set read to be merged into the open one: the networks the open set already holds are dropped
// from it before the hand-over.
#include <gtest/gtest.h>

#include "model/disk/physdisk.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "mset/tests/planset.h"

namespace kovra::test {
namespace {

// The network's disks in bays 1 and 2 of a drawer: once the network is dropped the bays are free
// (nothing in them, nothing known to be there), and the drawer's other bays are as they were.
TEST(MergeSource, ADroppedNetworkReleasesTheDrawerSlotsItsDisksHeld) {
  ShippedRules rules;
  NetworkImages source(NetworkImages::rules(), NetworkImages::planMode, std::string(),
                       NetworkImages::mergeSource);
  source.open();
  auto* adapter = new IntController(source);
  adapter->setType("Skerry RA4 RAID Adapter");
  std::vector<PhysicalDisk*> disks;
  for (int i = 0; i < 3; ++i) {
    disks.push_back(new PhysicalDisk(source));
    disks.back()->setType("Fjell 9.1 GB Disk");
  }
  auto* drawer = new DumbDrawer(source);
  drawer->setType("Vexil 16-Slot Drawer");
  drawer->add(*disks[0], 1, true);
  drawer->add(*disks[1], 2, true);
  adapter->makeConnection(1, disks[0], 1);
  disks[1]->makeConnection(2, disks[2], 1);
  disks[2]->makeConnection(2, adapter, 2);
  const int untouched = drawer->slot(5)->contents();
  ASSERT_EQ(drawer->slot(1)->contents(), Slot::contentsDevice);

  source.dropNetwork(source.defaultNetwork()->name());
  for (int bay : {1, 2}) {
    SCOPED_TRACE(bay);
    EXPECT_EQ(drawer->slot(bay)->physicalDevice(), nullptr);
    EXPECT_EQ(drawer->slot(bay)->contents(), Slot::contentsNothing);
  }
  EXPECT_EQ(drawer->slot(5)->contents(), untouched);
  source.close();
}

}  // namespace
}  // namespace kovra::test
