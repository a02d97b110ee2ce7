#include "rules/connexpr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fakemodel.h"
#include "platform/exception.h"
#include "rules/namtable.h"
#include "rules/rulerr.h"
#include "rules/ruleset.h"

namespace {

RuleNameTable table() {
  RuleNameTable t;
  for (const char* n : {"Loop", "Loop2", "Loop3"}) t.add(n, "Bus");
  for (const char* n : {"Adapter", "Adapter2", "AnyAdapter"}) t.add(n, "Controller");
  for (const char* n : {"Disk", "Disk2"}) t.add(n, "PhysicalDisk");
  t.add("Host", "Host");
  t.add("Array", "LogicalDisk");
  t.add("Cable", "Connection");
  t.add("Net", "Network");
  t.add("Enclosure", "Drawer");
  return t;
}

std::unique_ptr<RuleConnectionExpression> parse(const std::string& value, int line = 3) {
  return RuleSet::parseConnectionExpression("IDCONNECTION = " + value, table(), line);
}

std::unique_ptr<RuleTermExpression> term(const std::string& text) {
  return kovra::parseConnectionTerm(text, table());
}

bool isRulesFileError(const std::function<void()>& f) {
  try {
    f();
  } catch (const IException& e) {
    return kovra::isRulesFileError(e);
  }
  return false;
}

std::vector<int> members(const RuleNumberSet& set, int from = -5, int to = 120) {
  std::vector<int> out;
  for (int i = from; i <= to; ++i)
    if (set.contains(i)) out.push_back(i);
  return out;
}

std::vector<int> upTo(int low, int high) {
  std::vector<int> v;
  for (int i = low; i <= high; ++i) v.push_back(i);
  return v;
}

std::string shape(const RuleConnectionNode& n) {
  if (auto* t = dynamic_cast<const RuleTermExpression*>(&n)) return t->ruleName;
  auto& op = dynamic_cast<const RuleOperatorExpression&>(n);
  std::string s = "(";
  s += op.operatorCode == 0 ? "&" : op.operatorCode == 1 ? "^" : "|";
  for (const auto& c : op.children) s += " " + shape(*c);
  return s + ")";
}

TEST(ConnectionTerm, ReadsNameCountsAndClass) {
  auto t = term(" Loop . 1 : 2 [ ] ");
  EXPECT_EQ(t->ruleName, "Loop");
  EXPECT_EQ(t->ruleClass, "Bus");
  EXPECT_NE(dynamic_cast<RuleBusTerm*>(t.get()), nullptr);
  EXPECT_EQ(members(t->multiplicity), (std::vector<int>{1}));
  EXPECT_EQ(members(t->total), (std::vector<int>{2}));
  EXPECT_EQ(t->portCondition, nullptr);
  EXPECT_NE(dynamic_cast<RulePhysicalDiskTerm*>(term("Disk.1:1[]").get()), nullptr);
  EXPECT_NE(dynamic_cast<RuleConnectionTerm*>(term("Cable.1:1[]").get()), nullptr);
  EXPECT_NE(dynamic_cast<RuleControllerTerm*>(term("Adapter.1:1[]").get()), nullptr);
  EXPECT_NE(dynamic_cast<RuleHostTerm*>(term("Host.1:1[]").get()), nullptr);
  EXPECT_NE(dynamic_cast<RuleLogicalDiskTerm*>(term("Array.1:1[]").get()), nullptr);
  EXPECT_NE(dynamic_cast<RuleNetworkTerm*>(term("Net.1:1[]").get()), nullptr);
}

TEST(ConnectionTerm, ReadsNumberLists) {
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"", {0}},          {"N", upTo(0, 100)}, {"n", upTo(0, 100)},  {"2-N", upTo(2, 100)},
      {"-3", upTo(0, 3)}, {"5-2", {}},         {"1,3-4", {1, 3, 4}}, {"1,", {0, 1}},
      {"N5", {0}},        {"n-2", upTo(0, 2)}, {"1--3", {}},
  };
  for (const auto& [text, values] : cases)
    EXPECT_EQ(members(term(std::string("Loop.") + text + ":1[]")->multiplicity), values) << text;
  EXPECT_EQ(members(term("Loop.1:0-N[]")->total), upTo(0, 100));
  EXPECT_FALSE(term("Loop.1:0-N[]")->total.contains(101));
}

