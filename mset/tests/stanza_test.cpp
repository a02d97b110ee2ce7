// The management set's stanza of the management-set file: numbering, every key written, the
// reader's defaults and version rules, the bounded loader, and round trips.
#include <gtest/gtest.h>

#include <fstream>

#include "core/buildinfo.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/drawer.h"
#include "model/host.h"
#include "model/network.h"
#include "mset/netimage.h"
#include "mset/tests/helpers.h"
#include "mset/tests/planset.h"
#include "platform/restext.h"

namespace kovra {
namespace {

using test::fileLines;
using test::kAssert;
using test::loadSet;
using test::raisedText;
using test::readWhole;
using test::saveSet;
using test::withoutSaveTime;

void writeText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A stanza of the set alone, with the given lines inside the braces.
std::string stanzaFile(const std::string& inside) {
  return "{\r\nobject_type: NetworkImages\r\nRef_Id: 1\r\n" + inside + "}\r\n\r\n";
}

TEST(SetStanza, ANewSetSavedAtOnceWritesEveryKeyInOrder) {
  NetworkImages set;
  set.open();
  const std::vector<std::string> lines = fileLines(saveSet(set));
  const std::string blanks(17, ' ');
  std::vector<std::string> expected{blanks,
                                    blanks,
                                    "{",
                                    "object_type: NetworkImages",
                                    "Ref_Id: 1",
                                    "iSmartDrawers: EndOfList,",
                                    "iDumbDrawers: EndOfList,",
                                    "iHosts: EndOfList,",
                                    "iDefaultNetwork: 2",
                                    "iNetworks: 2,EndOfList,",
                                    "iMonitorList: EndOfList,",
                                    "iDomains: EndOfList,",
                                    "iMode: 0",
                                    "iName: ",
                                    "iDescription: ",
                                    "iPollingTime: " + resourceText(12528),
                                    "iAutoMonitor: 0",
                                    "iLastGatheredFullAttrs: 1"};
  for (const char* label :
       {"iAdapterCount",      "iDiskCount",        "iHostBusCount",       "iHostCount",
        "iUnknownCount",      "iLogicalDiskCount", "iDeviceBusCount",     "iSwitchCount",
        "iControllerCount",   "iHostCount",        "iNetworkCount",       "iDrawerCount",
        "iBlankCount",        "iEmptyCount",       "iAdapterUidCount",    "iDiskUidCount",
        "iHostBusUidCount",   "iHostUidCount",     "iUnknownUidCount",    "iLogicalDiskUidCount",
        "iDeviceBusUidCount", "iSwitchUidCount",   "iControllerUidCount", "iHostUidCount",
        "iNetworkUidCount",   "iDrawerUidCount"})
    expected.push_back(std::string(label) + ": 0");
  ASSERT_GE(lines.size(), expected.size() + 4);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  const std::string& saved = lines[expected.size()];
  EXPECT_EQ(saved, "iLastSaveTime: " + set.lastSaveTime());
  // "2026 Mon Jan 15 09:05:07": year, weekday, month, day, time.
  EXPECT_EQ(set.lastSaveTime().size(), 24u) << set.lastSaveTime();
  EXPECT_EQ(lines[expected.size() + 1], "}");
  EXPECT_EQ(lines[expected.size() + 2], "");
  EXPECT_EQ(lines[expected.size() + 3], "{");
  EXPECT_EQ(lines[expected.size() + 5], "Ref_Id: 2");
  EXPECT_EQ(set.refId(), "1");
  EXPECT_EQ(set.defaultNetwork()->refId(), "2");
  for (const std::string& line : lines) EXPECT_EQ(line.find("iHostNameCount"), std::string::npos);
}

TEST(SetStanza, SavingAndLoadingRefuseTheWrongState) {
  NetworkImages closed;
  OutFile out(test::tempName("closed.kps"));
  EXPECT_EQ(raisedText([&] { closed.saveToFile(out); }), kAssert + "true == iOpened");
  NetworkImages open;
  open.open();
  const std::string name = saveSet(open);
  EXPECT_EQ(raisedText([&] { loadSet(open, name); }), kAssert + "!iOpened");
}

TEST(SetStanza, AWriteFailureReachesTheCaller) {
  NetworkImages set;
  set.open();
  OutFile full("/dev/full");
  EXPECT_THROW(set.saveToFile(full), IAccessError);
  EXPECT_EQ(set.lastSaveTime(), resourceText(12052));  // not saved
}

TEST(SetStanza, DescriptionsKeepTheirLineBreaksOnOneLine) {
  NetworkImages set;
  set.open();
  set.setDescription("first\r\nsecond\nthird^^fourth");
  set.setName("one\ntwo");
  const std::string name = saveSet(set);
  const std::vector<std::string> lines = fileLines(name);
  EXPECT_EQ(lines[13], "iName: one two");
  EXPECT_EQ(lines[14], "iDescription: first^^second^^third^^fourth");
  NetworkImages loaded;
  loadSet(loaded, name);
  EXPECT_EQ(loaded.description(), "first\r\nsecond\r\nthird\r\nfourth");
}

TEST(SetStanza, AbsentKeysGiveTheirDefaults) {
  const std::string name = test::tempName("bare.kps");
  writeText(name, stanzaFile("iHostNameCount: 7\r\niDiskCount: 4\r\n"));
  NetworkImages set(NetworkImages::liveMode);
  loadSet(set, name);
  EXPECT_TRUE(set.isOpened());
  EXPECT_EQ(set.pollingTime(), "");
  EXPECT_EQ(set.pollingInterval(), 2000);
  EXPECT_EQ(set.lastGatheredFullAttrs(), 1);
  EXPECT_EQ(set.counters().iHostNameCount, 7u);
  EXPECT_EQ(set.counters().iDiskCount, 4u);
  EXPECT_EQ(set.counters().iAdapterCount, 0u);
  // A file that names no default network gets a new, empty one.
  ASSERT_NE(set.defaultNetwork(), nullptr);
  EXPECT_EQ(set.defaultNetwork()->name(), "<Default>");
  EXPECT_EQ(set.allNetworks(), std::vector<Network*>{set.defaultNetwork()});
  EXPECT_EQ(set.name(), "");
}

TEST(SetStanza, TheDefaultDomainJoinsTheDomainsOfTheCanvasSetOnly) {
  const std::string name = test::tempName("domain.kps");
  writeText(name, stanzaFile("iDomains: a.example,EndOfList,\r\niDefaultDomain: b.example\r\n"));
  NetworkImages own;
  loadSet(own, name);
  EXPECT_EQ(own.domains(), (StringColl{"a.example", "b.example"}));
  NetworkImages source(nullptr, NetworkImages::planMode, "", 1);
  loadSet(source, name);
  EXPECT_EQ(source.domains(), StringColl{"a.example"});
  source.close();
}

TEST(SetStanza, TheLoadVersionIsRecordedForTheAttributeReaders) {
  const std::string name = test::tempName("version.kps");
  writeText(name, stanzaFile(""));
  NetworkImages set;
  loadSet(set, name, "4.010");
  EXPECT_EQ(loadingSetVersion(), "4.010");
}

class PlannedFile : public test::PlanSetFixture {};

TEST_F(PlannedFile, TheSetSavedAndReadBackSavesTheSameBytes) {
  const std::string first = saveSet(set);
  NetworkImages loaded;
  loadSet(loaded, first);
  const std::string second = saveSet(loaded);
  EXPECT_EQ(withoutSaveTime(readWhole(first)), withoutSaveTime(readWhole(second)));
  EXPECT_EQ(loaded.name(), "Plan A");
  EXPECT_EQ(loaded.description(), "Two loops\r\nand a drawer");
  EXPECT_EQ(loaded.hostNames(), (StringColl{"alpha.example", "beta.example"}));
  EXPECT_EQ(loaded.dumbDrawers().size(), 1u);
  // The set continues its counters: a disk drawn now is the sixth.
  auto* disk = new PhysicalDisk(loaded);
  EXPECT_EQ(disk->resourceId().Rid, "DISK6");
}

TEST(SetStanza, TheLevelOfTheFileDecidesWhichDrawerListsAreRead) {
  // Up to level 3.95 a file has the one list "iDrawers:"; later files list smart and planned
  // drawers apart. The file here names smart drawers it does not hold.
  const std::string name = test::tempName("levels.kps");
  writeText(name, stanzaFile("iSmartDrawers: 2,EndOfList,\r\niDrawers: EndOfList,\r\n"));
  for (const char* version : {"3.95", "3.9", ""}) {
    NetworkImages old;
    loadSet(old, name, version);
    EXPECT_TRUE(old.allDrawers().empty()) << version;
  }
  for (const char* version : {"3.951", "4.011", "5.190"}) {
    NetworkImages later;
    EXPECT_THROW(loadSet(later, name, version), IAccessError) << version;
  }
}

TEST_F(PlannedFile, ResolvedNetworksRoundTripAndKeepTheirNamesAfterAnEdit) {
  set.resolveStorageNetworks();
  adapters[0]->network()->setName("Payroll");
  adapters[0]->network()->setDescription("the payroll disks");
  adapters[2]->network()->setName("Backup");
  const std::string first = saveSet(set);
  NetworkImages loaded;
  loadSet(loaded, first);
  EXPECT_EQ(withoutSaveTime(readWhole(first)), withoutSaveTime(readWhole(saveSet(loaded))));
  ASSERT_EQ(loaded.networks().size(), 2u);
  Network* payroll = loaded.network("Payroll");
  EXPECT_EQ(payroll->description(), "the payroll disks");
  EXPECT_EQ(payroll->controllers().size(), 2u);
  EXPECT_EQ(payroll->logicalDisks().size(), 1u);
  EXPECT_EQ(loaded.network("Backup")->physicalDisks().size(), 3u);
  // An edit of the loaded set: one more disk on a free port pair of the payroll network.
  Controller* adapter = payroll->controllers().at(1);
  auto* extra = new PhysicalDisk(loaded);
  adapter->makeConnection(3, extra, 1);
  loaded.resolveStorageNetworks();
  EXPECT_EQ(extra->network(), payroll);
  EXPECT_EQ(loaded.network("Payroll"), payroll);
  EXPECT_EQ(payroll->description(), "the payroll disks");
  EXPECT_EQ(loaded.network("Backup")->physicalDisks().size(), 3u);
}

TEST_F(PlannedFile, ABlockThatTheListsDoNotNameFailsTheLoad) {
  std::string text = readWhole(saveSet(set));
  // The second host's block carries a Ref_Id that no list names.
  text = replaced(text, "object_type: Host\r\nRef_Id: 24", "object_type: Host\r\nRef_Id: 99");
  const std::string name = test::tempName("stray.kps");
  writeText(name, text);
  NetworkImages loaded;
  try {
    loadSet(loaded, name);
    FAIL() << "loaded a file whose blocks its lists do not name";
  } catch (const IAccessError& e) {
    EXPECT_NE(e.text().find("99"), std::string::npos) << e.text();
    EXPECT_NE(e.text().find(name), std::string::npos) << e.text();
  }
}

TEST_F(PlannedFile, ATruncatedFileFailsTheLoad) {
  const std::string text = readWhole(saveSet(set));
  for (double part : {0.02, 0.3, 0.7, 0.99}) {
    const std::string name = test::tempName("cut.kps");
    writeText(name, text.substr(0, static_cast<std::size_t>(text.size() * part)));
    NetworkImages loaded;
    EXPECT_THROW(loadSet(loaded, name), IAccessError) << part;
    // Open with what was read, and usable: it has a default network.
    EXPECT_TRUE(loaded.isOpened());
    EXPECT_NE(loaded.defaultNetwork(), nullptr);
  }
}

TEST(DrawerCounter, ThePlannedDrawersNumbersAreNeverReused) {
  test::ShippedRules rules;
  NetworkImages set;
  set.open();
  std::vector<DumbDrawer*> drawers;
  for (int i = 0; i < 7; ++i) drawers.push_back(new DumbDrawer(set));
  // Keep the drawers numbered 3, 7 and 5.
  for (int i : {0, 1, 3, 5}) EXPECT_TRUE(set.removeDrawer(drawers[i]));
  set.counters().iDrawerCount = 6;
  NetworkImages loaded;
  loadSet(loaded, saveSet(set));
  EXPECT_EQ(loaded.counters().iDrawerCount, 8u);
}

TEST(MissingSmartDrawer, IsSavedAmongTheSmartDrawersAndSetAsideAgainWhenRead) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  auto* present = new SmartDrawer(ResourceId(1, 15, 0, "S1"), set);
  auto* missing = new SmartDrawer(ResourceId(1, 15, 0, "S2"), set);
  set.addSmartDrawer(present);
  set.addSmartDrawer(missing);
  missing->setMissing();
  const std::string name = saveSet(set);
  EXPECT_EQ(set.smartDrawers().elements(), std::vector<Drawer*>{present});
  EXPECT_EQ(set.setAsideDrawers().elements(), std::vector<Drawer*>{missing});
  EXPECT_EQ(fileLines(name)[5], "iSmartDrawers: 2,3,EndOfList,");
  NetworkImages loaded(NetworkImages::liveMode);
  loadSet(loaded, name);
  ASSERT_EQ(loaded.smartDrawers().size(), 1u);
  EXPECT_EQ(loaded.smartDrawers().at(1)->resourceId(), present->resourceId());
  ASSERT_EQ(loaded.setAsideDrawers().size(), 1u);
  EXPECT_EQ(loaded.setAsideDrawers().at(1)->resourceId(), missing->resourceId());
  EXPECT_TRUE(loaded.setAsideDrawers().at(1)->isMissing());
}

}  // namespace
}  // namespace kovra
