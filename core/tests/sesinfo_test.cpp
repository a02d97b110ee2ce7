// The enclosure-services status block of an enclosure's reply.
#include <gtest/gtest.h>

#include <typeindex>

#include "core/attrtypes.h"
#include "core/resattrs.h"
#include "core/tests/wirebuild.h"
#include "platform/restext.h"

using namespace kovra;
using kovra::testing::WireBuilder;

namespace {

// A block with every count 0 and every text empty (never null, so that it can also be sent).
ll_ses_info emptyBlock(WireBuilder& w) {
  ll_ses_info b{};
  b.vpd = b.text1 = b.text2 = w.text("");
  b.productId = {w.text(""), w.text(""), w.text(""), w.text("")};
  b.revision.text = w.text("");
  for (auto& e : b.bypasses) e.vpd = w.text("");
  for (auto& e : b.powerSupplies) e.vpd = w.text("");
  for (auto& e : b.fans) e.vpd = w.text("");
  for (auto& e : b.displays) e.vpd = e.message = w.text("");
  for (auto& e : b.controllers) e.vpd = w.text("");
  return b;
}

std::vector<std::string> names(const AttributeColl& attrs) {
  std::vector<std::string> n;
  for (const Attribute& a : attrs) n.push_back(a.name());
  std::sort(n.begin(), n.end());
  return n;
}

std::string value(const AttributeColl& attrs, const std::string& name) {
  const Attribute* a = attrs.find(name);
  return a ? a->valueString() : "<absent>";
}

class SesBlock : public ::testing::Test {
 protected:
  void SetUp() override { block = emptyBlock(w); }
  const AttributeColl& decode() {
    drawer = std::make_unique<GetAttrResultDrawer>();
    drawer->addSesInfo(block);
    return drawer->attributes();
  }
  std::string summary() { return value(drawer->attributes(), "SDE_FAILURESUMMARY"); }

