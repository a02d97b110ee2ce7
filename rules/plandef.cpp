#include "rules/plandef.h"

#include "rules/ruleset.h"

namespace {
std::string first(const std::vector<std::string>& list) {
  return list.empty() ? std::string() : list.front();
}

void fill(ChoiceControl& control, const std::vector<std::string>& items) {
  control.removeAll();
  for (const std::string& item : items) control.addAsLast(item);
}
}  // namespace

PlanningDefaults::PlanningDefaults(const RuleSet& rules)
    : iRules(rules),
      iDiskType(first(rules.physicalDiskTypes())),
      iAdapterType(first(rules.controllerTypes())),
      iHostType(first(rules.hostTypes())) {}

void PlanningDefaults::setDiskType(const std::string& type) {
  iRules.findPhysicalDiskRule(type);
  iDiskType = type;
}

void PlanningDefaults::setAdapterType(const std::string& type) {
  iRules.findControllerRule(type);
  iAdapterType = type;
}

void PlanningDefaults::setHostType(const std::string& type) {
  iRules.findHostRule(type);
  iHostType = type;
}

void PlanningDefaults::fillDiskTypes(ChoiceControl& control) const {
  fill(control, iRules.physicalDiskTypes());
}

void PlanningDefaults::fillAdapterTypes(ChoiceControl& control) const {
  fill(control, iRules.controllerTypes());
}

void PlanningDefaults::fillHostTypes(ChoiceControl& control) const {
  fill(control, iRules.hostTypes());
}

void PlanningDefaults::fillCacheSizes(ChoiceControl& control,
                                      const std::string& adapterType) const {
  fill(control, iRules.controllerAttributeValues(adapterType, "RDE_CacheSize"));
}

std::string PlanningDefaults::supportedRaidText(const std::string& adapterType) const {
  std::vector<std::string> values =
      iRules.controllerAttributeValues(adapterType, "RDE_SupportedRaid");
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += values[i];
  }
  return text;
}