TEST(ConnectionTerm, ReadsPortLists) {
  auto set = term("Loop.1:1[1+2]");
  auto* s = dynamic_cast<RulePortSet*>(set->portCondition.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ports, (std::vector<std::int32_t>{1, 2}));

  auto choice = term("Loop.1:1[1+2,3+4]");
  auto* c = dynamic_cast<RulePortChoice*>(choice->portCondition.get());
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_EQ(c->items[1]->ports, (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(c->mode, 2);

  auto trailing = term("Loop.1:1[1+2,]");
  auto* t = dynamic_cast<RulePortChoice*>(trailing->portCondition.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->items[1]->ports, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(term("Loop.1:1[   ]")->portCondition, nullptr);
  auto negative = term("Loop.1:1[-1+n]");
  EXPECT_EQ(dynamic_cast<RulePortSet*>(negative->portCondition.get())->ports,
            (std::vector<std::int32_t>{-1, 0}));
}

TEST(ConnectionTerm, RefusesMalformedTermsWithTheRulesFileError) {
  for (const char* text :
       {"Loop1:1[]", " .1:1[]", "Loop.1[]", "Loop.1:1", "Loop.1:1[", "Loop.1:1]", "Loop.x:1[]",
        "Loop.1+2:1[]", "Loop.1:1[a]", "Nobody.1:1[]", "Enclosure.1:1[]", "Loop:1.1[]",
        "Loop.1[:1]", "Loop.1:1]x[", "loop.1:1[]", "Loop.0-20000:1[]", "Loop.1:0-2000000000[]"}) {
    EXPECT_TRUE(isRulesFileError([&] { term(text); })) << text;
  }
}

TEST(ConnectionExpression, BuildsTreesWithTheLaterOperandFirst) {
  EXPECT_EQ(shape(parse("Loop.1:1[] & Loop2.1:1[]")->root()), "(& Loop2 Loop)");
  EXPECT_EQ(shape(parse("Loop.1:1[] | Loop2.1:1[] & Loop3.1:1[]")->root()),
            "(| Loop (& Loop3 Loop2))");
  EXPECT_EQ(shape(parse("(Loop.1:1[] | Loop2.1:1[]) & Loop3.1:1[]")->root()),
            "(& Loop3 (| Loop2 Loop))");
  EXPECT_EQ(shape(parse("(Loop.1:1[])")->root()), "Loop");
  EXPECT_EQ(shape(parse("(Loop.1:1[] & Loop2.1:1[]")->root()), "(& Loop2 Loop)");
  EXPECT_EQ(shape(parse("Loop.1:1[] Loop2.1:1[]")->root()), "Loop");
  EXPECT_EQ(shape(parse("Loop.1:1[] Loop2.1:1[] & Loop3.1:1[]")->root()), "(& Loop3 Loop2)");
}

TEST(ConnectionExpression, PortListOperatorsBetweenBracketsArePlusAndComma) {
  auto e = parse("Loop.1:1[1&2|3]");
  auto& t = dynamic_cast<const RuleTermExpression&>(e->root());
  auto* c = dynamic_cast<const RulePortChoice*>(t.portCondition.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->items[0]->ports, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(c->items[1]->ports, (std::vector<std::int32_t>{3}));
  EXPECT_THROW(parse("Loop.1:1[1^2]"), IEmptyException);
}

TEST(ConnectionExpression, RefusesUnbalancedTextWithTheRightErrors) {
  EXPECT_TRUE(isRulesFileError([] { parse("Loop.1:1[[]"); }));
  EXPECT_TRUE(isRulesFileError([] { parse("(Loop.1:1[]"); }));
  try {
    parse("Loop.1:1[] & (Loop2.1:1[]", 44);
    FAIL();
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), "Rule Input File is Corrupt.  Expected a '(' on line 44.");
  }
  try {
    parse("((Loop.1:1[] | Loop2.1:1[])) & Loop3.1:1[]", 45);
    FAIL();
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), "Rule Input File is Corrupt.  Expected a ')' on line 45.");
  }
  EXPECT_THROW(parse("Loop.1:1[] & & Loop2.1:1[]"), IEmptyException);
}

