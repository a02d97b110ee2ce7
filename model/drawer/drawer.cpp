// Drawers: construction, state, rule, geometry and backplane wiring.
#include "model/drawer/drawer.h"

#include <algorithm>

#include "core/attrtypes.h"
#include "model/check.h"
#include "model/disk/alias.h"
#include "model/drawer/blank.h"
#include "model/drawer/empty.h"
#include "model/drawer/resil.h"
#include "model/drawer/slot.h"
#include "model/mgmtset.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "model/rescount.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"
#include "rules/ruleset.h"

namespace kovra {

const INotificationId Drawer::slotChangeId = "Drawer::slotChangeId";
const INotificationId Drawer::typeChangeId = "Drawer::typeChangeId";

namespace {

constexpr int kPlannedSlots = 16;
constexpr int kMaxSlotAttribute = 11300;  // SDE_MAXSLOT

bool isPlaceholder(const PhysicalDevice* device) {
  return device && (device->whatClassAmI() == CT_Blank || device->whatClassAmI() == CT_EmptyDevice);
}

}  // namespace

// ---- DrawerChanges

void DrawerChanges::addChanged(Connection* connection) {
  if (std::find(iChangedConnections.begin(), iChangedConnections.end(), connection) ==
      iChangedConnections.end())
    iChangedConnections.push_back(connection);
}

void DrawerChanges::addRemoved(Connection* connection) {
  if (std::find(iRemovedConnections.begin(), iRemovedConnections.end(), connection) ==
      iRemovedConnections.end())
    iRemovedConnections.push_back(connection);
}

void DrawerChanges::append(const DrawerChanges& other) {
  iMadeConnections.insert(iMadeConnections.end(), other.iMadeConnections.begin(),
                          other.iMadeConnections.end());
  for (Connection* c : other.iChangedConnections) addChanged(c);
  for (Connection* c : other.iRemovedConnections) addRemoved(c);
  iAddedDevices.insert(iAddedDevices.end(), other.iAddedDevices.begin(), other.iAddedDevices.end());
  iRemovedDevices.insert(iRemovedDevices.end(), other.iRemovedDevices.begin(),
                         other.iRemovedDevices.end());
}

bool DrawerChanges::empty() const {
  return iMadeConnections.empty() && iChangedConnections.empty() && iRemovedConnections.empty() &&
         iAddedDevices.empty() && iRemovedDevices.empty();
}

// ---- Construction

Drawer::Drawer(ManagementSet& netImage) : iNetImages(&netImage) {
  iUniqueId = netImage.counters().nextDrawerName();
  netImage.counters().nextDrawerId(iResourceId);
  iInSync = false;
}

Drawer::Drawer(const ResourceId& id, ManagementSet& netImage) : iNetImages(&netImage) {
  iUniqueId = netImage.counters().nextDrawerName();
  iResourceId = id;
  iInSync = false;
  KOVRA_CHECK(netImage.isLive(), "true == netImage.isLiveMode()");
}

Drawer::~Drawer() {
  for (Alias* alias : iAliases) delete alias;
  iAliases.clear();
  deleteSlots();
  deleteResiliency();
}

void Drawer::deleteSlots() {
  for (Slot* slot : iSlots) delete slot;
  iSlots.clear();
}

void Drawer::deleteResiliency() {
  for (Resiliency* element : iResiliency) delete element;
  iResiliency.clear();
}

DumbDrawer::DumbDrawer(ManagementSet& netImage) : Drawer(netImage) {
  clearChanges();
  KOVRA_CHECK(netImage.add(this), "netImage.add( this )");
  for (int n = 1; n <= kPlannedSlots; ++n) addSlot(new Slot(n, *this));
  enableNotification();
}

SmartDrawer::SmartDrawer(const ResourceId& id, ManagementSet& netImage) : Drawer(id, netImage) {
  iGatheredFullAttrs = 1;
  enableNotification();
}

// ---- Slots and resiliency elements

Slot* Drawer::slot(int number) const {
  auto it = std::lower_bound(iSlots.begin(), iSlots.end(), number,
                             [](const Slot* s, int n) { return s->iNumber < n; });
  return it != iSlots.end() && (*it)->iNumber == number ? *it : nullptr;
}

bool Drawer::addSlot(Slot* newSlot) {
  KOVRA_CHECK(&(newSlot->drawer()) == this, "&(slot->drawer()) == this");
  auto it = std::lower_bound(iSlots.begin(), iSlots.end(), newSlot->iNumber,
                             [](const Slot* s, int n) { return s->iNumber < n; });
  if (it != iSlots.end() && (*it)->iNumber == newSlot->iNumber) return false;
  iSlots.insert(it, newSlot);
  return true;
}

void Drawer::setSlotChanged(bool changed) {
  iSlotChanged = changed ? 1 : 0;
  if (!changed) return;
  notify(slotChangeId);
  iSlotChanged = 0;
}

void Drawer::removeAllDevices() {
  for (Slot* s : std::vector<Slot*>(iSlots))
    if (PhysicalDevice* device = s->physicalDevice()) s->removeDevice(device);
}

bool Drawer::addResiliency(Resiliency* element) {
  const auto key = static_cast<unsigned>(element->lowestSlot());
  auto it = std::lower_bound(
      iResiliency.begin(), iResiliency.end(), key,
      [](const Resiliency* r, unsigned k) { return static_cast<unsigned>(r->lowestSlot()) < k; });
  if (it != iResiliency.end() && static_cast<unsigned>((*it)->lowestSlot()) == key) return false;
  iResiliency.insert(it, element);
  return true;
}

Resiliency* Drawer::getResiliency(int slotNumber) const {
  for (Resiliency* element : iResiliency)
    if (element->contains(slotNumber)) return element;
  return nullptr;
}

int Drawer::getResilPort(int slotNumber) const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  for (const DrawerPortPair& pair : iRule->resiliency) {
    for (const DrawerPort* end : {&pair.first, &pair.second}) {
      if (end->ID() != slotNumber) continue;
      if (end->portType() != DrawerPort::drawerSlot)
        throw IException("Received a request for port number for a port");
      return end->portNumber();
    }
  }
  return 0;
}

