#pragma once
// Parameter expressions (IDPARM, VALIDPARM): tests NAME[VALUE] on a device's own attributes,
// joined by "&", "^" and "|". A tree is built once while the rules file is read, belongs to its
// rule and is only read afterwards; evaluation keeps no state, so any thread may evaluate.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/subject.h"

class RuleParmExpression {
 public:
  virtual ~RuleParmExpression() = default;
  // 1 when the expression holds for the object, else 0.
  virtual int evaluate(const RuleDrawerSubject& drawer) const = 0;
  virtual int evaluate(const RulePhysicalDiskSubject& disk) const = 0;
  virtual int evaluate(const RuleConnectionSubject& connection) const = 0;
  virtual int evaluate(const RuleControllerSubject& controller) const = 0;
  virtual int evaluate(const RuleHostSubject& host) const = 0;
  virtual int evaluate(const RuleBusSubject& bus) const = 0;
  virtual int evaluate(const RuleLogicalDiskSubject& logicalDisk) const = 0;
  virtual int evaluate(const RuleNetworkSubject& network) const = 0;
};

// One test NAME[VALUE]: the object's parmCompare of the two texts. A connection and a network
// never hold.
class RuleParmTerm : public RuleParmExpression {
 public:
  RuleParmTerm(const std::string& name, const std::string& value)
      : attributeName(name), attributeValue(value) {}

  int evaluate(const RuleDrawerSubject& drawer) const override;
  int evaluate(const RulePhysicalDiskSubject& disk) const override;
  int evaluate(const RuleConnectionSubject& connection) const override;
  int evaluate(const RuleControllerSubject& controller) const override;
  int evaluate(const RuleHostSubject& host) const override;
  int evaluate(const RuleBusSubject& bus) const override;
  int evaluate(const RuleLogicalDiskSubject& logicalDisk) const override;
  int evaluate(const RuleNetworkSubject& network) const override;

  std::string attributeName;
  std::string attributeValue;
};

// The operator codes shared with connection expressions: 0 "&", 1 "^", 2 "|"; any other code
// never holds.
namespace kovra {
inline constexpr std::uint8_t kOpAnd = 0;
inline constexpr std::uint8_t kOpXor = 1;
inline constexpr std::uint8_t kOpOr = 2;

std::uint8_t operatorCode(char op);
}  // namespace kovra

class RuleParmOperator : public RuleParmExpression {
 public:
  explicit RuleParmOperator(std::uint8_t code) : operatorCode(code) {}

  int evaluate(const RuleDrawerSubject& drawer) const override;
  int evaluate(const RulePhysicalDiskSubject& disk) const override;
  int evaluate(const RuleConnectionSubject& connection) const override;
  int evaluate(const RuleControllerSubject& controller) const override;
  int evaluate(const RuleHostSubject& host) const override;
  int evaluate(const RuleBusSubject& bus) const override;
  int evaluate(const RuleLogicalDiskSubject& logicalDisk) const override;
  int evaluate(const RuleNetworkSubject& network) const override;

  std::vector<std::unique_ptr<RuleParmExpression>> operands;
  std::uint8_t operatorCode;

 private:
  template <class Subject>
  int combine(const Subject& subject) const;
};
