// The management set's stanza of the management-set file: numbering, every key written, the
// reader's defaults and version rules, the bounded loader, and round trips.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "core/attrtypes.h"
#include "core/buildinfo.h"
#include "core/checksum.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/disk/alias.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/resil.h"
#include "model/drawer/slot.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/connect.h"
#include "model/network/network.h"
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

// A set saved as soon as it is made opens and saves to the same bytes, its default network
// typed in both files, in either mode; a file written with no type for it opens untyped in plan
// mode and typed in live mode, as before.
TEST(NewSet, SavedAtOnceOpensAndSavesToTheSameBytesInEitherMode) {
  test::ShippedRules rules;
  const std::string untyped = "iRule: \r\n";
  for (int mode : {NetworkImages::liveMode, NetworkImages::planMode}) {
    SCOPED_TRACE(mode == NetworkImages::liveMode ? "live" : "plan");
    NetworkImages made(mode);
    made.open();
    const std::string first = saveSet(made);
    NetworkImages loaded(mode);
    loadSet(loaded, first);
    const Network& typed = *loaded.defaultNetwork();
    EXPECT_EQ(typed.rule() ? typed.ruleName() : "<none>", "StorageNetwork");
    EXPECT_EQ(withoutSaveTime(readWhole(first)), withoutSaveTime(readWhole(saveSet(loaded))));

    const std::string older = test::tempName("older.kps");
    writeText(older, replaced(readWhole(first), "iRule: StorageNetwork\r\n", untyped));
    NetworkImages fromOlder(mode);
    loadSet(fromOlder, older);
    EXPECT_EQ(fromOlder.defaultNetwork()->rule() != nullptr, mode == NetworkImages::liveMode);
  }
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
    EXPECT_EQ(e.text(), kSetCorrupted);
    ASSERT_EQ(e.textCount(), 2u);
    EXPECT_NE(e.text(1).find("99"), std::string::npos) << e.text(1);
    EXPECT_NE(e.text(1).find(name), std::string::npos) << e.text(1);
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

// A logical disk whose members lie in two networks (adapters that share no loop).
TEST_F(PlannedFile, LogicalDiskMembersInAnotherNetworkSurviveTheFile) {
  logical->addPhysicalDisk(disks[2]);
  set.resolveStorageNetworks();
  ASSERT_NE(disks[2]->network(), disks[0]->network());
  const std::string first = saveSet(set);
  NetworkImages loaded;
  loadSet(loaded, first);
  EXPECT_EQ(withoutSaveTime(readWhole(first)), withoutSaveTime(readWhole(saveSet(loaded))));
  LogicalDisk* copy = nullptr;
  for (Network* network : loaded.networks())
    for (LogicalDisk* disk : network->logicalDisks()) copy = disk;
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->physicalDisks().size(), 3u);
  for (PhysicalDisk* member : copy->physicalDisks()) EXPECT_TRUE(member->hasLogicalDisk(copy));
  EXPECT_NE(copy->physicalDisks().elements()[0]->network(),
            copy->physicalDisks().elements()[2]->network());
}

// A drawer's records per host are read before any network; each names its host again after the
// file, whichever network is read first.
TEST_F(PlannedFile, ADrawersRecordsPerHostNameTheirHostsAfterTheFile) {
  for (Host* host : {alpha, beta})
    drawer->setAttribute(std::make_unique<StringAttribute>(5, "enc"), *host);
  set.resolveStorageNetworks();
  ASSERT_GT(set.networks().size(), 1u);
  const std::string first = saveSet(set);
  NetworkImages loaded;
  loadSet(loaded, first);
  EXPECT_EQ(withoutSaveTime(readWhole(first)), withoutSaveTime(readWhole(saveSet(loaded))));
  ASSERT_EQ(loaded.dumbDrawers().size(), 1u);
  std::vector<Host*> named;
  for (Alias* alias : loaded.dumbDrawers().elements()[0]->aliases()) named.push_back(alias->iHost);
  const std::vector<Host*> hosts{loaded.host("alpha.example"), loaded.host("beta.example")};
  ASSERT_NE(hosts[0], nullptr);
  ASSERT_NE(hosts[1], nullptr);
  EXPECT_EQ(named, hosts);
}