DrawerPort Drawer::backplaneNeighbour(int slotNumber, int port) const {
  const DrawerPort q = connectionTo(DrawerPort::slotPort(slotNumber, port));
  if (q.portType() == DrawerPort::drawerExternal) {
    Resiliency* element = getResiliency(slotNumber);
    if (element && element->iOpenFlag == 0) {
      const int other = element->otherSlot(slotNumber);
      return DrawerPort::slotPort(other, getResilPort(other));
    }
  }
  return q;
}

// ---- Rule

void Drawer::whatRuleAmI(bool) { throw IException("WhatRuleAmI is not implemented !!!"); }

std::string Drawer::ruleName() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->name;
}

std::string Drawer::ruleClass() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->className;
}

bool Drawer::validate(bool full) {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->validate(*this, full ? 1 : 0) != 0;
}

const std::string& Drawer::type() const {
  static const std::string none;
  return iRule ? iRule->desc : none;
}

void Drawer::checkResiliencyPairs(const DrawerRule* rule) const {
  if (rule == nullptr) return;
  for (const DrawerPortPair& pair : rule->resiliency)
    if (pair.first.portType() != DrawerPort::drawerSlot ||
        pair.second.portType() != DrawerPort::drawerSlot)
      throw IAccessError("throw rules specified drawer ports");
}

void Drawer::buildResiliency() {
  if (iRule == nullptr) return;
  for (const DrawerPortPair& pair : iRule->resiliency) {
    auto* element = new Resiliency(*this, pair.first, pair.second);
    if (!addResiliency(element)) delete element;
  }
}

void Drawer::setType(const std::string& typeText) {
  const DrawerRule* newRule = ruleSet().findDrawerRule(typeText);
  const bool changed = newRule != iRule;
  if (changed) {
    // A rule that cannot be used is refused before the drawer changes.
    checkResiliencyPairs(newRule);
    iRule = newRule;
    deleteResiliency();
    deleteSlots();
    buildResiliency();
    const int count = numberOfSlots();
    for (int n = 1; n <= count; ++n) addSlot(new Slot(n, *this));
  }
  iAttributes.removeAll();
  for (auto& value : iRule->defaultAttributes()) setAttribute(std::move(value));
  if (changed) notify(typeChangeId);
}

void Drawer::identifyRuleOnly() {
  const DrawerRule* old = iRule;
  try {
    iRule = ruleSet().findRule(*this);
  } catch (const IException&) {
    iRule = nullptr;
  }
  if (iRule != old) notify(typeChangeId);
}

void Drawer::setRuleFromName() {
  const DrawerRule* old = iRule;
  try {
    iRule = iRuleName.empty() ? nullptr : ruleSet().findDrawerRule(iRuleName);
  } catch (const IException&) {
    iRule = nullptr;
  }
  if (iRule != old) notify(typeChangeId);
}

