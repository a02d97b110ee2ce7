// Comparison of physical disks and unknown devices with the twins a discovery built: cables,
// disappearance, attributes, hosts and logical disks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "model/disk/alias.h"
#include "model/drawer/blank.h"
#include "model/network/connect.h"
#include "model/discres.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "model/tests/disktest.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using disktest::EventRecorder;
using disktest::text;

const ResourceId kDisk(1, 7, 0, "D1");

// A live set whose default network holds a disk and an adapter (its port numbers known), and a
// discovery's twins of both: the network's comparison has matched the adapter already (it is no
// longer new) and is about to compare the disk.
class Comparison : public ::testing::Test {
 protected:
  Comparison() {
    set.open();
    net = set.defaultNetwork();
    alpha = set.addHost("alpha");
    beta = set.addHost("beta");
    disk = new PhysicalDisk(kDisk, set);
    net->addPhysicalDisk(disk);
    disk->setDiscoverHost(alpha);
    disk->clearChanges();
    ResourceId ra(1, 3, 0, "A1");
    adapter = new IntController(ra, set);
    net->addController(adapter);
    for (Port* p : adapter->ports()) p->iValidPortNumber = 1;

    twin = new PhysicalDisk(kDisk, set);
    twinAdapter = new IntController(ra, set);
    for (Port* p : twinAdapter->ports()) p->iValidPortNumber = 1;
    for (NetworkResource* r : std::vector<NetworkResource*>{twin, twinAdapter}) {
      results.iDL.add(r);
      r->clearChanges();  // matched by the network's comparison
    }
  }
  ~Comparison() override {
    // What the comparison left new belongs to no one in these tests.
    for (Connection* c : results.iConnections) c->clearChanges();
  }
  Connection* discoveredCable(PhysicalDevice* a, int pa, PhysicalDevice* b, int pb) {
    Connection* c = a->makeConnection(pa, b, pb);
    results.iConnections.push_back(c);
    return c;
  }
  Connection* modelCable(PhysicalDevice* a, int pa, PhysicalDevice* b, int pb) {
    Connection* c = a->makeConnection(pa, b, pb);
    net->addConnection(c);
    return c;
  }
  ConnectionRefColl compare() {
    ConnectionRefColl made = disk->compare(*twin, results);
    for (Connection* c : made) net->addConnection(c);
    return made;
  }

  NetworkImages set{NetworkImages::liveMode};
  DiscoverResults results;
  Network* net;
  Host* alpha;
  Host* beta;
  PhysicalDisk* disk;
  IntController* adapter;
  PhysicalDisk* twin;
  IntController* twinAdapter;
  EventRecorder events;
};

TEST_F(Comparison, ADiscoveredCableJoinsTheLowestFreePort) {
  auto* other = new PhysicalDisk(ResourceId(1, 7, 0, "D2"), set);
  net->addPhysicalDisk(other);
  modelCable(disk, 1, other, 1);
  Connection* seen = discoveredCable(twin, 1, twinAdapter, 3);
  const ConnectionRefColl made = compare();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->leftDevice(), disk);
  EXPECT_EQ(made[0]->portNumber(disk), 2);
  EXPECT_EQ(made[0]->rightDevice(), adapter);
  EXPECT_EQ(made[0]->portNumber(adapter), 3);
  EXPECT_FALSE(seen->isNew());
  EXPECT_TRUE(disk->getConnection(1)->isMarked()) << "connections held before are marked";
  ASSERT_EQ(events.events().size(), 1u);
  EXPECT_EQ(events.events()[0].type(), 112);
  EXPECT_EQ(events.events()[0].text(), IntController::connectionEventText(disk, 2, adapter, 3));
}

