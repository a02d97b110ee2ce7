#include "rules/walks.h"

namespace kovra::walks {

namespace {

Reached withoutNulls(Reached objects) {
  std::erase(objects, nullptr);
  return objects;
}

// A port whose connection belongs to no bus contributes nothing.
void addPortBuses(const RulePortOwner& device, Reached& out) {
  int ports = device.rulePortCount();
  for (int p = 1; p <= ports; ++p)
    if (const RuleIdentity* bus = device.rulePortBus(p)) out.push_back(bus);
}

}  // namespace

Reached busesOf(const RuleNetworkSubject& network) { return withoutNulls(network.ruleBuses()); }

Reached busesOf(const RuleLogicalDiskSubject& logicalDisk) {
  Reached out;
  for (const RulePhysicalDiskSubject* disk : logicalDisk.rulePhysicalDisks())
    if (disk) addPortBuses(*disk, out);
  return out;
}

Reached busesOf(const RuleControllerSubject& controller) {
  Reached out;
  addPortBuses(controller, out);
  return out;
}

Reached hostsOf(const RuleNetworkSubject& network) { return withoutNulls(network.ruleHosts()); }

Reached controllersOf(const RuleNetworkSubject& network) {
  return withoutNulls(network.ruleControllers());
}

Reached controllersOf(const RuleLogicalDiskSubject& logicalDisk) {
  return withoutNulls(logicalDisk.ruleControllers());
}

Reached devicesOn(const RuleBusSubject& bus) { return withoutNulls(bus.ruleDevicesOnBus()); }

Reached disksOf(const RuleLogicalDiskSubject& logicalDisk) {
  Reached out;
  for (const RulePhysicalDiskSubject* disk : logicalDisk.rulePhysicalDisks())
    if (disk) out.push_back(disk);
  return out;
}

}  // namespace kovra::walks
