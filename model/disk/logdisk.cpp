#include "model/disk/logdisk.h"

#include <algorithm>
#include <iostream>

#include "core/attrtypes.h"
#include "model/disk/alias.h"
#include "model/attrlog.h"
#include "model/check.h"
#include "model/host/controller.h"
#include "model/host/host.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/rescount.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "rules/rule.h"
#include "rules/ruleset.h"

namespace kovra {

LogicalDisk::LogicalDisk(const ResourceId& id) {
  iResourceId = id;
  enableNotification();
}

LogicalDisk::LogicalDisk(ManagementSet& netImage) {
  netImage.counters().nextLogicalDiskId(iResourceId);
  iUniqueId = netImage.counters().nextLogicalDiskName();
  if (!netImage.isLive()) {
    KOVRA_CHECK(netImage.add(this), "netImage.add( this )");
    clearChanges();
  }
  enableNotification();
}

LogicalDisk::~LogicalDisk() = default;

ManagementSet* LogicalDisk::managementSet() const {
  return iNetwork ? &iNetwork->managementSet() : nullptr;
}

// Rule.

void LogicalDisk::whatRuleAmI(bool identify) {
  const RuleSet* rules = ManagementSet::rules();
  KOVRA_CHECK(rules != nullptr, "NetworkImages::rules() != NULL");
  iRule = identify ? rules->findRule(static_cast<const RuleLogicalDiskSubject&>(*this))
                   : rules->findLogicalDiskRule(std::string());
}

std::string LogicalDisk::ruleName() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->name;
}

std::string LogicalDisk::ruleClass() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->className;
}

StringColl LogicalDisk::ruleNameAliases() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->aliases;
}

int LogicalDisk::parmCompare(const std::string& attributeName, const std::string& value) const {
  const Attribute* attribute = iAttributes.find(attributeName);
  return attribute && attribute->matches(value) ? 1 : 0;
}

bool LogicalDisk::validate(bool full) {
  if (iRule == nullptr) return false;
  return iRule->validate(*this, full ? 1 : 0) != 0;
}

void LogicalDisk::setType(const std::string& typeText) {
  const RuleSet* rules = ManagementSet::rules();
  KOVRA_CHECK(rules != nullptr, "NetworkImages::rules() != NULL");
  const LogicalDiskRule* rule = rules->findLogicalDiskRule(typeText);
  iRule = rule;
  iAttributes.removeAll();
  for (auto& value : rule->defaultAttributes()) setAttribute(std::move(value));
}

