#pragma once
// The expression converter of the rules file: turns an infix IDPARM, VALIDPARM, IDCONNECTION or
// VALIDCONNECTION value into one operator-last text. "&" binds tightest, then "^", then "|";
// operators of equal binding group from the left. Stateless; any thread may use one.

#include <cstddef>
#include <string>
#include <string_view>

// The operator characters "&", "|" and "^"; every other character belongs to an operand.
struct RuleOperatorTest {
  bool operator()(char c) const { return c == '&' || c == '|' || c == '^'; }
  // Position (from 1) of the first operator character of `text`; 0 when there is none.
  static std::size_t firstIn(std::string_view text);
};

class RuleExpressionTokenizer {
 public:
  RuleExpressionTokenizer() = default;

  // The operator-last text of `text`: a text without operators comes back unchanged; otherwise
  // left operand, right operand and operator, joined without separators (the right operand comes
  // first when only it is compound). Parenthesis errors throw IException "Rule Input File is
  // Corrupt.  Expected a '(' on line <line>." (or ')').
  std::string toPostfix(std::string text, int line) const;

  // Strips the text and repairs one surplus "(" at its start or ")" at its end; any other
  // imbalance throws the parenthesis error of toPostfix.
  void checkParentheses(std::string& text, int line) const;

  // Position (from 1) of the operator that splits `text`: the shallowest, loosest-binding and
  // rightmost among equals; 0 when there is none.
  std::size_t findMainOperator(std::string_view text) const;

  bool containsOperator(std::string_view text) const;

  // Whether every `close` follows its own `open` and none is left open.
  static bool balanced(std::string_view text, char open, char close);
  // As many "(" as ")", but one ")" comes before its "(": the parentheses are blanked before
  // the terms are read, so only this check sees it (a count that differs is reported by
  // checkParentheses with its line).
  static bool closesBeforeOpening(std::string_view text);
  // The text with every "(" and ")" made a blank, as the operands of an operator-last text are
  // read.
  static std::string blankParentheses(std::string text);

  std::string convertOperand(const std::string& operand, int line) const;
};
