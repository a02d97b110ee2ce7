#include "model/network/network.h"

#include <algorithm>
#include <ctime>

#include "model/check.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/mgmtset.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/port.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "rules/ruleset.h"

namespace kovra {

Network::Network(ManagementSet& netImage) : iNetImage(&netImage) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  iCreationYear = local.tm_year + 1900;
  iCreationDayOfYear = local.tm_yday + 1;
  iCreationTime = (local.tm_sec + 60 * (local.tm_min + 60 * local.tm_hour)) % 86400;
  iPlanned = !netImage.isLive();
  iState.iNetState = SC_Good;
  enableNotification();
}

Network::~Network() { deleteMembers(); }

void Network::setManagementSet(ManagementSet& set) {
  iNetImage = &set;
  auto adapterJoins = [&](Controller* adapter) {
    if (auto* own = dynamic_cast<IntController*>(adapter)) own->setManagementSet(set);
  };
  for (Controller* adapter : iControllers) adapterJoins(adapter);
  for (Controller* adapter : missingControllers()) adapterJoins(adapter);
  for (PhysicalDisk* disk : iPhysicalDisks) disk->setManagementSet(set);
  for (PhysicalDisk* disk : missingPhysicalDisks()) disk->setManagementSet(set);
}

void Network::deleteConnections() {
  for (Bus* bus : iBuses) delete bus;
  iBuses.clear();
  for (Connection* c : iConnections) delete c;
  iConnections.clear();
  // A missing connection hands the ports set aside for it back to their devices as it goes, so
  // it must go while those devices still exist.
  for (Connection* c : iMissingConns) delete c;
  iMissingConns.clear();
}

void Network::deleteMembers() {
  deleteConnections();
  for (Controller* c : iControllers)
    if (c->whatClassAmI() == CT_IntController) delete c;
  iControllers.clear();
  for (LogicalDisk* d : iLogicalDisks) delete d;
  iLogicalDisks.clear();
  for (PhysicalDisk* d : iPhysicalDisks) delete d;
  iPhysicalDisks.clear();
  for (UnknownDevice* d : iUnknowns) delete d;
  iUnknowns.clear();
  for (Device* d : iMissingDevices) delete d;
  iMissingDevices.clear();
  for (Blank* b : iBlanks) delete b;
  iBlanks.clear();
  for (EmptyDevice* e : iEmpties) delete e;
  iEmpties.clear();
}

void Network::identifyRule() {
  try {
    iRule = ManagementSet::rules() ? ManagementSet::rules()->findRule(*this) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void Network::setRuleByName(const std::string& name) {
  KOVRA_CHECK(ManagementSet::rules() != nullptr, "NetworkImages::rules() != NULL");
  iRule = ManagementSet::rules()->findNetworkRule(name);
}

const NetworkRule* Network::whatRuleAmI() {
  KOVRA_CHECK(ManagementSet::rules() != nullptr, "NetworkImages::rules() != NULL");
  iRule = ManagementSet::rules()->findRule(*this);
  return iRule;
}

std::string Network::ruleName() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->name;
}

std::string Network::ruleDesc() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->desc;
}

std::string Network::ruleClass() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->className;
}

StringColl Network::ruleNameAliases() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->aliases;
}

bool Network::validate() {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->validate(*this) != 0;
}

std::vector<const RuleIdentity*> Network::ruleBuses() const {
  return std::vector<const RuleIdentity*>(iBuses.begin(), iBuses.end());
}

std::vector<const RuleIdentity*> Network::ruleHosts() const {
  std::vector<const RuleIdentity*> hosts;
  for (Host* host : iNetImage->hosts()) hosts.push_back(host);
  return hosts;
}

std::vector<const RuleIdentity*> Network::ruleControllers() const {
  std::vector<const RuleIdentity*> adapters;
  for (Controller* c : iControllers)
    if (c->whatClassAmI() == CT_IntController) adapters.push_back(static_cast<IntController*>(c));
  return adapters;
}

