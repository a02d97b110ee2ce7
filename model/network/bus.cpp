#include "model/network/bus.h"

#include <algorithm>

#include "core/attrtypes.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "model/rescount.h"
#include "platform/exception.h"
#include "platform/readahead.h"
#include "platform/trace.h"
#include "rules/ruleset.h"

namespace kovra {

void BusLink::text(std::string& out) const {
  out = iStart->uniqueId() + ":" + std::to_string(iStartPort) + ",";
  if (iEnd)
    out += iEnd->uniqueId() + ":" + std::to_string(iEndPort);
  else
    out += "NULL";
  out += "[" + std::to_string(iCount) + "]";
}

Bus::Bus(Network* net) {
  KOVRA_CHECK(net != nullptr, "net != NULL");
  ManagementSet& set = net->managementSet();
  set.counters().nextDeviceBusId(iResourceId);
  iUniqueId = set.counters().nextDeviceBusName();
  KOVRA_CHECK(net->addBus(this), "net->addBus( this )");
  if (!set.isLive()) clearChanges();
  enableNotification();
}

Bus::Bus(ResourceId& rid) {
  iResourceId = rid;
  enableNotification();
}

Bus::Bus(InFile& file, Network* net, List<std::string>& connectionIds) {
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  iState.restore(block);
  readIdItems(block, "iConnections:", connectionIds);
  iType = readString(block, "iType:");
  Ref_Id = readString(block, "Ref_Id:");
  iCompared = readInt(block, "iCompared:");
  const std::int32_t ridLength = readInt(block, "iRidLength:");
  readResourceIdField(iResourceId, block, ridLength);
  iUniqueId = readString(block, "iUniqueId:");
  if (net && net->isPlanned()) iRuleName = readString(block, "iRule:");
  enableNotification();
}

Bus::~Bus() = default;

void Bus::saveYourself(OutFile& file) {
  openBlock(file, "Bus", Ref_Id);
  writeLLAttrs(iAttributes, file);
  iState.saveYourself(file);
  appendIdList(file, "iConnections: ", iConnections, refIdOf);
  file.line("iType: ", iType);
  writeResourceId(file, iResourceId);
  file.line("iCompared: ", iCompared);
  file.line("iUniqueId: ", iUniqueId);
  writeRuleName(file, iRule);
  closeBlock(file);
}

void Bus::setAttribute(std::unique_ptr<Attribute> attribute) {
  if (attribute) iAttributes.addOrReplace(std::move(attribute));
}

std::string Bus::getAttribute(int attributeId) const {
  return iAttributes.withNumber(attributeId, "Bus ").valueString();
}

void Bus::setType(const std::string& typeName) {
  network();
  KOVRA_CHECK(ManagementSet::rules() != nullptr, "NetworkImages::rules() != NULL");
  const BusRule* rule = ManagementSet::rules()->findBusRule(typeName);
  iRule = rule;
  iAttributes.removeAll();
  for (auto& value : rule->defaultAttributes()) setAttribute(std::move(value));
}

bool Bus::updateState(std::uint8_t event, std::uint8_t realState) {
  setAttribute(std::make_unique<RealStateAttribute>(10, realState));
  if (!iState.update(event, realState)) return false;
  notify(stateChangedId);
  return true;
}

Host* Bus::discoverHost() const {
  KOVRA_CHECK(NULL != iDiscoverHost, "( NULL != iDiscoverHost )");
  return iDiscoverHost;
}

bool Bus::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

bool Bus::isModifiedAttribute() const { return iState.iModifiedAttribute; }
bool Bus::isNew() const { return iState.iNew; }
std::uint8_t Bus::summaryState() const { return iState.summaryState(); }
std::string Bus::stateText() const { return iState.detailText(); }
bool Bus::isMissing() const { return iState.iMissing; }
bool Bus::isSuspect() const { return iState.iSuspect; }

Network* Bus::network() const {
  for (Connection* c : iConnections)
    if (c->iBus == this) return c->iNet;
  throw IAccessError("No valid connections found.");
}

void Bus::setNetwork(Network* net) {
  if (iConnections.empty()) {
    ITrace::write("No connection found in the bus when setting the network");
    return;
  }
  for (Connection* c : iConnections) {
    if (c->iBus != this) throw IAccessError("Invalid connection found.");
    c->iNet = net;
  }
}

void Bus::identifyRule() {
  try {
    network();
    iRule = ManagementSet::rules() ? ManagementSet::rules()->findRule(*this) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void Bus::setRule(bool identify) {
  if (identify) {
    identifyRule();
    return;
  }
  try {
    network();
    iRule = ManagementSet::rules() ? ManagementSet::rules()->findBusRule(iRuleName) : nullptr;
  } catch (const IException&) {
    iRule = nullptr;
  }
}

void Bus::whatRuleAmI(bool) {
  if (iConnections.empty()) return;
  KOVRA_CHECK(ManagementSet::rules() != nullptr, "NetworkImages::rules() != NULL");
  iRule = ManagementSet::rules()->findRule(*this);
}

std::string Bus::ruleName() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->name;
}

std::string Bus::ruleClass() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->className;
}

StringColl Bus::ruleNameAliases() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->aliases;
}

bool Bus::validate(bool) {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->validate(*this) != 0;
}

