#include "rules/parmexpr.h"

#include "platform/exception.h"
#include "platform/strings.h"
#include "rules/rulerr.h"
#include "rules/ruleset.h"
#include "rules/tokenize.h"

namespace kovra {
std::uint8_t operatorCode(char op) { return op == '&' ? kOpAnd : op == '^' ? kOpXor : kOpOr; }
}  // namespace kovra

int RuleParmTerm::evaluate(const RuleDrawerSubject& drawer) const {
  return drawer.parmCompare(attributeName, attributeValue);
}
int RuleParmTerm::evaluate(const RulePhysicalDiskSubject& disk) const {
  return disk.parmCompare(attributeName, attributeValue);
}
int RuleParmTerm::evaluate(const RuleConnectionSubject&) const { return 0; }
int RuleParmTerm::evaluate(const RuleControllerSubject& controller) const {
  return controller.parmCompare(attributeName, attributeValue);
}
int RuleParmTerm::evaluate(const RuleHostSubject& host) const {
  return host.parmCompare(attributeName, attributeValue);
}
int RuleParmTerm::evaluate(const RuleBusSubject& bus) const {
  return bus.parmCompare(attributeName, attributeValue);
}
int RuleParmTerm::evaluate(const RuleLogicalDiskSubject& logicalDisk) const {
  return logicalDisk.parmCompare(attributeName, attributeValue);
}
// A network has no attributes for the rules: its parameter comparison always answers 0.
int RuleParmTerm::evaluate(const RuleNetworkSubject&) const { return 0; }

template <class Subject>
int RuleParmOperator::combine(const Subject& subject) const {
  switch (operatorCode) {
    case kovra::kOpAnd:
      for (const auto& operand : operands)
        if (operand->evaluate(subject) != 1) return 0;
      return 1;
    case kovra::kOpXor: {
      int holding = 0;
      for (const auto& operand : operands)
        if (operand->evaluate(subject) != 0) ++holding;
      return holding % 2;
    }
    case kovra::kOpOr:
      for (const auto& operand : operands)
        if (operand->evaluate(subject) != 0) return 1;
      return 0;
    default:
      return 0;
  }
}

int RuleParmOperator::evaluate(const RuleDrawerSubject& s) const { return combine(s); }
int RuleParmOperator::evaluate(const RulePhysicalDiskSubject& s) const { return combine(s); }
int RuleParmOperator::evaluate(const RuleConnectionSubject& s) const { return combine(s); }
int RuleParmOperator::evaluate(const RuleControllerSubject& s) const { return combine(s); }
int RuleParmOperator::evaluate(const RuleHostSubject& s) const { return combine(s); }
int RuleParmOperator::evaluate(const RuleBusSubject& s) const { return combine(s); }
int RuleParmOperator::evaluate(const RuleLogicalDiskSubject& s) const { return combine(s); }
int RuleParmOperator::evaluate(const RuleNetworkSubject& s) const { return combine(s); }

namespace {

// NAME[VALUE] from the start of `text`; `rest` receives the text after the "]". A missing "]"
// after the "[", or an empty name or value, is the rules-file error.
std::unique_ptr<RuleParmTerm> readTerm(const std::string& text, std::string* rest) {
  std::size_t open = text.find('[');
  std::size_t close = text.find(']');
  if (open == std::string::npos || close == std::string::npos || close < open)
    kovra::throwRulesFileError();
  std::string name = kovra::strip(text.substr(0, open));
  std::string value = kovra::strip(text.substr(open + 1, close - open - 1));
  if (name.empty() || value.empty()) kovra::throwRulesFileError();
  if (rest) *rest = kovra::strip(text.substr(close + 1));
  return std::make_unique<RuleParmTerm>(name, value);
}

std::unique_ptr<RuleParmExpression> pop(std::vector<std::unique_ptr<RuleParmExpression>>& stack) {
  if (stack.empty()) throw IEmptyException(kovra::rulesFileError().text());
  auto top = std::move(stack.back());
  stack.pop_back();
  return top;
}

}  // namespace

std::unique_ptr<RuleParmExpression> RuleSet::parseParmExpression(const std::string& line,
                                                                 int lineNumber) {
  std::size_t equals = line.find('=');
  std::string text = kovra::strip(equals == std::string::npos ? line : line.substr(equals + 1));
  if (!RuleExpressionTokenizer::balanced(text, '[', ']') ||
      RuleExpressionTokenizer::closesBeforeOpening(text))
    kovra::throwRulesFileError();

  RuleExpressionTokenizer tokenizer;
  if (!tokenizer.containsOperator(text)) {
    if (!RuleExpressionTokenizer::balanced(text, '(', ')')) kovra::throwRulesFileError();
    return readTerm(RuleExpressionTokenizer::blankParentheses(text), nullptr);
  }

  text = RuleExpressionTokenizer::blankParentheses(tokenizer.toPostfix(text, lineNumber));
  std::vector<std::unique_ptr<RuleParmExpression>> stack;
  for (std::size_t p = RuleOperatorTest::firstIn(text); p != 0;
       p = RuleOperatorTest::firstIn(text)) {
    std::string segment = kovra::strip(text.substr(0, p - 1));
    while (segment.find('[') != std::string::npos) {
      std::string rest;
      stack.push_back(readTerm(segment, &rest));
      segment = rest;
    }
    auto node = std::make_unique<RuleParmOperator>(kovra::operatorCode(text[p - 1]));
    node->operands.push_back(pop(stack));
    node->operands.push_back(pop(stack));
    stack.push_back(std::move(node));
    text = text.substr(p);
  }
  return pop(stack);
}
