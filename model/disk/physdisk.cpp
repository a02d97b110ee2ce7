#include "model/disk/physdisk.h"

#include <algorithm>
#include <set>

#include "core/attrtypes.h"
#include "core/checksum.h"
#include "model/disk/alias.h"
#include "model/attrlog.h"
#include "model/network/bus.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/host/controller.h"
#include "model/host/host.h"
#include "model/disk/logdisk.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/rescount.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "rules/rule.h"
#include "rules/ruleset.h"

namespace kovra {

PhysicalDisk::PhysicalDisk(const ResourceId& id, ManagementSet& netImage) : iNetImage(&netImage) {
  iResourceId = id;
  construct(netImage);
}

PhysicalDisk::PhysicalDisk(ManagementSet& netImage) : iNetImage(&netImage) {
  netImage.counters().nextDiskId(iResourceId);
  construct(netImage);
}

void PhysicalDisk::construct(ManagementSet& netImage) {
  iUniqueId = netImage.counters().nextDiskName();
  try {
    createPorts(2);
  } catch (IException& e) {
    deletePorts();
    e.appendText("Unable to add port to PhysicalDisk");
    throw;
  }
  if (!netImage.isLive()) {
    clearChanges();
    try {
      KOVRA_CHECK(netImage.add(this), "netImage.add( this )");
    } catch (IException& e) {
      deletePorts();
      e.appendText("Unable to add PhysicalDisk to network");
      throw;
    }
  }
  enableNotification();
}

PhysicalDisk::~PhysicalDisk() = default;

// Rule.

std::string PhysicalDisk::ruleName() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->name;
}

std::string PhysicalDisk::ruleClass() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->className;
}

StringColl PhysicalDisk::ruleNameAliases() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->aliases;
}

int PhysicalDisk::parmCompare(const std::string& attributeName, const std::string& value) const {
  return iAttributes.elementWithKey(attributeName).matches(value) ? 1 : 0;
}

bool PhysicalDisk::validate(bool full) {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->validate(*this, full ? 1 : 0) != 0;
}

const std::string& PhysicalDisk::type() const {
  if (iRule == nullptr) throw IException("Disk  does not have a type set (iRule == NULL)");
  return iRule->desc;
}

void PhysicalDisk::setType(const std::string& typeText) {
  const RuleSet* rules = ManagementSet::rules();
  KOVRA_CHECK(rules != nullptr, "NetworkImages::rules() != NULL");
  const PhysicalDiskRule* rule = rules->findPhysicalDiskRule(typeText);
  iRule = rule;
  iAttributes.removeAll();
  for (auto& value : rule->defaultAttributes()) setAttribute(std::move(value));
}