void SmartDrawer::setRule(bool identify) {
  if (identify)
    identifyRule();
  else
    setRuleFromName();
}

// ---- State

bool Drawer::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

bool Drawer::updateState(std::uint8_t event, std::uint8_t realState) {
  const bool answer = iState.update(event, realState) != 0;
  if (answer) notify(stateChangedId);
  return answer;
}

std::string DumbDrawer::stateText() const { return resourceText(12260); }

// ---- Geometry

int Drawer::numberOfSlots() const {
  if (iRule) return static_cast<int>(iRule->slotPositions.size());
  try {
    return toInt32(getAttribute(kMaxSlotAttribute));
  } catch (const IException&) {
    ITrace::write(" Drawer::numberOfSlots not found...defaulting to SES_MAXSLOTS");
    return kPlannedSlots;
  }
}

int Drawer::numberOfPorts() const {
  if (iRule) return static_cast<int>(iRule->externalPorts.size());
  return 2 * numberOfSlots();
}

std::string Drawer::externalPortName(int n) const {
  if (iRule && n >= 1 && n <= static_cast<int>(iRule->externalPorts.size()))
    return iRule->externalPorts[n - 1];
  return std::string();
}

int Drawer::numberOfQuadrants() const {
  return iRule ? static_cast<int>(iRule->slotsPerQuadrant.size()) : 0;
}

namespace {

// The n-th entry of a rule list (from 1); outside the list a default value.
template <class T>
T entryAt(const std::vector<T>& list, int n) {
  return n >= 1 && n <= static_cast<int>(list.size()) ? list[n - 1] : T{};
}

}  // namespace

const std::vector<std::int32_t>& Drawer::slotsInQuad(int q) const {
  static const std::vector<std::int32_t> none;
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  if (q < 1 || q > static_cast<int>(iRule->slotsPerQuadrant.size())) return none;
  return iRule->slotsPerQuadrant[q - 1];
}

bool Drawer::isValidDevice(const PhysicalDevice& device) const {
  if (iRule) return iRule->isValidDevice(device.whatClassAmI());
  const ClassType kind = device.whatClassAmI();
  return kind == CT_PhysicalDisk || kind == CT_Blank || kind == CT_EmptyDevice;
}

IPoint Drawer::quadrantOffset(int q) const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return entryAt(iRule->quadrantPositions, q);
}

IPoint Drawer::slotOffset(int s) const {
  if (iRule) return entryAt(iRule->slotPositions, s);
  const int n = numberOfSlots();
  return IPoint{0, 14 * s - 14 * (n / 2) - 7};
}

IPoint Drawer::stateOffset() const {
  if (iRule) return iRule->statusPosition;
  return IPoint{20, 14 * ((numberOfSlots() - 1) / 2) + 7};
}

IPoint Drawer::slotOffsetInQuadrant(int s) const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return entryAt(iRule->slotInQuadrantPositions, s);
}

IPoint Drawer::stateOffsetInQuadrant() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->statusInQuadrantPosition;
}

IPoint Drawer::SESIdentifierOffset() const {
  if (iRule) return iRule->sesIdPosition;
  return IPoint{-36, 14 * ((numberOfSlots() - 1) / 2) + 7};
}

IPoint Drawer::SESIdentifierOffsetInQuadrant() const {
  KOVRA_CHECK(iRule != nullptr, "iRule != NULL");
  return iRule->sesIdInQuadrantPosition;
}

DrawerPort Drawer::connectionTo(const DrawerPort& port) const {
  if (iRule) return iRule->connectionTo(port);
  // Without a rule every slot port has an external port of its own: slot S port p faces
  // external port 2S + 1 - p.
  switch (port.portType()) {
    case DrawerPort::drawerExternal: {
      const int n = port.ID();
      return n % 2 == 0 ? DrawerPort::slotPort(n / 2, 1) : DrawerPort::slotPort((n + 1) / 2, 2);
    }
    case DrawerPort::drawerSlot:
      return DrawerPort::externalPort(2 * port.ID() + 1 - port.portNumber());
  }
  throw IException("Received a request for port number for a port");
}

bool Drawer::isResiliencyPair(const DrawerPort& a, const DrawerPort& b) const {
  if (iRule == nullptr) return false;
  // The first pair that holds a decides, even when its other end is not b.
  for (const DrawerPortPair& pair : iRule->resiliency) {
    if (pair.first == a) return pair.second == b;
    if (pair.second == a) return pair.first == b;
  }
  return false;
}

