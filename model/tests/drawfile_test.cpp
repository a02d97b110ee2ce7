// Drawers in the management-set file and in the text report.
#include <fstream>
#include <sstream>
#include <tuple>

#include "core/attrtypes.h"
#include "core/checksum.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/disk/alias.h"
#include "model/host/host.h"
#include "model/drawer/resil.h"
#include "model/drawer/slot.h"
#include "model/tests/encl.h"
#include "platform/exception.h"
#include "platform/strings.h"

namespace kovra {
namespace {

using namespace test;

// Numbers and writes the drawers and one network the way the management set does.
void writeSet(const std::string& name, const std::vector<Drawer*>& drawers, Network& net) {
  StanzaCounter::reset();
  for (Drawer* d : drawers) d->setRefId(std::to_string(StanzaCounter::next()));
  net.assignRefIds(std::to_string(StanzaCounter::next()));
  OutFile out(name);
  for (Drawer* d : drawers) d->saveYourself(out);
  net.saveYourself(out);
}

// What a file written by writeSet with one dumb drawer gives back into an open set.
struct LoadedSet {
  LoadedSet(const std::string& name, NetworkImages& set) {
    InFile in(name);
    List<std::string> hostRefs;
    drawer = new DumbDrawer(set, in, resiliencyRefs, aliasRefs, hostRefs);
    set.addDumbDrawer(drawer);
    drawerRefs.append(RefMap<Drawer*>{drawer, std::move(hostRefs)});
    network =
        std::make_unique<Network>(set, in, &noHosts, &drawerRefs, &resiliencyRefs, &aliasRefs);
  }
  DumbDrawer* drawer = nullptr;
  List<RefMap<Host*>> noHosts;
  List<RefMap<Drawer*>> drawerRefs;
  List<RefMap<Resiliency*>> resiliencyRefs;
  List<RefMap<Alias*>> aliasRefs;
  std::unique_ptr<Network> network;
};

// A planned drawer of sixteen slots: disks in the first and third quadrants, blanks in the
// others, cabled to two adapters.
class FullDrawer : public EnclosureSet {
 protected:
  FullDrawer() {
    drawer->setType("Plan16");
    for (int slot = 1; slot <= 16; ++slot) {
      const bool disk = (slot - 1) / 4 % 2 == 0;
      PhysicalDevice* device = disk ? static_cast<PhysicalDevice*>(new PhysicalDisk(set))
                                    : static_cast<PhysicalDevice*>(new Blank(set, true));
      drawer->add(*device, slot, true);
    }
    auto* a1 = new IntController(set);
    auto* a2 = new IntController(set);
    for (auto [adapter, port, slot] :
         std::vector<std::tuple<IntController*, int, int>>{{a1, 1, 1}, {a2, 1, 9}}) {
      PhysicalDevice* d = drawer->slot(slot)->physicalDevice();
      const PortNumberList free = d->availablePorts(false);
      if (!free.empty()) adapter->makeConnection(port, d, free.front());
    }
    drawer->setLocationString("rack 4, shelf 2");
  }
  DumbDrawer* drawer = new DumbDrawer(set);
};

TEST_F(FullDrawer, SavedAndLoadedInsideANetworkGivesTheSameBytes) {
  const std::string first = tempName("drawer1"), second = tempName("drawer2");
  writeSet(first, {drawer}, *set.defaultNetwork());
  const std::string bytes = readWhole(first);
  for (const char* line :
       {"{\r\nobject_type: Drawer\r\nRef_Id: 1\r\n",
        "iSlots: 2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,EndOfList,\r\n",
        "iAliases: EndOfList,\r\n", "iResiliency: 18,19,20,21,EndOfList,\r\n",
        "iRule: Plan16\r\niLocationString: rack 4, shelf 2\r\n}\r\n\r\n",
        "object_type: Slot\r\nRef_Id: 2\r\niNumber: 1\r\niContents: 3\r\n",
        "object_type: Resiliency\r\nRef_Id: 18\r\n", "object_type: Blank\r\n", "iSlot: 6\r\n"})
    EXPECT_NE(bytes.find(line), std::string::npos) << line;
  // Only a drawer with enclosure services writes the line.
  EXPECT_EQ(bytes.substr(0, bytes.find("}")).find("iGatheredFullAttrs"), std::string::npos);

  NetworkImages other(NetworkImages::planMode);
  other.open();
  {
    LoadedSet loaded(first, other);
    DumbDrawer& copy = *loaded.drawer;
    writeSet(second, {&copy}, *loaded.network);
    EXPECT_EQ(readWhole(second), bytes);
    EXPECT_EQ(copy.ruleName(), "Plan16");
    EXPECT_EQ(copy.slots().size(), 16u);
    EXPECT_EQ(copy.locationString(), "rack 4, shelf 2");
    EXPECT_EQ(loaded.network->blanks().size(), 8u);
    for (Slot* s : copy.slots()) {
      ASSERT_NE(s->physicalDevice(), nullptr) << s->iNumber;
      EXPECT_EQ(s->physicalDevice()->slot(), s);
    }
    ASSERT_EQ(copy.resiliencyElements().size(), 4u);
    int bridged = 0;
    for (Resiliency* r : copy.resiliencyElements()) bridged += r->iConnection != nullptr;
    EXPECT_GT(bridged, 0);
    EXPECT_EQ(loaded.resiliencyRefs.size(), 4u);
  }
}

TEST_F(FullDrawer, LineBreaksInTheLocationAndIdentifierSurviveTheFile) {
  const std::string location = "rack 4\r\niUniqueId: forged\nshelf & co &#10;";
  drawer->setLocationString(location);
  const std::string first = tempName("drawerbreak1"), second = tempName("drawerbreak2");
  writeSet(first, {drawer}, *set.defaultNetwork());
  const std::string original = drawer->uniqueId();
  // The identifier as a file may carry it: a line break and an ampersand, escaped.
  std::string bytes = readWhole(first);
  const std::string idLine = "iUniqueId: " + original + "\r\n";
  ASSERT_NE(bytes.find(idLine), std::string::npos);
  bytes.replace(bytes.find(idLine), idLine.size(), "iUniqueId: " + original + "&#10;b&#38;\r\n");
  std::ofstream(first, std::ios::binary) << bytes;
  EXPECT_EQ(bytes.find("\r\niUniqueId: forged"), std::string::npos)
      << "the label inside the location starts no line";

  NetworkImages other(NetworkImages::planMode);
  other.open();
  LoadedSet loaded(first, other);
  EXPECT_EQ(loaded.drawer->locationString(), location);
  EXPECT_EQ(loaded.drawer->uniqueId(), original + "\nb&");
  writeSet(second, {loaded.drawer}, *loaded.network);
  EXPECT_EQ(readWhole(second), bytes);
}

TEST_F(FullDrawer, TheReportRowsHaveFiftySixAndFourFields) {
  const std::string name = tempName("report");
  ITrace::Capture trace;
  {
    OutFile report(name);
    drawer->exportYourself(report, "Topology");
    for (Slot* s : drawer->slots()) s->exportYourself(report, "Topology");
  }
  std::vector<std::string> rows;
  std::istringstream in(readWhole(name));
  for (std::string line; std::getline(in, line);) rows.push_back(strip(line));
  ASSERT_EQ(rows.size(), 17u);
  EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), '|'), 56);
  EXPECT_TRUE(startsWith(rows[0], drawer->uniqueId() + "|Planned Sixteen|"));
  EXPECT_NE(rows[0].find("|Plan16|"), std::string::npos);
  // Nine attribute fields (the rule gave the VPD) and 43 enclosure-services elements cannot be
  // read.
  const std::vector<std::string> lines = trace.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return startsWith(l, "Bad Enclosure, "); }),
            52);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(std::count(rows[i].begin(), rows[i].end(), '|'), 3) << rows[i];
    EXPECT_TRUE(startsWith(rows[i], drawer->uniqueId() + "|" + std::to_string(i) + "|"));
  }
  const std::string blank = resourceText(12524);
  EXPECT_EQ(rows[5], drawer->uniqueId() + "|5|" + blank + "|" + blank);
}

