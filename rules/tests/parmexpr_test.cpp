#include "rules/parmexpr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakemodel.h"
#include "platform/exception.h"
#include "rules/rulerr.h"
#include "rules/ruleset.h"

namespace {

std::unique_ptr<RuleParmExpression> parse(const std::string& value, int line = 4) {
  return RuleSet::parseParmExpression("IDPARM = " + value, line);
}

// The tree as text: terms as name[value], operators as (op a b) over their operands in order.
std::string shape(const RuleParmExpression& e) {
  if (auto* t = dynamic_cast<const RuleParmTerm*>(&e))
    return t->attributeName + "[" + t->attributeValue + "]";
  auto& op = dynamic_cast<const RuleParmOperator&>(e);
  std::string s = "(";
  s += op.operatorCode == 0 ? "&" : op.operatorCode == 1 ? "^" : "|";
  for (const auto& operand : op.operands) s += " " + shape(*operand);
  return s + ")";
}

TEST(ParmExpression, BuildsTreesWithTheLaterOperandFirst) {
  const std::pair<const char*, const char*> cases[] = {
      {"A[1] & B[2] | C[3]", "(| C[3] (& B[2] A[1]))"},
      {"(A[1] | B[2]) & C[3]", "(& C[3] (| B[2] A[1]))"},
      {"A [ 1 ]", "A[1]"},
      {"(A[1])", "A[1]"},
      {"A[1] B[2]", "A[1]"},
      {"A[x (y)] & B[2]", "(& B[2] A[x  y])"},
      {"A[1] B[2] & C[3]", "(& C[3] B[2])"},
      {"A[1]=2", "A[1]"},
      {"Name With Blank[Value With  Blanks]", "Name With Blank[Value With  Blanks]"},
  };
  for (const auto& [text, tree] : cases) EXPECT_EQ(shape(*parse(text)), tree) << text;
}

TEST(ParmExpression, TakesTheTextAfterTheFirstEquals) {
  EXPECT_EQ(shape(*RuleSet::parseParmExpression("IDPARM = A[x=y]", 1)), "A[x=y]");
  EXPECT_EQ(shape(*RuleSet::parseParmExpression("A[1]", 1)), "A[1]");
}

TEST(ParmExpression, RefusesMalformedTextWithTheRulesFileError) {
  for (const char* text :
       {"A[]", "[1]", "A[1]]", "A[1", "(A[1]", "A1", "A]1[", "A[ ] & B[1]", "A[1] & [2]"}) {
    try {
      parse(text);
      ADD_FAILURE() << text;
    } catch (const IException& e) {
      EXPECT_TRUE(kovra::isRulesFileError(e)) << text << ": " << e.text();
    }
  }
}

TEST(ParmExpression, OperatorsWithoutOperandsFailOnTheEmptyStack) {
  EXPECT_THROW(parse("A[1] & & B[2]"), IEmptyException);
  EXPECT_THROW(parse("A[x&y]"), IEmptyException);
  EXPECT_THROW(parse("A[1] &"), IEmptyException);
}

TEST(ParmExpression, ParenthesisErrorsNameTheLine) {
  try {
    parse("((A[1] | B[2])) & C[3]", 31);
    FAIL();
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), "Rule Input File is Corrupt.  Expected a ')' on line 31.");
  }
}

TEST(ParmExpression, OperatorsCombineTheirTerms) {
  fake::Controller c;
  c.attrs.values = {{"A", "1"}, {"B", "2"}};
  // A and B hold, C does not.
  const std::pair<const char*, int> cases[] = {
      {"A[1] & B[2]", 1},
      {"A[1] & C[3]", 0},
      {"C[3] | B[2]", 1},
      {"C[3] | C[4]", 0},
      {"A[1] ^ B[2]", 0},
      {"A[1] ^ C[3]", 1},
      {"A[1] ^ B[2] ^ C[3]", 0},
      {"A[1] ^ B[2] ^ A[1]", 1},
      {"C[1] ^ C[2] ^ C[3]", 0},
      {"A[1] & (C[3] | B[2])", 1},
      {"A[9]", 0},
  };
  for (const auto& [text, result] : cases) EXPECT_EQ(parse(text)->evaluate(c), result) << text;
}

TEST(ParmExpression, EmptyAndUnknownOperatorsFollowTheirDefinitions) {
  fake::Controller c;
  EXPECT_EQ(RuleParmOperator(0).evaluate(c), 1);
  EXPECT_EQ(RuleParmOperator(1).evaluate(c), 0);
  EXPECT_EQ(RuleParmOperator(2).evaluate(c), 0);
  RuleParmOperator odd(7);
  odd.operands.push_back(std::make_unique<RuleParmTerm>("A", "1"));
  c.attrs.values = {{"A", "1"}};
  EXPECT_EQ(odd.evaluate(c), 0);
}

TEST(ParmExpression, NeverHoldsForConnectionsOrNetworks) {
  auto e = parse("A[1] | B[2]");
  EXPECT_EQ(e->evaluate(fake::Connection()), 0);
  EXPECT_EQ(e->evaluate(fake::Network()), 0);
}

TEST(ParmExpression, AskesEachKindThroughItsOwnComparison) {
  auto e = parse("A[1]");
  fake::Bus bus;
  fake::LogicalDisk ld;
  fake::Host host;
  fake::PhysicalDisk disk;
  fake::Drawer drawer;
  EXPECT_EQ(e->evaluate(bus), 0);
  EXPECT_EQ(e->evaluate(ld), 0);
  // Hosts, disks and drawers must carry the attribute: the lookup fails.
  EXPECT_THROW(e->evaluate(host), INotContainsKeyException);
  EXPECT_THROW(e->evaluate(disk), INotContainsKeyException);
  EXPECT_THROW(e->evaluate(drawer), INotContainsKeyException);
  host.attrs.values["A"] = "1";
  disk.attrs.values["A"] = "1";
  drawer.attrs.values["A"] = "1";
  bus.attrs.values["A"] = "1";
  ld.attrs.values["A"] = "1";
  EXPECT_EQ(e->evaluate(host) + e->evaluate(disk) + e->evaluate(drawer) + e->evaluate(bus) +
                e->evaluate(ld),
            5);
}

TEST(ParmExpression, ShortCircuitSkipsTheOperandsThatCannotDecide) {
  fake::Host host;  // lacks B: asking for it throws
  host.attrs.values["A"] = "1";
  // The later operand is evaluated first: here A, which decides "|".
  EXPECT_EQ(parse("B[2] | A[1]")->evaluate(host), 1);
  EXPECT_THROW(parse("A[1] | B[2]")->evaluate(host), INotContainsKeyException);
}

}  // namespace