TEST_F(Comparison, KnownPortNumbersTakeOnlyTheNamedPort) {
  auto* other = new PhysicalDisk(ResourceId(1, 7, 0, "D2"), set);
  net->addPhysicalDisk(other);
  Connection* held = modelCable(disk, 1, other, 1);
  twin->port(1)->iValidPortNumber = 1;
  Connection* seen = discoveredCable(twin, 1, twinAdapter, 3);
  EXPECT_TRUE(compare().empty());
  EXPECT_TRUE(disk->hasValidPortNumbers()) << "taken over from the twin";
  EXPECT_TRUE(seen->isNew()) << "not placed: the far device's turn may place it";
  EXPECT_EQ(twinAdapter->getConnection(3), seen);

  held->removePort(other->port(1));
  held->removePort(disk->port(1));
  const ConnectionRefColl made = compare();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->portNumber(disk), 1);
}

TEST_F(Comparison, ANewFarDeviceIsJoinedAsDiscoveryMadeIt) {
  auto* far = new UnknownDevice(ResourceId(1, 9, 0, "U1"));
  net->addUnknown(far);  // the merge takes it over as it is
  for (Port* p : far->ports()) p->iValidPortNumber = 1;
  Connection* seen = discoveredCable(twin, 2, far, 4);
  const ConnectionRefColl made = compare();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->rightDevice(), far);
  EXPECT_EQ(far->getConnection(4), made[0]);
  EXPECT_EQ(made[0]->portNumber(disk), 1);
  EXPECT_FALSE(seen->isNew());
}

TEST_F(Comparison, ACableAlreadyPlacedOrWithoutACounterpartIsLeft) {
  Connection* placed = discoveredCable(twin, 1, twinAdapter, 1);
  placed->clearChanges();
  ResourceId ra9(1, 3, 0, "A9");
  auto stranger = std::make_unique<IntController>(ra9, set);
  stranger->clearChanges();
  discoveredCable(twin, 2, stranger.get(), 1);
  EXPECT_TRUE(compare().empty());
  EXPECT_TRUE(events.events().empty());
  for (Port* p : stranger->ports()) p->iConnection = nullptr;
}

TEST_F(Comparison, ACableIntoADumbDrawerHandsTheNewCableToItsBlank) {
  auto* drawer = new DumbDrawer(set);
  Slot* slot = drawer->slot(1);
  auto* blank = new Blank(set, false);
  blank->setSlot(slot);
  slot->setDevice(blank);
  net->addBlank(blank);
  auto* other = new PhysicalDisk(ResourceId(1, 7, 0, "D2"), set);
  net->addPhysicalDisk(other);
  modelCable(disk, 1, blank, 1);
  modelCable(disk, 2, other, 1);
  discoveredCable(twin, 1, twinAdapter, 3);
  const ConnectionRefColl made = compare();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->leftDevice(), blank);
  EXPECT_EQ(made[0]->portNumber(blank), 2);
  EXPECT_EQ(made[0]->rightDevice(), adapter);
  for (Slot* s : drawer->slots()) s->setDevice(nullptr);
  blank->setSlot(nullptr);
  net->moveToMissing(blank);  // the network deletes its missing devices, not its blanks
}

TEST_F(Comparison, AMissingDiskLetsItsCablesGoAndComesBack) {
  Connection* a = modelCable(disk, 1, adapter, 1);
  auto* other = new PhysicalDisk(ResourceId(1, 7, 0, "D2"), set);
  net->addPhysicalDisk(other);
  Connection* b = modelCable(disk, 2, other, 2);
  disk->setMissing();
  EXPECT_TRUE(disk->isMissing());
  EXPECT_FALSE(net->physicalDisks().contains(disk));
  EXPECT_TRUE(net->missingDevices().contains(disk));
  for (Connection* c : {a, b}) {
    EXPECT_TRUE(c->isMissing());
    EXPECT_TRUE(c->isMarked());
  }
  EXPECT_FALSE(disk->portIsConnected(1));
  EXPECT_FALSE(disk->portIsConnected(2));
  EXPECT_EQ(disk->missingPorts().size(), 2u);
  Connection* none = nullptr;
  EXPECT_FALSE(disk->findMatchingConnection(*a, none)) << "only a missing port holds it";

  const std::vector<LoggedEvent> all = events.events();
  ASSERT_FALSE(all.empty());
  const LoggedEvent& gone = all.back();
  EXPECT_EQ(gone.type(), 110);
  EXPECT_EQ(gone.deviceId(), kDisk.asString());
  EXPECT_EQ(gone.text().rfind(disk->displayName() + ". " + resourceText(12135) + " ", 0), 0u);
  EXPECT_NE(gone.text().find(" " + resourceText(12133) + " " + disk->stateText()),
            std::string::npos);

  const std::string before = disk->stateText();
  disk->setFound();
  EXPECT_TRUE(net->physicalDisks().contains(disk));
  EXPECT_FALSE(disk->isMissing());
  const LoggedEvent back = events.events().back();
  EXPECT_EQ(back.type(), 130);
  EXPECT_EQ(back.text(), disk->displayName() + ". " + resourceText(12135) + " " +
                             resourceText(12126) + " " + resourceText(12138) + " " + before + " " +
                             resourceText(12133) + " " + disk->stateText());
}

