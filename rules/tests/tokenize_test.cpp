#include "rules/tokenize.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/exception.h"
#include "rules/matchlst.h"

namespace {

std::string postfix(const std::string& text, int line = 7) {
  return RuleExpressionTokenizer().toPostfix(text, line);
}

std::string errorOf(const std::string& text, int line = 7) {
  try {
    postfix(text, line);
  } catch (const IException& e) {
    return e.text();
  }
  return "(no error)";
}

struct PostfixCase {
  const char* infix;
  const char* postfix;
};

TEST(Tokenizer, ConvertsInfixToOperatorLastByBindingAndGrouping) {
  const PostfixCase cases[] = {
      {"a & b | c & d", "ab&cd&|"},
      {"a | b | c", "ab|c|"},
      {"a | b & c", "bc&a|"},
      {"a ^ b & c", "bc&a^"},
      {"a & b ^ c", "ab&c^"},
      {"(a | b) & c", "ab|c&"},
      {"(a | b", "ab|"},
      {"a | b)", "ab|"},
      {"A.1:1[] & B.1:1[] | C.1:1[]", "A.1:1[]B.1:1[]&C.1:1[]|"},
      {"A.1:1[] | B.1:1[] & C.1:1[]", "B.1:1[]C.1:1[]&A.1:1[]|"},
      {"((A[1] | B[2]) & C[3])", "A[1]B[2]|C[3]&"},
      {"((A[1])) & B[2]", "((A[1]))B[2]&"},
      {"A[x (y)] & B[2]", "A[x (y)]B[2]&"},
      {"a &", "a&"},
  };
  for (const auto& c : cases) EXPECT_EQ(postfix(c.infix), c.postfix) << c.infix;
}

TEST(Tokenizer, LeavesATextWithoutOperatorsAsItIs) { EXPECT_EQ(postfix("  (a[1]  "), "  (a[1]  "); }

TEST(Tokenizer, ReportsUnpairedParenthesesWithTheLineNumber) {
  const std::string open = "Rule Input File is Corrupt.  Expected a '(' on line ";
  const std::string close = "Rule Input File is Corrupt.  Expected a ')' on line ";
  EXPECT_EQ(errorOf("((a | b", 12), close + "12.");
  EXPECT_EQ(errorOf("a) | b", 3), close + "3.");
  EXPECT_EQ(errorOf("a | b))", 4), open + "4.");
  EXPECT_EQ(errorOf("a | (b", 5), open + "5.");
  EXPECT_EQ(errorOf("((A.1:1[] | B.1:1[])) & C.1:1[]", 9), close + "9.");
  EXPECT_EQ(errorOf("A.1:1[] & (B.1:1[]", 2), open + "2.");
}

TEST(Tokenizer, ChecksTheLeftOperandBeforeTheRight) {
  // Both operands of the main "|" are broken; the left one is reported.
  EXPECT_EQ(errorOf("a) & b | c & (d"), "Rule Input File is Corrupt.  Expected a ')' on line 7.");
}

TEST(Tokenizer, ParenthesisCheckRepairsOneSurplusParenthesisAtTheEnds) {
  RuleExpressionTokenizer t;
  std::string text = "  (((a | b)  ";
  EXPECT_THROW(t.checkParentheses(text, 1), IException);
  text = " ((a | b) ";
  t.checkParentheses(text, 1);
  EXPECT_EQ(text, "a | b)");
  text = "a | b)";
  t.checkParentheses(text, 1);
  EXPECT_EQ(text, "a | b");
  text = ")a(";  // balanced counts pass, whatever the order
  t.checkParentheses(text, 1);
  EXPECT_EQ(text, ")a(");
}

TEST(Tokenizer, MainOperatorIsShallowestLoosestAndRightmost) {
  RuleExpressionTokenizer t;
  EXPECT_EQ(t.findMainOperator("a&b|c&d"), 4u);
  EXPECT_EQ(t.findMainOperator("a|b|c"), 4u);
  EXPECT_EQ(t.findMainOperator("(a|b)&c"), 6u);
  EXPECT_EQ(t.findMainOperator("a^b&c^d"), 6u);
  EXPECT_EQ(t.findMainOperator("abc"), 0u);
  EXPECT_TRUE(t.containsOperator("x(^)"));
  EXPECT_FALSE(t.containsOperator("x+y,z"));
}

TEST(Tokenizer, RefusesAnExpressionWithAbsurdlyManyOperators) {
  std::string text = "a";
  for (int i = 0; i < 5000; ++i) text += "|a";
  EXPECT_THROW(postfix(text), IException);
}

TEST(MatchList, KeepsEachNameOnceInFirstOrder) {
  RuleBusMatchList list("x");
  list.add("x");
  list.add("y");
  list.add("x");
  list.add("X");
  EXPECT_EQ(list.names, (std::vector<std::string>{"x", "y", "X"}));
  EXPECT_EQ(list.kindCode(), 5);
}

TEST(MatchList, KindCodesFollowTheTermKinds) {
  EXPECT_EQ(RulePhysicalDiskMatchList("a").kindCode(), 1);
  EXPECT_EQ(RuleConnectionMatchList("a").kindCode(), 2);
  EXPECT_EQ(RuleControllerMatchList("a").kindCode(), 3);
  EXPECT_EQ(RuleHostMatchList("a").kindCode(), 4);
  EXPECT_EQ(RuleLogicalDiskMatchList("a").kindCode(), 6);
  EXPECT_EQ(RuleNetworkMatchList("a").kindCode(), 7);
}

}  // namespace