TEST_F(FullDrawer, NoValueShiftsTheColumnsOfItsRow) {
  drawer->setAttribute(std::make_unique<StringAttribute>(38, "A|B\nC"));
  const std::string name = tempName("report2");
  {
    OutFile report(name);
    drawer->exportYourself(report, "Topology");
  }
  const std::string row = readWhole(name);
  EXPECT_EQ(std::count(row.begin(), row.end(), '|'), 56);
  EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 1);
  EXPECT_NE(row.find("|A/B C|"), std::string::npos);
}

using DrawerFiles = EnclosureSet;

TEST_F(DrawerFiles, APlannedDrawerWithoutAttributesTracesFiftyThreeFieldsItCannotRead) {
  auto* drawer = new DumbDrawer(set);
  drawer->setType("Eight");
  const std::string name = tempName("row");
  ITrace::Capture trace;
  {
    OutFile report(name);
    drawer->exportYourself(report, "");
  }
  const std::vector<std::string> lines = trace.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return startsWith(l, "Bad Enclosure, "); }),
            53);
  EXPECT_EQ(readWhole(name), drawer->uniqueId() + "|Eight In A Row|" + std::string(10, '|') +
                                 "Eight|" + std::string(43, '|') + "\r\n");
}

TEST_F(DrawerFiles, EmptySlotRowsAndReportedContentsWithoutADevice) {
  auto* drawer = new DumbDrawer(set);
  drawer->slot(5)->iContents = Slot::contentsDevice;
  drawer->slot(6)->replaceDevice(new EmptyDevice(set), true);
  const std::string name = tempName("slots");
  {
    OutFile report(name);
    for (int n : {3, 5, 6}) drawer->slot(n)->exportYourself(report, "");
  }
  const std::string id = drawer->uniqueId();
  EXPECT_EQ(readWhole(name),
            id + "|3||\r\n" + id + "|5||" + resourceText(12760) + "\r\n" + id + "|6||\r\n");
}

