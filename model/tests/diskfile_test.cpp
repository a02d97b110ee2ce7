// The blocks of physical and logical disks in the management-set file, and their report rows.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "core/buildinfo.h"
#include "core/checksum.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "core/version.h"
#include "model/disk/alias.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "model/tests/disktest.h"
#include "model/tests/netfiles.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using disktest::text;
using test::LoadedNetwork;
using test::raisedText;
using test::readWhole;
using test::tempName;
using test::writeNetwork;

void writeFile(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

// The file is read as a file of that version while alive.
class FileVersion {
 public:
  explicit FileVersion(const std::string& version) { setLoadingSetVersion(version); }
  ~FileVersion() { setLoadingSetVersion(kBuildLevel); }
};

class DiskFiles : public ::testing::Test {
 protected:
  DiskFiles() {
    set.open();
    alpha = set.addHost("alpha");
    beta = set.addHost("beta");
  }

  // Numbers what the blocks refer to as a save does: the hosts, then the logical disk, then the
  // disk and what it owns.
  void number(NetworkResource& disk, LogicalDisk* array = nullptr) {
    StanzaCounter::reset();
    alpha->setRefId(std::to_string(StanzaCounter::next()));
    beta->setRefId(std::to_string(StanzaCounter::next()));
    if (array) array->setRefId(std::to_string(StanzaCounter::next()));
    disk.setRefId(std::to_string(StanzaCounter::next()));
  }
  template <class Disk>
  std::string save(Disk& disk, LogicalDisk* array = nullptr) {
    number(disk, array);
    const std::string name = tempName("disk");
    OutFile out(name);
    disk.saveYourself(out);
    return name;
  }
  Host* hostOf(const std::string& refId) {
    for (Host* h : {alpha, beta})
      if (h->refId() == refId) return h;
    return nullptr;
  }
  // What the network's loader does with the aliases' host references.
  void resolveAliases() {
    for (const RefMap<Alias*>& entry : aliasRefs)
      entry.iObject->iHost = hostOf(*entry.iMemberRefs.begin());
  }
  std::unique_ptr<PhysicalDisk> loadDisk(const std::string& name, Network* net) {
    InFile in(name);
    return std::make_unique<PhysicalDisk>(in, net, set, aliasRefs, portRefs, diskRefs);
  }
  std::unique_ptr<LogicalDisk> loadArray(const std::string& name, Network* net) {
    InFile in(name);
    return std::make_unique<LogicalDisk>(in, net, aliasRefs, diskRefs);
  }
  std::vector<std::string> refs() const {
    return std::vector<std::string>(diskRefs.begin(), diskRefs.end());
  }

  NetworkImages set{NetworkImages::liveMode};
  Host* alpha;
  Host* beta;
  List<RefMap<Alias*>> aliasRefs;
  List<RefMap<Port*>> portRefs;
  List<std::string> diskRefs;
};

TEST_F(DiskFiles, PhysicalDiskSavedAndLoadedBackWritesTheSameBytes) {
  Network* net = set.defaultNetwork();
  auto* drawer = new DumbDrawer(set);
  Slot* slot = drawer->slot(4);
  slot->Ref_Id = "90";
  PhysicalDisk disk(ResourceId(1, 7, 0, std::string("\x10\x00\x7f", 3)), set);
  disk.setNetwork(net);
  disk.setDiscoverHost(beta);
  disk.setSlot(slot);
  slot->setDevice(&disk);
  disk.setAttribute(text(RDE_SerialNumber, "SN-1"));
  disk.setAttribute(text(RDE_VPD, "BIG 1\nsecond line"));
  disk.setAttribute(text(RDE_Name, "hdisk3"), *alpha);
  disk.setAttribute(text(RDE_LocationString, "shelf\n2 & 3"), *beta);
  disk.setAttribute(std::make_unique<RealStateAttribute>(RDE_RealState, 1));
  disk.setGatheredFullAttrs(false);
  disk.port(2)->iValidPortNumber = 1;
  disk.addMissingPort(1);
  LogicalDisk array(ResourceId(1, 6, 0, "L1"));
  array.addPhysicalDisk(&disk);

  const std::string first = save(disk, &array);
  EXPECT_EQ(disk.ports().size(), 2u);
  const std::string bytes = readWhole(first);
  for (const char* line :
       {"{\r\nobject_type: PhysicalDisk\r\nRef_Id: 4\r\n", "iDiscoverHost: 2\r\n", "iSlot: 90\r\n",
        "iMissingPorts: 1\r\n", "iPorts: 7,8,9,EndOfList,\r\n", "iLogicalDisks: 3,EndOfList,\r\n",
        "iAliases: 5,6,EndOfList,\r\n",
        "iSerialNumber: \r\niType: \r\niUid: \r\niLocationString: shelf&#10;2 &#38; 3\r\n",
        "iVersion: \r\niIdentify: \r\niCompared: \r\n",
        "iRule: \r\niGatheredFullAttrs: 0\r\n}\r\n\r\n"})
    EXPECT_NE(bytes.find(line), std::string::npos) << line;

  auto loaded = loadDisk(first, net);
  resolveAliases();
  EXPECT_EQ(refs(), (std::vector<std::string>{"3", "2"}));
  loaded->setDiscoverHost(hostOf(refs().back()));
  LogicalDisk sameArray(ResourceId(1, 6, 0, "L1"));
  loaded->addLogicalDisk(&sameArray);
  EXPECT_EQ(aliasRefs.size(), 2u);
  EXPECT_EQ(portRefs.size(), 3u);
  EXPECT_EQ(loaded->locationString(), "shelf\n2 & 3");
  EXPECT_EQ(loaded->slot(), slot);
  EXPECT_EQ(loaded->ports().size(), 2u);
  EXPECT_EQ(loaded->missingPorts().size(), 1u);
  EXPECT_EQ(loaded->name("alpha"), "hdisk3");
  EXPECT_FALSE(loaded->gatheredFullAttrs());
  EXPECT_EQ(loaded->deviceState().iRealState, 1);
  EXPECT_EQ(readWhole(save(*loaded, &sameArray)), bytes);
  loaded->removeLogicalDisk(&sameArray);
  disk.removeLogicalDisk(&array);
  disk.setSlot(nullptr);
  slot->setDevice(nullptr);
}

TEST_F(DiskFiles, BayFlagsOfCurrentFilesArePassedOver) {
  PhysicalDisk disk(ResourceId(1, 7, 0, "D"), set);
  const std::string name = save(disk);
  std::string bytes = readWhole(name);
  const std::size_t at = bytes.find("LLAttrs: 0\r\n");
  ASSERT_NE(at, std::string::npos);
  auto withLines = [&](const std::string& lines) {
    std::string changed = bytes;
    changed.replace(at, 12, "LLAttrs: 2\r\n" + lines);
    const std::string file = tempName("flags");
    writeFile(file, changed);
    return file;
  };
  auto current = loadDisk(withLines("RDE_Fault : 39 : 1\r\nRDE_DiskUse : 39 : 2\r\n"), nullptr);
  EXPECT_FALSE(current->attributes().containsElementWithKey("RDE_Fault"));
  EXPECT_TRUE(current->attributes().containsElementWithKey("RDE_DiskUse"));
  FileVersion older("4.010");
  auto old = loadDisk(withLines("RDE_Fault : 0 : 1\r\nRDE_DiskUse : 0 : 2\r\n"), nullptr);
  EXPECT_TRUE(old->attributes().containsElementWithKey("RDE_Fault"));
  EXPECT_TRUE(old->attributes().containsElementWithKey("RDE_DiskUse"));
}

TEST_F(DiskFiles, RuleNameIsReadOnlyForAPlannedNetwork) {
  test::InstalledRules rules(disktest::kDiskRules);
  PhysicalDisk disk(ResourceId(1, 7, 0, "D"), set);
  disk.setType("Big");
  const std::string name = save(disk);
  EXPECT_NE(readWhole(name).find("iRule: Big\r\n"), std::string::npos);
  Network planned(set);
  planned.setPlanned(true);
  auto fromPlan = loadDisk(name, &planned);
  EXPECT_EQ(fromPlan->storedRuleName(), "Big");
  fromPlan->setRule(false);
  EXPECT_EQ(fromPlan->type(), "Big Disk");
  EXPECT_EQ(loadDisk(name, set.defaultNetwork())->storedRuleName(), "");
}

TEST_F(DiskFiles, ABlockThatDoesNotHoldWhatTheDiskListsFailsTheLoad) {
  PhysicalDisk disk(ResourceId(1, 7, 0, "D"), set);
  disk.setAttribute(text(RDE_Name, "hdisk3"), *alpha);
  const std::string bytes = readWhole(save(disk));

  const std::string cut = tempName("cut");
  writeFile(cut, bytes.substr(0, bytes.rfind("{")));
  EXPECT_THROW(loadDisk(cut, nullptr), IAccessError);

  std::string foreign = bytes;
  foreign.replace(foreign.find("Ref_Id: 4\r\n"), 11, "Ref_Id: 44\r\n");  // the alias block
  const std::string stranger = tempName("stranger");
  writeFile(stranger, foreign);
  try {
    loadDisk(stranger, nullptr);
    ADD_FAILURE() << "loaded";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), kSetCorrupted);
    EXPECT_NE(e.text(1).find("the Alias block with Ref_Id 44 follows PhysicalDisk 3"),
              std::string::npos)
        << e.text(1);
  }

  std::string counted = bytes;
  counted.replace(counted.find("iMissingPorts: 0"), 16, "iMissingPorts: 3");
  const std::string tooMany = tempName("many");
  writeFile(tooMany, counted);
  EXPECT_THROW(loadDisk(tooMany, nullptr), IAccessError);
  EXPECT_TRUE(aliasRefs.isEmpty());
  EXPECT_TRUE(portRefs.isEmpty());
}