int Drawer::neighbourSlot(int slotNumber, int port) const {
  const DrawerPort dp = connectionTo(DrawerPort::slotPort(slotNumber, port));
  return dp.portType() == DrawerPort::drawerSlot ? dp.ID() : 0;
}

DrawerPort Drawer::portPastEmptySlots(int slotNumber, int port) const {
  DrawerPort joined = connectionTo(DrawerPort::slotPort(slotNumber, port));
  // A backplane that leads round in a circle of empty slots ends after passing each slot once.
  for (std::size_t passed = 0; passed < iSlots.size(); ++passed) {
    if (joined.portType() != DrawerPort::drawerSlot) return joined;
    const Slot* next = slot(joined.ID());
    if (next == nullptr || next->physicalDevice() != nullptr) return joined;
    // In at one of the empty slot's two ports, on along the other.
    joined = connectionTo(DrawerPort::slotPort(joined.ID(), joined.portNumber() == 1 ? 2 : 1));
  }
  return joined;
}

bool Drawer::isBoundarySlot(int slotNumber) const {
  for (int port = 1; port <= 2; ++port)
    if (connectionTo(DrawerPort::slotPort(slotNumber, port)).portType() != DrawerPort::drawerSlot)
      return true;
  return false;
}

int Drawer::slotOfDrawerPort(int number) const {
  const DrawerPort dp = connectionTo(DrawerPort::externalPort(number));
  return dp.portType() != DrawerPort::drawerExternal ? dp.ID() : 0;
}

namespace {

// The bus of the connection on the device's other port (the partner of the port by which c
// enters it), or null.
Bus* busBehind(PhysicalDevice* device, Connection* c) {
  const int other = device->correspondingPort(c->portNumber(device));
  if (other < 1 || other > device->numberOfPorts()) return nullptr;
  Connection* behind = device->getConnection(other);
  return behind ? behind->iBus : nullptr;
}

// Adds the connections of the chain of Blanks behind the device (entered by c) to the bus.
void joinBlankChain(PhysicalDevice* device, Connection* c, Bus* bus) {
  std::vector<PhysicalDevice*> seen;
  int entry = c->portNumber(device);
  while (device && device->whatClassAmI() == CT_Blank) {
    if (std::find(seen.begin(), seen.end(), device) != seen.end()) return;
    seen.push_back(device);
    Connection* next = device->getConnection(device->correspondingPort(entry));
    if (next == nullptr || next->iBus == bus) return;
    bus->addConnection(next);
    PhysicalDevice* far = next->otherDevice(device);
    if (far == device) return;
    entry = next->portNumber(far);
    device = far;
  }
}

}  // namespace

void Drawer::joinLiveConnection(PhysicalDevice* a, PhysicalDevice* b, Connection* c) {
  if (!iNetImages->isLive() || c == nullptr || a == nullptr || b == nullptr) return;
  if (!isPlaceholder(a) && !isPlaceholder(b)) return;
  PhysicalDevice* holder = isPlaceholder(a) ? a : b;
  PhysicalDevice* real = holder == a ? b : a;
  if (real->whatClassAmI() == CT_Blank && real->network() && real->network()->name() == "<Default>")
    std::swap(holder, real);
  Network* target = real->network();
  if (target == nullptr) return;

  if (holder->network() != target) {
    if (holder->network() == nullptr) {
      if (holder->whatClassAmI() == CT_Blank)
        target->addBlank(static_cast<Blank*>(holder));
      else if (holder->whatClassAmI() == CT_EmptyDevice)
        target->addEmpty(static_cast<EmptyDevice*>(holder));
    } else if (holder->whatClassAmI() == CT_Blank) {
      holder->network()->migrateBlank(static_cast<Blank*>(holder), *target);
    } else if (holder->whatClassAmI() == CT_EmptyDevice) {
      holder->network()->migrateEmpty(static_cast<EmptyDevice*>(holder), *target);
    }
  }
  if (c->iNet == nullptr)
    target->addConnection(c);
  else if (c->iNet != target)
    c->iNet->migrateConnection(c, *target);

  Bus* bus = busBehind(real, c);
  if (bus == nullptr) bus = busBehind(holder, c);
  if (bus == nullptr) return;
  bus->addConnection(c);
  joinBlankChain(real, c, bus);
  joinBlankChain(holder, c, bus);
}

}  // namespace kovra
