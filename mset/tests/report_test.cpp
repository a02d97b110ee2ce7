// The management set's sections of the host and topology reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/outfile.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "mset/tests/helpers.h"
#include "mset/tests/planset.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using test::fileLines;

std::vector<std::string> report(NetworkImages& set, const std::string& type) {
  const std::string name = test::tempName("report.txt");
  {
    OutFile out(name);
    set.writeReport(out, type);
  }
  return fileLines(name);
}

const std::string kHostsHeader =
    "[COL0:IPAddress|COL1:DomainName|COL2:ShortName|COL3:HostName|COL4:OperatingState|"
    "COL5:OSType|COL6:OSLevel|COL7:OSVersion|COL8:AgentMajorVersion|COL9:AgentMinorVersion|"
    "COL10:LocalLibraryVersion|COL11:RuleName]";

TEST(ReportSections, AnyOtherReportTypeWritesTheHostsSectionOnly) {
  NetworkImages set(nullptr, NetworkImages::planMode, "Empty", 0);
  set.open();
  for (const char* type : {"", "topology", "Hosts", "Topology "}) {
    EXPECT_EQ(
        report(set, type),
        (std::vector<std::string>{"[Begin Section: Hosts for Management Set Empty]", kHostsHeader,
                                  "[End Section: Hosts for Management Set Empty]", ""}))
        << type;
  }
}

TEST(ReportSections, AnEmptySetsTopologyReportHasEverySectionWithItsHeader) {
  NetworkImages set(nullptr, NetworkImages::planMode, "Empty", 0);
  set.open();
  const std::vector<std::string> expected{
      "[Begin Section: Hosts for Management Set Empty]",
      kHostsHeader,
      "[End Section: Hosts for Management Set Empty]",
      "",
      "[Begin Section: Enclosures for Management Set Empty]",
      "[COL0:EnclosureID|COL1:EnclosureType|COL2:OperatingState|COL3:SerialNumber|COL4:VPD|"
      "COL5:TemperatureStatus|COL6:Temperature|COL7:LowTempFail|COL8:LowTempWarn|"
      "COL9:HighTempFail|COL10:HighTempWarn|COL11:RevisionLevel|COL12:RuleName|"
      "COL13:BypassState0|COL14:BypassState1|COL15:BypassState2|COL16:BypassState3|"
      "COL17:BypassState4|COL18:BypassState5|COL19:BypassState6|COL20:BypassState7|"
      "COL21:BypassMode0|COL22:BypassMode1|COL23:BypassMode2|COL24:BypassMode3|"
      "COL25:BypassMode4|COL26:BypassMode5|COL27:BypassMode6|COL28:BypassMode7|"
      "COL29:BypassVPD0|COL30:BypassVPD1|COL31:BypassVPD2|COL32:BypassVPD3|COL33:BypassVPD4|"
      "COL34:BypassVPD5|COL35:BypassVPD6|COL36:BypassVPD7|COL37:BypassID0|COL38:BypassID1|"
      "COL39:BypassID2|COL40:BypassID3|COL41:BypassID4|COL42:BypassID5|COL43:BypassID6|"
      "COL44:BypassID7|COL45:PowerSupply0|COL46:PowerSupply1|COL47:FanVPD0|COL48:FanVPD1|"
      "COL49:FanVPD2|COL50:FanSpeed0|COL51:FanSpeed1|COL52:FanSpeed2|COL53:DisplayMessage0|"
      "COL54:DisplayVPD0|COL55:ControllerVPD0|",
      "[End Section: Enclosures for Management Set Empty]",
      "",
      "[Begin Section: Enclosure Slots to Devices]",
      "[COL0:EnclosureID|COL1:EnclosureSlot|COL2:DeviceID|COL3:DeviceType]",
      "[End Section: Enclosure Slots to Devices]",
      "",
      "[Begin Section: Controllers for Network <Default>]",
      "[COL0:UniquePlanId|COL1:Host-AdapterName|COL2:OperatingState|COL3:AdapterType|"
      "COL4:CacheSize|COL5:MaxPortSpeed|COL6:Slot|COL7:LongDesc|COL8:VPD|COL9:RuleName]",
      "[End Section: Controllers for Network <Default>]",
      "",
      "[Begin Section: PhysicalDisks for Network <Default>]",
      "[COL0:UniquePlanId|COL1:SerialNumber|COL2:LabelID|COL3:OperatingState|COL4:DiskType|"
      "COL5:LongDescriptionForType|COL6:DiskUse|COL7:DiskCapacity|COL8:MaxPortSpeed|COL9:VPD|"
      "COL10:RuleName]",
      "[End Section: PhysicalDisks for Network <Default>]",
      "",
      "[Begin Section: Connections for Network <Default>]",
      "[COL0:FromID|COL1:FromType|COL2:FromPort|COL3:ToID|COL4:ToType|COL5:ToPort|COL6:State|"
      "COL7:CableType|COL8:CableDescription|COL9:ConnectionName]",
      "[End Section: Connections for Network <Default>]",
      "",
      "[Begin Section: Hosts to Adapters]",
      "[COL0:Host|COL1:Adapter|COL2:Slot]",
      "[End Section: Hosts to Adapters]",
  };
  EXPECT_EQ(report(set, "Topology"), expected);
}

