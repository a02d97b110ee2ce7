#include "rules/ruleset.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "rules/ruleread.h"

RuleSet::RuleSet(const std::string& fileName, RulesLoadProgress* progress)
    : iFileName(fileName), iProgress(progress) {
  iDrawerRules.reserve(100);
  iPhysicalDiskRules.reserve(100);
  iConnectionRules.reserve(100);
  iControllerRules.reserve(100);
  iHostRules.reserve(100);
  iBusRules.reserve(100);
  iLogicalDiskRules.reserve(100);
  iNetworkRules.reserve(100);
}

RuleSet::RuleSet(const std::string& fileName) : RuleSet(fileName, nullptr) {
  parseRulesFile(false);
}

RuleSet::~RuleSet() = default;

void RuleSet::parseRulesFile(bool reportProgress) {
  RulesReader reader(*this, reportProgress);
  reader.run();
}

namespace {

template <class Rule, class Subject>
const Rule* identify(const std::vector<std::unique_ptr<Rule>>& rules, const Subject& subject,
                     const char* notFound) {
  for (const auto& rule : rules)
    if (rule->identifies(subject)) return rule.get();
  if (!notFound) return nullptr;
  throw IException(notFound);
}

template <class Rule>
const Rule* lookup(const std::vector<std::unique_ptr<Rule>>& rules, const std::string& text,
                   const char* notFound) {
  for (const auto& rule : rules)
    if (rule->desc == text || rule->name == text) return rule.get();
  throw IException(notFound);
}

template <class Rule>
std::vector<std::string> descriptions(const std::vector<std::unique_ptr<Rule>>& rules) {
  std::vector<std::string> list;
  list.reserve(rules.size());
  for (const auto& rule : rules) list.push_back(rule->desc);
  return list;
}

constexpr const char* kNetworkNotFound = "Network Rule Not Found";
constexpr const char* kLogicalDiskNotFound = "Logical Disk Rule Not Found";
constexpr const char* kBusNotFound = "Bus Rule Not Found";
constexpr const char* kHostNotFound = "Host Rule Not Found";
constexpr const char* kControllerNotFound = "Controller Rule Not Found";
constexpr const char* kConnectionNotFound = "Connection Rule Not Found";
constexpr const char* kDrawerNotFound = "Drawer Rule Not Found";
constexpr const char* kPhysicalDiskNotFound = "Physical Disk Rule Not Found";

}  // namespace

const NetworkRule* RuleSet::findRule(const RuleNetworkSubject& network) const {
  return identify(iNetworkRules, network, nullptr);
}
const LogicalDiskRule* RuleSet::findRule(const RuleLogicalDiskSubject& logicalDisk) const {
  return identify(iLogicalDiskRules, logicalDisk, kLogicalDiskNotFound);
}
const BusRule* RuleSet::findRule(const RuleBusSubject& bus) const {
  return identify(iBusRules, bus, kBusNotFound);
}
const HostRule* RuleSet::findRule(const RuleHostSubject& host) const {
  return identify(iHostRules, host, kHostNotFound);
}
const ControllerRule* RuleSet::findRule(const RuleControllerSubject& controller) const {
  return identify(iControllerRules, controller, kControllerNotFound);
}
const ConnectionRule* RuleSet::findRule(const RuleConnectionSubject& connection) const {
  return identify(iConnectionRules, connection, kConnectionNotFound);
}
const DrawerRule* RuleSet::findRule(const RuleDrawerSubject& drawer) const {
  // Only rules of enclosures with enclosure services can describe a discovered drawer.
  for (const auto& rule : iDrawerRules)
    if (rule->sesEnabled != 0 && rule->identifies(drawer)) return rule.get();
  throw IException(kDrawerNotFound);
}
const PhysicalDiskRule* RuleSet::findRule(const RulePhysicalDiskSubject& disk) const {
  return identify(iPhysicalDiskRules, disk, kPhysicalDiskNotFound);
}

const NetworkRule* RuleSet::findNetworkRule(const std::string& text) const {
  return lookup(iNetworkRules, text, kNetworkNotFound);
}
const LogicalDiskRule* RuleSet::findLogicalDiskRule(const std::string& text) const {
  return lookup(iLogicalDiskRules, text, kLogicalDiskNotFound);
}
const BusRule* RuleSet::findBusRule(const std::string& text) const {
  return lookup(iBusRules, text, kBusNotFound);
}
const HostRule* RuleSet::findHostRule(const std::string& text) const {
  return lookup(iHostRules, text, kHostNotFound);
}
const ControllerRule* RuleSet::findControllerRule(const std::string& text) const {
  return lookup(iControllerRules, text, kControllerNotFound);
}
const ConnectionRule* RuleSet::findConnectionRule(const std::string& text) const {
  return lookup(iConnectionRules, text, kConnectionNotFound);
}
const DrawerRule* RuleSet::findDrawerRule(const std::string& text) const {
  return lookup(iDrawerRules, text, kDrawerNotFound);
}
const PhysicalDiskRule* RuleSet::findPhysicalDiskRule(const std::string& text) const {
  return lookup(iPhysicalDiskRules, text, kPhysicalDiskNotFound);
}