TEST_F(DiskFiles, PhysicalDiskRowsLeaveFieldsThatCannotBeHadEmpty) {
  PhysicalDisk disk(ResourceId(1, 7, 0, "D"), set);
  const std::string name = tempName("report");
  ITrace::Capture trace;
  {
    OutFile report(name);
    disk.exportYourself(report, "Topology");
  }
  EXPECT_EQ(readWhole(name), disk.uniqueId() + "|||" + disk.stateText() + "|||||||\r\n");
  for (const char* line :
       {"Bad PhysicalDisk, SerialNumber", "Bad PhysicalDisk, LabelID", "Bad/Unknown PhysDisk Type",
        "Bad PhysicalDisk, DiskUse", "Bad PhysicalDisk, DiskCapacity ", "Bad PhysicalDisk, VPD",
        "Bad Physical Disk, RuleName"})
    EXPECT_TRUE(trace.contains(line)) << line;
  EXPECT_FALSE(trace.contains("Bad PhysicalDisk, LongDescriptionForType"));
  EXPECT_FALSE(trace.contains("Bad PhysicalDisk, MaxPortSpeed"));
}

TEST_F(DiskFiles, PhysicalDiskRowForAHost) {
  test::InstalledRules rules(disktest::kDiskRules);
  PhysicalDisk disk(ResourceId(1, 7, 0, "D"), set);
  disk.setType("Big");
  disk.setAttribute(text(RDE_SerialNumber, "S"));
  disk.setAttribute(text(RDE_ExternalLabel, "L"));
  disk.setAttribute(text(RDE_VPD, "V1\nV2"));
  disk.setAttribute(text(RDE_Name, "hdisk1"), *alpha);
  disk.setAttribute(text(RDE_PrimaryAdapter, "sa0"), *alpha);
  const std::string name = tempName("report");
  {
    OutFile report(name);
    disk.exportForHost(report, "Host", *alpha);
    disk.exportForHost(report, "Topology", *alpha);
  }
  const std::string common = disk.uniqueId() + "|S|L|" + disk.stateText() +
                             "|Big Disk|A big disk|1|9100|40 MB/s|V1 V2|Big";
  EXPECT_EQ(readWhole(name), common + "|hdisk1||sa0\r\n" + common + "\r\n");
}

