#pragma once
// Small stand-ins for the model objects that the rules read, for the tests of the rules engine
// only. Attributes compare by exact text; an object "without a rule" fails as the model does.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "platform/exception.h"
#include "rules/subject.h"

namespace fake {

struct Identity {
  std::string name;
  std::string cls;
  std::vector<std::string> aliases;
  bool hasRule = true;

  void require() const {
    if (!hasRule) throw IAssertionFailure("iRule != NULL");
  }
};

struct Attributes {
  std::map<std::string, std::string> values;
  // Typed values compare by their own match (numbers, wildcard patterns).
  std::map<std::string, std::shared_ptr<kovra::Attribute>> typed;
  bool missingThrows = false;  // hosts, physical disks and drawers

  int compare(const std::string& name, const std::string& value) const {
    if (auto t = typed.find(name); t != typed.end()) return t->second->matches(value) ? 1 : 0;
    auto it = values.find(name);
    if (it == values.end()) {
      if (missingThrows) throw INotContainsKeyException("key not found: " + name);
      return 0;
    }
    return it->second == value ? 1 : 0;
  }
};

#define FAKE_IDENTITY                                                     \
  Identity id;                                                            \
  std::string ruleName() const override { return id.require(), id.name; } \
  std::string ruleClass() const override { return id.require(), id.cls; } \
  std::vector<std::string> ruleNameAliases() const override { return id.require(), id.aliases; }

#define FAKE_PARMS                                                             \
  Attributes attrs;                                                            \
  int parmCompare(const std::string& n, const std::string& v) const override { \
    return attrs.compare(n, v);                                                \
  }

// Ports numbered from 1: each entry the bus its connection belongs to, `free` for no connection.
#define FAKE_PORTS                                                              \
  std::vector<const RuleIdentity*> ports;                                       \
  std::vector<bool> connected;                                                  \
  int rulePortCount() const override { return static_cast<int>(ports.size()); } \
  bool rulePortConnected(int p) const override {                                \
    IASSERT(!(p <= 0 || p > static_cast<int>(ports.size())));                   \
    return connected[p - 1];                                                    \
  }                                                                             \
  const RuleIdentity* rulePortBus(int p) const override {                       \
    IASSERT(!(p <= 0 || p > static_cast<int>(ports.size())));                   \
    return ports[p - 1];                                                        \
  }                                                                             \
  void connect(int p, const RuleIdentity* bus) {                                \
    if (static_cast<int>(ports.size()) < p) {                                   \
      ports.resize(p, nullptr);                                                 \
      connected.resize(p, false);                                               \
    }                                                                           \
    ports[p - 1] = bus;                                                         \
    connected[p - 1] = true;                                                    \
  }                                                                             \
  void setPortCount(int n) {                                                    \
    ports.resize(n, nullptr);                                                   \
    connected.resize(n, false);                                                 \
  }

struct Drawer : RuleDrawerSubject {
  Drawer() { attrs.missingThrows = true; }
  FAKE_PARMS
};

struct PhysicalDisk : RulePhysicalDiskSubject {
  PhysicalDisk(std::string name = "", std::string cls = "PhysicalDisk") {
    id.name = std::move(name);
    id.cls = std::move(cls);
    attrs.missingThrows = true;
  }
  FAKE_IDENTITY
  FAKE_PARMS
  FAKE_PORTS
};

struct Connection : RuleConnectionSubject {};

struct Controller : RuleControllerSubject {
  Controller(std::string name = "", std::string cls = "Controller") {
    id.name = std::move(name);
    id.cls = std::move(cls);
    setPortCount(4);
  }
  FAKE_IDENTITY
  FAKE_PARMS
  FAKE_PORTS
};

struct Host : RuleHostSubject {
  Host(std::string name = "", std::string cls = "Host") {
    id.name = std::move(name);
    id.cls = std::move(cls);
    attrs.missingThrows = true;
  }
  FAKE_IDENTITY
  FAKE_PARMS
};

struct Bus : RuleBusSubject {
  Bus(std::string name = "", std::string cls = "Bus") {
    id.name = std::move(name);
    id.cls = std::move(cls);
  }
  FAKE_IDENTITY
  FAKE_PARMS
  std::vector<const RuleIdentity*> devices;
  std::vector<const RuleIdentity*> ruleDevicesOnBus() const override { return devices; }
  // A connection of the bus between two devices: one entry per end.
  void join(const RuleIdentity* a, const RuleIdentity* b) {
    devices.push_back(a);
    devices.push_back(b);
  }
};

struct LogicalDisk : RuleLogicalDiskSubject {
  FAKE_PARMS
  std::vector<const RulePhysicalDiskSubject*> disks;
  std::vector<const RuleIdentity*> controllers;
  std::vector<const RulePhysicalDiskSubject*> rulePhysicalDisks() const override { return disks; }
  std::vector<const RuleIdentity*> ruleControllers() const override { return controllers; }
};

struct Network : RuleNetworkSubject {
  std::vector<const RuleIdentity*> buses, hosts, controllers;
  std::vector<const RuleIdentity*> ruleBuses() const override { return buses; }
  std::vector<const RuleIdentity*> ruleHosts() const override { return hosts; }
  std::vector<const RuleIdentity*> ruleControllers() const override { return controllers; }
};

#undef FAKE_IDENTITY
#undef FAKE_PARMS
#undef FAKE_PORTS

}  // namespace fake
