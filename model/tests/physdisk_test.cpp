// Physical disks: construction, rules, identity and state, logical-disk membership and the
// attributes each host reports.
#include "model/disk/physdisk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/attrtypes.h"
#include "core/checksum.h"
#include "model/disk/alias.h"
#include "model/network/connect.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/tests/disktest.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using disktest::countNotifications;
using disktest::kAssert;
using disktest::raisedText;
using disktest::text;

class LiveDisks : public ::testing::Test {
 protected:
  LiveDisks() {
    set.open();
    hostA = set.addHost("alpha");
    hostB = set.addHost("beta");
  }
  std::unique_ptr<PhysicalDisk> discovered(const std::string& rid) {
    return std::make_unique<PhysicalDisk>(ResourceId(1, 7, 0, rid), set);
  }
  NetworkImages set{NetworkImages::liveMode};
  Host* hostA;
  Host* hostB;
};

class PlanDisks : public ::testing::Test {
 protected:
  PlanDisks() { set.open(); }
  NetworkImages set{NetworkImages::planMode};
};

TEST_F(LiveDisks, DiscoveredDiskStartsNewOutsideEveryNetworkWithTwoFreePorts) {
  auto disk = discovered("D1");
  auto next = discovered("D2");
  ASSERT_EQ(disk->numberOfPorts(), 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(disk->port(i)->iIdentifier, i);
    EXPECT_EQ(disk->port(i)->iType, "");
    EXPECT_EQ(disk->port(i)->iPhysicalDevice, disk.get());
  }
  EXPECT_EQ(disk->network(), nullptr);
  EXPECT_TRUE(disk->isNew());
  EXPECT_TRUE(disk->inSync());
  EXPECT_TRUE(disk->gatheredFullAttrs());
  EXPECT_EQ(disk->whatClassAmI(), CT_PhysicalDisk);
  EXPECT_EQ(disk->resourceId(), ResourceId(1, 7, 0, "D1"));
  EXPECT_EQ(disk->uniqueId(), resourceText(12539) + "1");
  EXPECT_EQ(next->uniqueId(), resourceText(12539) + "2");
  EXPECT_EQ(set.counters().iDiskCount, 0) << "discovered disks take no planned identifier";
  EXPECT_TRUE(set.defaultNetwork()->physicalDisks().empty());
  EXPECT_EQ(raisedText([&] { disk->discoverHost(); }), kAssert + "( NULL != iDiscoverHost )");
}

TEST_F(PlanDisks, PlannedDiskJoinsTheDefaultNetworkWithoutChangeFlags) {
  auto* first = new PhysicalDisk(set);
  auto* second = new PhysicalDisk(set);
  EXPECT_EQ(first->network(), set.defaultNetwork());
  EXPECT_TRUE(set.defaultNetwork()->physicalDisks().contains(second));
  EXPECT_FALSE(first->isNew());
  EXPECT_FALSE(first->isModifiedAttribute());
  EXPECT_EQ(first->resourceId().Rid, "DISK1");
  EXPECT_EQ(second->resourceId().Rid, "DISK2");
  EXPECT_EQ(second->uniqueId(), resourceText(12539) + "2");
}

TEST(UnopenedSet, PlannedDiskThatNoNetworkTakesIsNotMade) {
  NetworkImages set(NetworkImages::planMode);  // not opened: no default network
  try {
    PhysicalDisk disk(set);
    ADD_FAILURE() << "the disk was made";
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), kAssert + "true == iOpened");  // the set takes nothing while closed
    ASSERT_EQ(e.textCount(), 2u);
    EXPECT_EQ(e.text(1), "Unable to add PhysicalDisk to network");
  }
}