TEST_F(DiskFiles, LogicalDiskSavedAndLoadedBackWritesTheSameBytes) {
  Network* net = set.defaultNetwork();
  LogicalDisk array(ResourceId(1, 6, 0, "L1"));
  array.setNetwork(net);
  array.setDiscoverHost(alpha);
  array.setAttribute(text(RDE_SerialNumber, "AS"));
  array.setAttribute(text(RDE_Name, "hdisk20"), *alpha);
  array.setAttribute(text(RDE_Name, "hdisk21"), *beta);
  array.iBlockSize = 512;
  array.iNumberOfBlocks = 4000000000u;
  array.iFastWrite = -1;
  array.iCompared = 1;
  array.setUniqueId("array one");
  PhysicalDisk member(ResourceId(1, 7, 0, "D1"), set);
  member.setRefId("70");
  array.addPhysicalDisk(&member);
  ResourceId rid(1, 3, 0, "A1");
  IntController adapter(rid, set);
  adapter.setRefId("80");
  array.makeConnection(*alpha, adapter, "dummy");
  array.setPrimaryController(&adapter);

  const std::string first = save(array);
  const std::string bytes = readWhole(first);
  for (const char* line :
       {"{\r\nobject_type: LogicalDisk\r\nRef_Id: 3\r\niNet: \r\niDiscoverHost: 1\r\n",
        "iPrimaryController: 80\r\niAliases: 4,5,EndOfList,\r\n",
        "iPhysicalDisks: 70,EndOfList,\r\niControllers: 80,EndOfList,\r\n",
        "iBlockSize: 512\r\niNumberOfBlocks: 4000000000\r\niFastWrite: -1\r\niIdentify: 0\r\n"})
    EXPECT_NE(bytes.find(line), std::string::npos) << line;

  auto loaded = loadArray(first, net);
  resolveAliases();
  EXPECT_EQ(refs(), (std::vector<std::string>{"70", "80", "80", "1"}));
  EXPECT_EQ(loaded->controllerRefIds(), StringColl{"80"});
  loaded->setDiscoverHost(alpha);
  PhysicalDisk sameMember(ResourceId(1, 7, 0, "D1"), set);
  sameMember.setRefId("70");
  loaded->addPhysicalDisk(&sameMember);
  loaded->addController(&adapter);
  loaded->setPrimaryController(&adapter);
  EXPECT_EQ(loaded->uniqueId(), "array one");
  EXPECT_EQ(loaded->name("beta"), "hdisk21");
  EXPECT_EQ(readWhole(save(*loaded)), bytes);
  array.removingLogicalDisk();
  loaded->removingLogicalDisk();
}