TEST_F(Comparison, AMissingUnknownDeviceIsNamedByItsKind) {
  auto* device = new UnknownDevice(ResourceId(1, 9, 0, "U1"));
  net->addUnknown(device);
  modelCable(device, 3, adapter, 2);
  device->setMissing();
  EXPECT_TRUE(device->isMissing());
  // An unknown device, not an empty enclosure slot.
  EXPECT_EQ(events.events().back().text().rfind("Unknown device. Status changed from ", 0), 0u)
      << events.events().back().text();
  device->setFound();
  EXPECT_EQ(events.events().back().type(), 130);
  EXPECT_EQ(events.events().back().text().rfind("Unknown device. Status changed from ", 0), 0u);
}

TEST_F(Comparison, AnIdenticalTwinChangesNothing) {
  for (PhysicalDisk* d : {disk, twin}) {
    d->setAttribute(text(RDE_SerialNumber, "S1"));
    d->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  }
  EXPECT_TRUE(compare().empty());
  EXPECT_TRUE(events.events().empty());
  EXPECT_FALSE(disk->isModifiedAttribute());
}

TEST_F(Comparison, NewAndChangedValuesAreTakenOverAndMarkTheDisk) {
  disk->setAttribute(text(RDE_SerialNumber, "S1"));
  disk->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  twin->setAttribute(text(RDE_SerialNumber, "S2"));
  twin->setAttribute(text(RDE_Name, "hdisk5"), *alpha);
  twin->setGatheredFullAttrs(false);
  compare();
  EXPECT_EQ(disk->serialNumber(), "S2");
  EXPECT_EQ(disk->name("alpha"), "hdisk5");
  EXPECT_FALSE(disk->gatheredFullAttrs()) << "the twin's gathering decides";
  EXPECT_TRUE(disk->isModifiedAttribute());
  EXPECT_EQ(events.events().size(), 2u);
  for (const LoggedEvent& e : events.events()) EXPECT_EQ(e.type(), 120);
}

TEST_F(Comparison, HostsThatComeAndGoAreOneEvent) {
  disk->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  twin->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  twin->setAttribute(text(RDE_Name, "hdisk9"), *beta);
  EXPECT_FALSE(disk->compareAssociations(*twin));
  EXPECT_EQ(disk->name("beta"), "hdisk9");
  EXPECT_NE(disk->aliases()[1], twin->aliases()[1]) << "a copy of the twin's record";
  const std::string hostsChanged =
      disk->displayName() + ". " + resourceText(12124) + " " + resourceText(12126) + ".";
  EXPECT_EQ(events.texts(), std::vector<std::string>{hostsChanged});

  twin->removeAlias(alpha);
  EXPECT_FALSE(disk->compareAssociations(*twin));
  EXPECT_EQ(disk->aliasHosts(), HostRefColl{beta});
  EXPECT_EQ(events.events().size(), 2u);
  EXPECT_TRUE(disk->compareAssociations(*twin));
}

TEST_F(Comparison, ATwinWithoutARecordOfAHostCountsAsAChange) {
  disk->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  EXPECT_FALSE(disk->refreshRealState(*twin));
}

