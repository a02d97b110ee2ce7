#include "model/host.h"

#include <algorithm>

#include "core/attrtypes.h"
#include "model/check.h"
#include "model/intcont.h"
#include "model/logdisk.h"
#include "model/network.h"
#include "model/physdisk.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "rules/ruleset.h"

namespace kovra {

namespace {

constexpr int kName = 5;

}  // namespace

Host::Host(const std::string& name, NetworkImages& netImage) : iNetImage(&netImage) {
  iResourceId = ResourceId(0, 0, 0, name);
  iUniqueId = netImage.counters().nextHostName();
  iDiscoverHost = this;
  setAttribute(std::make_unique<StringAttribute>(kName, name));
  refreshNames();
  enableNotification();
  if (!netImage.isLive()) clearChanges();
}

Host::~Host() = default;

std::string Host::ruleName() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->name;
}

std::string Host::ruleClass() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->className;
}

StringColl Host::ruleNameAliases() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->aliases;
}

bool Host::validate(bool full) {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->validate(*this, full ? 1 : 0) != 0;
}

const std::string& Host::type() const {
  if (iRule == nullptr) throw IException("Host  does not have a type set (iRule == NULL)");
  return iRule->desc;
}

void Host::setType(const std::string& typeText) {
  KOVRA_CHECK(NetworkImages::rules() != nullptr, "NetworkImages::rules() != NULL");
  const HostRule* rule = NetworkImages::rules()->findHostRule(typeText);
  iRule = rule;
  // The name survives a retype: a host without RDE_Name could not be saved and reopened.
  std::unique_ptr<Attribute> name = iAttributes.take("RDE_Name");
  iAttributes.removeAll();
  for (const auto& entry : rule->attributes) {
    std::string value;
    try {
      value = entry->defaultValue();
    } catch (const IException&) {
    }
    setAttribute(std::make_unique<StringAttribute>(entry->name, value));
  }
  if (name) setAttribute(std::move(name));
}

void Host::identifyRule() {
  try {
    iRule = NetworkImages::rules() ? NetworkImages::rules()->findRule(*this) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void Host::setRule(bool identify) {
  if (identify) {
    identifyRule();
    return;
  }
  try {
    iRule = NetworkImages::rules() ? NetworkImages::rules()->findHostRule(iTypeName) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

int Host::parmCompare(const std::string& attributeName, const std::string& value) const {
  const Attribute& attribute = iAttributes.elementWithKey(attributeName);
  return attribute.matches(value) ? 1 : 0;
}

void Host::setResourceId(const ResourceId& id) {
  iResourceId = id;
  iNetImage->refreshHostCollection();
}

Host* Host::discoverHost() const {
  KOVRA_CHECK(NULL != iDiscoverHost, "( NULL != iDiscoverHost )");
  return iDiscoverHost;
}

void Host::setAttribute(std::unique_ptr<Attribute> attribute) {
  if (attribute) iAttributes.addOrReplace(std::move(attribute));
}

std::string Host::getAttribute(int attributeId) const {
  const std::string& name = AttributeMaps::byEnum().elementWithKey(attributeId).iName;
  const Attribute* value = iAttributes.find(name);
  if (value == nullptr)
    throw IException("Host " + iUniqueId + " does not have attribute " +
                     std::to_string(attributeId));
  return value->valueString();
}

bool Host::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

void Host::setHostName(const std::string& newName) {
  const std::string old = getAttribute(kName);
  try {
    StringColl& names = iNetImage->hostNames();
    auto it = std::find(names.begin(), names.end(), old);
    if (it == names.end()) throw IException("host name not listed");
    *it = newName;
  } catch (const IException&) {
  }
  setAttribute(std::make_unique<StringAttribute>(kName, newName));
  refreshNames();
}

void Host::qualifyName(const std::string& domain) {
  try {
    setHostName(getAttribute(kName) + "." + domain);
  } catch (const IException&) {
  }
}

bool Host::addController(IntController* adapter) {
  const bool added = iControllers.add(adapter);
  adapter->addHost(this);
  return added;
}

bool Host::detachController(IntController* adapter) {
  const bool removed = iControllers.removeKey(adapter->resourceIdRef());
  adapter->removeHost(*this);
  return removed;
}

bool Host::removeController(IntController* adapter) { return iControllers.removeElement(adapter); }

void Host::takeOverControllers(Host& other) {
  const std::vector<IntController*> adapters = other.iControllers.elements();
  for (IntController* adapter : adapters) {
    iControllers.add(adapter);
    adapter->setHost(this);
  }
  const std::vector<Network*> nets = Network::networksForNameCheck(other.managementSet());
  for (Network* net : nets) {
    const std::vector<PhysicalDisk*> disks = net->physicalDisks().elements();
    for (PhysicalDisk* disk : disks) disk->replaceHost(this);
  }
  for (Network* net : nets) {
    const std::vector<LogicalDisk*> disks = net->logicalDisks().elements();
    for (LogicalDisk* disk : disks) disk->replaceHost(this);
  }
}

namespace {

// Every physical disk behind the host's adapters, in walking order (repeats kept).
template <class Visit>
void walkPhysicalDisks(const KeyedColl<IntController>& adapters, Visit visit) {
  for (IntController* adapter : adapters)
    for (LogicalDisk* logical : adapter->logicalDisks())
      for (PhysicalDisk* disk : logical->physicalDisks())
        if (!visit(disk)) return;
}

}  // namespace

PhysicalDisk* Host::physicalDisk(const std::string& name) const {
  PhysicalDisk* found = nullptr;
  walkPhysicalDisks(iControllers, [&](PhysicalDisk* disk) {
    try {
      if (disk->nameForHost(const_cast<Host*>(this)) == name) {
        found = disk;
        return false;
      }
    } catch (const IException&) {
    }
    return true;
  });
  if (found == nullptr) throw IAccessError("Physical Disk not found");
  return found;
}

KeyedColl<PhysicalDisk> Host::physicalDisks() const {
  KeyedColl<PhysicalDisk> disks;
  walkPhysicalDisks(iControllers, [&](PhysicalDisk* disk) {
    disks.add(disk);
    return true;
  });
  return disks;
}

StringColl Host::physicalDiskNames() const {
  StringColl names;
  walkPhysicalDisks(iControllers, [&](PhysicalDisk* disk) {
    try {
      names.push_back(disk->nameForHost(const_cast<Host*>(this)));
    } catch (const IException&) {
    }
    return true;
  });
  return names;
}

StringColl Host::logicalDiskLabels() const {
  StringColl labels;
  for (IntController* adapter : iControllers) {
    for (LogicalDisk* logical : adapter->logicalDisks()) {
      std::string label;
      try {
        label = logical->nameForHost(const_cast<Host*>(this));
        const std::string state = logical->stateText();
        if (!state.empty()) label += "  (" + state + ")";
      } catch (const IException&) {
        continue;
      }
      if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
    }
  }
  return labels;
}

StringColl Host::controllerNames() const {
  StringColl names;
  for (IntController* adapter : iControllers) {
    try {
      names.push_back(adapter->nameForHost(const_cast<Host*>(this)));
    } catch (const IException&) {
    }
  }
  return names;
}

std::string Host::agentOwnerName() const { return getAttribute(kName); }
bool Host::agentOwnerMissing() const { return iState.iMissing != 0; }
void Host::agentReachabilityChanged(bool) {}
bool Host::agentSetOpen() const { return iNetImage->isOpened(); }
bool Host::agentKillRequested() const { return iNetImage->killRequested(); }
bool Host::agentDiscoveryKilled() const { return iNetImage->discoveryKilled(); }

}  // namespace kovra