TEST_F(DiskFiles, EmptyLogicalDiskWritesBareLabelsAndLoadsDefaults) {
  LogicalDisk array(ResourceId(1, 6, 0, "L1"));
  std::string bytes = readWhole(save(array));
  for (const char* line : {"iNet: \r\n", "iDiscoverHost: \r\n", "iPrimaryController: \r\n",
                           "iAliases: EndOfList,\r\niPhysicalDisks: EndOfList,\r\n"
                           "iControllers: EndOfList,\r\n",
                           "iType: \r\n", "iRule: \r\n", "iGatheredFullAttrs: 1\r\n}\r\n\r\n"})
    EXPECT_NE(bytes.find(line), std::string::npos) << line;
  EXPECT_EQ(bytes.find("object_type: Alias"), std::string::npos);

  bytes.replace(bytes.find("iGatheredFullAttrs: 1\r\n"), 23, "");
  const std::string noFlag = tempName("noflag");
  writeFile(noFlag, bytes);
  EXPECT_TRUE(loadArray(noFlag, nullptr)->gatheredFullAttrs());
  bytes.replace(bytes.find("}\r\n"), 3, "iGatheredFullAttrs: 0\r\n}\r\n");
  const std::string zero = tempName("zero");
  writeFile(zero, bytes);
  EXPECT_FALSE(loadArray(zero, nullptr)->gatheredFullAttrs());
}