bool Network::validateMembers(bool full) {
  for (PhysicalDisk* d : iPhysicalDisks)
    if (!d->validate(full)) return false;
  for (Controller* c : iControllers)
    if (!c->validate(full)) return false;
  for (LogicalDisk* d : iLogicalDisks)
    if (!d->validate(full)) return false;
  for (Bus* b : iBuses)
    if (!b->validate(true)) return false;
  return validate();
}

int Network::correspondingPort(int portNumber) const {
  if (const int partner = pairedPort(portNumber)) return partner;
  KOVRA_CHECK(portNumber == 1, "portNumber == 1");
  return 0;
}

bool Network::addPhysicalDisk(PhysicalDisk* disk) {
  const bool rc = iPhysicalDisks.add(disk);
  KOVRA_CHECK(rc, "rc");
  disk->setNetwork(this);
  return rc;
}

bool Network::addLogicalDisk(LogicalDisk* disk) {
  const bool rc = iLogicalDisks.add(disk);
  KOVRA_CHECK(rc, "rc");
  disk->setNetwork(this);
  return rc;
}

bool Network::addController(Controller* controller) {
  const bool rc = iControllers.add(controller);
  KOVRA_CHECK(rc, "rc");
  controller->setNetwork(this);
  return rc;
}

bool Network::addUnknown(UnknownDevice* device) {
  const bool rc = iUnknowns.add(device);
  KOVRA_CHECK(rc, "rc");
  device->setNetwork(this);
  return rc;
}

bool Network::addBlank(Blank* blank) {
  const bool rc = iBlanks.add(blank);
  KOVRA_CHECK(rc, "rc");
  blank->setNetwork(this);
  return rc;
}

bool Network::addEmpty(EmptyDevice* empty) {
  const bool rc = iEmpties.add(empty);
  KOVRA_CHECK(rc, "rc");
  empty->setNetwork(this);
  return rc;
}

bool Network::addConnection(Connection* connection) {
  const bool rc = connection != nullptr;
  KOVRA_CHECK(rc, "rc");
  iConnections.push_back(connection);
  connection->iNet = this;
  return rc;
}

bool Network::addBus(Bus* bus) {
  const bool rc = iBuses.add(bus);
  KOVRA_CHECK(rc, "rc");
  return rc;
}

bool Network::takeBlankOut(Blank* blank) {
  if (iBlanks.find(blank->resourceId()) != blank) return false;
  return iBlanks.removeKey(blank->resourceId());
}

void Network::addDevicesFromBuses() {
  for (Bus* bus : iBuses) {
    for (PhysicalDevice* device : bus->devices()) {
      try {
        switch (device->whatClassAmI()) {
          case CT_PhysicalDisk:
            addPhysicalDisk(static_cast<PhysicalDisk*>(device));
            break;
          case CT_IntController:
            addController(static_cast<Controller*>(device));
            break;
          case CT_UnknownDevice:
            addUnknown(static_cast<UnknownDevice*>(device));
            break;
          default:
            continue;
        }
      } catch (const IException&) {
      }
      device->setNetwork(this);
    }
    for (Connection* c : bus->connections()) addConnection(c);
  }
}

bool Network::moveToMissing(Device* device) {
  const ResourceId& key = device->resourceId();
  switch (device->whatClassAmI()) {
    case CT_PhysicalDisk:
      iPhysicalDisks.removeKey(key);
      break;
    case CT_LogicalDisk:
      iLogicalDisks.removeKey(key);
      break;
    case CT_IntController:
      iControllers.removeKey(key);
      break;
    case CT_UnknownDevice:
      iUnknowns.removeKey(key);
      break;
    case CT_Blank:
      iBlanks.removeKey(key);
      break;
    case CT_EmptyDevice:
      iEmpties.removeKey(key);
      break;
    default:
      break;
  }
  return iMissingDevices.add(device);
}

