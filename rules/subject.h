#pragma once
// What the rules engine sees of the model objects that it identifies and validates. The model
// classes implement these interfaces (one per device kind); identification, validation and the
// expressions read through them only, on the caller's thread, and never keep a pointer. The walks
// return plain pointers to objects owned by the model; the rules engine tells objects apart by
// address, so an object must always be handed out through the same base (one per object).

#include <string>
#include <vector>

// An object tested by IDPARM and VALIDPARM terms.
class RuleParmSource {
 public:
  // 1 when the object carries the attribute `name` and its value matches `value` (the attribute's
  // own match: number, exact text or wildcard pattern); otherwise 0. Hosts, physical disks and
  // drawers throw INotContainsKeyException when they lack the attribute; the others answer 0.
  virtual int parmCompare(const std::string& name, const std::string& value) const = 0;

 protected:
  ~RuleParmSource() = default;
};

// An object that a connection-expression term reaches: its rule's NAME, CLASS and ALIAS values.
// Each throws (the model's assertion) when the object has no rule.
class RuleIdentity {
 public:
  virtual std::string ruleName() const = 0;
  virtual std::string ruleClass() const = 0;
  virtual std::vector<std::string> ruleNameAliases() const = 0;

 protected:
  ~RuleIdentity() = default;
};

// A device with ports numbered from 1.
class RulePortOwner {
 public:
  virtual int rulePortCount() const = 0;
  // Whether the port carries a connection; a number outside 1..rulePortCount() throws the
  // model's assertion.
  virtual bool rulePortConnected(int port) const = 0;
  // The bus of the connection on the port: null when the port is free or its connection belongs
  // to no bus. Same precondition as rulePortConnected.
  virtual const RuleIdentity* rulePortBus(int port) const = 0;

 protected:
  ~RulePortOwner() = default;
};

// The eight kinds, in the order every expression class takes them.

class RuleDrawerSubject : public RuleParmSource {
 protected:
  ~RuleDrawerSubject() = default;
};

class RulePhysicalDiskSubject : public RuleParmSource, public RuleIdentity, public RulePortOwner {
 protected:
  ~RulePhysicalDiskSubject() = default;
};

// Nothing of a connection is read: parameter and connection expressions never hold for one.
class RuleConnectionSubject {
 protected:
  ~RuleConnectionSubject() = default;
};

class RuleControllerSubject : public RuleParmSource, public RuleIdentity, public RulePortOwner {
 protected:
  ~RuleControllerSubject() = default;
};

class RuleHostSubject : public RuleParmSource, public RuleIdentity {
 protected:
  ~RuleHostSubject() = default;
};

class RuleBusSubject : public RuleParmSource, public RuleIdentity {
 public:
  // The device at each end of each connection of the bus, in the bus's connection order: two
  // entries per connection, so a device appears once per port it has on the bus.
  virtual std::vector<const RuleIdentity*> ruleDevicesOnBus() const = 0;

 protected:
  ~RuleBusSubject() = default;
};

class RuleLogicalDiskSubject : public RuleParmSource {
 public:
  virtual std::vector<const RulePhysicalDiskSubject*> rulePhysicalDisks() const = 0;
  // The adapters that serve the logical disk.
  virtual std::vector<const RuleIdentity*> ruleControllers() const = 0;

 protected:
  ~RuleLogicalDiskSubject() = default;
};

// A network has no attributes of its own for the rules: parameter expressions never hold for it.
class RuleNetworkSubject {
 public:
  virtual std::vector<const RuleIdentity*> ruleBuses() const = 0;
  // Every host of the management set that holds the network.
  virtual std::vector<const RuleIdentity*> ruleHosts() const = 0;
  virtual std::vector<const RuleIdentity*> ruleControllers() const = 0;

 protected:
  ~RuleNetworkSubject() = default;
};