TEST_F(DiskFiles, LongListsContinueOnLinesThatRepeatTheLabel) {
  LogicalDisk array(ResourceId(1, 6, 0, "L1"));
  std::vector<std::unique_ptr<PhysicalDisk>> members;
  std::vector<std::string> expected;
  for (int i = 0; i < 30; ++i) {
    members.push_back(
        std::make_unique<PhysicalDisk>(ResourceId(1, 7, 0, "D" + std::to_string(i)), set));
    members.back()->setRefId(std::to_string(1000 + i));
    expected.push_back(std::to_string(1000 + i));
    array.addPhysicalDisk(members.back().get());
  }
  const std::string name = save(array);
  const std::string bytes = readWhole(name);
  std::size_t lines = 0;
  for (std::size_t at = bytes.find("iPhysicalDisks: "); at != std::string::npos;
       at = bytes.find("iPhysicalDisks: ", at + 1)) {
    ++lines;
    EXPECT_LE(bytes.find("\r\n", at) - at, 100u);
  }
  EXPECT_GT(lines, 1u);
  loadArray(name, nullptr);
  expected.push_back("");  // the primary adapter
  expected.push_back("");  // the discovery host
  EXPECT_EQ(refs(), expected);
  array.removingLogicalDisk();
}

TEST_F(DiskFiles, OldFilesListTheAliasesAndTheirAdapters) {
  const std::string old =
      "{\nobject_type: LogicalDisk\nRef_Id: 3\nLLAttrs: 0\niPrimaryController: \n"
      "iLogicalConns: 4,5,EndOfList,\niPhysicalDisks: EndOfList,\niControllers: 99,EndOfList,\n"
      "iUniqueId: old\n}\n\n"
      "{\nobject_type: Alias\nRef_Id: 4\nLLAttrs: 0\niHost: 1\niController: 80\niCompared: 0\n}\n\n"
      "{\nobject_type: Alias\nRef_Id: 5\nLLAttrs: 0\niHost: 2\niController: 81\niCompared: 0\n}\n";
  const std::string name = tempName("old");
  writeFile(name, old);
  {
    FileVersion version("3.95");
    auto loaded = loadArray(name, nullptr);
    EXPECT_EQ(loaded->aliases().size(), 2u);
    EXPECT_EQ(loaded->controllerRefIds(), (StringColl{"80", "81"}));
    EXPECT_EQ(refs(), (std::vector<std::string>{"", ""}));
  }
  diskRefs = List<std::string>();
  auto current = loadArray(name, nullptr);  // a current file lists them under other labels
  EXPECT_TRUE(current->aliases().empty());
  EXPECT_EQ(current->controllerRefIds(), StringColl{"99"});
  EXPECT_EQ(refs(), (std::vector<std::string>{"99", "", ""}));
}

TEST_F(DiskFiles, LogicalDiskRowsWithNothingToShowAreBarsOnly) {
  LogicalDisk array(ResourceId(1, 6, 0, "L1"));
  const std::string name = tempName("report");
  ITrace::Capture trace;
  {
    OutFile report(name);
    array.exportForHost(report, "Host", *alpha);
    array.exportYourself(report, "Host");
    array.exportYourself(report, "Topology");
  }
  const std::string bars18(18, '|');
  EXPECT_EQ(readWhole(name), bars18 + "\r\n" + bars18 + "\r\n" + std::string(12, '|') + "\r\n");
  EXPECT_TRUE(trace.contains("Bad LogicalDisk."));
  EXPECT_TRUE(trace.contains("Bad LogicalDisk, PrimaryAdapter"));
}

TEST_F(DiskFiles, LogicalDiskNumberColumns) {
  LogicalDisk array(ResourceId(1, 6, 0, "L1"));
  array.setAttribute(text(RDE_UnsyncedStrips, "12abc"));
  array.setAttribute(text(RDE_PercentageRebuilt, "-1"));
  array.setAttribute(text(RDE_HotSpareEnabled, ""));
  array.setAttribute(text(RDE_PageSplitEnabled, "99999999999"));
  array.setAttribute(text(RDE_Name, "hdisk5"), *alpha);
  array.setAttribute(text(RDE_QueueDepth, "x"), *alpha);
  array.setAttribute(text(RDE_ReserveLock, "-3"), *alpha);
  const std::string name = tempName("report");
  {
    OutFile report(name);
    array.exportForHost(report, "Host", *alpha);
  }
  EXPECT_EQ(readWhole(name), "||||||12||0|4294967295|2147483647|||hdisk5||0|-3||\r\n");
}