TEST_F(Comparison, LogicalDisksTheTwinAddsAreJoinedOnBothSides) {
  auto* found = new LogicalDisk(ResourceId(1, 6, 0, "L1"));  // new: discovery met it first
  found->addPhysicalDisk(twin);
  auto* known = new LogicalDisk(ResourceId(1, 6, 0, "L2"));
  net->addLogicalDisk(known);
  LogicalDisk knownTwin(ResourceId(1, 6, 0, "L2"));
  knownTwin.clearChanges();
  knownTwin.addPhysicalDisk(twin);

  EXPECT_FALSE(disk->compareAssociations(*twin));
  EXPECT_TRUE(disk->hasLogicalDisk(found));
  EXPECT_TRUE(found->physicalDisks().contains(disk));
  EXPECT_FALSE(found->physicalDisks().contains(twin)) << "the twin goes with the results";
  EXPECT_TRUE(disk->hasLogicalDisk(known));
  EXPECT_TRUE(known->physicalDisks().contains(disk));
  const std::string membership = disk->displayName() + ". " + resourceText(12122) +
                                 resourceText(12136) + " " + resourceText(12126) + ".";
  EXPECT_EQ(events.texts(), std::vector<std::string>{membership});

  knownTwin.removePhysicalDisk(twin);
  twin->removeLogicalDisk(&knownTwin);
  EXPECT_FALSE(disk->compareAssociations(*twin)) << "logical disks the twin lacks are a change";
  EXPECT_TRUE(disk->hasLogicalDisk(known)) << "but they stay";
  net->addLogicalDisk(found);  // taken over by the merge
}

// A host that is missing (or was left out of the discovery, which takes it out the same way) was
// not asked: the twin has no record of it and lists none of its logical disks, and the merge
// keeps what the set knows of it, logging no change of a value, a record or a membership.
TEST_F(Comparison, AHostNotAskedChangesNoValueRecordOrMembershipAndLogsNothing) {
  disk->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  disk->setAttribute(text(RDE_Name, "hdisk2"), *beta);
  twin->setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  auto* ofBeta = new LogicalDisk(ResourceId(1, 6, 0, "L3"));
  net->addLogicalDisk(ofBeta);
  ofBeta->setDiscoverHost(beta);
  ofBeta->addPhysicalDisk(disk);
  ofBeta->clearChanges();
  beta->updateState(CE_Missing, 15);
  const std::size_t before = events.events().size();

  EXPECT_TRUE(disk->compareAttributes(*twin));
  EXPECT_TRUE(disk->compareAssociations(*twin));
  const std::vector<std::string> logged = events.texts();
  EXPECT_EQ(std::vector<std::string>(logged.begin() + before, logged.end()),
            std::vector<std::string>());
  EXPECT_EQ(disk->name("beta"), "hdisk2");
  EXPECT_EQ(disk->aliasHosts(), (HostRefColl{alpha, beta}));
  EXPECT_TRUE(disk->hasLogicalDisk(ofBeta));
}

// The slot the twin sits in.

std::string slotName(const Slot* slot) {
  return slot->iDrawer->displayName() + ":" + resourceText(12149) + " " +
         std::to_string(slot->iNumber);
}

TEST_F(Comparison, ADiskMovesToTheSlotItsTwinSitsIn) {
  auto* drawer = new SmartDrawer(ResourceId(1, 15, 0, "E1"), set);
  set.addSmartDrawer(drawer);
  for (int n : {2, 5}) drawer->addSlot(new Slot(n, *drawer));
  drawer->slot(2)->replaceDevice(disk, false);
  SmartDrawer seen(drawer->resourceId(), set);
  seen.addSlot(new Slot(5, seen));
  seen.slot(5)->replaceDevice(twin, false);
  EXPECT_FALSE(disk->compareAssociations(*twin));
  EXPECT_EQ(disk->slot(), drawer->slot(5));
  EXPECT_EQ(drawer->slot(2)->iPhysicalDevice, nullptr);
  EXPECT_EQ(events.texts(),
            std::vector<std::string>{disk->displayName() + ". " + resourceText(12126) + " " +
                                     resourceText(12138) + " " + slotName(drawer->slot(2)) + " " +
                                     resourceText(12133) + " " + slotName(drawer->slot(5)) + " ."});
  EXPECT_TRUE(disk->compareAssociations(*twin)) << "in place now";
}

