// Rule identity of networks, buses, adapters and hosts. The rule set is not reachable from the
// model yet: every object answers as when no rules file is loaded (no rule; the rule texts and
// validation fail their "iRule != NULL" check; retyping fails "NetworkImages::rules() != NULL").
#include "model/bus.h"
#include "model/check.h"
#include "model/host.h"
#include "model/intcont.h"
#include "model/network.h"
#include "mset/netimage.h"

namespace kovra {

namespace {

[[noreturn]] void noRule() {
  KOVRA_CHECK(false, "iRule != NULL");
  throw IException("iRule != NULL");
}

[[noreturn]] void noRules() {
  KOVRA_CHECK(false, "NetworkImages::rules() != NULL");
  throw IException("NetworkImages::rules() != NULL");
}

}  // namespace

void Network::identifyRule() { iRule = nullptr; }
void Network::setRuleByName(const std::string&) { noRules(); }
const NetworkRule* Network::whatRuleAmI() { noRules(); }
std::string Network::ruleName() const { noRule(); }
std::string Network::ruleDesc() const { noRule(); }
std::string Network::ruleClass() const { noRule(); }
StringColl Network::ruleNameAliases() const { noRule(); }
bool Network::validate() { noRule(); }

void Bus::identifyRule() { iRule = nullptr; }
void Bus::setRule(bool) { iRule = nullptr; }
void Bus::whatRuleAmI(bool) {
  if (!iConnections.empty()) noRules();
}
std::string Bus::ruleName() const { noRule(); }
std::string Bus::ruleClass() const { noRule(); }
StringColl Bus::ruleNameAliases() const { noRule(); }
bool Bus::validate(bool) { noRule(); }

std::string IntController::ruleName() const { noRule(); }
std::string IntController::ruleClass() const { noRule(); }
StringColl IntController::ruleNameAliases() const { noRule(); }
bool IntController::validate(bool) { noRule(); }
const std::string& IntController::type() const {
  throw IException("IntController " + iUniqueId + " does not have a type set (iRule == NULL)");
}
void IntController::identifyRule() { iRule = nullptr; }
void IntController::setRule(bool) { iRule = nullptr; }
void IntController::setType(const std::string&) { noRules(); }
bool IntController::isTopologyAttribute(const std::string&) const { return false; }

std::string Host::ruleName() const { noRule(); }
std::string Host::ruleClass() const { noRule(); }
StringColl Host::ruleNameAliases() const { noRule(); }
bool Host::validate(bool) { noRule(); }
const std::string& Host::type() const {
  throw IException("Host  does not have a type set (iRule == NULL)");
}
void Host::setType(const std::string&) { noRules(); }
void Host::identifyRule() { iRule = nullptr; }
void Host::setRule(bool) { iRule = nullptr; }

StringColl NetworkImages::cableTypes() {
  KOVRA_CHECK(iRules != nullptr, "iRules != NULL");
  return StringColl();
}

}  // namespace kovra
