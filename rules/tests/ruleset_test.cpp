#include "rules/ruleset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakemodel.h"
#include "rulefile.h"
#include "rules/plandef.h"

using testfile::load;
using Texts = std::vector<std::string>;

namespace {

std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const IException& e) {
    return e.text();
  }
  return "(no error)";
}

TEST(RuleLookup, FindsByDescThenNameRuleByRule) {
  auto rules = load(
      "{\nCLASS = Controller\nNAME = Beta\nDESC = Alpha adapter\n}\n"
      "{\nCLASS = Controller\nNAME = Alpha\nDESC = Beta\n}\n"
      "{\nCLASS = Controller\nNAME = Gamma\nDESC = Alpha adapter\nALIAS = Delta\n}\n");
  const auto& c = rules->controllerRules();
  EXPECT_EQ(rules->findControllerRule("Beta"), c[0].get());  // NAME of an earlier rule wins
  EXPECT_EQ(rules->findControllerRule("Alpha adapter"), c[0].get());
  EXPECT_EQ(rules->findControllerRule("Alpha"), c[1].get());
  EXPECT_EQ(rules->findControllerRule("Gamma"), c[2].get());
  for (const char* text : {"Delta", "alpha", " Alpha", "Alpha ", ""})
    EXPECT_EQ(errorOf([&] { rules->findControllerRule(text); }), "Controller Rule Not Found")
        << text;
  EXPECT_EQ(rules->controllerTypes(), (Texts{"Alpha adapter", "Beta", "Alpha adapter"}));
}

TEST(RuleLookup, EachKindHasItsOwnNotFoundText) {
  auto rules = load("{\nCLASS = Host\nDESC = h\n}\n");
  EXPECT_EQ(errorOf([&] { rules->findNetworkRule("h"); }), "Network Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findLogicalDiskRule("h"); }), "Logical Disk Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findBusRule("h"); }), "Bus Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findControllerRule("h"); }), "Controller Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findConnectionRule("h"); }), "Connection Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findDrawerRule("h"); }), "Drawer Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findPhysicalDiskRule("h"); }), "Physical Disk Rule Not Found");
  EXPECT_EQ(rules->findHostRule("h"), rules->hostRules()[0].get());
  EXPECT_TRUE(rules->drawerTypes().empty());
}

TEST(RuleLookup, EmptyTextFindsTheFirstRuleWithoutDesc) {
  auto rules =
      load("{\nCLASS = LogicalDisk\nNAME = n\nDESC = a\n}\n{\nCLASS = LogicalDisk\nNAME = m\n}\n");
  EXPECT_EQ(rules->findLogicalDiskRule(""), rules->logicalDiskRules()[1].get());
  EXPECT_EQ(rules->logicalDiskTypes(), (Texts{"a", ""}));
}

TEST(RuleLookup, CableCategoriesAndTypes) {
  auto rules = load(
      "{\nCLASS = Connection\nDESC = a1\nCATEGORY = A\n}\n"
      "{\nCLASS = Connection\nDESC = b1\nCATEGORY = B\n}\n"
      "{\nCLASS = Connection\nDESC = a2\nCATEGORY = A\n}\n"
      "{\nCLASS = Connection\nDESC = none\n}\n"
      "{\nCLASS = Connection\nDESC = b2\nCATEGORY = B\n}\n");
  EXPECT_EQ(rules->connectionCategories(), (Texts{"A", "B", ""}));
  EXPECT_EQ(rules->connectionTypes("A"), (Texts{"a1", "a2"}));
  EXPECT_EQ(rules->connectionTypes(""), (Texts{"none"}));
  EXPECT_TRUE(rules->connectionTypes("C").empty());
  EXPECT_EQ(rules->connectionTypes(), (Texts{"a1", "b1", "a2", "none", "b2"}));
}