  WireBuilder w;
  ll_ses_info block;
  std::unique_ptr<GetAttrResultDrawer> drawer;
};

TEST_F(SesBlock, AnEmptyBlockGivesItsNineteenAttributesOnly) {
  block.uid = {2, w.text("\x01\xab")};
  block.productId = {w.text("V"), w.text("P"), w.text(""), w.text("S")};
  block.revision = {7, w.text("1.2")};
  block.vpd = w.text("enclosure vpd");
  block.realState = 3;
  block.temperature = -5;
  block.sesInfoVersion = 2;
  const AttributeColl& attrs = decode();
  std::vector<std::string> expected = {
      "RDE_VPD",        "RDE_SerialNumber",   "SDE_PRODID",     "SDE_REVISION",   "RDE_RealState",
      "SDE_TEMPSTATUS", "SDE_TEMPERATURE",    "SDE_TEMPHIFAIL", "SDE_TEMPHIWARN", "SDE_TEMPLOFAIL",
      "SDE_TEMPLOWARN", "SDE_SESINFOVERSION", "SDE_MAXFAN",     "SDE_MAXPSU",     "SDE_MAXRPSU",
      "SDE_MAXSLOT",    "SDE_MAXCONTROL",     "SDE_MAXDISPLAY", "SDE_MAXBYPASS"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(attrs), expected);
  EXPECT_EQ(value(attrs, "RDE_SerialNumber"), "01AB");
  EXPECT_EQ(value(attrs, "RDE_VPD"), "enclosure vpd");
  EXPECT_EQ(attrs.elementWithKey("SDE_PRODID").displayValue(), "V\nP\n\nS\n");
  EXPECT_EQ(value(attrs, "SDE_REVISION"), "1.2");
  EXPECT_EQ(static_cast<const RevisionAttribute&>(attrs.elementWithKey("SDE_REVISION")).kind(), 7);
  EXPECT_EQ(value(attrs, "RDE_RealState"), "3");
  EXPECT_EQ(value(attrs, "SDE_TEMPERATURE"), "-5");
  EXPECT_EQ(value(attrs, "SDE_SESINFOVERSION"), "2");
  const Attribute& maxFan = attrs.elementWithKey("SDE_MAXFAN");
  EXPECT_EQ(std::type_index(typeid(maxFan)), std::type_index(typeid(SesValueAttribute)));
  EXPECT_TRUE(drawer->bays().empty());
  EXPECT_TRUE(drawer->resilStates().empty());
}

TEST_F(SesBlock, FailedPartsMakeOneSummaryLineEach) {
  block.bypassCount = 4;
  block.bypasses[1].failed = 1;
  block.bypasses[3].failed = 1;
  block.powerSupplyCount = 1;
  block.powerSupplies[0].installed = 1;
  block.powerSupplies[0].failed = 1;
  decode();
  EXPECT_EQ(summary(), "Bypass 2 failure\r\nBypass 4 failure\r\nPower Supply 1 failure");
}

TEST_F(SesBlock, EveryKindOfPartReportsItsFailureAfterTheTemperature) {
  block.tempStatus = 2;
  block.fanCount = 3;
  block.fans[2] = {4, 1, 1, {}, w.text("fan vpd")};
  block.displayCount = 1;
  block.displays[0].installed = block.displays[0].failed = 1;
  block.displays[0].message = w.text("hello");
  block.controllerCount = 1;
  block.controllers[0].installed = block.controllers[0].failed = 1;
  const AttributeColl& attrs = decode();
  EXPECT_EQ(summary(), resourceText(12568) + "\r\nFan 3 failure\r\nDisplay 1 failure\r\n" +
                           "Controller 1 failure");
  EXPECT_EQ(value(attrs, "SDE_FANVPD_2"), "fan vpd");
  EXPECT_EQ(value(attrs, "SDE_FANSPEED_2"), "4");
  EXPECT_EQ(value(attrs, "SDE_FANVPD_0"), "<absent>") << "fan 0 is not installed";
  EXPECT_EQ(value(attrs, "SDE_DISPLAYMSG_0"), "hello");
  EXPECT_EQ(value(attrs, "SDE_CONTROLLERVPD_0"), "");
}

TEST_F(SesBlock, AnUninstalledPowerSupplyGivesNeitherDataNorFailure) {
  block.powerSupplyCount = 2;
  block.powerSupplies[0].failed = 1;
  block.powerSupplies[1].installed = 1;
  block.powerSupplies[1].vpd = w.text("psu 2");
  const AttributeColl& attrs = decode();
  EXPECT_EQ(value(attrs, "SDE_PWRVPD_0"), "<absent>");
  EXPECT_EQ(value(attrs, "SDE_PWRVPD_1"), "psu 2");
  EXPECT_EQ(summary(), "<absent>");
}

TEST_F(SesBlock, BypassElementsAndTheirPairs) {
  block.bypassCount = 3;
  for (int i = 0; i < 3; ++i) block.bypasses[i].installed = 1;
  block.bypasses[0].slot = 12;
  block.bypasses[1].slot = 3;
  block.bypasses[0].mode = 4;
  block.bypasses[2].state = 2;
  block.bypasses[2].vpd = w.text("third");
  const AttributeColl& attrs = decode();
  EXPECT_EQ(value(attrs, "SDE_BYPASSID_0"), "Connects to slot 12");
  EXPECT_EQ(value(attrs, "SDE_BYPASSMODE_0"), "4");
  EXPECT_EQ(value(attrs, "SDE_BYPASSVPD_2"), "third");
  EXPECT_EQ(value(attrs, "SDE_BYPASSSTATE_2"), "2");
  EXPECT_EQ(value(attrs, "SDE_BYPASSID_3"), "<absent>");
  // Modes 4 and 0 differ: the pair's mode is 1, so the element is resilient.
  EXPECT_EQ(drawer->resilStates(), (std::vector<ResiliencyState>{{1, 3}}));
}

TEST_F(SesBlock, APairsStateComesFromItsModesAndStates) {
  struct Case {
    int modeA, modeB, stateA, stateB;
    bool installedB;
    std::vector<ResiliencyState> expected;
  };
  const Case cases[] = {
      {2, 2, 0, 0, true, {{0, 3}}}, {0, 0, 1, 1, true, {{0, 3}}}, {0, 0, 1, 0, true, {{1, 3}}},
      {2, 0, 0, 0, true, {{1, 3}}}, {1, 1, 1, 1, true, {{1, 3}}}, {2, 2, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    block = emptyBlock(w);
    block.bypassCount = 2;
    block.bypasses[0] = {7, c.modeA, c.stateA, 0, 0, 0, 0, 1, {}, w.text("")};
    block.bypasses[1] = {3, c.modeB, c.stateB, 0, 0, 0, 0, c.installedB ? 1 : 0, {}, w.text("")};
    decode();
    EXPECT_EQ(drawer->resilStates(), c.expected)
        << c.modeA << c.modeB << c.stateA << c.stateB << c.installedB;
  }
}

TEST_F(SesBlock, BaysGiveTheirAttributesAndRecordsInOrder) {
  block.slotCount = 16;
  for (int i = 0; i < 16; ++i) block.slots[i] = {i % 4, 1, 1, 0, i == 0 ? 1 : 0, 0, 2, 3};
  const AttributeColl& attrs = decode();
  ASSERT_EQ(drawer->bays().size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(drawer->bays()[i].iContents, i % 4);
  EXPECT_EQ(drawer->bays()[0], (BayRecord{0, 1, 1, 0, 1, 0, 2, 3}));
  for (const char* name :
       {"SDE_BAYCONTENTS_0", "SDE_BAY_SWAP_01", "SDE_BAY_FAULT_01", "SDE_BAY_REMOVE_01",
        "SDE_BAY_IDENTIFY_01", "SDE_BAY_PREDICTFAILURE_01", "SDE_BAY_CABLETYPEA_01",
        "SDE_BAY_CABLETYPEB_01", "SDE_BAYCONTENTS_15", "SDE_BAY_CABLETYPEB_16"})
    EXPECT_NE(attrs.find(name), nullptr) << name;
  EXPECT_EQ(value(attrs, "SDE_BAY_IDENTIFY_01"), "1");
  EXPECT_EQ(value(attrs, "SDE_BAY_IDENTIFY_02"), "0");
  EXPECT_EQ(value(attrs, "SDE_BAYCONTENTS_3"), "3");
  EXPECT_EQ(attrs.find("SDE_BAYCONTENTS_16"), nullptr);
}

// Every bay's contents and fault are named for their own bay, as the event log names a change of
// them, and each contents code reads as its own text, the device code 3 too.
TEST_F(SesBlock, EveryBaysContentsAndFaultNameTheirOwnBayAndEachContentsCodeItsOwnText) {
  block.slotCount = 16;
  for (int i = 0; i < 16; ++i) block.slots[i] = {i % 4, 0, 1, 0, 0, 0, 0, 0};
  const AttributeColl& attrs = decode();
  for (int bay = 1; bay <= 16; ++bay) {
    SCOPED_TRACE(bay);
    const std::string number = std::to_string(bay);
    const Attribute* contents = attrs.find("SDE_BAYCONTENTS_" + std::to_string(bay - 1));
    const Attribute* fault =
        attrs.find("SDE_BAY_FAULT_" + std::string(bay < 10 ? "0" : "") + number);
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(fault, nullptr);
    EXPECT_EQ(contents->displayName(), "Bay " + number + " contents");
    EXPECT_EQ(fault->displayName(), "Bay " + number + " fault");
    EXPECT_EQ(contents->displayValue(),
              resourceText(static_cast<std::uint32_t>(12589 + (bay - 1) % 4)));
  }
  EXPECT_EQ(BayContentsAttribute(SDE_BAYCONTENTS_0, 3).displayValue(), "Device");
}

TEST_F(SesBlock, CountsBeyondTheArraysReadOnlyWhatTheBlockHolds) {
  block.slotCount = 20;
  block.bypassCount = 10;
  block.powerSupplyCount = 4000000000u;
  block.fanCount = 7;
  block.displayCount = 2;
  block.controllerCount = 2;
  for (auto& b : block.bypasses) b.installed = 1;
  const AttributeColl& attrs = decode();
  EXPECT_EQ(drawer->bays().size(), 16u);
  EXPECT_EQ(drawer->resilStates().size(), 4u);
  EXPECT_NE(attrs.find("SDE_BYPASSID_7"), nullptr);
  EXPECT_EQ(attrs.find("SDE_BYPASSID_8"), nullptr);
  EXPECT_EQ(attrs.find("SDE_BAYCONTENTS_16"), nullptr);
  EXPECT_EQ(value(attrs, "SDE_MAXSLOT"), "20") << "the count itself is reported as sent";
}

}  // namespace
