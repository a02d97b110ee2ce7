// Logical disks: construction, rules, member disks and serving adapters, names per host.
#include "model/disk/logdisk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/attrtypes.h"
#include "core/checksum.h"
#include "model/disk/alias.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/tests/disktest.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using disktest::countNotifications;
using disktest::kAssert;
using disktest::raisedText;
using disktest::text;

class LogicalDisks : public ::testing::Test {
 protected:
  LogicalDisks() {
    set.open();
    hostA = set.addHost("alpha");
    hostB = set.addHost("beta");
  }
  NetworkImages set{NetworkImages::liveMode};
  Host* hostA;
  Host* hostB;
  LogicalDisk disk{ResourceId(1, 6, 0, "L1")};
};

TEST_F(LogicalDisks, NewDiskIsUntypedUnplacedAndNew) {
  EXPECT_EQ(disk.whatClassAmI(), CT_LogicalDisk);
  EXPECT_EQ(disk.type(), "");
  EXPECT_EQ(disk.typeName(), "");
  EXPECT_EQ(disk.rule(), nullptr);
  EXPECT_EQ(disk.network(), nullptr);
  EXPECT_EQ(disk.uniqueId(), "");
  EXPECT_TRUE(disk.inSync());
  EXPECT_TRUE(disk.gatheredFullAttrs());
  EXPECT_TRUE(disk.isNew());
  EXPECT_FALSE(disk.validate(true));
  EXPECT_FALSE(disk.hasResourceIdText(disk.resourceId().asString()));
  EXPECT_EQ(raisedText([&] { disk.discoverHost(); }), kAssert + "( NULL != iDiscoverHost )");
  EXPECT_EQ(raisedText([&] { disk.ruleName(); }), kAssert + "iRule != NULL");
  EXPECT_EQ(disk.parmCompare("RDE_VPD", "x"), 0);
}

TEST(PlannedLogicalDisk, JoinsTheDefaultNetworkNamedByTheCounters) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  auto* disk = new LogicalDisk(set);
  EXPECT_EQ(disk->network(), set.defaultNetwork());
  EXPECT_TRUE(set.defaultNetwork()->logicalDisks().contains(disk));
  EXPECT_EQ(disk->resourceId().Rid, "LOGICAL_DISK1");
  EXPECT_EQ(disk->uniqueId(), resourceText(12543) + "1");
  EXPECT_FALSE(disk->isNew());
}

TEST_F(LogicalDisks, RulesByIdentificationByStoredNameAndByType) {
  test::InstalledRules rules(disktest::kDiskRules);
  disk.setAttribute(text(RDE_VPD, "MIRROR-2"));
  disk.identifyRule();
  ASSERT_NE(disk.rule(), nullptr);
  EXPECT_EQ(disk.ruleName(), "Mirror");
  EXPECT_EQ(disk.ruleNameAliases(), StringColl{"Pair"});
  EXPECT_TRUE(disk.validate(true));
  EXPECT_EQ(disk.type(), "") << "the type text is only carried through files";

  disk.setStoredRuleName("Stripe");
  disk.setRule(false);
  EXPECT_EQ(disk.ruleName(), "Stripe");
  disk.setStoredRuleName("none");
  disk.setRule(false);
  EXPECT_EQ(disk.rule(), nullptr);

  disk.setType("Mirror Array");
  EXPECT_EQ(disk.getAttribute(RDE_RaidLevel), "1");
  EXPECT_EQ(raisedText([&] { disk.setType("Nothing"); }), "Logical Disk Rule Not Found");
  EXPECT_EQ(disk.ruleName(), "Mirror");
  EXPECT_EQ(disk.getAttribute(RDE_RaidLevel), "1");
  EXPECT_EQ(raisedText([&] { disk.whatRuleAmI(false); }), "Logical Disk Rule Not Found");
  EXPECT_EQ(disk.ruleName(), "Mirror");
}

TEST_F(LogicalDisks, MemberDisksAreLinkedOnBothSidesOnce) {
  PhysicalDisk member(ResourceId(1, 7, 0, "D1"), set);
  PhysicalDisk twin(ResourceId(1, 7, 0, "D1"), set);
  EXPECT_TRUE(disk.addPhysicalDisk(&member));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(disk.addPhysicalDisk(&twin));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to add pdisk to LogicalDisk\n");
  EXPECT_FALSE(twin.hasLogicalDisk(&disk));
  EXPECT_EQ(member.logicalDisks().size(), 1u);
  disk.removePhysicalDisk(&twin);
  EXPECT_EQ(disk.physicalDisks().size(), 1u) << "a disk that is no member changes nothing";
  disk.removingLogicalDisk();
  EXPECT_FALSE(member.hasLogicalDisk(&disk));
  EXPECT_TRUE(disk.physicalDisks().contains(&member)) << "the disk's own lists stay";
}