TEST_F(DrawerFiles, ADrawerWithoutPartsOrRuleReadsBackWithoutTakingTheNextStanza) {
  set.setMode(NetworkImages::liveMode);
  SmartDrawer drawer(ResourceId(1, 15, 0, std::string("\x01\xfe", 2)), set);
  drawer.setGatheredFullAttrs(false);
  drawer.setAttribute(std::make_unique<StringAttribute>(38, "SER-9"));
  const std::string name = tempName("smart");
  StanzaCounter::reset();
  drawer.setRefId(std::to_string(StanzaCounter::next()));
  {
    OutFile out(name);
    drawer.saveYourself(out);
    out.endLine("{\nobject_type: Slot\nRef_Id: 99\niNumber: 4\n}\n");
  }
  const std::string bytes = readWhole(name);
  for (const char* line : {"iSlots: EndOfList,\r\n", "iRule: \r\n", "iDiscoverHost: \r\n",
                           "iRidLength: 2\r\n", "iGatheredFullAttrs: 0\r\n}\r\n"})
    EXPECT_NE(bytes.find(line), std::string::npos) << line;
  InFile in(name);
  List<RefMap<Resiliency*>> elements;
  List<RefMap<Alias*>> aliases;
  List<std::string> hosts;
  SmartDrawer copy(set, in, elements, aliases, hosts);
  EXPECT_TRUE(copy.slots().empty());
  EXPECT_EQ(copy.rule(), nullptr);
  EXPECT_EQ(copy.resourceId(), drawer.resourceId());
  EXPECT_FALSE(copy.gatheredFullAttrs());
  EXPECT_EQ(copy.serialNumber(), "SER-9");
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(*hosts.begin(), "");
  auto next = in.readObject();
  EXPECT_EQ(readString(*next, "Ref_Id:"), "99");  // the slot stanza is still there
}

TEST_F(DrawerFiles, AMissingOpenFlagReadsAsOpenAndTheKeyIsTheLowestSlotRead) {
  auto* drawer = new DumbDrawer(set);
  // The element's slots are the drawer's.
  for (const int slot : {18, 20}) ASSERT_TRUE(drawer->addSlot(new Slot(slot, *drawer)));
  const std::string name = tempName("resil");
  {
    OutFile out(name);
    out.endLine(
        "{\nobject_type: Resiliency\nRef_Id: 4\nLLAttrs: 0\niSlots: 20,18,EndOfList,\n"
        "iPorts: 1,EndOfList,\niRidLength: 4\niResourceId: 0,0,0,32303138\niDrawer: 1\n}\n");
    out.endLine("{\nobject_type: Resiliency\nRef_Id: 5\niSlots: EndOfList,\n}\n");
  }
  InFile in(name);
  List<std::string> refs;
  Resiliency read(in, *drawer, set, refs);
  EXPECT_EQ(read.iOpenFlag, 1);
  EXPECT_EQ(read.lowestSlot(), 18);
  EXPECT_EQ(std::vector<int>(read.iSlots), (std::vector<int>{20, 18}));
  EXPECT_EQ(read.iPorts, std::vector<int>{1});
  EXPECT_EQ(read.resourceId(), ResourceId("2018"));
  EXPECT_EQ(refs.size(), 2u);
  Resiliency none(in, *drawer, set, refs);
  EXPECT_EQ(none.lowestSlot(), 17);
}