std::vector<std::string> RuleSet::networkTypes() const { return descriptions(iNetworkRules); }
std::vector<std::string> RuleSet::logicalDiskTypes() const {
  return descriptions(iLogicalDiskRules);
}
std::vector<std::string> RuleSet::busTypes() const { return descriptions(iBusRules); }
std::vector<std::string> RuleSet::hostTypes() const { return descriptions(iHostRules); }
std::vector<std::string> RuleSet::controllerTypes() const { return descriptions(iControllerRules); }
std::vector<std::string> RuleSet::connectionTypes() const { return descriptions(iConnectionRules); }
std::vector<std::string> RuleSet::drawerTypes() const { return descriptions(iDrawerRules); }
std::vector<std::string> RuleSet::physicalDiskTypes() const {
  return descriptions(iPhysicalDiskRules);
}

std::vector<std::string> RuleSet::connectionTypes(const std::string& category) const {
  std::vector<std::string> list;
  for (const auto& rule : iConnectionRules)
    if (rule->category == category) list.push_back(rule->desc);
  return list;
}

std::vector<std::string> RuleSet::connectionCategories() const {
  std::vector<std::string> list;
  for (const auto& rule : iConnectionRules)
    if (std::find(list.begin(), list.end(), rule->category) == list.end())
      list.push_back(rule->category);
  return list;
}

std::vector<std::string> RuleSet::networkAttributeValues(const std::string& type,
                                                         const std::string& attribute) const {
  return findNetworkRule(type)->attributeValues(attribute);
}
std::vector<std::string> RuleSet::logicalDiskAttributeValues(const std::string& type,
                                                             const std::string& attribute) const {
  return findLogicalDiskRule(type)->attributeValues(attribute);
}
std::vector<std::string> RuleSet::busAttributeValues(const std::string& type,
                                                     const std::string& attribute) const {
  return findBusRule(type)->attributeValues(attribute);
}
std::vector<std::string> RuleSet::hostAttributeValues(const std::string& type,
                                                      const std::string& attribute) const {
  return findHostRule(type)->attributeValues(attribute);
}
std::vector<std::string> RuleSet::controllerAttributeValues(const std::string& type,
                                                            const std::string& attribute) const {
  return findControllerRule(type)->attributeValues(attribute);
}
std::vector<std::string> RuleSet::connectionAttributeValues(const std::string& type,
                                                            const std::string& attribute) const {
  return findConnectionRule(type)->attributeValues(attribute);
}
std::vector<std::string> RuleSet::physicalDiskAttributeValues(const std::string& type,
                                                              const std::string& attribute) const {
  return findPhysicalDiskRule(type)->attributeValues(attribute);
}
std::vector<std::string> RuleSet::drawerAttributeValues(const std::string& type,
                                                        const std::string& attribute) const {
  return findDrawerRule(type)->attributeValues(attribute);
}

namespace {
std::mutex errorTextLock;
std::string& errorText() {
  static std::string text;
  return text;
}

std::string fullText(const IException& e) {
  std::string text = e.text();
  for (std::size_t i = 1; i < e.textCount(); ++i) text += "\n" + e.text(i);
  return text;
}
}  // namespace

std::string rulesLoadErrorText() {
  std::lock_guard<std::mutex> guard(errorTextLock);
  return errorText();
}

void parseRulesThread(RuleSet& rules, std::chrono::milliseconds startDelay) {
  std::string failure;
  try {
    std::this_thread::sleep_for(startDelay);
    rules.parseRulesFile(true);
    return;
  } catch (const IException& e) {
    failure = fullText(e);
  } catch (const std::exception& e) {
    failure = kovra::formatText(19643, {e.what()});
  } catch (...) {
    failure = kovra::formatText(19643, {""});
  }
  ITrace::write("parseRulesThread: " + failure);
  {
    std::lock_guard<std::mutex> guard(errorTextLock);
    errorText() = failure;
  }
  if (RulesLoadProgress* progress = rules.progress()) progress->failed(failure);
}