std::vector<const RuleIdentity*> Bus::ruleDevicesOnBus() const {
  // Device classes that the rules know derive from RuleIdentity; the others count as nothing.
  std::vector<const RuleIdentity*> devices;
  for (Connection* c : iConnections)
    for (Port* port : c->iPorts)
      devices.push_back(dynamic_cast<const RuleIdentity*>(port->iPhysicalDevice));
  return devices;
}

int Bus::parmCompare(const std::string& name, const std::string& value) const {
  const Attribute* attribute = iAttributes.find(name);
  return attribute && attribute->matches(value) ? 1 : 0;
}

bool Bus::addConnection(Connection* c) {
  if (c == nullptr) return false;
  if (std::find(iConnections.begin(), iConnections.end(), c) != iConnections.end()) return true;
  iConnections.push_back(c);
  c->iBus = this;
  return true;
}

Bus* Bus::addConnections(const ConnectionRefColl& connections) {
  for (Connection* c : connections) {
    iConnections.push_back(c);
    c->iBus = this;
  }
  return this;
}

void Bus::removeConnection(Connection* c) {
  auto it = std::find(iConnections.begin(), iConnections.end(), c);
  if (it == iConnections.end()) return;
  iConnections.erase(it);
  c->iBus = nullptr;
}

void Bus::detachConnections() {
  for (Connection* c : iConnections) c->iBus = nullptr;
}

void Bus::updateDevices() {
  // A loop has as many devices as cables (a string one more): room for them at once.
  iDevices.reserve(std::max(iDevices.size(), iConnections.size() + 1));
  forEachReadingAhead(iConnections, [this](Connection* c) {
    if (PhysicalDevice* left = c->leftDevice()) iDevices.add(left);
    if (PhysicalDevice* right = c->rightDevice()) iDevices.add(right);
    c->iBus = this;
  });
}

void Bus::traceLoops(const ConnectionRefColl& connections) {
  if (iDevices.empty()) return;
  for (PhysicalDevice* d : iDevices) d->clearMark();
  // The walks add connections to the bus, never devices, so the device set is stable here.
  const std::vector<PhysicalDevice*> devices = iDevices.elements();
  for (PhysicalDevice* d : devices) {
    if (d->isMarked()) continue;
    bool closed = false;
    if (Connection* c = d->getConnectionInBus(*this, true, connections)) closed = followLoop(d, c);
    if (!closed) {
      if (Connection* c = d->getConnectionInBus(*this, false, connections)) followLoop(d, c);
    }
  }
}

bool Bus::followLoop(PhysicalDevice* d0, Connection* c) {
  d0->setMark();
  if (c == nullptr) return false;
  PhysicalDevice* cur = d0;
  // Every step adds a new connection or comes back to one already walked; a walk that meets a
  // connection of this walk again has gone round a loop that does not close at d0.
  std::vector<Connection*> walked;
  for (;;) {
    if (std::find(walked.begin(), walked.end(), c) != walked.end()) return false;
    walked.push_back(c);
    if (std::find(iConnections.begin(), iConnections.end(), c) == iConnections.end())
      addConnection(c);
    PhysicalDevice* next = c->otherDevice(cur);
    if (next == nullptr) return false;
    next->setMark();
    if (next->resourceId() == d0->resourceId()) return true;
    const int p = c->portNumber(next);
    c = next->getConnection(next->correspondingPort(p));
    cur = next;
    if (c == nullptr) return false;
  }
}

void Bus::setDevicesSync(bool value) {
  for (PhysicalDevice* d : iDevices) d->setSync(value);
}

PhysicalDeviceColl Bus::connectedControllers() const {
  PhysicalDeviceColl result;
  for (Connection* c : iConnections) {
    for (PhysicalDevice* end : {c->leftDevice(), c->rightDevice()})
      if (end && end->whatClassAmI() == CT_IntController) result.add(end);
  }
  return result;
}

std::vector<PhysicalDevice*> Bus::controllers() const {
  std::vector<PhysicalDevice*> result;
  for (PhysicalDevice* d : iDevices)
    if (d->whatClassAmI() == CT_IntController) result.push_back(d);
  return result;
}

std::vector<std::unique_ptr<BusLink>> Bus::links() const {
  std::vector<std::unique_ptr<BusLink>> result;
  for (PhysicalDevice* a : connectedControllers()) {
    for (Port* pt : a->portsInBus(const_cast<Bus*>(this))) {
      Connection* c = pt->iConnection;
      PhysicalDevice* prev = a;
      PhysicalDevice* end = nullptr;
      int count = 0;
      // A string of devices is finite; a ring without an adapter would bring the walk back to
      // a connection already met, which ends it.
      std::vector<Connection*> walked;
      while (c != nullptr) {
        if (std::find(walked.begin(), walked.end(), c) != walked.end()) {
          c = nullptr;
          break;
        }
        walked.push_back(c);
        PhysicalDevice* n = c->otherDevice(prev);
        if (n->whatClassAmI() == CT_IntController) {
          end = n;
          break;
        }
        ++count;
        c = n->getConnection(n->correspondingPort(c->portNumber(n)));
        prev = n;
      }
      auto link = std::make_unique<BusLink>();
      link->iStart = a;
      link->iEnd = end;
      link->iStartPort = pt->iIdentifier;
      link->iEndPort = end ? c->portNumber(end) : 0;
      link->iCount = count;
      const bool known = std::any_of(result.begin(), result.end(),
                                     [&link](const auto& other) { return *other == *link; });
      if (!known) result.push_back(std::move(link));
    }
  }
  return result;
}

}  // namespace kovra
