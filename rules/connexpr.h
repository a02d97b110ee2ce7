#pragma once
// Connection expressions (IDCONNECTION, VALIDCONNECTION): terms over the objects a device is
// joined to, combined by "&", "^" and "|". The match lists are built when the expression is made,
// so evaluation only reads and several threads may evaluate one expression at once.

#include <cstdint>
#include <memory>
#include <vector>

#include "rules/connterm.h"

class RuleOperatorExpression : public RuleConnectionNode {
 public:
  enum Operator : std::uint8_t { opAnd = 0, opXor = 1, opOr = 2 };

  explicit RuleOperatorExpression(std::uint8_t code) : operatorCode(code) {}

  int evaluate(const RuleDrawerSubject& s) const override { return combine(s); }
  int evaluate(const RulePhysicalDiskSubject& s) const override { return combine(s); }
  int evaluate(const RuleConnectionSubject& s) const override { return combine(s); }
  int evaluate(const RuleControllerSubject& s) const override { return combine(s); }
  int evaluate(const RuleHostSubject& s) const override { return combine(s); }
  int evaluate(const RuleBusSubject& s) const override { return combine(s); }
  int evaluate(const RuleLogicalDiskSubject& s) const override { return combine(s); }
  int evaluate(const RuleNetworkSubject& s) const override { return combine(s); }
  void collectMatchLists(RuleMatchListColl& lists) const override;

  std::vector<std::unique_ptr<RuleConnectionNode>> children;
  std::uint8_t operatorCode;

 private:
  template <class Subject>
  int combine(const Subject& subject) const {
    switch (operatorCode) {
      case opAnd:
        for (const auto& child : children)
          if (child->evaluate(subject) != 1) return 0;
        return 1;
      case opXor: {
        int holding = 0;
        for (const auto& child : children)
          if (child->evaluate(subject) != 0) ++holding;
        return holding % 2;
      }
      case opOr:
        for (const auto& child : children)
          if (child->evaluate(subject) != 0) return 1;
        return 0;
      default:
        return 0;
    }
  }
};

class RuleConnectionExpression {
 public:
  // Takes the finished tree and collects its match lists at once.
  explicit RuleConnectionExpression(std::unique_ptr<RuleConnectionNode> root);

  // 1 when every match list accepts the device and the tree holds for it, else 0. Exceptions of
  // the model (an object without a rule, a port number out of range) pass to the caller.
  int evaluate(const RuleDrawerSubject& s) const { return run(s); }
  int evaluate(const RulePhysicalDiskSubject& s) const { return run(s); }
  int evaluate(const RuleConnectionSubject& s) const { return run(s); }
  int evaluate(const RuleControllerSubject& s) const { return run(s); }
  int evaluate(const RuleHostSubject& s) const { return run(s); }
  int evaluate(const RuleBusSubject& s) const { return run(s); }
  int evaluate(const RuleLogicalDiskSubject& s) const { return run(s); }
  int evaluate(const RuleNetworkSubject& s) const { return run(s); }

  const RuleConnectionNode& root() const { return *iRoot; }
  const RuleMatchListColl& matchLists() const { return iMatchLists; }

 private:
  template <class Subject>
  int run(const Subject& subject) const {
    for (const auto& list : iMatchLists)
      if (list->accepts(subject) == 0) return 0;
    return iRoot->evaluate(subject);
  }

  std::unique_ptr<RuleConnectionNode> iRoot;
  RuleMatchListColl iMatchLists;
};