void PhysicalDisk::identifyRule() {
  try {
    const RuleSet* rules = ManagementSet::rules();
    iRule = rules ? rules->findRule(static_cast<const RulePhysicalDiskSubject&>(*this)) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void PhysicalDisk::setRule(bool identify) {
  if (identify) {
    identifyRule();
    return;
  }
  try {
    const RuleSet* rules = ManagementSet::rules();
    iRule = rules ? rules->findPhysicalDiskRule(iRuleName) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

const RuleIdentity* PhysicalDisk::rulePortBus(int port) const {
  Connection* connection = getConnection(port);
  return connection ? connection->iBus : nullptr;
}

// Identity.

void PhysicalDisk::setRefId(const std::string& refId) {
  Ref_Id = refId;
  iAliases.numberForSave();
  for (Port* port : iPorts) port->Ref_Id = std::to_string(StanzaCounter::next());
  for (Port* port : iMissingPorts) port->Ref_Id = std::to_string(StanzaCounter::next());
}

Host* PhysicalDisk::discoverHost() const {
  KOVRA_CHECK(NULL != iDiscoverHost, "( NULL != iDiscoverHost )");
  return iDiscoverHost;
}

bool PhysicalDisk::matchesResourceId(const std::string& text) const {
  return iResourceId.asString() == text;
}

bool PhysicalDisk::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

bool PhysicalDisk::updateState(std::uint8_t event, std::uint8_t realState) {
  if (!iState.update(event, realState)) return false;
  notify(stateChangedId);
  return true;
}

// "host:name" for the disk's name on that host; empty when the host or the name is not there.
std::string PhysicalDisk::nameOnHost(Host* host) const {
  if (host == nullptr) return std::string();
  try {
    const std::string name = nameForHost(host);
    return name.empty() ? std::string() : host->getAttribute(RDE_Name) + ":" + name;
  } catch (const IException&) {
    return std::string();
  }
}

// A name the user can find: the disk's name on its discovery host, else on another host that
// sees it, else its label or serial number; "host:unknown" only when none of them is there.
std::string PhysicalDisk::displayName() const {
  std::string where = nameOnHost(iDiscoverHost);
  for (Alias* alias : iAliases.elements()) {
    if (!where.empty()) break;
    where = nameOnHost(alias->iHost);
  }
  if (where.empty()) {
    try {
      where = resourceText(12147) + ":" + getAttribute(RDE_ExternalLabel);
    } catch (const IException&) {
    }
  }
  if (where.empty()) {
    try {
      where = resourceText(12137) + ":" + serialNumber();
    } catch (const IException&) {
    }
  }
  if (where.empty() && iDiscoverHost != nullptr) {
    try {
      where = iDiscoverHost->getAttribute(RDE_Name) + ":" + resourceText(12053);
    } catch (const IException&) {
    }
  }
  if (where.empty()) where = ":" + resourceText(12053);
  return resourceText(12120) + " " + where;
}

bool PhysicalDisk::isTopologyAttribute(const std::string& attributeName) const {
  return isTopologyAttributeOf(iResourceId, attributeName);
}

// Attributes.

void PhysicalDisk::follow(const Attribute& value) {
  if (value.name() == "RDE_RealState") iState.setRealState(realStateCode(value));
}

void PhysicalDisk::followHostValue(const Attribute& value) {
  if (value.name() == "RDE_LocationString") iLocationString = value.valueString();
}

void PhysicalDisk::setAttribute(std::unique_ptr<Attribute> attribute) {
  if (!attribute) return;
  follow(*attribute);
  iAttributes.addOrReplace(std::move(attribute));
}

void PhysicalDisk::setAttribute(std::unique_ptr<Attribute> attribute, const std::string& hostName) {
  Host* host = iNetImage->host(hostName);
  KOVRA_CHECK(host != nullptr, "false");
  setAttribute(std::move(attribute), *host);
}

void PhysicalDisk::setAttribute(std::unique_ptr<Attribute> attribute, Host& host) {
  if (!attribute) return;
  followHostValue(*attribute);
  iAliases.store(std::move(attribute), host);
}

std::string PhysicalDisk::getAttribute(int attributeId) const {
  return iAttributes.withNumber(attributeId, "Disk ").valueString();
}

std::string PhysicalDisk::hostAttribute(int attributeId, const std::string& hostName) const {
  return iAliases.hostAttribute(attributeId, hostName);
}

void PhysicalDisk::setAttributes(AttributeColl& attributes) {
  std::lock_guard<std::mutex> guard(iAttrLock);
  takeOverAll(attributes, iAttributes, [this](const Attribute& a) { follow(a); });
}

void PhysicalDisk::setHostAttributes(AttributeColl& attributes, Host& host) {
  std::lock_guard<std::mutex> guard(iAttrLock);
  if (attributes.isEmpty()) return;  // no record for a host that reported nothing
  takeOverAll(attributes, iAliases.recordOf(host).attributes(),
              [this](const Attribute& a) { followHostValue(a); });
}

void PhysicalDisk::setHostAttribute(const std::string& name, Host& host) {
  auto attribute = std::make_unique<StringAttribute>(RDE_Name, name);
  setAttribute(std::move(attribute), host.getAttribute(RDE_Name));
}

std::string PhysicalDisk::serialNumber() const { return getAttribute(RDE_SerialNumber); }

void PhysicalDisk::setSerialNumber(const std::string& serial) {
  setAttribute(std::make_unique<StringAttribute>(RDE_SerialNumber, serial));
}

std::string PhysicalDisk::VPD() const { return getAttribute(RDE_VPD); }
std::string PhysicalDisk::dbState(const std::string& hostName) const {
  return hostAttribute(RDE_DbState, hostName);
}
std::string PhysicalDisk::diskUse() const {
  if (const Attribute* use = iAttributes.find("RDE_DiskUse")) return use->displayValue();
  // An agent reports the use of an array member for each host that sees the disk.
  for (const Alias* alias : iAliases.elements()) {
    if (alias == nullptr) continue;
    if (const Attribute* use = alias->attributes().find("RDE_DiskUse")) return use->displayValue();
  }
  return getAttribute(RDE_DiskUse);  // none reports one: the disk's own failure
}
std::string PhysicalDisk::externalLabel() const { return getAttribute(RDE_ExternalLabel); }
std::string PhysicalDisk::sizeInMB() const { return getAttribute(RDE_SizeInMB); }

std::string PhysicalDisk::primaryAdapter(const std::string& hostName) const {
  try {
    return hostAttribute(RDE_PrimaryAdapter, hostName);
  } catch (const IException&) {
    ITrace::write("PhysDisk::Primary Adapter Failed");
    throw;
  }
}

std::string PhysicalDisk::logicalDiskName(const std::string& hostName) const {
  if (iLogicalDisks.empty()) return std::string();
  for (LogicalDisk* disk : iLogicalDisks)
    if (!disk->isMissing()) return disk->name(hostName);
  return iLogicalDisks.elements().back()->name(hostName);
}

std::string PhysicalDisk::name(const std::string& hostName) const {
  return hostAttribute(RDE_Name, hostName);
}

std::string PhysicalDisk::name(Host& host) const {
  return hostAttribute(RDE_Name, host.getAttribute(RDE_Name));
}

std::string PhysicalDisk::nameForHost(Host* host) const {
  if (host == nullptr) throwNoAlias();
  return name(*host);
}

// The hosts that see the disk.

StringColl PhysicalDisk::hosts() const {
  StringColl names;
  Network* net = network();
  if (net == nullptr || !net->isPlanned()) {
    for (Alias* alias : iAliases.elements()) {
      if (alias->iHost == nullptr) continue;
      const std::string name = alias->iHost->getAttribute(RDE_Name);
      const bool added = std::find(names.begin(), names.end(), name) == names.end();
      KOVRA_CHECK(added, "hosts.add( name)");
      names.push_back(name);
    }
    return names;
  }
  // Plan mode: follow the cabling both ways from the disk and take the hosts of every adapter
  // passed on the way.
  if (!hostWalk(names, 1) && numberOfPorts() >= 2) hostWalk(names, 2);
  return names;
}

bool PhysicalDisk::hostWalk(StringColl& names, int startPort) const {
  Connection* connection = port(startPort)->iConnection;
  const PhysicalDevice* current = this;
  std::set<const Connection*> passed;  // a cabling fault must not make the walk go round for ever
  while (connection != nullptr && passed.insert(connection).second) {
    PhysicalDevice* next = connection->otherDevice(current);
    if (next == this) return true;
    if (next == nullptr) return false;
    if (isControllerClass(next->whatClassAmI())) {
      for (Host* host : static_cast<Controller*>(next)->hosts()) {
        const std::string name = host->getAttribute(RDE_Name);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
    }
    const int portNumber = connection->portNumber(next);
    connection = next->getConnection(network()->correspondingPort(portNumber));
    current = next;
  }
  return false;
}

// Logical disks.

bool PhysicalDisk::addingToLogicalDisk(LogicalDisk* disk) {
  const bool rc = iLogicalDisks.add(disk);
  KOVRA_CHECK(rc, "rc");
  return rc;
}

bool PhysicalDisk::addLogicalDisk(LogicalDisk* disk) {
  const bool rc = iLogicalDisks.add(disk);
  KOVRA_CHECK(rc, "rc");
  return rc;
}

void PhysicalDisk::removeLogicalDisk(LogicalDisk* disk) { iLogicalDisks.removeElement(disk); }

void PhysicalDisk::removingPhysicalDisk() {
  for (Port* port : iPorts)
    KOVRA_CHECK(port->connection() == nullptr, "iPorts.elementAt( cursor)->connection() == NULL");
  const std::vector<LogicalDisk*> disks = iLogicalDisks.elements();
  for (LogicalDisk* disk : disks) disk->removePhysicalDisk(this);
}

}  // namespace kovra