TEST(ConnectionExpression, CollectsMatchListsWhenParsed) {
  auto e = parse("Loop.1:1[] & Adapter.1:1[] & Loop2.1:1[] | Loop.2:2[]");
  ASSERT_EQ(e->matchLists().size(), 2u);
  // Depth first, children in order: the last "|" first visits Loop.2:2, then the "&" chain.
  EXPECT_EQ(e->matchLists()[0]->kindCode(), 5);
  EXPECT_EQ(e->matchLists()[0]->names, (std::vector<std::string>{"Loop", "Loop2"}));
  EXPECT_EQ(e->matchLists()[1]->kindCode(), 3);
  EXPECT_EQ(e->matchLists()[1]->names, (std::vector<std::string>{"Adapter"}));
  fake::Network net;
  e->evaluate(net);
  e->evaluate(net);
  EXPECT_EQ(e->matchLists().size(), 2u);
  EXPECT_EQ(e->matchLists()[0]->names.size(), 2u);
}

// An adapter whose ports 1 and 2 are joined to one bus and 3 and 4 are free.
struct AdapterOnOneLoop : ::testing::Test {
  AdapterOnOneLoop() {
    adapter.connect(1, &loop);
    adapter.connect(2, &loop);
  }
  fake::Bus loop{"Loop"};
  fake::Controller adapter{"Adapter"};
};

TEST_F(AdapterOnOneLoop, BusTermCountsPortsAndChecksPortLists) {
  const std::pair<const char*, int> cases[] = {
      {"Loop.2:2[]", 1},  {"Loop.1:2[]", 0},        {"Loop.2:1[]", 0},      {"Loop.2:2[1+2]", 1},
      {"Loop.2:2[1]", 0}, {"Loop.2:2[3+4,1+2]", 1}, {"Loop.2:2[1+2+3]", 0},
  };
  for (const auto& [text, result] : cases)
    EXPECT_EQ(parse(text)->evaluate(adapter), result) << text;
  // A term whose rule matches no bus holds exactly when its totals allow 0.
  EXPECT_EQ(term("Loop2.N:0[]")->evaluate(adapter), 1);
  EXPECT_EQ(term("Loop2.N:1-N[]")->evaluate(adapter), 0);
}

TEST_F(AdapterOnOneLoop, PortNumbersOutsideTheAdapterFailInTheModel) {
  EXPECT_THROW(parse("Loop.2:2[0+1+2]")->evaluate(adapter), IAssertionFailure);
  EXPECT_THROW(parse("Loop.2:2[1+2+5]")->evaluate(adapter), IAssertionFailure);
}

TEST_F(AdapterOnOneLoop, BusMatchListRefusesABusNoTermNames) {
  fake::Bus other{"Loop3"};
  adapter.connect(3, &other);
  EXPECT_EQ(parse("Loop.2:2[]")->evaluate(adapter), 0);
  EXPECT_EQ(parse("Loop.2:2[] | Loop3.0-N:0-N[]")->evaluate(adapter), 1);
  // A related bus of another class is not the Bus list's business.
  other.id.cls = "Other";
  EXPECT_EQ(parse("Loop.2:2[]")->evaluate(adapter), 1);
}

TEST_F(AdapterOnOneLoop, AliasesNameObjectsToo) {
  loop.id.name = "SomethingElse";
  loop.id.aliases = {"x", "Loop"};
  EXPECT_EQ(parse("Loop.2:2[1+2]")->evaluate(adapter), 1);
}

TEST(ConnectionExpression, ConstantAnswersOfTermsOnKindsTheyDoNotWalk) {
  fake::Host host;
  fake::Drawer drawer;
  fake::PhysicalDisk disk;
  fake::Connection cable;
  EXPECT_EQ(parse("Adapter.1:1[] & Net.1:1[]")->evaluate(host), 1);
  EXPECT_EQ(parse("Adapter.1:1[] ^ Net.1:1[]")->evaluate(host), 0);
  EXPECT_EQ(parse("Loop.0:0[] | Net.1:1[]")->evaluate(host), 0);  // the Bus list refuses a host
  for (const char* text :
       {"Adapter.1:1[]", "Net.1:1[]", "Loop.0:0[]", "Disk.0:0[]", "Cable.0:0[]"}) {
    EXPECT_EQ(parse(text)->evaluate(drawer), 0) << text;
    EXPECT_EQ(parse(text)->evaluate(disk), 0) << text;
    EXPECT_EQ(parse(text)->evaluate(cable), 0) << text;
  }
  fake::Network net;
  EXPECT_EQ(parse("Array.0:0[]")->evaluate(net), 0);
  EXPECT_EQ(parse("Array.0:0[]")->evaluate(host), 0);
}

