#include "rules/connterm.h"

#include <algorithm>

#include "platform/strings.h"
#include "rules/namtable.h"
#include "rules/numlist.h"
#include "rules/rulerr.h"
#include "rules/walks.h"

using namespace kovra::walks;

void RuleNumberSet::addRange(std::int32_t low, std::int32_t high) {
  if (low <= high) iRanges.emplace_back(low, high);
}

bool RuleNumberSet::contains(std::int64_t value) const {
  for (const auto& [low, high] : iRanges)
    if (value >= low && value <= high) return true;
  return false;
}

int RulePortSet::matches(const RulePortOwner& device, const RuleIdentity* bus) const {
  for (std::int32_t p : ports)
    if (!device.rulePortConnected(p) || device.rulePortBus(p) != bus) return 0;
  int count = device.rulePortCount();
  for (int i = 1; i <= count; ++i) {
    if (std::find(ports.begin(), ports.end(), i) != ports.end()) continue;
    if (device.rulePortConnected(i) && device.rulePortBus(i) == bus) return 0;
  }
  return 1;
}

int RulePortChoice::matches(const RulePortOwner& device, const RuleIdentity* bus) const {
  for (const auto& item : items)
    if (item->matches(device, bus)) return 1;
  return 0;
}

void RuleTermExpression::collectMatchLists(RuleMatchListColl& lists) const {
  for (auto& list : lists) {
    if (list->kindCode() == kindCode()) {
      list->add(ruleName);
      return;
    }
  }
  lists.push_back(newMatchList());
}

int RuleTermExpression::count(const std::vector<const RuleIdentity*>& reached,
                              const RuleControllerSubject* adapter) const {
  std::vector<const RuleIdentity*> bag;
  for (const RuleIdentity* object : reached) {
    if (object->ruleName() == ruleName) {
      bag.push_back(object);
      continue;
    }
    std::vector<std::string> aliases = object->ruleNameAliases();
    if (std::find(aliases.begin(), aliases.end(), ruleName) != aliases.end()) bag.push_back(object);
  }
  if (!total.contains(static_cast<std::int64_t>(bag.size()))) return 0;
  while (!bag.empty()) {
    const RuleIdentity* object = bag.front();
    if (adapter && portCondition && !portCondition->matches(*adapter, object)) return 0;
    auto k = std::erase(bag, object);
    if (!multiplicity.contains(static_cast<std::int64_t>(k))) return 0;
  }
  return 1;
}

int RulePhysicalDiskTerm::evaluate(const RuleBusSubject& bus) const {
  return count(devicesOn(bus));
}
int RulePhysicalDiskTerm::evaluate(const RuleLogicalDiskSubject& logicalDisk) const {
  return count(disksOf(logicalDisk));
}

int RuleControllerTerm::evaluate(const RuleBusSubject& bus) const { return count(devicesOn(bus)); }
int RuleControllerTerm::evaluate(const RuleLogicalDiskSubject& logicalDisk) const {
  return count(controllersOf(logicalDisk));
}
int RuleControllerTerm::evaluate(const RuleNetworkSubject& network) const {
  return count(controllersOf(network));
}

int RuleHostTerm::evaluate(const RuleNetworkSubject& network) const {
  return count(hostsOf(network));
}

int RuleBusTerm::evaluate(const RuleControllerSubject& controller) const {
  return count(busesOf(controller), &controller);
}
int RuleBusTerm::evaluate(const RuleLogicalDiskSubject& logicalDisk) const {
  return count(busesOf(logicalDisk));
}
int RuleBusTerm::evaluate(const RuleNetworkSubject& network) const {
  return count(busesOf(network));
}

std::unique_ptr<RuleMatchList> RulePhysicalDiskTerm::newMatchList() const {
  return std::make_unique<RulePhysicalDiskMatchList>(ruleName);
}
std::unique_ptr<RuleMatchList> RuleConnectionTerm::newMatchList() const {
  return std::make_unique<RuleConnectionMatchList>(ruleName);
}
std::unique_ptr<RuleMatchList> RuleControllerTerm::newMatchList() const {
  return std::make_unique<RuleControllerMatchList>(ruleName);
}
std::unique_ptr<RuleMatchList> RuleHostTerm::newMatchList() const {
  return std::make_unique<RuleHostMatchList>(ruleName);
}
std::unique_ptr<RuleMatchList> RuleBusTerm::newMatchList() const {
  return std::make_unique<RuleBusMatchList>(ruleName);
}
std::unique_ptr<RuleMatchList> RuleLogicalDiskTerm::newMatchList() const {
  return std::make_unique<RuleLogicalDiskMatchList>(ruleName);
}
std::unique_ptr<RuleMatchList> RuleNetworkTerm::newMatchList() const {
  return std::make_unique<RuleNetworkMatchList>(ruleName);
}