bool Network::moveFromMissing(Device* device) {
  iMissingDevices.removeKey(device->resourceId());
  switch (device->whatClassAmI()) {
    case CT_PhysicalDisk:
      return iPhysicalDisks.add(static_cast<PhysicalDisk*>(device));
    case CT_LogicalDisk:
      return iLogicalDisks.add(static_cast<LogicalDisk*>(device));
    case CT_IntController:
      return iControllers.add(static_cast<Controller*>(device));
    case CT_UnknownDevice:
      return iUnknowns.add(static_cast<UnknownDevice*>(device));
    case CT_Blank:
      return iBlanks.add(static_cast<Blank*>(device));
    case CT_EmptyDevice:
      return iEmpties.add(static_cast<EmptyDevice*>(device));
    default:
      return false;
  }
}

void Network::moveConnectionToMissing(Connection* connection) {
  auto it = std::find(iConnections.begin(), iConnections.end(), connection);
  if (it == iConnections.end()) return;
  iConnections.erase(it);
  iMissingConns.push_back(connection);
}

void Network::moveConnectionFromMissing(Connection* connection) {
  auto it = std::find(iMissingConns.begin(), iMissingConns.end(), connection);
  if (it == iMissingConns.end()) return;
  iMissingConns.erase(it);
  iConnections.push_back(connection);
}

bool Network::doesDeviceExist(PhysicalDevice* device) const {
  switch (device->whatClassAmI()) {
    case CT_PhysicalDisk:
      return iPhysicalDisks.containsKey(device->resourceId());
    case CT_IntController:
      return iControllers.containsKey(device->resourceId());
    default:
      break;
  }
  KOVRA_CHECK(false, "false");
  return false;
}

Device* Network::findDevice(Device* device) const {
  const ResourceId& key = device->resourceId();
  switch (device->whatClassAmI()) {
    case CT_PhysicalDisk:
      return iPhysicalDisks.find(key);
    case CT_LogicalDisk:
      return iLogicalDisks.find(key);
    case CT_IntController:
      return iControllers.find(key);
    case CT_UnknownDevice:
      return iUnknowns.find(key);
    case CT_Blank:
      return iBlanks.find(key);
    default:
      return nullptr;
  }
}

bool Network::isEmpty() const {
  return iPhysicalDisks.empty() && iLogicalDisks.empty() && iControllers.empty() &&
         iUnknowns.empty() && iBuses.empty() && iConnections.empty() && iBlanks.empty() &&
         iEmpties.empty();
}

namespace {

template <class T>
std::vector<T*> missingOfClass(const KeyedColl<Device>& missing, ClassType code) {
  std::vector<T*> result;
  for (Device* d : missing)
    if (d->whatClassAmI() == code) result.push_back(static_cast<T*>(d));
  return result;
}

}  // namespace

std::vector<PhysicalDisk*> Network::missingPhysicalDisks() const {
  return missingOfClass<PhysicalDisk>(iMissingDevices, CT_PhysicalDisk);
}

std::vector<LogicalDisk*> Network::missingLogicalDisks() const {
  return missingOfClass<LogicalDisk>(iMissingDevices, CT_LogicalDisk);
}

std::vector<Controller*> Network::missingControllers() const {
  return missingOfClass<Controller>(iMissingDevices, CT_IntController);
}

std::vector<UnknownDevice*> Network::missingUnknowns() const {
  return missingOfClass<UnknownDevice>(iMissingDevices, CT_UnknownDevice);
}

LogicalDisk* Network::findLogicalDisk(const std::string& name) const {
  std::vector<Controller*> adapters(iControllers.begin(), iControllers.end());
  for (Controller* c : missingControllers()) adapters.push_back(c);
  for (Controller* adapter : adapters) {
    // The adapter's own host is the one whose name for the disk counts.
    Host* host = adapter->hosts().empty() ? nullptr : adapter->hosts().at(1);
    for (LogicalDisk* disk : adapter->logicalDisks()) {
      try {
        if (disk->nameForHost(host) == name) return disk;
      } catch (const IException&) {
      }
    }
  }
  throw IInvalidRequest(resourceText(12525));
}

}  // namespace kovra