TEST_F(LiveDisks, UntypedDiskFailsEveryTypeQuery) {
  auto disk = discovered("D1");
  disk->setStoredRuleName("no such rule");
  disk->setRule(false);
  EXPECT_EQ(disk->rule(), nullptr);
  const std::string noType = "Disk  does not have a type set (iRule == NULL)";
  EXPECT_EQ(raisedText([&] { disk->type(); }), noType);
  EXPECT_EQ(raisedText([&] { disk->typeName(); }), noType);
  for (auto query : std::vector<std::function<void()>>{
           [&] { disk->ruleName(); }, [&] { disk->ruleClass(); }, [&] { disk->ruleNameAliases(); },
           [&] { disk->validate(true); }})
    EXPECT_EQ(raisedText(query), kAssert + "iRule != NULL");
}

TEST_F(LiveDisks, RulesTypeTheDiskByItsProductDataOrByName) {
  test::InstalledRules rules(disktest::kDiskRules);
  auto disk = discovered("D1");
  disk->setAttribute(text(RDE_VPD, "BIG-0042"));
  disk->identifyRule();
  ASSERT_NE(disk->rule(), nullptr);
  EXPECT_EQ(disk->type(), "Big Disk");
  EXPECT_EQ(disk->ruleName(), "Big");
  EXPECT_EQ(disk->ruleClass(), "PhysicalDisk");
  EXPECT_EQ(disk->ruleNameAliases(), StringColl{"LoopDisk"});

  disk->setAttribute(text(RDE_VPD, "ODD-1"));
  disk->identifyRule();
  EXPECT_EQ(disk->rule(), nullptr) << "no rule matches: untyped, nothing raised";

  disk->setStoredRuleName("Bare");
  disk->setRule(false);
  EXPECT_EQ(disk->type(), "Bare Disk");
  disk->setRule(true);
  EXPECT_EQ(disk->rule(), nullptr);
}

TEST_F(LiveDisks, SetTypeResetsTheValuesToTheRuleDefaults) {
  test::InstalledRules rules(disktest::kDiskRules);
  auto disk = discovered("D1");
  disk->setAttribute(text(RDE_SerialNumber, "S1"));
  disk->setType("Big Disk");
  EXPECT_EQ(disk->type(), "Big Disk");
  EXPECT_EQ(disk->sizeInMB(), "9100");
  EXPECT_EQ(disk->diskUse(), "1");
  EXPECT_EQ(raisedText([&] { disk->serialNumber(); }), "Disk  does not have attribute 38");

  EXPECT_EQ(raisedText([&] { disk->setType("Nothing"); }), "Physical Disk Rule Not Found");
  EXPECT_EQ(disk->type(), "Big Disk");
  EXPECT_EQ(disk->sizeInMB(), "9100");

  disk->setType("Bare");
  EXPECT_TRUE(disk->attributes().isEmpty()) << "a rule without ATTRIB leaves no values";
}

TEST_F(LiveDisks, ParmCompareMatchesTheValueAndFailsForAnAbsentAttribute) {
  auto disk = discovered("D1");
  disk->setAttribute(text(RDE_VPD, "BIG-1"));
  EXPECT_EQ(disk->parmCompare("RDE_VPD", "BIG\\*"), 1);
  EXPECT_EQ(disk->parmCompare("RDE_VPD", "SMALL\\*"), 0);
  EXPECT_THROW(disk->parmCompare("RDE_SizeInMB", "1"), INotContainsKeyException);
}

TEST_F(LiveDisks, SetRefIdNumbersRecordsThenPortsThenMissingPorts) {
  auto disk = discovered("D1");
  disk->setAttribute(text(RDE_Name, "hdisk1"), *hostA);
  disk->setAttribute(text(RDE_Name, "hdisk7"), *hostB);
  disk->addMissingPort(2);
  StanzaCounter::reset();
  disk->setRefId(std::to_string(StanzaCounter::next()));
  EXPECT_EQ(disk->refId(), "1");
  EXPECT_EQ(disk->aliases()[0]->Ref_Id, "2");
  EXPECT_EQ(disk->aliases()[1]->Ref_Id, "3");
  EXPECT_EQ(disk->port(1)->Ref_Id, "4");
  EXPECT_EQ(disk->port(2)->Ref_Id, "5");
  EXPECT_EQ(disk->missingPorts()[0]->Ref_Id, "6");
}