// Inside a network, as the management set writes and reads it.

TEST(DisksInANetwork, LoadBackAndSaveTheSameBytes) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  Network* net = set.defaultNetwork();
  std::vector<Host*> hosts{set.addHost("h1"), set.addHost("h2")};
  auto* adapter = new IntController(set);
  adapter->setHostAttribute("ssa0", *hosts[0]);
  auto* first = new PhysicalDisk(set);
  auto* second = new PhysicalDisk(set);
  first->setDiscoverHost(hosts[0]);
  first->setAttribute(text(RDE_Name, "hdisk1"), *hosts[0]);
  first->setAttribute(text(RDE_Name, "hdisk7"), *hosts[1]);
  first->setLocationString("row 3\nleft");
  auto* unknown = new UnknownDevice(ResourceId(1, 9, 0, "U1"));
  net->addUnknown(unknown);
  adapter->makeConnection(1, first, 1);
  Connection* lost = first->makeConnection(2, second, 1);
  second->makeConnection(2, unknown, 1);
  unknown->makeConnection(2, adapter, 2);
  lost->setState(0);
  auto* array = new LogicalDisk(set);
  array->addPhysicalDisk(first);
  array->addPhysicalDisk(second);
  array->makeConnection(*hosts[0], *adapter, "dummy");
  array->setAttribute(text(RDE_Name, "hdisk9"), *hosts[0]);

  const std::string written = tempName("net1");
  writeNetwork(written, hosts, *net);
  NetworkImages other(NetworkImages::planMode);
  other.open();
  LoadedNetwork read(written, hosts.size(), other);
  const std::string again = tempName("net2");
  writeNetwork(again, read.hostList(), *read.network);
  EXPECT_EQ(readWhole(again), readWhole(written));

  Network& copy = *read.network;
  ASSERT_EQ(copy.physicalDisks().size(), 2u);
  ASSERT_EQ(copy.logicalDisks().size(), 1u);
  ASSERT_EQ(copy.unknowns().size(), 1u);
  PhysicalDisk* disk = copy.physicalDisks().elements()[0];
  LogicalDisk* readArray = copy.logicalDisks().elements()[0];
  EXPECT_EQ(disk->locationString(), "row 3\nleft");
  EXPECT_EQ(disk->discoverHost(), read.hosts[0].get());
  EXPECT_EQ(disk->name("h2"), "hdisk7");
  EXPECT_EQ(disk->missingPorts().size(), 1u);
  EXPECT_TRUE(disk->hasLogicalDisk(readArray));
  EXPECT_EQ(readArray->physicalDisks().size(), 2u);
  EXPECT_EQ(readArray->controllers().size(), 1u);
  EXPECT_EQ(readArray->primaryController(), nullptr)
      << "an adapter that serves the disk is not its primary one";
  EXPECT_EQ(copy.unknowns().elements()[0]->missingPorts().size(), 0u);
}

TEST_F(DiskFiles, AFailedSaveLeavesThePortsAsTheyWere) {
  PhysicalDisk disk(ResourceId(1, 7, 0, "D"), set);
  UnknownDevice device(ResourceId(1, 9, 0, "U"));
  disk.addMissingPort(2);
  device.addMissingPort(4);
  OutFile full("/dev/full", OutFile::Mode::update);
  EXPECT_THROW(disk.saveYourself(full), IAccessError);
  EXPECT_THROW(device.saveYourself(full), IAccessError);
  EXPECT_EQ(disk.ports().size(), 2u);
  EXPECT_EQ(disk.missingPorts().size(), 1u);
  EXPECT_EQ(device.ports().size(), 4u);
  EXPECT_EQ(device.missingPorts().size(), 1u);
}

}  // namespace
}  // namespace kovra