TEST(RuleAttributes, ValuesByTypeAndAttributeName) {
  auto rules = load(
      "{\nCLASS = Controller\nNAME = RA\nDESC = RAID Adapter\n"
      "ATTRIB = RDE_CacheSize [0, 4]\nATTRIB = Empty [x]\n}\n");
  EXPECT_EQ(rules->controllerAttributeValues("RAID Adapter", "RDE_CacheSize"), (Texts{"0", "4"}));
  EXPECT_EQ(rules->controllerAttributeValues("RA", "RDE_CacheSize"), (Texts{"0", "4"}));
  EXPECT_EQ(errorOf([&] { rules->controllerAttributeValues("RB", "RDE_CacheSize"); }),
            "Controller Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->controllerAttributeValues("RA", "rde_cachesize"); }),
            "This device does not have attribute rde_cachesize");
  const ControllerRule& c = *rules->controllerRules()[0];
  EXPECT_TRUE(c.hasAttribute("Empty"));
  EXPECT_FALSE(c.hasAttribute("None"));
  EXPECT_EQ(c.attribute("RDE_CacheSize")->defaultValue(), "0");
  RuleAttribute empty("RDE_Name");
  EXPECT_EQ(errorOf([&] { empty.defaultValue(); }),
            "Attribute RDE_Name does not contain a default value");
}

TEST(DrawerRuleQueries, ValidDevicesByKind) {
  auto rules = load(
      "{\nCLASS = Drawer\nVALIDDEVICES = PhysicalDisk Blank\nVALIDDEVICES = EmptyDevice Host\n}\n"
      "{\nCLASS = Drawer\nVALIDDEVICES = physicaldisk\n}\n");
  const DrawerRule& d = *rules->drawerRules()[0];
  EXPECT_TRUE(d.isValidDevice(6));
  EXPECT_TRUE(d.isValidDevice(19));
  EXPECT_TRUE(d.isValidDevice(20));
  EXPECT_FALSE(d.isValidDevice(8));
  EXPECT_FALSE(d.isValidDevice(11));  // a host, even though the list names it
  EXPECT_FALSE(rules->drawerRules()[1]->isValidDevice(6));
}

TEST(DrawerRuleQueries, ConnectionToAnswersBothEndsOfTheFirstPair) {
  auto rules = load(
      "{\nCLASS = Drawer\nCONNECTIONS = P1-S1:1 S1:2-S2:1 S2:2-P2\n"
      "CONNECTIONS = S1:1-S3:1 S3:2-S3:2\n}\n{\nCLASS = Drawer\n}\n");
  const DrawerRule& d = *rules->drawerRules()[0];
  using P = DrawerPort;
  EXPECT_EQ(d.connectionTo(P(P::drawerSlot, 1, 1)), P(P::drawerExternal, 1, 0));
  EXPECT_EQ(d.connectionTo(P(P::drawerExternal, 1, 9)), P(P::drawerSlot, 1, 1));
  EXPECT_EQ(d.connectionTo(P(P::drawerSlot, 2, 1)), P(P::drawerSlot, 1, 2));
  EXPECT_EQ(d.connectionTo(P(P::drawerExternal, 2, 0)), P(P::drawerSlot, 2, 2));
  EXPECT_EQ(d.connectionTo(P(P::drawerSlot, 3, 1)), P(P::drawerSlot, 1, 1));
  EXPECT_EQ(d.connectionTo(P(P::drawerSlot, 3, 2)), P(P::drawerSlot, 3, 2));
  EXPECT_EQ(errorOf([&] { d.connectionTo(P(P::drawerSlot, 1, 3)); }),
            "No 'ConnectionTo' information for Port : Slot1:3");
  EXPECT_EQ(errorOf([&] { d.connectionTo(P(P::drawerExternal, 5, 0)); }),
            "No 'ConnectionTo' information for Port : Port5:");
  EXPECT_EQ(errorOf([&] { rules->drawerRules()[1]->connectionTo(P(P::drawerSlot, 1, 1)); }),
            "No 'ConnectionTo' information for Port : Slot1:1");
}