TEST_F(LiveDisks, ChangeAndSyncNotifyOnlyWhenSomethingChanges) {
  auto disk = discovered("D1");
  EXPECT_EQ(countNotifications(*disk, NetworkResource::syncChangedId,
                               [&] { EXPECT_FALSE(disk->setSync(true)); }),
            0);
  EXPECT_EQ(countNotifications(*disk, NetworkResource::syncChangedId,
                               [&] { EXPECT_TRUE(disk->setSync(false)); }),
            1);
  EXPECT_EQ(countNotifications(*disk, NetworkResource::stateChangedId,
                               [&] { EXPECT_TRUE(disk->clearChanges()); }),
            1);
  EXPECT_EQ(countNotifications(*disk, NetworkResource::stateChangedId,
                               [&] { EXPECT_FALSE(disk->clearChanges()); }),
            0);
  EXPECT_EQ(countNotifications(*disk, NetworkResource::stateChangedId,
                               [&] { EXPECT_TRUE(disk->updateState(CE_AttributeChanged, 1)); }),
            1);
  EXPECT_TRUE(disk->isModifiedAttribute());
}

TEST_F(LiveDisks, ResourceIdTextMustMatchWhole) {
  auto disk = discovered(std::string("\x0a\x1b", 2));
  EXPECT_TRUE(disk->hasResourceIdText("1,7,0,0A1B"));
  EXPECT_FALSE(disk->hasResourceIdText("1,7,0,0A"));
  EXPECT_FALSE(disk->hasResourceIdText("1,7,0,0A1B "));
}

TEST_F(LiveDisks, DisplayNameFallsBackFromHostNameToLabelToSerialNumber) {
  const std::string prefix = resourceText(12120) + " ";
  auto disk = discovered("D1");
  EXPECT_EQ(disk->displayName(), prefix + ":" + resourceText(12053));
  disk->setDiscoverHost(hostA);
  EXPECT_EQ(disk->displayName(), prefix + "alpha:" + resourceText(12053));
  disk->setSerialNumber("SN9");
  EXPECT_EQ(disk->displayName(), prefix + resourceText(12137) + ":SN9");
  disk->setAttribute(text(RDE_ExternalLabel, "L4"));
  EXPECT_EQ(disk->displayName(), prefix + resourceText(12147) + ":L4");
}

// A disk its discovery host has no name for is named as another host that sees it names it: the
// discovery host's "unknown" would give many disks one name.
TEST_F(LiveDisks, DisplayNameIsTheDisksNameOnAHostThatSeesIt) {
  const std::string prefix = resourceText(12120) + " ";
  auto disk = discovered("D1");
  disk->setSerialNumber("SN9");
  disk->setDiscoverHost(hostB);
  disk->setAttribute(text(RDE_Name, "hdisk3"), *hostA);
  EXPECT_EQ(disk->displayName(), prefix + "alpha:hdisk3");
  disk->setAttribute(text(RDE_Name, "hdisk10"), *hostB);
  EXPECT_EQ(disk->displayName(), prefix + "beta:hdisk10");
}

TEST_F(PlanDisks, RemovingADiskNeedsFreePortsAndLeavesItsLogicalDisks) {
  auto* disk = new PhysicalDisk(set);
  auto* other = new PhysicalDisk(set);
  LogicalDisk array(ResourceId(1, 6, 0, "L1"));
  ASSERT_TRUE(array.addPhysicalDisk(disk));
  disk->makeConnection(1, other, 1);
  EXPECT_EQ(raisedText([&] { disk->removingPhysicalDisk(); }),
            kAssert + "iPorts.elementAt( cursor)->connection() == NULL");
  EXPECT_TRUE(array.physicalDisks().contains(disk)) << "nothing touched before the check";

  auto* loose = new PhysicalDisk(set);
  ASSERT_TRUE(array.addPhysicalDisk(loose));
  loose->removingPhysicalDisk();
  EXPECT_FALSE(array.physicalDisks().contains(loose));
  EXPECT_TRUE(loose->hasLogicalDisk(&array)) << "the disk's own list stays";
  loose->removeLogicalDisk(&array);
  disk->removeLogicalDisk(&array);
}