// Two more planned loops, each through a drawer of its own (disks in slots 1 to 4, blanks in 5 to
// 8) whose bypass elements bridge its empty slots: the elements of every network's drawer keep
// their cables after the file, each a cable of that network.
TEST_F(PlannedFile, EachNetworksDrawerKeepsTheCablesOfItsBypassElementsAfterTheFile) {
  std::vector<DumbDrawer*> bridging;
  for (int loop = 0; loop < 2; ++loop) {
    auto* shelf = new DumbDrawer(set);
    shelf->setType("Vexil 16-Slot Drawer");
    for (int slot = 1; slot <= 8; ++slot) {
      const bool disk = (slot - 1) / 4 % 2 == 0;
      PhysicalDevice* device = disk ? static_cast<PhysicalDevice*>(new PhysicalDisk(set))
                                    : static_cast<PhysicalDevice*>(new Blank(set, true));
      shelf->add(*device, slot, true);
    }
    // An adapter on each of the first two devices left with a free port.
    int adapters = 0;
    for (Slot* slot : shelf->slots()) {
      PhysicalDevice* d = slot->physicalDevice();
      if (d == nullptr) continue;
      const PortNumberList free = d->availablePorts(false);
      if (free.empty() || adapters == 2) continue;
      (new IntController(set))->makeConnection(1, d, free.front());
      ++adapters;
    }
    ASSERT_EQ(adapters, 2);
    bridging.push_back(shelf);
  }
  set.resolveStorageNetworks();
  // The cable of each bridged element, by drawer and element, and its network.
  const auto cablesOf = [](const std::vector<Drawer*>& drawers) {
    std::vector<std::vector<std::string>> cables;
    for (const Drawer* drawer : drawers) {
      const Network* own = drawer->slot(1)->physicalDevice()->network();
      std::vector<std::string> mine;
      for (const Resiliency* element : drawer->resiliencyElements()) {
        if (element->iConnection == nullptr) continue;
        EXPECT_EQ(element->iConnection->network(), own) << element->refId();
        mine.push_back(element->refId() + " " + element->iConnection->Ref_Id);
      }
      EXPECT_FALSE(mine.empty());
      cables.push_back(mine);
    }
    return cables;
  };
  const std::string first = saveSet(set);
  const auto before = cablesOf({bridging[0], bridging[1]});
  ASSERT_NE(bridging[0]->slot(1)->physicalDevice()->network(),
            bridging[1]->slot(1)->physicalDevice()->network());
  NetworkImages loaded;
  loadSet(loaded, first);
  EXPECT_EQ(withoutSaveTime(readWhole(first)), withoutSaveTime(readWhole(saveSet(loaded))));
  ASSERT_EQ(loaded.dumbDrawers().size(), 3u);
  const std::vector<Drawer*> drawers = loaded.dumbDrawers().elements();
  EXPECT_EQ(cablesOf({drawers[1], drawers[2]}), before);
}

// The failure of loading `text`: the corruption text and a second text; "" when it loads.
std::string damageOf(const std::string& text) {
  const std::string name = test::tempName("damaged.kps");
  writeText(name, text);
  NetworkImages loaded;
  try {
    loadSet(loaded, name);
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), kSetCorrupted);
    EXPECT_EQ(e.textCount(), 2u);
    const std::string detail = e.textCount() > 1 ? e.text(1) : std::string("(no detail)");
    EXPECT_NE(detail.find(name), std::string::npos) << detail;
    EXPECT_NE(detail.find("line"), std::string::npos) << detail;
    return detail;
  } catch (const IException& e) {
    return std::string("not an IAccessError: ") + e.text();
  }
  return "";
}

