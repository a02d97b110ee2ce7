#include "rules/connexpr.h"

#include "platform/exception.h"
#include "platform/strings.h"
#include "rules/namtable.h"
#include "rules/parmexpr.h"
#include "rules/rulerr.h"
#include "rules/ruleset.h"
#include "rules/tokenize.h"

void RuleOperatorExpression::collectMatchLists(RuleMatchListColl& lists) const {
  for (const auto& child : children) child->collectMatchLists(lists);
}

RuleConnectionExpression::RuleConnectionExpression(std::unique_ptr<RuleConnectionNode> root)
    : iRoot(std::move(root)) {
  IASSERT(iRoot != nullptr);
  iRoot->collectMatchLists(iMatchLists);
}

namespace {

// Between square brackets "&" and "|" are the "+" and "," of a term's port list.
std::string portListOperators(std::string text) {
  bool inBrackets = false;
  for (char& c : text) {
    if (c == '[')
      inBrackets = true;
    else if (c == ']')
      inBrackets = false;
    else if (inBrackets && c == '&')
      c = '+';
    else if (inBrackets && c == '|')
      c = ',';
  }
  return text;
}

std::unique_ptr<RuleConnectionNode> pop(std::vector<std::unique_ptr<RuleConnectionNode>>& stack) {
  if (stack.empty()) throw IEmptyException(kovra::rulesFileError().text());
  auto top = std::move(stack.back());
  stack.pop_back();
  return top;
}

}  // namespace

std::unique_ptr<RuleConnectionExpression> RuleSet::parseConnectionExpression(
    const std::string& line, const RuleNameTable& names, int lineNumber) {
  std::size_t equals = line.find('=');
  std::string text = kovra::strip(equals == std::string::npos ? line : line.substr(equals + 1));
  if (!RuleExpressionTokenizer::balanced(text, '[', ']') ||
      RuleExpressionTokenizer::closesBeforeOpening(text))
    kovra::throwRulesFileError();
  text = portListOperators(text);

  RuleExpressionTokenizer tokenizer;
  if (!tokenizer.containsOperator(text)) {
    if (!RuleExpressionTokenizer::balanced(text, '(', ')')) kovra::throwRulesFileError();
    return std::make_unique<RuleConnectionExpression>(
        kovra::parseConnectionTerm(RuleExpressionTokenizer::blankParentheses(text), names));
  }

  text = RuleExpressionTokenizer::blankParentheses(tokenizer.toPostfix(text, lineNumber));
  std::vector<std::unique_ptr<RuleConnectionNode>> stack;
  for (std::size_t p = RuleOperatorTest::firstIn(text); p != 0;
       p = RuleOperatorTest::firstIn(text)) {
    std::string segment = kovra::strip(text.substr(0, p - 1));
    while (segment.find('[') != std::string::npos) {
      std::size_t close = segment.find(']');
      std::string termText = close == std::string::npos ? segment : segment.substr(0, close + 1);
      stack.push_back(kovra::parseConnectionTerm(termText, names));
      segment =
          close == std::string::npos ? std::string() : kovra::strip(segment.substr(close + 1));
    }
    auto node = std::make_unique<RuleOperatorExpression>(kovra::operatorCode(text[p - 1]));
    node->children.push_back(pop(stack));
    node->children.push_back(pop(stack));
    stack.push_back(std::move(node));
    text = text.substr(p);
  }
  return std::make_unique<RuleConnectionExpression>(pop(stack));
}