TEST_F(LiveDisks, MembershipIsKeptOnBothSides) {
  auto disk = discovered("D1");
  LogicalDisk first(ResourceId(1, 6, 0, "L1"));
  LogicalDisk second(ResourceId(1, 6, 0, "L2"));
  EXPECT_TRUE(first.addPhysicalDisk(disk.get()));
  EXPECT_TRUE(disk->hasLogicalDisk(&first));
  disk->removeLogicalDisk(&second);
  EXPECT_EQ(disk->logicalDisks().size(), 1u) << "removing a logical disk not held changes nothing";
  EXPECT_EQ(raisedText([&] { disk->addLogicalDisk(&first); }), kAssert + "rc");
  disk->removeLogicalDisk(&first);
  first.removePhysicalDisk(disk.get());
}

// Per-host attributes.

TEST_F(LiveDisks, EachHostKeepsItsOwnNameForTheDisk) {
  auto disk = discovered("D1");
  AttributeColl a;
  a.add(text(RDE_Name, "hdisk1"));
  a.add(text(RDE_DbState, "known"));
  AttributeColl b;
  b.add(text(RDE_Name, "hdisk9"));
  AttributeColl base;
  base.add(text(RDE_SizeInMB, "9100"));
  disk->setHostAttributes(a, *hostA);
  disk->setHostAttributes(b, *hostB);
  disk->setAttributes(base);
  EXPECT_TRUE(a.isEmpty() && b.isEmpty() && base.isEmpty()) << "the values are taken over";
  ASSERT_EQ(disk->aliases().size(), 2u);
  EXPECT_EQ(disk->name("alpha"), "hdisk1");
  EXPECT_EQ(disk->name(*hostB), "hdisk9");
  EXPECT_EQ(disk->nameForHost(hostB), "hdisk9");
  EXPECT_EQ(disk->dbState("alpha"), "known");
  EXPECT_EQ(disk->sizeInMB(), "9100");
  EXPECT_EQ(raisedText([&] { disk->getAttribute(RDE_Name); }), "Disk  does not have attribute 5");
  EXPECT_EQ(disk->aliasHosts(), (HostRefColl{hostA, hostB}));
  EXPECT_EQ(disk->hosts(), (StringColl{"alpha", "beta"}));
}

TEST_F(LiveDisks, StoringAValueAgainKeepsOneRecord) {
  auto disk = discovered("D1");
  disk->setAttribute(text(RDE_Name, "old"), *hostA);
  disk->setAttribute(text(RDE_Name, "new"), "alpha");
  EXPECT_EQ(disk->aliases().size(), 1u);
  EXPECT_EQ(disk->name("alpha"), "new");
  disk->setHostAttribute("newer", *hostA);
  EXPECT_EQ(disk->name("alpha"), "newer");
  EXPECT_EQ(raisedText([&] { disk->setAttribute(text(RDE_Name, "x"), "nobody"); }),
            kAssert + "false");
}

TEST_F(LiveDisks, RealStateAndLocationFollowTheirAttributes) {
  auto disk = discovered("D1");
  disk->setAttribute(std::make_unique<RealStateAttribute>(RDE_RealState, 1), *hostA);
  EXPECT_EQ(disk->deviceState().iRealStateInitialized, 0) << "a host's real state is its own";
  disk->setAttribute(std::make_unique<RealStateAttribute>(RDE_RealState, 1));
  EXPECT_EQ(disk->deviceState().iRealStateInitialized, 1);
  EXPECT_EQ(disk->deviceState().iRealState, 1);

  disk->setAttribute(text(RDE_LocationString, "rack 4"), *hostB);
  EXPECT_EQ(disk->locationString(), "rack 4");
  LogicalDisk array(ResourceId(1, 6, 0, "L1"));
  array.setAttribute(text(RDE_LocationString, "rack 4"), *hostB);
  EXPECT_EQ(array.hostAttribute(RDE_LocationString, "beta"), "rack 4");
}