// An element read from a file holds only the drawer's slots and external ports; anything else is
// refused naming the line that closes its block.
TEST_F(DrawerFiles, AnElementsSlotsAndPortsAreTheDrawers) {
  auto* drawer = new DumbDrawer(set);
  ASSERT_EQ(drawer->slot(99), nullptr);
  struct Case {
    const char* lists;
    const char* says;  // empty for an element that is read
  };
  // Without a rule the drawer has two external ports to a slot.
  const std::string lastPort = std::to_string(drawer->numberOfPorts());
  const std::string pastPorts = std::to_string(drawer->numberOfPorts() + 1);
  const std::string lastPortList = "iSlots: 1,EndOfList,\niPorts: " + lastPort + ",EndOfList,";
  const std::string pastPortsList = "iSlots: 1,EndOfList,\niPorts: " + pastPorts + ",EndOfList,";
  const std::string pastPortsSays = "iPorts: " + pastPorts + ", which is no port";
  const Case cases[] = {
      {lastPortList.c_str(), ""},
      {pastPortsList.c_str(), pastPortsSays.c_str()},
      {"iSlots: 1,2,EndOfList,\niPorts: 2,1,4,3,EndOfList,", ""},
      {"iSlots: 1,99,EndOfList,\niPorts: EndOfList,", "iSlots: 99, which is no slot"},
      {"iSlots: 1,0,EndOfList,\niPorts: EndOfList,", "iSlots: 0, which is no slot"},
      {"iSlots: 1,02,EndOfList,\niPorts: EndOfList,", "iSlots: 02, which is no slot"},
      {"iSlots: 1,2x,EndOfList,\niPorts: EndOfList,", "iSlots: 2x, which is no slot"},
      {"iSlots: 1,EndOfList,\niPorts: 0,EndOfList,", "iPorts: 0, which is no port"},
      {"iSlots: 1,2,EndOfList,\niPorts: 99,EndOfList,", "iPorts: 99, which is no port"},
      {"iSlots: 1,2,EndOfList,\niPorts: -1,EndOfList,", "iPorts: -1, which is no port"},
  };
  const std::string name = tempName("resilslots");
  for (const Case& c : cases) {
    {
      OutFile out(name);
      out.endLine(std::string("{\nobject_type: Resiliency\nRef_Id: 4\n") + c.lists +
                  "\niDrawer: 1\n}\n");
    }
    InFile in(name);
    List<std::string> refs;
    std::string refusal;
    try {
      Resiliency read(in, *drawer, set, refs);
    } catch (const IAccessError& e) {
      for (std::size_t i = 0; i < e.textCount(); ++i) refusal += e.text(i) + "\n";
    }
    if (*c.says == '\0') {
      EXPECT_EQ(refusal, "") << c.lists;
    } else {
      EXPECT_NE(refusal.find(name + ", near line 7: Resiliency 4 holds " + c.says),
                std::string::npos)
          << c.lists << ": " << refusal;
    }
  }
}

TEST_F(DrawerFiles, TheDisplayNameFallsBackStepByStep) {
  set.setMode(NetworkImages::liveMode);
  SmartDrawer drawer(ResourceId(1, 15, 0, "E"), set);
  EXPECT_EQ(drawer.displayName(), drawer.uniqueId());
  Host* host = set.addHost("h1");
  drawer.setDiscoverHost(host);
  EXPECT_EQ(drawer.displayName(), resourceText(12537) + " h1:" + resourceText(12053));
  drawer.setAttribute(std::make_unique<StringAttribute>(5, "enc0"), *host);
  EXPECT_EQ(drawer.displayName(), resourceText(12537) + " h1:enc0");
  EXPECT_EQ(drawer.reportIdentifier(), "enc0");
}

}  // namespace
}  // namespace kovra