TEST(ConnectionExpression, NetworkTermsWalkBusesHostsAndAdapters) {
  fake::Bus b1{"Loop"}, b2{"Loop"};
  fake::Host h1{"Host"};
  fake::Controller a1{"Adapter"}, a2{"Adapter2"};
  fake::Network net;
  net.buses = {&b1, &b2};
  net.hosts = {&h1};
  net.controllers = {&a1, &a2};
  EXPECT_EQ(parse("Loop.1:2[]")->evaluate(net), 1);
  EXPECT_EQ(parse("Loop.2:2[]")->evaluate(net), 0);
  EXPECT_EQ(parse("Host.1:1[]")->evaluate(net), 1);
  EXPECT_EQ(parse("Adapter.1:1[] & Adapter2.1:1[]")->evaluate(net), 1);
  // Adapter2 is named by no term: the Controller list refuses the network.
  EXPECT_EQ(parse("Adapter.1:1[]")->evaluate(net), 0);
  b2.id.name = "Loop2";
  EXPECT_EQ(parse("Loop.1:1[]")->evaluate(net), 0);
  EXPECT_EQ(parse("Loop.1:1[] & Loop2.0-N:0-N[]")->evaluate(net), 1);
}

TEST(ConnectionExpression, BusAndLogicalDiskTermsCountDevices) {
  fake::Controller a{"Adapter"};
  fake::PhysicalDisk d1{"Disk"}, d2{"Disk"};
  fake::Bus loop{"Loop"};
  loop.join(&a, &d1);
  loop.join(&d1, &d2);
  loop.join(&d2, &a);
  EXPECT_EQ(parse("Adapter.2:2[] & Disk.2:4[]")->evaluate(loop), 1);
  EXPECT_EQ(parse("Adapter.1:1[] & Disk.2:4[]")->evaluate(loop), 0);
  EXPECT_EQ(parse("Cable.0:0[] | Adapter.2:2[]")->evaluate(loop), 1);
  EXPECT_EQ(parse("Cable.0:0[] & Adapter.2:2[]")->evaluate(loop), 0);

  fake::LogicalDisk array;
  array.disks = {&d1, &d2};
  array.controllers = {&a};
  d1.connect(1, &loop);
  d1.connect(2, &loop);
  d2.connect(1, &loop);
  EXPECT_EQ(parse("Disk.1:2[]")->evaluate(array), 1);
  EXPECT_EQ(parse("Adapter.1:1[]")->evaluate(array), 1);
  EXPECT_EQ(parse("Loop.3:3[]")->evaluate(array), 1);
  EXPECT_EQ(parse("Cable.0:0[] | Disk.1:2[]")->evaluate(array), 1);
}

TEST(ConnectionExpression, AnObjectWithoutARuleEndsTheEvaluation) {
  fake::Bus loop{"Loop"};
  fake::PhysicalDisk unknown;
  unknown.id.hasRule = false;
  fake::Controller a{"Adapter"};
  loop.join(&a, &unknown);
  EXPECT_THROW(parse("Adapter.1:1[]")->evaluate(loop), IAssertionFailure);
}

TEST(ConnectionExpression, XorHoldsForAnOddNumberOfTerms) {
  fake::Network net;
  fake::Host h{"Host"};
  net.hosts = {&h};
  // Host.1:1 holds; Host.2:2 does not.
  const std::pair<const char*, int> cases[] = {
      {"Host.2:2[] ^ Host.2:2[] ^ Host.2:2[]", 0},
      {"Host.1:1[] ^ Host.2:2[] ^ Host.2:2[]", 1},
      {"Host.1:1[] ^ Host.1:1[] ^ Host.2:2[]", 0},
      {"Host.1:1[] ^ Host.1:1[] ^ Host.1:1[]", 1},
  };
  for (const auto& [text, result] : cases) EXPECT_EQ(parse(text)->evaluate(net), result) << text;
}

}  // namespace
