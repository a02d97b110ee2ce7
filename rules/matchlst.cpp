#include "rules/matchlst.h"

#include <algorithm>

#include "rules/walks.h"

using namespace kovra::walks;

void RuleMatchList::add(const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

int RuleMatchList::accepts(const RuleDrawerSubject&) const { return 0; }
int RuleMatchList::accepts(const RulePhysicalDiskSubject&) const { return 0; }
int RuleMatchList::accepts(const RuleConnectionSubject&) const { return 0; }
int RuleMatchList::accepts(const RuleControllerSubject&) const { return 0; }
int RuleMatchList::accepts(const RuleHostSubject&) const { return 0; }
int RuleMatchList::accepts(const RuleBusSubject&) const { return 0; }
int RuleMatchList::accepts(const RuleLogicalDiskSubject&) const { return 0; }
int RuleMatchList::accepts(const RuleNetworkSubject&) const { return 0; }

bool RuleMatchList::holdsNameOf(const RuleIdentity& object) const {
  auto held = [this](const std::string& n) {
    return std::find(names.begin(), names.end(), n) != names.end();
  };
  if (held(object.ruleName())) return true;
  for (const std::string& alias : object.ruleNameAliases())
    if (held(alias)) return true;
  return false;
}

int RuleMatchList::check(const std::vector<const RuleIdentity*>& objects,
                         const std::string& className) const {
  std::vector<const RuleIdentity*> seen;
  for (const RuleIdentity* object : objects) {
    if (std::find(seen.begin(), seen.end(), object) != seen.end()) continue;
    seen.push_back(object);
    if (object->ruleClass() != className) continue;
    if (!holdsNameOf(*object)) return 0;
  }
  return 1;
}

int RulePhysicalDiskMatchList::accepts(const RuleBusSubject& bus) const {
  return check(devicesOn(bus), "PhysicalDisk");
}
int RulePhysicalDiskMatchList::accepts(const RuleLogicalDiskSubject& logicalDisk) const {
  return check(disksOf(logicalDisk), "PhysicalDisk");
}

int RuleControllerMatchList::accepts(const RuleBusSubject& bus) const {
  return check(devicesOn(bus), "Controller");
}
int RuleControllerMatchList::accepts(const RuleLogicalDiskSubject& logicalDisk) const {
  return check(controllersOf(logicalDisk), "Controller");
}
int RuleControllerMatchList::accepts(const RuleNetworkSubject& network) const {
  return check(controllersOf(network), "Controller");
}

int RuleHostMatchList::accepts(const RuleNetworkSubject& network) const {
  return check(hostsOf(network), "Host");
}

int RuleBusMatchList::accepts(const RuleControllerSubject& controller) const {
  return check(busesOf(controller), "Bus");
}
int RuleBusMatchList::accepts(const RuleLogicalDiskSubject& logicalDisk) const {
  return check(busesOf(logicalDisk), "Bus");
}
int RuleBusMatchList::accepts(const RuleNetworkSubject& network) const {
  return check(busesOf(network), "Bus");
}