// The text with the value (or first list item) of the label made 999, in the first block that
// begins with `head` and holds the label.
std::string withReference(const std::string& text, const std::string& head,
                          const std::string& label) {
  const std::regex line("\\r\\n" + label + ": ([0-9]+)");
  for (std::size_t from = text.find(head); from != std::string::npos;
       from = text.find(head, from + 1)) {
    const std::string block = text.substr(from, text.find("\r\n}\r\n", from) - from);
    std::smatch m;
    if (!std::regex_search(block, m, line)) continue;
    const std::size_t at = from + m.position(1);
    return text.substr(0, at) + "999" + text.substr(at + m.length(1));
  }
  ADD_FAILURE() << "no " << head << " block holds " << label;
  return text;
}

TEST_F(PlannedFile, AReferenceThatNamesNoBlockFailsTheLoad) {
  logical->addPhysicalDisk(disks[2]);
  set.resolveStorageNetworks();
  const std::string text = readWhole(saveSet(set));
  struct Case {
    const char* head;
    const char* label;
    const char* named;  // what the second text names
  };
  const Case cases[] = {
      {"object_type: LogicalDisk", "iPrimaryController", "999"},
      {"object_type: LogicalDisk", "iControllers", "999"},
      {"object_type: LogicalDisk", "iPhysicalDisks", "999"},
      {"object_type: Host", "iControllers", "999"},
      {"object_type: Alias", "iHost", "999"},
      {"object_type: PhysicalDisk", "iSlot", "999"},
      {"object_type: Connect", "iPorts", "999"},
      // A list of the parts that follow: the first part's block is not the listed one.
      {"object_type: Drawer", "iSlots", "does not list it"},
      {"object_type: IntController", "iPorts", "does not list it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.head) + " " + c.label);
    const std::string detail = damageOf(withReference(text, c.head, c.label));
    EXPECT_NE(detail.find(c.named), std::string::npos) << detail;
  }
}

TEST_F(PlannedFile, BlocksOutOfPlaceFailTheLoadInsteadOfGivingAnEmptySet) {
  const std::string text = readWhole(saveSet(set));
  const std::size_t setEnd = text.find("}\r\n\r\n") + 5;
  const std::size_t drawerEnd = text.find("}\r\n\r\n", setEnd) + 5;
  const std::string setBlock = text.substr(0, setEnd);
  const std::string drawerBlock = text.substr(setEnd, drawerEnd - setEnd);
  const std::string cases[] = {
      // the set's block and the first drawer's swapped
      drawerBlock + setBlock + text.substr(drawerEnd),
      // the set's closing brace lost: its block runs into the drawer's
      replaced(text, "}\r\n\r\n", "\r\n"),
      // a block read one too early: the one before the set's
      "{\r\nobject_type: Canvas\r\niMSDefaultDiskType: \r\n}\r\n\r\n" + text,
      // the closing brace doubled
      replaced(text, "}\r\n\r\n", "}\r\n}\r\n\r\n"),
  };
  for (const std::string& damaged : cases) EXPECT_NE(damageOf(damaged), "");
}

TEST_F(PlannedFile, ARefIdBeyondTheStanzaCountFailsTheLoad) {
  const std::string name = saveSet(set);
  const int count = StanzaCounter::count();
  for (int stanzaCount : {count, 0}) {
    NetworkImages loaded;
    InFile in(name);
    loaded.setFileLoadVersion("5.190");
    EXPECT_NO_THROW(loaded.open(in, stanzaCount)) << stanzaCount;
  }
  NetworkImages loaded;
  InFile in(name);
  loaded.setFileLoadVersion("5.190");
  try {
    loaded.open(in, 5);
    FAIL() << "loaded blocks numbered beyond the stanza count";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), kSetCorrupted);
    EXPECT_NE(e.text(1).find("stanza count 5"), std::string::npos) << e.text(1);
  }
}

}  // namespace
}  // namespace kovra