TEST(ReportSections, AHostReportEndsWithTheLogicalDisksCrossReference) {
  NetworkImages set(nullptr, NetworkImages::planMode, "H", 0);
  set.open();
  set.addHost("alpha");
  const std::vector<std::string> lines = report(set, "Host");
  const std::vector<std::string> titles{
      "[Begin Section: Hosts for Management Set H]",
      "[Begin Section: Controllers for Host alpha]",
      "[Begin Section: PhysicalDisks for Host alpha]",
      "[Begin Section: Logical Disks for Host: alpha]",
      "[Begin Section: Logical Disks to Physical Disks]",
  };
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind("[Begin Section: ", 0) == 0) found.push_back(line);
  EXPECT_EQ(found, titles);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "[COL0:LogicalDisk|COL1:PhysicalDisk]");
  EXPECT_EQ(lines.back(), "[End Section: Logical Disks to Physical Disks]");
}

TEST(ReportSections, ASetAsideDrawerIsInNeitherEnclosureSection) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  auto* aside = new SmartDrawer(ResourceId(1, 15, 0, "S2"), set);
  set.addSmartDrawer(aside);
  aside->setMissing();
  const std::vector<std::string> lines = report(set, "Topology");
  auto at = [&](const std::string& title) {
    return std::find(lines.begin(), lines.end(), title) - lines.begin();
  };
  EXPECT_EQ(at("[End Section: Enclosures for Management Set ]") -
                at("[Begin Section: Enclosures for Management Set ]"),
            2);
  EXPECT_EQ(at("[End Section: Enclosure Slots to Devices]") -
                at("[Begin Section: Enclosure Slots to Devices]"),
            2);
}

TEST(ReportSections, NamesCannotBreakARowOrATitle) {
  NetworkImages set(nullptr, NetworkImages::planMode, "one|two\nthree", 0);
  set.open();
  const std::vector<std::string> lines = report(set, "");
  EXPECT_EQ(lines.front(), "[Begin Section: Hosts for Management Set one/two three]");
  EXPECT_EQ(lines.size(), 4u);
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

// The reports of the complete planned set, compared with files checked line by line against what
// each section must hold (titles, headers, which object writes which rows, in which order).
class PlannedReport : public test::PlanSetFixture {
 protected:
  PlannedReport() {
    set.resolveStorageNetworks();
    adapters[0]->network()->setName("Payroll");
    adapters[2]->network()->setName("Backup");
  }
  std::string written(const std::string& type) {
    const std::string name = test::tempName("planned-report.txt");
    {
      OutFile out(name);
      set.writeReport(out, type);
    }
    return test::readWhole(name);
  }
  static std::string expected(const std::string& file) {
    return test::readWhole(std::string(KOVRA_SOURCE_DIR) + "/mset/tests/data/" + file);
  }
};

TEST_F(PlannedReport, TheTopologyReportIsTheReviewedOne) {
  EXPECT_EQ(written("Topology"), expected("planset-topology.txt"));
}

TEST_F(PlannedReport, TheHostReportIsTheReviewedOne) {
  EXPECT_EQ(written("Host"), expected("planset-host.txt"));
}

// A value with a "|" or a line break in any row leaves the row with the fields it had.
TEST_F(PlannedReport, AgentAndRulesTextsCannotShiftOrSplitARow) {
  auto separators = [](const std::string& text) {
    std::vector<long> counts;
    for (const std::string& line : test::fileLines(text))
      counts.push_back(std::count(line.begin(), line.end(), '|'));
    return counts;
  };
  auto shape = [&](const std::string& type) {
    const std::string name = test::tempName("shape-report.txt");
    {
      OutFile out(name);
      set.writeReport(out, type);
    }
    return separators(name);
  };
  const auto topology = shape("Topology");
  const auto host = shape("Host");

  disks[0]->setSerialNumber("S|1\r\nx");
  disks[0]->setUniqueId("D|1\nx");
  disks[0]->setName("hd|1\n", *alpha);
  logical->setSerialNumber("L|1\nx");
  logical->setName("hd|4\r\n", *alpha);
  adapters[0]->setUniqueId("A|0\ny");
  adapters[0]->setSerialNumber("A|S\ny");
  adapters[0]->setName("ssa|0\r\nz", *alpha);  // also in the Hosts to Adapters row
  EXPECT_EQ(shape("Topology"), topology);
  EXPECT_EQ(shape("Host"), host);
  const std::string topologyText = written("Topology");
  EXPECT_NE(topologyText.find("D/1 x"), std::string::npos);
  EXPECT_NE(topologyText.find("\nalpha.example|ssa/0  z|"), std::string::npos);
}

}  // namespace
}  // namespace kovra
