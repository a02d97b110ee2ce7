#pragma once
// Connection-expression nodes and terms. A term names a rule (by NAME or ALIAS) and says how many
// objects of that rule must be related to the device in all (the total set), how often each may
// be reached (the multiplicity set) and, for the buses of an adapter, on which ports (the port
// condition): "name.multiplicities:totals[ports]". Built while the rules file is read and only
// read afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rules/matchlst.h"
#include "rules/subject.h"

class RuleNameTable;

class RuleConnectionNode {
 public:
  virtual ~RuleConnectionNode() = default;
  virtual int evaluate(const RuleDrawerSubject& drawer) const = 0;
  virtual int evaluate(const RulePhysicalDiskSubject& disk) const = 0;
  virtual int evaluate(const RuleConnectionSubject& connection) const = 0;
  virtual int evaluate(const RuleControllerSubject& controller) const = 0;
  virtual int evaluate(const RuleHostSubject& host) const = 0;
  virtual int evaluate(const RuleBusSubject& bus) const = 0;
  virtual int evaluate(const RuleLogicalDiskSubject& logicalDisk) const = 0;
  virtual int evaluate(const RuleNetworkSubject& network) const = 0;
  // Registers the rule name of every term below this node in the list of its kind, creating the
  // list when `lists` has none of that kind yet.
  virtual void collectMatchLists(RuleMatchListColl& lists) const = 0;
};

// A set of numbers read from a term: kept as inclusive ranges; only membership is asked.
class RuleNumberSet {
 public:
  void addRange(std::int32_t low, std::int32_t high);
  bool contains(std::int64_t value) const;
  const std::vector<std::pair<std::int32_t, std::int32_t>>& ranges() const { return iRanges; }

 private:
  std::vector<std::pair<std::int32_t, std::int32_t>> iRanges;
};

class RulePortCondition {
 public:
  virtual ~RulePortCondition() = default;
  // 1 when the ports of `device` joined to `bus` satisfy the condition.
  virtual int matches(const RulePortOwner& device, const RuleIdentity* bus) const = 0;
};

// Holds when the ports of the device joined to the bus are exactly the listed ports.
class RulePortSet : public RulePortCondition {
 public:
  int matches(const RulePortOwner& device, const RuleIdentity* bus) const override;
  std::vector<std::int32_t> ports;
};

// Holds when one of its port sets holds.
class RulePortChoice : public RulePortCondition {
 public:
  int matches(const RulePortOwner& device, const RuleIdentity* bus) const override;
  std::uint8_t mode = 2;
  std::vector<std::unique_ptr<RulePortSet>> items;
};

class RuleTermExpression : public RuleConnectionNode {
 public:
  int evaluate(const RuleDrawerSubject&) const override { return 0; }
  int evaluate(const RulePhysicalDiskSubject&) const override { return 0; }
  int evaluate(const RuleConnectionSubject&) const override { return 0; }
  int evaluate(const RuleControllerSubject&) const override { return 0; }
  int evaluate(const RuleHostSubject&) const override { return 0; }
  int evaluate(const RuleBusSubject&) const override { return 0; }
  int evaluate(const RuleLogicalDiskSubject&) const override { return 0; }
  int evaluate(const RuleNetworkSubject&) const override { return 0; }
  void collectMatchLists(RuleMatchListColl& lists) const override;

  // The match-list kind code of the term's class (1 PhysicalDisk ... 7 Network).
  virtual std::uint8_t kindCode() const = 0;
  virtual std::unique_ptr<RuleMatchList> newMatchList() const = 0;

  std::string ruleClass;
  std::string ruleName;
  RuleNumberSet multiplicity;
  RuleNumberSet total;
  std::unique_ptr<RulePortCondition> portCondition;

 protected:
  // The counting shared by every walk: the reached objects that carry the term's rule name must
  // number a member of the total set, and each must be reached a member of the multiplicity set
  // of times. With `adapter`, each matched bus must also satisfy the port condition.
  int count(const std::vector<const RuleIdentity*>& reached,
            const RuleControllerSubject* adapter = nullptr) const;
};

class RulePhysicalDiskTerm : public RuleTermExpression {
 public:
  using RuleTermExpression::evaluate;
  int evaluate(const RuleBusSubject& bus) const override;
  int evaluate(const RuleLogicalDiskSubject& logicalDisk) const override;
  std::uint8_t kindCode() const override { return 1; }
  std::unique_ptr<RuleMatchList> newMatchList() const override;
};

class RuleConnectionTerm : public RuleTermExpression {
 public:
  std::uint8_t kindCode() const override { return 2; }
  std::unique_ptr<RuleMatchList> newMatchList() const override;
};

class RuleControllerTerm : public RuleTermExpression {
 public:
  using RuleTermExpression::evaluate;
  int evaluate(const RuleHostSubject&) const override { return 1; }
  int evaluate(const RuleBusSubject& bus) const override;
  int evaluate(const RuleLogicalDiskSubject& logicalDisk) const override;
  int evaluate(const RuleNetworkSubject& network) const override;
  std::uint8_t kindCode() const override { return 3; }
  std::unique_ptr<RuleMatchList> newMatchList() const override;
};

class RuleHostTerm : public RuleTermExpression {
 public:
  using RuleTermExpression::evaluate;
  int evaluate(const RuleNetworkSubject& network) const override;
  std::uint8_t kindCode() const override { return 4; }
  std::unique_ptr<RuleMatchList> newMatchList() const override;
};

class RuleBusTerm : public RuleTermExpression {
 public:
  using RuleTermExpression::evaluate;
  int evaluate(const RuleControllerSubject& controller) const override;
  int evaluate(const RuleLogicalDiskSubject& logicalDisk) const override;
  int evaluate(const RuleNetworkSubject& network) const override;
  std::uint8_t kindCode() const override { return 5; }
  std::unique_ptr<RuleMatchList> newMatchList() const override;
};

class RuleLogicalDiskTerm : public RuleTermExpression {
 public:
  std::uint8_t kindCode() const override { return 6; }
  std::unique_ptr<RuleMatchList> newMatchList() const override;
};

class RuleNetworkTerm : public RuleTermExpression {
 public:
  using RuleTermExpression::evaluate;
  int evaluate(const RuleHostSubject&) const override { return 1; }
  std::uint8_t kindCode() const override { return 7; }
  std::unique_ptr<RuleMatchList> newMatchList() const override;
};

namespace kovra {

// Reads one term text ("&" and "|" between its brackets already turned into "+" and ","). Every
// error (a missing or misplaced ".", ":", "[" or "]", an empty name, a character outside the
// allowed set, a name the table does not hold or that names a Drawer rule, a range wider than
// kMaxRuleRange) throws the rules-file error.
std::unique_ptr<RuleTermExpression> parseConnectionTerm(const std::string& text,
                                                        const RuleNameTable& names);

}  // namespace kovra