const char* const kIdentifyRules =
    "{\nCLASS = Controller\nNAME = Fast\nIDPARM = RDE_VPD[fast]\n}\n"
    "{\nCLASS = Controller\nNAME = Any\n}\n"
    "{\nCLASS = Controller\nNAME = Never\n}\n"
    "{\nCLASS = Drawer\nNAME = Plain\n}\n"
    "{\nCLASS = Drawer\nNAME = Ses\nSESENABLED = 1\nIDPARM = SDE_PRODID[X]\n}\n"
    "{\nCLASS = Network\nNAME = ByParm\nIDPARM = A[1]\n}\n"
    "{\nCLASS = Network\nNAME = Shared\nIDCONNECTION = Any.1:2-N[]\n}\n"
    "{\nCLASS = Connection\nNAME = Typed\nIDPARM = A[1]\n}\n"
    "{\nCLASS = Connection\nNAME = Cable\n}\n";

TEST(Identification, FirstFittingRuleInFileOrderWins) {
  auto rules = load(kIdentifyRules);
  fake::Controller fast, other;
  fast.attrs.values["RDE_VPD"] = "fast";
  EXPECT_EQ(rules->findRule(fast)->name, "Fast");
  EXPECT_EQ(rules->findRule(other)->name, "Any");
  EXPECT_EQ(rules->findRule(fake::Connection())->name, "Cable");
}

TEST(Identification, DrawersNeedEnclosureServices) {
  auto rules = load(kIdentifyRules);
  fake::Drawer drawer;
  drawer.attrs.values["SDE_PRODID"] = "X";
  EXPECT_EQ(rules->findRule(drawer)->name, "Ses");
  drawer.attrs.values["SDE_PRODID"] = "Y";
  EXPECT_EQ(errorOf([&] { rules->findRule(drawer); }), "Drawer Rule Not Found");
}

TEST(Identification, NetworksIdentifyThroughConnectionsAndMayFindNothing) {
  auto rules = load(kIdentifyRules);
  fake::Controller a1{"Any"}, a2{"Any"};
  fake::Network net;
  EXPECT_EQ(rules->findRule(net), nullptr);
  net.controllers = {&a1, &a2};
  EXPECT_EQ(rules->findRule(net)->name, "Shared");
  EXPECT_EQ(load("")->findRule(net), nullptr);
}

TEST(Identification, EmptyKindsThrowTheirTexts) {
  auto rules = load("");
  EXPECT_EQ(errorOf([&] { rules->findRule(fake::Controller()); }), "Controller Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findRule(fake::Host()); }), "Host Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findRule(fake::Bus()); }), "Bus Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findRule(fake::LogicalDisk()); }), "Logical Disk Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findRule(fake::PhysicalDisk()); }),
            "Physical Disk Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findRule(fake::Connection()); }), "Connection Rule Not Found");
  EXPECT_EQ(errorOf([&] { rules->findRule(fake::Drawer()); }), "Drawer Rule Not Found");
}

TEST(Identification, ExceptionsOfTheEvaluationEndTheSearch) {
  auto rules = load("{\nCLASS = Host\nIDPARM = A[1]\n}\n{\nCLASS = Host\nNAME = Any\n}\n");
  fake::Host host;  // lacks A
  EXPECT_THROW(rules->findRule(host), INotContainsKeyException);
}