// Discovery hands a disk whole sets of values: each value is taken over as setAttribute would.
TEST_F(LiveDisks, ValueSetsAreTakenOverAsSingleValues) {
  auto disk = discovered("D1");
  AttributeColl nothing;
  disk->setHostAttributes(nothing, *hostA);
  EXPECT_TRUE(disk->aliases().empty()) << "a host that reported nothing gets no record";

  AttributeColl first;
  first.add(text(RDE_Name, "hdisk1"));
  first.add(text(RDE_LocationString, "rack 4"));
  disk->setHostAttributes(first, *hostA);
  AttributeColl again;
  again.add(text(RDE_Name, "hdisk2"));
  again.add(text(RDE_DbState, "known"));
  disk->setHostAttributes(again, *hostA);
  EXPECT_EQ(disk->aliases().size(), 1u);
  EXPECT_EQ(disk->name("alpha"), "hdisk2") << "a value of the same name is replaced";
  EXPECT_EQ(disk->hostAttribute(RDE_LocationString, "alpha"), "rack 4") << "the others stay";
  EXPECT_EQ(disk->dbState("alpha"), "known");
  EXPECT_EQ(disk->locationString(), "rack 4");

  AttributeColl base;
  base.add(std::make_unique<RealStateAttribute>(RDE_RealState, 1));
  base.add(text(RDE_SizeInMB, "9100"));
  disk->setAttributes(base);
  EXPECT_EQ(disk->deviceState().iRealStateInitialized, 1);
  EXPECT_EQ(disk->deviceState().iRealState, 1);
  EXPECT_EQ(disk->sizeInMB(), "9100");
  EXPECT_TRUE(first.isEmpty() && again.isEmpty() && base.isEmpty());
}

TEST_F(LiveDisks, LookupsWithoutARecordNameTheHostOnlyInTheTrace) {
  auto disk = discovered("D1");
  disk->setAttribute(text(RDE_Name, "hdisk1"), *hostA);
  ITrace::Capture trace;
  EXPECT_EQ(raisedText([&] { disk->hostAttribute(RDE_Name, "ALPHA"); }),
            "Disk  does not have alias ");
  EXPECT_TRUE(trace.contains("PhysicalDisk::attribute - no alias for host ALPHA"));
  EXPECT_EQ(raisedText([&] { disk->attrs(*hostB); }), "Disk  does not have alias ");
  EXPECT_TRUE(trace.contains("PhysDisk::attrs(): There is no alias for this hostbeta"));
  EXPECT_EQ(raisedText([&] { disk->hostAttribute(RDE_DbState, "alpha"); }),
            "IntController  does not have attribute 7");
  EXPECT_EQ(raisedText([&] { disk->diskUse(); }), "Disk  does not have attribute 26");
  EXPECT_EQ(raisedText([&] { disk->primaryAdapter("alpha"); }),
            "IntController  does not have attribute 28");
  EXPECT_TRUE(trace.contains("PhysDisk::Primary Adapter Failed"));
  EXPECT_THROW(disk->getAttribute(999), INotContainsKeyException);
}

TEST_F(LiveDisks, ReplaceHostRedirectsTheFirstRecordOfTheSameMachine) {
  auto disk = discovered("D1");
  disk->setAttribute(text(RDE_Name, "hdisk1"), *hostA);
  Host twin("alpha", set);  // the same machine as hostA: an equal resource id
  disk->replaceHost(&twin);
  ASSERT_EQ(disk->aliasHosts(), HostRefColl{&twin});
  EXPECT_EQ(disk->name("alpha"), "hdisk1");
  disk->removeAlias(hostB);
  EXPECT_EQ(disk->aliases().size(), 1u);
  disk->removeAlias(&twin);
  EXPECT_TRUE(disk->aliases().empty());
}

TEST_F(LiveDisks, TwoRecordsOfHostsWithOneNameFailTheHostList) {
  auto disk = discovered("D1");
  Host twin("alpha", set);
  disk->setAttribute(text(RDE_Name, "a"), *hostA);
  disk->setAttribute(text(RDE_Name, "b"), twin);
  EXPECT_EQ(raisedText([&] { disk->hosts(); }), kAssert + "hosts.add( name)");
}

