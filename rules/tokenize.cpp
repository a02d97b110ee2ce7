#include "rules/tokenize.h"

#include <algorithm>

#include "platform/exception.h"
#include "platform/strings.h"
#include "rules/rulerr.h"

namespace {

// Deeply nested expressions recurse once per operator; a rules file has a handful per line, so
// this bound only stops a damaged file from exhausting the stack.
constexpr std::size_t kMaxOperators = 1000;

int binding(char op) { return op == '|' ? 0 : op == '^' ? 1 : 2; }

[[noreturn]] void parenthesisError(char expected, int line) {
  throw IException(std::string("Rule Input File is Corrupt.  Expected a '") + expected +
                   "' on line " + std::to_string(line) + ".");
}

}  // namespace

std::size_t RuleOperatorTest::firstIn(std::string_view text) {
  RuleOperatorTest isOperator;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (isOperator(text[i])) return i + 1;
  return 0;
}

bool RuleExpressionTokenizer::containsOperator(std::string_view text) const {
  return RuleOperatorTest::firstIn(text) != 0;
}

void RuleExpressionTokenizer::checkParentheses(std::string& text, int line) const {
  text = kovra::strip(text);
  std::size_t open = 0, close = 0;
  for (char c : text) {
    if (c == '(') ++open;
    if (c == ')') ++close;
  }
  if (open == close) return;
  if (open == close + 1) {
    if (text.empty() || text.front() != '(') parenthesisError('(', line);
    text.erase(0, text.find_first_not_of('('));
    return;
  }
  if (close == open + 1) {
    if (text.empty() || text.back() != ')') parenthesisError(')', line);
    text.pop_back();
    return;
  }
  parenthesisError(open > close ? ')' : '(', line);
}

std::size_t RuleExpressionTokenizer::findMainOperator(std::string_view text) const {
  RuleOperatorTest isOperator;
  long depth = 0;
  long chosenDepth = 0;
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (isOperator(c)) {
      if (chosen == 0 || depth < chosenDepth ||
          (depth == chosenDepth && binding(c) <= binding(text[chosen - 1]))) {
        chosen = i + 1;
        chosenDepth = depth;
      }
    }
  }
  return chosen;
}

std::string RuleExpressionTokenizer::convertOperand(const std::string& operand, int line) const {
  return containsOperator(operand) ? toPostfix(operand, line) : operand;
}

std::string RuleExpressionTokenizer::toPostfix(std::string text, int line) const {
  if (!containsOperator(text)) return text;
  std::size_t operators = 0;
  RuleOperatorTest isOperator;
  for (char c : text)
    if (isOperator(c)) ++operators;
  if (operators > kMaxOperators) kovra::throwRulesFileError();
  checkParentheses(text, line);
  std::size_t p = findMainOperator(text);
  char op = text[p - 1];
  std::string left = text.substr(0, p - 1);
  std::string right = text.substr(p);
  checkParentheses(left, line);
  left = convertOperand(left, line);
  checkParentheses(right, line);
  right = convertOperand(right, line);
  if (!containsOperator(left) && containsOperator(right)) return right + left + op;
  return left + right + op;
}

bool RuleExpressionTokenizer::balanced(std::string_view text, char open, char close) {
  long depth = 0;
  for (char c : text) {
    if (c == open) ++depth;
    if (c == close && --depth < 0) return false;
  }
  return depth == 0;
}

bool RuleExpressionTokenizer::closesBeforeOpening(std::string_view text) {
  return std::count(text.begin(), text.end(), '(') == std::count(text.begin(), text.end(), ')') &&
         !balanced(text, '(', ')');
}

std::string RuleExpressionTokenizer::blankParentheses(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '(' || c == ')'; }, ' ');
  return text;
}
