// Reads arbitrary bytes as a rules file, then identifies a small set of devices of every kind
// with whatever rules it yielded. Every failure must be an IException.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/exception.h"
#include "platform/testing/scratchfile.h"
#include "rules/ruleset.h"

namespace {

struct Named : RuleIdentity {
  std::string n, c;
  Named(std::string name, std::string cls) : n(std::move(name)), c(std::move(cls)) {}
  std::string ruleName() const override { return n; }
  std::string ruleClass() const override { return c; }
  std::vector<std::string> ruleNameAliases() const override { return {"Alias"}; }
};

struct Loop : RuleBusSubject {
  std::vector<const RuleIdentity*> devices;
  int parmCompare(const std::string&, const std::string& v) const override { return v == "1"; }
  std::string ruleName() const override { return "Loop"; }
  std::string ruleClass() const override { return "Bus"; }
  std::vector<std::string> ruleNameAliases() const override { return {}; }
  std::vector<const RuleIdentity*> ruleDevicesOnBus() const override { return devices; }
};

template <class Base>
struct Ported : Base {
  const RuleIdentity* bus = nullptr;
  int parmCompare(const std::string&, const std::string& v) const override { return v == "1"; }
  std::string ruleName() const override { return "Device"; }
  std::string ruleClass() const override { return "Controller"; }
  std::vector<std::string> ruleNameAliases() const override { return {"Alias"}; }
  int rulePortCount() const override { return 4; }
  bool rulePortConnected(int p) const override {
    if (p < 1 || p > 4) throw IAssertionFailure("port");
    return p <= 2;
  }
  const RuleIdentity* rulePortBus(int p) const override {
    return rulePortConnected(p) ? bus : nullptr;
  }
};

struct Drawer : RuleDrawerSubject {
  int parmCompare(const std::string&, const std::string& v) const override { return v == "1"; }
};
struct Host : RuleHostSubject {
  int parmCompare(const std::string&, const std::string& v) const override { return v == "1"; }
  std::string ruleName() const override { return "Host"; }
  std::string ruleClass() const override { return "Host"; }
  std::vector<std::string> ruleNameAliases() const override { return {}; }
};
struct Connection : RuleConnectionSubject {};
struct Array : RuleLogicalDiskSubject {
  std::vector<const RulePhysicalDiskSubject*> disks;
  std::vector<const RuleIdentity*> controllers;
  int parmCompare(const std::string&, const std::string& v) const override { return v == "1"; }
  std::vector<const RulePhysicalDiskSubject*> rulePhysicalDisks() const override { return disks; }
  std::vector<const RuleIdentity*> ruleControllers() const override { return controllers; }
};
struct Network : RuleNetworkSubject {
  std::vector<const RuleIdentity*> buses, hosts, controllers;
  std::vector<const RuleIdentity*> ruleBuses() const override { return buses; }
  std::vector<const RuleIdentity*> ruleHosts() const override { return hosts; }
  std::vector<const RuleIdentity*> ruleControllers() const override { return controllers; }
};

template <class Subject>
void identify(const RuleSet& rules, const Subject& subject) {
  try {
    rules.findRule(subject);
  } catch (const IException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kovra::fuzzing::ScratchFile scratch("rulesfile");
  const std::string& file = scratch.write(data, size);
  RuleSet rules(file, nullptr);
  try {
    rules.parseRulesFile(false);
  } catch (const IException&) {
  }

  Loop loop;
  Ported<RuleControllerSubject> adapter;
  Ported<RulePhysicalDiskSubject> disk;
  adapter.bus = disk.bus = &loop;
  loop.devices = {&adapter, &disk, &disk, &adapter};
  Host host;
  Array array;
  array.disks = {&disk};
  array.controllers = {&adapter};
  Network network;
  network.buses = {&loop};
  network.hosts = {&host};
  network.controllers = {&adapter};
  identify(rules, Drawer());
  identify(rules, disk);
  identify(rules, Connection());
  identify(rules, adapter);
  identify(rules, host);
  identify(rules, loop);
  identify(rules, array);
  identify(rules, network);
  return 0;
}