void LogicalDisk::identifyRule() {
  try {
    const RuleSet* rules = ManagementSet::rules();
    iRule = rules ? rules->findRule(static_cast<const RuleLogicalDiskSubject&>(*this)) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void LogicalDisk::setRule(bool identify) {
  if (identify) {
    identifyRule();
    return;
  }
  try {
    const RuleSet* rules = ManagementSet::rules();
    iRule = rules ? rules->findLogicalDiskRule(iRuleName) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

std::vector<const RulePhysicalDiskSubject*> LogicalDisk::rulePhysicalDisks() const {
  std::vector<const RulePhysicalDiskSubject*> disks;
  for (PhysicalDisk* disk : iPhysicalDisks) disks.push_back(disk);
  return disks;
}

std::vector<const RuleIdentity*> LogicalDisk::ruleControllers() const {
  std::vector<const RuleIdentity*> controllers;
  for (Controller* controller : iControllers)
    if (auto* identity = dynamic_cast<const RuleIdentity*>(controller))
      controllers.push_back(identity);
  return controllers;
}

// Identity and state.

void LogicalDisk::setRefId(const std::string& refId) {
  Ref_Id = refId;
  iAliases.numberForSave();
}

Host* LogicalDisk::discoverHost() const {
  KOVRA_CHECK(NULL != iDiscoverHost, "( NULL != iDiscoverHost )");
  return iDiscoverHost;
}

bool LogicalDisk::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

bool LogicalDisk::updateState(std::uint8_t event, std::uint8_t realState) {
  if (!iState.update(event, realState)) return false;
  notify(stateChangedId);
  return true;
}

// The disk under every name a host gives it ("host:name", in the order of its records), so that
// the text holds whichever name the user meets it by in that host's lists.
std::string LogicalDisk::displayName() const {
  std::string where;
  for (Alias* alias : iAliases.elements()) {
    // A record whose host was never resolved, or that holds no name, cannot name the disk.
    if (alias->iHost == nullptr) continue;
    try {
      const std::string named =
          alias->iHost->getAttribute(RDE_Name) + ":" + nameForHost(alias->iHost);
      where += (where.empty() ? "" : ", ") + named;
    } catch (const IException&) {
    }
  }
  if (where.empty()) {
    try {
      where = resourceText(12137) + ":" + serialNumber();
    } catch (const IException&) {
      where.clear();
    }
  }
  if (where.empty()) where = ":" + resourceText(12053);
  return resourceText(12122) + " " + where;
}

bool LogicalDisk::isTopologyAttribute(const std::string& attributeName) const {
  return isTopologyAttributeOf(iResourceId, attributeName);
}

// Attributes.

void LogicalDisk::follow(const Attribute& value) {
  if (value.name() == "RDE_RealState") iState.setRealState(realStateCode(value));
}

void LogicalDisk::setAttribute(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return;
  follow(*attribute);
  iAttributes.addOrReplace(std::move(attribute));
}

void LogicalDisk::setAttribute(std::unique_ptr<Attribute> attribute, const std::string& hostName) {
  ManagementSet* set = managementSet();
  Host* host = set ? set->host(hostName) : nullptr;
  KOVRA_CHECK(host != nullptr, "false");
  setAttribute(std::move(attribute), *host);
}

void LogicalDisk::setAttribute(std::unique_ptr<Attribute> attribute, Host& host) {
  if (attribute) iAliases.store(std::move(attribute), host);
}

std::string LogicalDisk::getAttribute(int attributeId) const {
  return iAttributes.withNumber(attributeId, "LogicalDisk ").valueString();
}

std::string LogicalDisk::hostAttribute(int attributeId, const std::string& hostName) const {
  return iAliases.hostAttribute(attributeId, hostName);
}

void LogicalDisk::setAttributes(AttributeColl& attributes) {
  std::lock_guard<std::mutex> guard(iAttrLock);
  takeOverAll(attributes, iAttributes, [this](const Attribute& a) { follow(a); });
}

void LogicalDisk::setHostAttributes(AttributeColl& attributes, Host& host) {
  std::lock_guard<std::mutex> guard(iAttrLock);
  if (attributes.isEmpty()) return;  // no record for a host that reported nothing
  takeOverAll(attributes, iAliases.recordOf(host).attributes(), [](const Attribute&) {});
}

void LogicalDisk::setHostAttribute(const std::string& name, Host& host) {
  auto attribute = std::make_unique<StringAttribute>(RDE_Name, name);
  setAttribute(std::move(attribute), host.getAttribute(RDE_Name));
}

std::string LogicalDisk::serialNumber() const { return getAttribute(RDE_SerialNumber); }

void LogicalDisk::setSerialNumber(const std::string& serial) {
  setAttribute(std::make_unique<StringAttribute>(RDE_SerialNumber, serial));
}

std::string LogicalDisk::VPD() const { return getAttribute(RDE_VPD); }

std::string LogicalDisk::dbState(const std::string& hostName) const {
  return hostAttribute(RDE_DbState, hostName);
}

std::string LogicalDisk::name(const std::string& hostName) const {
  return hostAttribute(RDE_Name, hostName);
}

std::string LogicalDisk::name(Host& host) const {
  return hostAttribute(RDE_Name, host.getAttribute(RDE_Name));
}

std::string LogicalDisk::nameForHost(Host* host) const {
  if (host == nullptr) throwNoAlias();
  return name(*host);
}

StringColl LogicalDisk::hosts() const {
  StringColl names;
  for (Alias* alias : iAliases.elements()) {
    if (alias->iHost == nullptr) continue;
    try {
      const std::string name = alias->iHost->getAttribute(RDE_Name);
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    } catch (const IException&) {
    }
  }
  return names;
}

bool LogicalDisk::hasAliasForHost(Host& host) const {
  const std::string wanted = host.getAttribute(RDE_Name);
  for (Alias* alias : iAliases.elements()) {
    if (alias->iHost == nullptr) continue;
    try {
      if (alias->iHost->getAttribute(RDE_Name) == wanted) return true;
    } catch (const IException&) {
    }
  }
  return false;
}

// Member disks.

bool LogicalDisk::addPhysicalDisk(PhysicalDisk* disk) {
  if (!iPhysicalDisks.add(disk)) {
    std::cout << "Failed to add pdisk to LogicalDisk" << std::endl;
    return false;
  }
  return disk->addingToLogicalDisk(this);
}

void LogicalDisk::linkPhysicalDisks(const std::vector<PhysicalDisk*>& members) {
  for (PhysicalDisk* disk : members)
    if (!iPhysicalDisks.contains(disk)) addPhysicalDisk(disk);
  const std::vector<PhysicalDisk*> held = iPhysicalDisks.elements();
  for (PhysicalDisk* disk : held) iPhysicalDisks.removeElement(disk);
  for (PhysicalDisk* disk : members) iPhysicalDisks.add(disk);
  for (PhysicalDisk* disk : held) iPhysicalDisks.add(disk);
}

void LogicalDisk::removePhysicalDisk(PhysicalDisk* disk) { iPhysicalDisks.removeElement(disk); }

void LogicalDisk::removePhysicalDiskByKey(PhysicalDisk* disk) {
  if (disk) iPhysicalDisks.removeKey(disk->resourceId());
}

StringColl LogicalDisk::physicalDiskNames(const std::string& hostName) const {
  StringColl names;
  for (PhysicalDisk* disk : iPhysicalDisks) {
    try {
      names.push_back(disk->name(hostName));
    } catch (const IException&) {
    }
  }
  return names;
}

// Serving adapters.

bool LogicalDisk::makeConnection(Host&, Controller& controller, const std::string&) {
  KOVRA_CHECK(iControllers.add(&controller), "iControllers.add(&controller)");
  controller.addLogicalDisk(this);
  return true;
}

bool LogicalDisk::addController(Controller* controller) { return iControllers.add(controller); }

bool LogicalDisk::removeController(Controller* controller) {
  if (controller == nullptr) return false;
  if (iPrimaryController == controller) iPrimaryController = nullptr;
  return iControllers.removeKey(controller->resourceId());
}

bool LogicalDisk::hasController(const std::string& refId) const {
  return std::any_of(iControllers.begin(), iControllers.end(),
                     [&](const Controller* c) { return c->refId() == refId; });
}

void LogicalDisk::detachController(Controller* controller) {
  if (controller && iControllers.removeKey(controller->resourceId()))
    controller->removeLogicalDisk(*this);
}

std::vector<Controller*> LogicalDisk::controllersForHost(const std::string& hostName) const {
  std::vector<Controller*> found;
  for (Controller* controller : iControllers) {
    try {
      if (controller->discoverHost()->getAttribute(RDE_Name) == hostName)
        found.push_back(controller);
    } catch (const IException&) {
    }
  }
  return found;
}

StringColl LogicalDisk::controllerNames(const std::string& hostName) const {
  StringColl names;
  for (Controller* controller : iControllers) {
    if (controller->discoverHost()->getAttribute(RDE_Name) != hostName) continue;
    try {
      names.push_back(controller->name(hostName));
    } catch (const IException&) {
    }
  }
  return names;
}

StringColl LogicalDisk::allControllerNames() const {
  StringColl names;
  for (Controller* controller : iControllers) {
    try {
      names.push_back(controller->nameForHost(controller->discoverHost()));
    } catch (const IException&) {
    }
  }
  return names;
}

void LogicalDisk::removingLogicalDisk() {
  for (PhysicalDisk* disk : iPhysicalDisks) disk->removeLogicalDisk(this);
  for (Controller* controller : iControllers) controller->removeLogicalDiskEntry(this);
}

}  // namespace kovra