TEST_F(Comparison, TheSlotIsComparedEvenWhenHostsOrMembershipChanged) {
  enum Change { hosts, membership };
  for (Change change : {hosts, membership}) {
    SCOPED_TRACE(change == hosts ? "hosts" : "membership");
    const std::string tag = change == hosts ? "H" : "M";
    auto* mine = new PhysicalDisk(ResourceId(1, 7, 0, "D" + tag), set);
    net->addPhysicalDisk(mine);
    mine->setDiscoverHost(alpha);
    PhysicalDisk theirs(mine->resourceId(), set);
    theirs.clearChanges();
    LogicalDisk known(ResourceId(1, 6, 0, "L" + tag));
    known.clearChanges();
    if (change == hosts) {
      theirs.setAttribute(text(RDE_Name, "hdisk9"), *beta);
    } else {
      net->addLogicalDisk(new LogicalDisk(known.resourceId()));
      known.addPhysicalDisk(&theirs);
    }
    auto* drawer = new SmartDrawer(ResourceId(1, 15, 0, "E" + tag), set);
    set.addSmartDrawer(drawer);
    drawer->addSlot(new Slot(4, *drawer));
    SmartDrawer seen(drawer->resourceId(), set);
    seen.addSlot(new Slot(4, seen));
    seen.slot(4)->replaceDevice(&theirs, false);

    EXPECT_FALSE(mine->compareAssociations(theirs));
    EXPECT_EQ(mine->slot(), drawer->slot(4));
    seen.slot(4)->replaceDevice(nullptr, false);
    known.removePhysicalDisk(&theirs);
    theirs.removeLogicalDisk(&known);
  }
}

TEST_F(Comparison, ADiskEntersTheSetsSlotOfItsTwinsDrawer) {
  auto* drawer = new SmartDrawer(ResourceId(1, 15, 0, "E1"), set);
  set.addSmartDrawer(drawer);
  drawer->addSlot(new Slot(3, *drawer));
  SmartDrawer seen(drawer->resourceId(), set);
  seen.addSlot(new Slot(3, seen));
  seen.slot(3)->replaceDevice(twin, false);
  EXPECT_FALSE(disk->compareAssociations(*twin));
  EXPECT_EQ(disk->slot(), drawer->slot(3));
  EXPECT_EQ(events.texts(),
            std::vector<std::string>{disk->displayName() + ". " + resourceText(12126) + " " +
                                     resourceText(12133) + " " + slotName(drawer->slot(3)) + " ."});
}

TEST_F(Comparison, ADiskLeavesASlotUnlessItWasPlacedThereByHand) {
  auto* drawer = new SmartDrawer(ResourceId(1, 15, 0, "E1"), set);
  set.addSmartDrawer(drawer);
  drawer->addSlot(new Slot(3, *drawer));
  Slot* slot = drawer->slot(3);
  slot->replaceDevice(disk, true);
  EXPECT_TRUE(disk->compareAssociations(*twin)) << "placed by hand, a device in it: it stays";
  EXPECT_EQ(disk->slot(), slot);

  slot->replaceDevice(nullptr, false);
  slot->replaceDevice(disk, false);
  slot->iContents = Slot::contentsNothing;
  EXPECT_FALSE(disk->compareAssociations(*twin));
  EXPECT_EQ(disk->slot(), nullptr);
  EXPECT_EQ(events.texts(),
            std::vector<std::string>{disk->displayName() + ". " + resourceText(12126) + " " +
                                     resourceText(12138) + " " + slotName(slot) + " ."});
}

}  // namespace
}  // namespace kovra
