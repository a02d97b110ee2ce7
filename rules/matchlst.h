#pragma once
// Match lists of a connection expression: one per term kind that the expression uses, holding the
// distinct rule names of its terms of that kind. A list demands that every object of its kind
// related to the device carries one of its names (as rule NAME or ALIAS). The lists are built
// when the expression is parsed and only read afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/subject.h"

class RuleMatchList {
 public:
  explicit RuleMatchList(const std::string& firstName) { names.push_back(firstName); }
  virtual ~RuleMatchList() = default;

  // Adds the name unless an equal text is already held.
  virtual void add(const std::string& name);

  // 1 when the device passes the list's check, else 0. A kind the list does not examine answers
  // a constant.
  virtual int accepts(const RuleDrawerSubject& drawer) const;
  virtual int accepts(const RulePhysicalDiskSubject& disk) const;
  virtual int accepts(const RuleConnectionSubject& connection) const;
  virtual int accepts(const RuleControllerSubject& controller) const;
  virtual int accepts(const RuleHostSubject& host) const;
  virtual int accepts(const RuleBusSubject& bus) const;
  virtual int accepts(const RuleLogicalDiskSubject& logicalDisk) const;
  virtual int accepts(const RuleNetworkSubject& network) const;

  // 1 PhysicalDisk, 2 Connection, 3 Controller, 4 Host, 5 Bus, 6 LogicalDisk, 7 Network.
  virtual std::uint8_t kindCode() const = 0;

  // Whether the object's rule NAME or one of its ALIAS values is held.
  bool holdsNameOf(const RuleIdentity& object) const;

  std::vector<std::string> names;

 protected:
  // 1 when every object of `objects` whose rule CLASS is `className` is named by the list.
  int check(const std::vector<const RuleIdentity*>& objects, const std::string& className) const;
};

using RuleMatchListColl = std::vector<std::unique_ptr<RuleMatchList>>;

class RulePhysicalDiskMatchList : public RuleMatchList {
 public:
  using RuleMatchList::RuleMatchList;
  int accepts(const RuleBusSubject& bus) const override;
  int accepts(const RuleLogicalDiskSubject& logicalDisk) const override;
  using RuleMatchList::accepts;
  std::uint8_t kindCode() const override { return 1; }
};

class RuleConnectionMatchList : public RuleMatchList {
 public:
  using RuleMatchList::RuleMatchList;
  int accepts(const RuleBusSubject&) const override { return 1; }
  int accepts(const RuleLogicalDiskSubject&) const override { return 1; }
  using RuleMatchList::accepts;
  std::uint8_t kindCode() const override { return 2; }
};

class RuleControllerMatchList : public RuleMatchList {
 public:
  using RuleMatchList::RuleMatchList;
  int accepts(const RuleHostSubject&) const override { return 1; }
  int accepts(const RuleBusSubject& bus) const override;
  int accepts(const RuleLogicalDiskSubject& logicalDisk) const override;
  int accepts(const RuleNetworkSubject& network) const override;
  using RuleMatchList::accepts;
  std::uint8_t kindCode() const override { return 3; }
};

class RuleHostMatchList : public RuleMatchList {
 public:
  using RuleMatchList::RuleMatchList;
  int accepts(const RuleNetworkSubject& network) const override;
  using RuleMatchList::accepts;
  std::uint8_t kindCode() const override { return 4; }
};

class RuleBusMatchList : public RuleMatchList {
 public:
  using RuleMatchList::RuleMatchList;
  int accepts(const RuleControllerSubject& controller) const override;
  int accepts(const RuleLogicalDiskSubject& logicalDisk) const override;
  int accepts(const RuleNetworkSubject& network) const override;
  using RuleMatchList::accepts;
  std::uint8_t kindCode() const override { return 5; }
};

class RuleLogicalDiskMatchList : public RuleMatchList {
 public:
  using RuleMatchList::RuleMatchList;
  std::uint8_t kindCode() const override { return 6; }
};

class RuleNetworkMatchList : public RuleMatchList {
 public:
  using RuleMatchList::RuleMatchList;
  int accepts(const RuleHostSubject&) const override { return 1; }
  using RuleMatchList::accepts;
  std::uint8_t kindCode() const override { return 7; }
};