TEST_F(LiveDisks, LogicalDiskNameComesFromTheFirstPresentLogicalDisk) {
  auto disk = discovered("D1");
  EXPECT_EQ(disk->logicalDiskName("alpha"), "");
  LogicalDisk first(ResourceId(1, 6, 0, "L1"));
  LogicalDisk second(ResourceId(1, 6, 0, "L2"));
  first.setAttribute(text(RDE_Name, "hdisk10"), *hostA);
  second.setAttribute(text(RDE_Name, "hdisk11"), *hostA);
  first.addPhysicalDisk(disk.get());
  second.addPhysicalDisk(disk.get());
  EXPECT_EQ(disk->logicalDiskName("alpha"), "hdisk10");
  DeviceState missing;
  missing.iMissing = 1;
  first.setDeviceState(missing);
  EXPECT_EQ(disk->logicalDiskName("alpha"), "hdisk11");
  second.setDeviceState(missing);
  EXPECT_EQ(disk->logicalDiskName("alpha"), "hdisk11") << "all missing: the last one";
  disk->removeLogicalDisk(&first);
  disk->removeLogicalDisk(&second);
}

TEST_F(LiveDisks, AttributeListsFromSeveralThreadsAreAllKept) {
  auto disk = discovered("D1");
  std::vector<std::thread> workers;
  for (Host* host : {hostA, hostB}) {
    workers.emplace_back([&disk, host] {
      for (int round = 0; round < 50; ++round) {
        AttributeColl values;
        values.add(text(RDE_Name, "n" + std::to_string(round)));
        values.add(text(RDE_DbState, "s" + std::to_string(round)));
        disk->setHostAttributes(values, *host);
      }
    });
  }
  workers.emplace_back([&disk] {
    for (int round = 0; round < 50; ++round) {
      AttributeColl values;
      values.add(text(RDE_SizeInMB, std::to_string(round)));
      disk->setAttributes(values);
    }
  });
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(disk->name("alpha"), "n49");
  EXPECT_EQ(disk->dbState("beta"), "s49");
  EXPECT_EQ(disk->sizeInMB(), "49");
}

// The hosts of a planned disk are those of the adapters on its loop.

TEST_F(PlanDisks, PlannedDiskListsTheHostsOfTheAdaptersOnItsLoop) {
  Host* a = set.addHost("a");
  Host* b = set.addHost("b");
  Host* c = set.addHost("c");
  auto* disk = new PhysicalDisk(set);
  auto* x = new IntController(set);
  auto* y = new IntController(set);
  x->addHost(a);
  y->addHost(a);
  y->addHost(b);
  y->addHost(c);
  // A closed loop: disk 2 - 1 X 2 - 1 Y 2 - 1 disk.
  disk->makeConnection(2, x, 1);
  x->makeConnection(2, y, 1);
  y->makeConnection(2, disk, 1);
  EXPECT_EQ(disk->hosts(), (StringColl{"a", "b", "c"}));
}

TEST_F(PlanDisks, PlannedDiskOnAnOpenStringWalksBothWays) {
  Host* a = set.addHost("a");
  Host* b = set.addHost("b");
  auto* disk = new PhysicalDisk(set);
  auto* middle = new PhysicalDisk(set);
  auto* x = new IntController(set);
  auto* y = new IntController(set);
  x->addHost(a);
  y->addHost(b);
  // X 2 - 1 disk 2 - 1 middle 2 - 1 Y; the far ports of X and Y are open.
  x->makeConnection(2, disk, 1);
  disk->makeConnection(2, middle, 1);
  middle->makeConnection(2, y, 1);
  EXPECT_EQ(disk->hosts(), (StringColl{"a", "b"}));
  auto* alone = new PhysicalDisk(set);
  EXPECT_TRUE(alone->hosts().empty());
}

}  // namespace
}  // namespace kovra
