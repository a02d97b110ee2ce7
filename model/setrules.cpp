// The rule set of every management set and the queries the model and the windows make of it.
#include "model/check.h"
#include "model/mgmtset.h"
#include "platform/strings.h"
#include "rules/ruleset.h"

namespace kovra {

const INotificationId ManagementSet::networkChangedId = "NetworkImages::networkChangedId";

namespace {

const RuleSet& loadedRules() {
  KOVRA_CHECK(ManagementSet::rules() != nullptr, "iRules != NULL");
  return *ManagementSet::rules();
}

// The values of the rule's ATTRIB entry of that name, empty when the rule has none.
template <class Rule>
StringColl valuesOf(const Rule* rule, const std::string& attribute) {
  return rule->hasAttribute(attribute) ? rule->attributeValues(attribute) : StringColl();
}

}  // namespace

std::string ManagementSet::drawerDescription(const std::string& type) {
  return loadedRules().findDrawerRule(type)->longDesc;
}

std::string ManagementSet::adapterDescription(const std::string& type) {
  return loadedRules().findControllerRule(type)->longDesc;
}

std::string ManagementSet::cableDescription(const std::string& type) {
  return loadedRules().findConnectionRule(type)->longDesc;
}

std::string ManagementSet::diskDescription(const std::string& type) {
  return loadedRules().findPhysicalDiskRule(type)->longDesc;
}

std::string ManagementSet::drawerPortSpeed(const std::string& type) {
  return loadedRules().findDrawerRule(type)->maxPortSpeed;
}

std::string ManagementSet::diskPortSpeed(const std::string& type) {
  return loadedRules().findPhysicalDiskRule(type)->maxPortSpeed;
}

std::string ManagementSet::adapterPortSpeed(const std::string& type) {
  return loadedRules().findControllerRule(type)->maxPortSpeed;
}

StringColl ManagementSet::cableTypes() { return loadedRules().connectionTypes(); }

StringColl ManagementSet::cableCategories() { return loadedRules().connectionCategories(); }

StringColl ManagementSet::cableTypes(const std::string& category) {
  return loadedRules().connectionTypes(category);
}

StringColl ManagementSet::supportedDrawerTypes() { return loadedRules().drawerTypes(); }

StringColl ManagementSet::supportedDiskTypes() { return loadedRules().physicalDiskTypes(); }

StringColl ManagementSet::supportedAdapterTypes() { return loadedRules().controllerTypes(); }

StringColl ManagementSet::diskSizes(const std::string& diskType) {
  return valuesOf(loadedRules().findPhysicalDiskRule(diskType), "RDE_SizeInMB");
}

StringColl ManagementSet::supportedCacheSizes(const std::string& adapterType) {
  return valuesOf(loadedRules().findControllerRule(adapterType), "RDE_CacheSize");
}

std::string ManagementSet::diskCapacity(const std::string& diskType) {
  const StringColl atts = diskSizes(diskType);
  KOVRA_CHECK(!atts.empty(), "atts.numberOfElements() != 0");
  return atts.front();
}

StringColl ManagementSet::supportedRaidTypes(const std::string& adapterType) {
  const StringColl values =
      valuesOf(loadedRules().findControllerRule(adapterType), "RDE_SupportedRaid");
  if (values.empty()) return StringColl();
  return words(values.front());
}

StringColl ManagementSet::supportedDiskUses() {
  loadedRules();
  return {"Non-RAID Disk",    "Array Member", "Array Candidate", "HotSpare",
          "Landscaping Rock", "Door Stop",    "Boat Anchor"};
}

}  // namespace kovra
