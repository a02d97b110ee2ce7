// Rules queries and choice lists of the management set.
#include "model/check.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "rules/ruleset.h"

namespace kovra {

namespace {

const RuleSet& loadedRules() {
  KOVRA_CHECK(NetworkImages::rules() != nullptr, "iRules != NULL");
  return *NetworkImages::rules();
}

// The values of the rule's ATTRIB entry of that name, empty when the rule has none.
template <class Rule>
StringColl valuesOf(const Rule* rule, const std::string& attribute) {
  return rule->hasAttribute(attribute) ? rule->attributeValues(attribute) : StringColl();
}

// Choices of the polling interval and their seconds; 2000 is "off".
struct PollingChoice {
  std::uint32_t text;
  int seconds;
};
constexpr PollingChoice kPollingChoices[] = {{12535, 2000}, {12530, 15},  {12528, 30}, {12531, 60},
                                             {12532, 180},  {12533, 300}, {12534, 600}};
constexpr int kPollingOff = 2000;

}  // namespace

std::string NetworkImages::drawerDescription(const std::string& type) {
  return loadedRules().findDrawerRule(type)->longDesc;
}

std::string NetworkImages::adapterDescription(const std::string& type) {
  return loadedRules().findControllerRule(type)->longDesc;
}

std::string NetworkImages::cableDescription(const std::string& type) {
  return loadedRules().findConnectionRule(type)->longDesc;
}

std::string NetworkImages::diskDescription(const std::string& type) {
  return loadedRules().findPhysicalDiskRule(type)->longDesc;
}

std::string NetworkImages::drawerPortSpeed(const std::string& type) {
  return loadedRules().findDrawerRule(type)->maxPortSpeed;
}

std::string NetworkImages::diskPortSpeed(const std::string& type) {
  return loadedRules().findPhysicalDiskRule(type)->maxPortSpeed;
}

std::string NetworkImages::adapterPortSpeed(const std::string& type) {
  return loadedRules().findControllerRule(type)->maxPortSpeed;
}

StringColl NetworkImages::cableTypes() { return loadedRules().connectionTypes(); }

StringColl NetworkImages::cableCategories() { return loadedRules().connectionCategories(); }

StringColl NetworkImages::cableTypes(const std::string& category) {
  return loadedRules().connectionTypes(category);
}

StringColl NetworkImages::supportedDrawerTypes() { return loadedRules().drawerTypes(); }

StringColl NetworkImages::supportedDiskTypes() { return loadedRules().physicalDiskTypes(); }

StringColl NetworkImages::supportedAdapterTypes() { return loadedRules().controllerTypes(); }

StringColl NetworkImages::diskSizes(const std::string& diskType) {
  return valuesOf(loadedRules().findPhysicalDiskRule(diskType), "RDE_SizeInMB");
}

StringColl NetworkImages::supportedCacheSizes(const std::string& adapterType) {
  return valuesOf(loadedRules().findControllerRule(adapterType), "RDE_CacheSize");
}

std::string NetworkImages::diskCapacity(const std::string& diskType) {
  const StringColl atts = diskSizes(diskType);
  KOVRA_CHECK(!atts.empty(), "atts.numberOfElements() != 0");
  return atts.front();
}

StringColl NetworkImages::supportedRaidTypes(const std::string& adapterType) {
  const StringColl values =
      valuesOf(loadedRules().findControllerRule(adapterType), "RDE_SupportedRaid");
  if (values.empty()) return StringColl();
  return words(values.front());
}

StringColl NetworkImages::supportedDiskUses() {
  loadedRules();
  return {"Non-RAID Disk",    "Array Member", "Array Candidate", "HotSpare",
          "Landscaping Rock", "Door Stop",    "Boat Anchor"};
}

StringColl NetworkImages::pollingTimeChoices() {
  StringColl choices;
  for (std::uint32_t id : {12530u, 12528u, 12531u, 12532u, 12533u, 12534u, 12535u})
    choices.push_back(resourceText(id));
  return choices;
}

int NetworkImages::pollingInterval() const {
  if (iMode == planMode) return kPollingOff;
  for (const PollingChoice& choice : kPollingChoices)
    if (iPollingTime == resourceText(choice.text)) return choice.seconds;
  return kPollingOff;
}

}  // namespace kovra
