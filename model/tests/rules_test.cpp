// What the model's objects are by the rules file: identification, look-up by name, retyping and
// the texts of an object that has no rule.
#include <gtest/gtest.h>

#include <string>

#include "core/attrtypes.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/tests/helpers.h"
#include "mset/netimage.h"

namespace kovra {
namespace {

using namespace test;

constexpr int kVPD = 8;
constexpr int kOSType = 40;

const char* const kStanzas =
    "{\nCLASS = Host\nNAME = AixHost\nDESC = AIX Host\nALIAS = UnixHost\n"
    "IDPARM = RDE_OSType[AIX]\nATTRIB = RDE_OSType [AIX, Other]\nATTRIB = RDE_OSLevel [5]\n}\n"
    "{\nCLASS = Controller\nNAME = RA4\nDESC = RA4 Adapter\nALIAS = LoopAdapter\n"
    "IDPARM = RDE_VPD[RA4\\*]\nPORTS = 4\nSBUS = 1 & 2, 3 & 4\n"
    "ATTRIB = RDE_CacheSize [4, 8]\nATTRIB = RDE_SupportedRaid [None]\n}\n"
    "{\nCLASS = Bus\nNAME = Loop\nDESC = Serial Loop\n}\n"
    "{\nCLASS = Network\nNAME = Plain\nDESC = Plain Network\nALIAS = Net\n}\n"
    "{\nCLASS = Network\nNAME = Other\nDESC = Other Network\n}\n";

class Typed : public ::testing::Test {
 protected:
  Typed() { set.open(); }
  InstalledRules rules{kStanzas};
  NetworkImages set{NetworkImages::liveMode};
};

TEST_F(Typed, AnAdapterIsIdentifiedByItsAttributesAndAnswersFromItsRule) {
  ResourceId rid(1, 3, 0, "A1");
  IntController adapter(rid, set);
  adapter.setAttribute(std::make_unique<StringAttribute>(kVPD, "RA4-0042"));
  adapter.identifyRule();
  EXPECT_EQ(adapter.type(), "RA4 Adapter");
  EXPECT_EQ(adapter.ruleName(), "RA4");
  EXPECT_EQ(adapter.ruleClass(), "Controller");
  EXPECT_EQ(adapter.ruleNameAliases(), StringColl{"LoopAdapter"});
  EXPECT_TRUE(adapter.validate(true));
}

TEST_F(Typed, NoMatchingRuleLeavesAdapterAndHostUntypedWithoutRaising) {
  ResourceId rid(1, 3, 0, "A1");
  IntController adapter(rid, set);
  adapter.setAttribute(std::make_unique<StringAttribute>(kVPD, "XYZ"));
  EXPECT_EQ(raisedText([&] { adapter.identifyRule(); }), "");
  EXPECT_EQ(raisedText([&] { adapter.type(); }),
            "IntController " + adapter.uniqueId() + " does not have a type set (iRule == NULL)");
  EXPECT_EQ(raisedText([&] { adapter.ruleName(); }), kAssert + "iRule != NULL");

  // A host lacking the attribute its rule tests makes the rules engine raise; that is swallowed.
  Host* host = set.addHost("h1");
  EXPECT_EQ(raisedText([&] { host->identifyRule(); }), "");
  EXPECT_EQ(raisedText([&] { host->type(); }), "Host  does not have a type set (iRule == NULL)");
  host->setAttribute(std::make_unique<StringAttribute>(kOSType, "Linux"));
  EXPECT_EQ(raisedText([&] { host->identifyRule(); }), "");
  EXPECT_EQ(raisedText([&] { host->validate(true); }), kAssert + "iRule != NULL");
  host->setAttribute(std::make_unique<StringAttribute>(kOSType, "AIX"));
  host->identifyRule();
  EXPECT_EQ(host->type(), "AIX Host");
  EXPECT_EQ(host->ruleNameAliases(), StringColl{"UnixHost"});
}

TEST_F(Typed, RetypingAnAdapterResetsItsAttributesToTheRuleDefaults) {
  NetworkImages plan(NetworkImages::planMode);
  plan.open();
  auto* adapter = new IntController(plan);
  adapter->setSlotNumber(3);
  adapter->setAttribute(std::make_unique<StringAttribute>(kVPD, "old"));
  adapter->setType("RA4");
  EXPECT_EQ(adapter->type(), "RA4 Adapter");
  EXPECT_EQ(adapter->slotNumber(), 0);
  EXPECT_EQ(adapter->attributes().numberOfElements(), 2u);
  EXPECT_EQ(adapter->getAttribute(13), "4");  // the first value is the default
  EXPECT_EQ(adapter->getAttribute(20), "None");
  EXPECT_EQ(raisedText([&] { adapter->getAttribute(kVPD); }),
            "IntController " + adapter->uniqueId() + " does not have attribute 8");
  EXPECT_EQ(raisedText([&] { adapter->setType("Unknown Adapter"); }), "Controller Rule Not Found");
  EXPECT_EQ(adapter->type(), "RA4 Adapter");
  EXPECT_EQ(adapter->attributes().numberOfElements(), 2u);
}

TEST_F(Typed, RetypingAHostKeepsItsName) {
  Host* host = set.addHost("alpha");
  host->setType("AIX Host");
  EXPECT_EQ(host->type(), "AIX Host");
  EXPECT_EQ(host->getAttribute(5), "alpha");
  EXPECT_EQ(host->getAttribute(kOSType), "AIX");
  EXPECT_EQ(host->getAttribute(41), "5");
  EXPECT_EQ(host->attributes().numberOfElements(), 3u);
  EXPECT_EQ(raisedText([&] { host->setType("Nope"); }), "Host Rule Not Found");
  EXPECT_EQ(host->type(), "AIX Host");
}

TEST_F(Typed, ANetworkTakesTheFirstMatchingRuleOrOneByName) {
  Network* net = set.defaultNetwork();
  net->identifyRule();
  EXPECT_EQ(net->ruleName(), "Plain");
  EXPECT_EQ(net->ruleDesc(), "Plain Network");
  EXPECT_EQ(net->ruleClass(), "Network");
  EXPECT_EQ(net->ruleNameAliases(), StringColl{"Net"});
  EXPECT_TRUE(net->validate());
  net->setRuleByName("Other Network");  // by DESC
  EXPECT_EQ(net->ruleName(), "Other");
  EXPECT_EQ(raisedText([&] { net->setRuleByName("Missing"); }), "Network Rule Not Found");
  EXPECT_EQ(net->ruleName(), "Other");
  EXPECT_EQ(net->whatRuleAmI()->name, "Plain");
}

TEST(Untyped, WithoutRulesANetworkHasNoRuleAndCannotLookOneUp) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  Network* net = set.defaultNetwork();
  net->identifyRule();
  EXPECT_EQ(net->rule(), nullptr);
  EXPECT_EQ(raisedText([&] { net->whatRuleAmI(); }), kAssert + "NetworkImages::rules() != NULL");
  EXPECT_EQ(raisedText([&] { net->setRuleByName("Plain"); }),
            kAssert + "NetworkImages::rules() != NULL");
  EXPECT_EQ(raisedText([&] { net->ruleDesc(); }), kAssert + "iRule != NULL");
  EXPECT_EQ(raisedText([&] { NetworkImages::cableTypes(); }), kAssert + "iRules != NULL");
}

TEST_F(Typed, ABusIsIdentifiedOnlyThroughItsConnections) {
  NetworkImages plan(NetworkImages::planMode);
  plan.open();
  Network* net = plan.defaultNetwork();
  auto* bus = new Bus(net);
  bus->identifyRule();
  EXPECT_EQ(raisedText([&] { bus->ruleName(); }), kAssert + "iRule != NULL");
  bus->whatRuleAmI(true);  // no connection: nothing to do
  auto* adapter = new IntController(plan);
  auto* disk = new PhysicalDisk(plan);
  bus->addConnection(adapter->makeConnection(1, disk, 1));
  bus->identifyRule();
  EXPECT_EQ(bus->ruleName(), "Loop");
  EXPECT_EQ(bus->ruleClass(), "Bus");
  EXPECT_TRUE(bus->validate(false));
  bus->iRuleName = "Serial Loop";
  bus->setRule(false);
  EXPECT_EQ(bus->ruleName(), "Loop");
  bus->iRuleName = "nothing";
  bus->setRule(false);
  EXPECT_EQ(raisedText([&] { bus->ruleName(); }), kAssert + "iRule != NULL");
  // The adapter's port answers the bus of its connection to the rules.
  EXPECT_EQ(adapter->rulePortBus(1), bus);
  EXPECT_EQ(adapter->rulePortBus(2), nullptr);
  EXPECT_FALSE(adapter->rulePortConnected(2));
  EXPECT_EQ(raisedText([&] { adapter->rulePortConnected(5); }),
            kAssert + "!(portNumber > iPorts.numberOfElements() || portNumber == 0)");
}

}  // namespace
}  // namespace kovra