TEST(Validation, FlagSelectsTheExpressions) {
  auto rules = load(
      "{\nCLASS = Controller\nNAME = C\nIDCONNECTION = Loop.1:1[]\nVALIDPARM = A[1]\n}\n"
      "{\nCLASS = Bus\nNAME = Loop\n}\n"
      "{\nCLASS = Controller\nNAME = V\nVALIDCONNECTION = Loop.1:1[]\n}\n"
      "{\nCLASS = Bus\nNAME = B\nVALIDPARM = A[1]\nIDPARM = Z[9]\n}\n"
      "{\nCLASS = Network\nNAME = N\nVALIDPARM = A[1]\n}\n"
      "{\nCLASS = Host\nNAME = Free\n}\n");
  const ControllerRule& c = *rules->controllerRules()[0];
  fake::Controller adapter;
  fake::Bus loop{"Loop"};
  // IDCONNECTION fails (no bus), VALIDPARM holds.
  adapter.attrs.values["A"] = "1";
  EXPECT_EQ(c.validate(adapter, 0), 0);
  EXPECT_EQ(c.validate(adapter, 1), 1);
  EXPECT_EQ(c.validate(adapter, 2), 1);
  // IDCONNECTION holds, VALIDPARM fails.
  adapter.connect(1, &loop);
  adapter.attrs.values["A"] = "2";
  EXPECT_EQ(c.validate(adapter, 0), 1);
  EXPECT_EQ(c.validate(adapter, 1), 0);
  const ControllerRule& v = *rules->controllerRules()[1];
  EXPECT_EQ(v.validate(adapter, 2), 1);
  adapter.connect(2, &loop);
  EXPECT_EQ(v.validate(adapter, 0), 0);
  // Without a flag: VALIDPARM and VALIDCONNECTION only, never IDPARM.
  fake::Bus bus;
  bus.attrs.values["A"] = "1";
  EXPECT_EQ(rules->busRules()[1]->validate(bus), 1);
  EXPECT_EQ(rules->networkRules()[0]->validate(fake::Network()), 0);
  EXPECT_EQ(rules->hostRules()[0]->validate(fake::Host(), 1), 1);
  EXPECT_EQ(rules->hostRules()[0]->identifies(fake::Host()), 1);
}

struct Choices : ChoiceControl {
  Texts items{"stale"};
  void removeAll() override { items.clear(); }
  void addAsLast(const std::string& text) override { items.push_back(text); }
};

TEST(PlanningDefaults, StartWithTheFirstTypeOfEachKind) {
  auto rules = load(
      "{\nCLASS = Controller\nNAME = LA\nDESC = Loop Adapter\n"
      "ATTRIB = RDE_CacheSize [0, 4]\nATTRIB = RDE_SupportedRaid [4, 5, 16]\n}\n"
      "{\nCLASS = Controller\nNAME = RA\nDESC = RAID Adapter\n"
      "ATTRIB = RDE_SupportedRaid [5, 1, 5]\n}\n"
      "{\nCLASS = Host\nDESC = Server\n}\n");
  PlanningDefaults defaults(*rules);
  EXPECT_EQ(defaults.diskType(), "");
  EXPECT_EQ(defaults.adapterType(), "Loop Adapter");
  EXPECT_EQ(defaults.hostType(), "Server");

  defaults.setAdapterType("RA");
  EXPECT_EQ(defaults.adapterType(), "RA");
  EXPECT_EQ(errorOf([&] { defaults.setAdapterType("XX"); }), "Controller Rule Not Found");
  EXPECT_EQ(defaults.adapterType(), "RA");
  EXPECT_EQ(errorOf([&] { defaults.setDiskType("XX"); }), "Physical Disk Rule Not Found");
  EXPECT_EQ(errorOf([&] { defaults.setHostType("XX"); }), "Host Rule Not Found");

  Choices choices;
  defaults.fillAdapterTypes(choices);
  EXPECT_EQ(choices.items, (Texts{"Loop Adapter", "RAID Adapter"}));
  defaults.fillCacheSizes(choices, "LA");
  EXPECT_EQ(choices.items, (Texts{"0", "4"}));
  EXPECT_THROW(defaults.fillCacheSizes(choices, "RA"), IException);
  EXPECT_EQ(choices.items, (Texts{"0", "4"}));  // untouched by the failure
  EXPECT_EQ(defaults.supportedRaidText("LA"), "4, 5, 16");
  EXPECT_EQ(defaults.supportedRaidText("RA"), "5, 1, 5");
  defaults.fillDiskTypes(choices);
  EXPECT_TRUE(choices.items.empty());
}

}  // namespace