TEST_F(LogicalDisks, AdaptersAreLinkedAndTheirPrimaryIsForgottenWithThem) {
  ResourceId rid(1, 3, 0, "A1");
  IntController adapter(rid, set);
  IntController sameAdapter(rid, set);
  EXPECT_TRUE(disk.makeConnection(*hostA, adapter, "dummy"));
  EXPECT_TRUE(adapter.logicalDisks().contains(&disk));
  EXPECT_EQ(raisedText([&] { disk.makeConnection(*hostA, sameAdapter, "dummy"); }),
            kAssert + "iControllers.add(&controller)");
  EXPECT_FALSE(sameAdapter.logicalDisks().contains(&disk));
  adapter.setRefId("12");
  EXPECT_TRUE(disk.hasController("12"));
  EXPECT_FALSE(disk.hasController("13"));
  disk.setPrimaryController(&adapter);
  EXPECT_TRUE(disk.removeController(&adapter));
  EXPECT_EQ(disk.primaryController(), nullptr);
  EXPECT_FALSE(disk.removeController(&adapter));
  EXPECT_FALSE(disk.hasController("12"));

  EXPECT_TRUE(disk.addController(&adapter));
  disk.removingLogicalDisk();
  EXPECT_FALSE(adapter.logicalDisks().contains(&disk));

  EXPECT_TRUE(disk.controllers().contains(&adapter)) << "the disk's own list stays";
  adapter.addLogicalDisk(&disk);
  adapter.setDiscoverHost(hostA);
  EXPECT_EQ(disk.controllersForHost("alpha"), std::vector<Controller*>{&adapter});
  EXPECT_TRUE(disk.controllersForHost("beta").empty());
  disk.detachController(&adapter);
  EXPECT_TRUE(disk.controllers().empty());
  EXPECT_FALSE(adapter.logicalDisks().contains(&disk));
}

TEST_F(LogicalDisks, AMemberGoesByKeyOnThisSideOnly) {
  PhysicalDisk member(ResourceId(1, 7, 0, "D1"), set);
  PhysicalDisk sameKey(ResourceId(1, 7, 0, "D1"), set);
  disk.addPhysicalDisk(&member);
  disk.removePhysicalDiskByKey(&sameKey);
  EXPECT_TRUE(disk.physicalDisks().empty());
  EXPECT_TRUE(member.hasLogicalDisk(&disk));
  member.removeLogicalDisk(&disk);
}

TEST_F(LogicalDisks, SetRefIdNumbersTheRecordsAfterTheDisk) {
  Host gamma("gamma", set);
  disk.setAttribute(text(RDE_Name, "a"), *hostA);
  disk.setAttribute(text(RDE_Name, "b"), *hostB);
  disk.setAttribute(text(RDE_Name, "c"), gamma);
  StanzaCounter::reset();
  while (StanzaCounter::count() < 20) StanzaCounter::next();
  disk.setRefId("19");
  EXPECT_EQ(disk.aliases()[0]->Ref_Id, "20");
  EXPECT_EQ(disk.aliases()[1]->Ref_Id, "21");
  EXPECT_EQ(disk.aliases()[2]->Ref_Id, "22");
}

TEST_F(LogicalDisks, ChangeAndSyncNotifyOnlyWhenSomethingChanges) {
  EXPECT_EQ(countNotifications(disk, NetworkResource::syncChangedId,
                               [&] { EXPECT_FALSE(disk.setSync(true)); }),
            0);
  disk.clearChanges();
  EXPECT_EQ(countNotifications(disk, NetworkResource::stateChangedId,
                               [&] { EXPECT_FALSE(disk.clearChanges()); }),
            0);
}

// One disk that two hosts name differently is named by both, so the text holds the name each
// host's lists show.
TEST_F(LogicalDisks, DisplayNameGivesTheNameOfEveryHostThatNamesTheDisk) {
  const std::string prefix = resourceText(12122) + " ";
  EXPECT_EQ(disk.displayName(), prefix + ":" + resourceText(12053));
  disk.setSerialNumber("S5");
  EXPECT_EQ(disk.displayName(), prefix + resourceText(12137) + ":S5");
  disk.setAttribute(text(RDE_DbState, "1"), *hostA);  // alpha has no name for the disk
  disk.setAttribute(text(RDE_Name, "hdisk5"), *hostB);
  EXPECT_EQ(disk.displayName(), prefix + "beta:hdisk5");
  disk.setAttribute(text(RDE_Name, "r5"), *hostA);
  EXPECT_EQ(disk.displayName(), prefix + "alpha:r5, beta:hdisk5");
}

TEST_F(LogicalDisks, NamesPerHost) {
  PhysicalDisk member(ResourceId(1, 7, 0, "D1"), set);
  EXPECT_TRUE(disk.physicalDiskNames("alpha").empty());
  disk.addPhysicalDisk(&member);
  member.setAttribute(text(RDE_Name, "hdisk2"), *hostA);
  EXPECT_EQ(disk.physicalDiskNames("alpha"), StringColl{"hdisk2"});
  EXPECT_TRUE(disk.physicalDiskNames("beta").empty());
  EXPECT_TRUE(disk.controllerNames("alpha").empty());
  disk.setAttribute(text(RDE_Name, "array0"), *hostA);
  EXPECT_EQ(disk.name("alpha"), "array0");
  EXPECT_EQ(disk.hosts(), StringColl{"alpha"});
  EXPECT_TRUE(disk.hasAliasForHost(*hostA));
  EXPECT_FALSE(disk.hasAliasForHost(*hostB));
  EXPECT_EQ(raisedText([&] { disk.getAttribute(RDE_DiskUse); }),
            "LogicalDisk  does not have attribute 26");
  disk.removingLogicalDisk();
}

}  // namespace
}  // namespace kovra