namespace kovra {

namespace {

constexpr std::string_view kCountCharacters = " 0123456789,-nN";
constexpr std::string_view kPortCharacters = " 0123456789,-+nN";
constexpr std::int32_t kAll = 100;  // what "N" stands for

bool onlyOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

std::vector<std::string> cutAt(const std::string& text, char separator) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  for (std::size_t sep; (sep = text.find(separator, pos)) != std::string::npos; pos = sep + 1)
    items.push_back(strip(text.substr(pos, sep - pos)));
  items.push_back(strip(text.substr(pos)));
  return items;
}

bool isAll(const std::string& text) { return text == "N" || text == "n"; }

void addRange(RuleNumberSet& set, std::int32_t low, std::int32_t high) {
  if (static_cast<std::int64_t>(high) - low >= kMaxRuleRange) throwRulesFileError();
  set.addRange(low, high);
}

RuleNumberSet readNumberSet(const std::string& text) {
  RuleNumberSet set;
  for (const std::string& item : cutAt(text, ',')) {
    std::size_t dash = item.find('-');
    if (dash != std::string::npos) {
      std::int32_t low = toInt32(strip(item.substr(0, dash)));
      std::string highText = strip(item.substr(dash + 1));
      addRange(set, low, isAll(highText) ? kAll : toInt32(highText));
    } else if (isAll(item)) {
      addRange(set, 0, kAll);
    } else {
      std::int32_t value = toInt32(item);
      set.addRange(value, value);
    }
  }
  return set;
}

std::unique_ptr<RulePortSet> readPortSet(const std::string& item) {
  auto set = std::make_unique<RulePortSet>();
  for (const std::string& part : cutAt(item, '+')) set->ports.push_back(toInt32(part));
  return set;
}

std::unique_ptr<RulePortCondition> readPortCondition(const std::string& text) {
  if (text.empty()) return nullptr;
  if (text.find(',') == std::string::npos) return readPortSet(text);
  auto choice = std::make_unique<RulePortChoice>();
  for (const std::string& item : cutAt(text, ',')) choice->items.push_back(readPortSet(item));
  return choice;
}

std::unique_ptr<RuleTermExpression> newTerm(const std::string& className) {
  if (className == "PhysicalDisk") return std::make_unique<RulePhysicalDiskTerm>();
  if (className == "Connection") return std::make_unique<RuleConnectionTerm>();
  if (className == "Controller") return std::make_unique<RuleControllerTerm>();
  if (className == "Host") return std::make_unique<RuleHostTerm>();
  if (className == "Bus") return std::make_unique<RuleBusTerm>();
  if (className == "LogicalDisk") return std::make_unique<RuleLogicalDiskTerm>();
  if (className == "Network") return std::make_unique<RuleNetworkTerm>();
  throwRulesFileError();
}

}  // namespace

std::unique_ptr<RuleTermExpression> parseConnectionTerm(const std::string& text,
                                                        const RuleNameTable& names) {
  std::size_t dot = text.find('.');
  if (dot == std::string::npos) throwRulesFileError();
  std::string name = strip(text.substr(0, dot));
  if (name.empty()) throwRulesFileError();
  std::size_t colon = text.find(':');
  std::size_t open = text.find('[');
  std::size_t close = text.find(']');
  if (colon == std::string::npos || open == std::string::npos || close == std::string::npos)
    throwRulesFileError();
  if (!(dot < colon && colon < open && open < close)) throwRulesFileError();

  std::string multiplicities = strip(text.substr(dot + 1, colon - dot - 1));
  if (!onlyOf(multiplicities, kCountCharacters)) throwRulesFileError();
  std::string totals = strip(text.substr(colon + 1, open - colon - 1));
  if (!onlyOf(totals, kCountCharacters)) throwRulesFileError();
  std::string ports = strip(text.substr(open + 1, close - open - 1));
  if (!onlyOf(ports, kPortCharacters)) throwRulesFileError();

  const std::string* className = names.classOf(name);
  if (!className) throwRulesFileError();
  auto term = newTerm(*className);
  term->ruleClass = *className;
  term->ruleName = name;
  term->multiplicity = readNumberSet(multiplicities);
  term->total = readNumberSet(totals);
  term->portCondition = readPortCondition(ports);
  return term;
}

}  // namespace kovra
