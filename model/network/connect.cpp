#include "model/network/connect.h"

#include <algorithm>

#include "core/eventlog.h"
#include "core/fields.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/network/bus.h"
#include "model/check.h"
#include "model/network/device.h"
#include "model/discres.h"
#include "model/drawer/drawer.h"
#include "model/host/intcont.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "model/rescount.h"
#include "model/drawer/resil.h"
#include "model/rowfield.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

const INotificationId Connection::connStateChangedId = "Connection::connStateChangedId";
const INotificationId Connection::connSyncChangedId = "Connection::connSyncChangedId";
const INotificationId Connection::connTypeChangedId = "Connection::connTypeChangedId";

namespace {

constexpr std::uint32_t kBackplaneText = 12240;
constexpr std::uint32_t kResilientText = 12241;

Drawer* drawerOf(const Slot* slot) { return slot ? slot->iDrawer : nullptr; }

// Both slots exist and sit in drawers with equal resource ids (all four parts).
bool sameDrawer(const Slot* a, const Slot* b) {
  return a && b && a->iDrawer && b->iDrawer && a->iDrawer->resourceId() == b->iDrawer->resourceId();
}

}  // namespace

Connection::Connection(const std::string& type, Network* network) : iType(type) {
  if (network) {
    KOVRA_CHECK(network->addConnection(this), "iNet->addConnection( this)");
    if (!network->managementSet().isLive()) clearChanges();
  }
  enableNotification();
}

Connection::Connection(InFile& file, Network* network, List<std::string>& refs) : iNet(network) {
  const LineBlock block = file.readBlock();
  iConnState.restore(block);
  refs.append(readString(block, "iBus:"));
  readIdItems(block, "iPorts:", refs);
  Ref_Id = readString(block, "Ref_Id:");
  iType = readString(block, "iType:");
  iUniqueId = readString(block, "iUniqueId:");
  iCompared = readInt(block, "iCompared:");
  iResiliency = readInt(block, "iResiliency:");
  iBackplane = readInt(block, "iBackplane:");
  enableNotification();
}

void Connection::saveYourself(OutFile& file) const {
  openBlock(file, "Connect", Ref_Id);
  iConnState.saveYourself(file);
  appendIdList(file, "iPorts: ", iPorts, refIdOf);
  file.line("iBus: ", refIdOrNone(iBus));
  file.line("iNet: ", refIdOrNone(iNet));
  file.line("iType: ", iType);
  file.line("iCompared: ", iCompared);
  file.line("iUniqueId: ", iUniqueId);
  file.line("iBackplane: ", iBackplane);
  file.line("iResiliency: ", iResiliency);
  closeBlock(file);
}

void Connection::exportYourself(OutFile& report) const {
  std::string line;
  for (const Port* p : iPorts) {
    const PhysicalDevice* device = p->iPhysicalDevice;
    if (device == nullptr) {
      line += "|||";
      continue;
    }
    line += reportField(device->uniqueId()) + "|";
    try {
      line += reportField(device->type());
    } catch (const IException&) {
      ITrace::write("Bad Connection, DeviceType");
      line += "Unknown";
    }
    line += "|" + std::to_string(p->iIdentifier) + "|";
  }
  const std::string type = typeText();
  line += reportField(stateText()) + "|" + reportField(type) + "|";
  try {
    line += reportField(ManagementSet::cableDescription(type));
  } catch (const IException&) {
    ITrace::write("Bad Connection, CableDescription");
  }
  line += "|" + reportField(iUniqueId);
  report.endLine(line);
}

Connection::~Connection() {
  if (iResiliency && !iPorts.empty() && iPorts[0]->iPhysicalDevice) {
    Slot* slot = iPorts[0]->iPhysicalDevice->slot();
    if (Drawer* drawer = drawerOf(slot)) {
      if (Resiliency* element = drawer->getResiliency(slot->iNumber))
        if (element->iConnection == this) element->iConnection = nullptr;
    }
  }
  if (isMissing() || iEndSetAside) {
    // The devices keep these end ports among their missing ports; they go with the cable.
    PortSequence ends = iPorts;
    for (Port* port : ends)
      if (port && port->iPhysicalDevice) port->iPhysicalDevice->removeMissingPort(port);
  }
}

bool Connection::clearChanges() {
  if (!iConnState.clearChanges()) return false;
  notifyObservers(connStateChangedId);
  return true;
}

bool Connection::setState(ConnStateEvent event) { return changeState(event, true); }

bool Connection::setMissingUnlogged() { return changeState(kEventMissing, false); }

bool Connection::changeState(ConnStateEvent event, bool logged) {
  // A connection already missing cannot go missing again (its ports are set aside already), nor
  // can a present one be seen again: either would move ports and log a change that is none.
  if (event == kEventMissing && isMissing()) return false;
  if (event == kEventChanged && !isMissing()) return false;
  const std::string before = stateText();
  const bool changed = iConnState.update(event) != 0;
  if (event == kEventMissing) handleMissing(true, before, logged);
  if (event == kEventChanged) handleMissing(false, before, logged);
  if (!changed) return false;
  updateType();
  notifyObservers(connStateChangedId);
  return true;
}

std::string Connection::endText(const Port* port) {
  const PhysicalDevice* device = port->iPhysicalDevice;
  std::string text;
  switch (device ? device->whatClassAmI() : 0) {
    case CT_PhysicalDisk:
    case CT_IntController:
      text = device->displayName();
      break;
    case CT_UnknownDevice:
      text = resourceText(12123);
      break;
    case CT_Blank:
      text = resourceText(12524);
      break;
    case CT_EmptyDevice:
      text = resourceText(12761);
      break;
    default:
      break;
  }
  if (device && device->whatClassAmI() == CT_IntController)
    return text + " " + resourceText(1001 + port->iIdentifier);
  return text + " " + resourceText(12144) + " " + std::to_string(port->iIdentifier);
}

void Connection::handleMissing(bool missing, const std::string& before, bool logged) {
  std::string ends[2];
  const PortSequence ports = iPorts;
  if (!missing) iEndSetAside = false;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    Port* port = ports[i];
    PhysicalDevice* device = port->iPhysicalDevice;
    if (device) {
      const int n = port->iIdentifier;
      if (missing) {
        // Only the device's own port for this cable is set aside, never another cable's.
        if (n >= 1 && n <= device->numberOfPorts() && device->port(n) == port)
          device->addMissingPort(n);
      } else {
        device->restoreMissingPort(*port);
        // Another cable holds the number now: the end stays set aside, still the device's.
        if (n >= 1 && n <= device->numberOfPorts() && device->port(n) != port) iEndSetAside = true;
      }
    }
    if (i < 2) ends[i] = endText(port);
  }
  if (iNet) {
    if (missing)
      iNet->moveConnectionToMissing(this);
    else
      iNet->moveConnectionFromMissing(this);
  }
  if (missing) {
    if (iBus)
      iBus->removeConnection(this);
    else
      ITrace::write("Set missing, iBus = NULL");
  }
  if (!logged) return;
  const std::string text =
      resourceText(12130) + " " + resourceText(12129) + " " + resourceText(12132) + " " + ends[0] +
      " " + resourceText(12131) + " " + ends[1] + " " + resourceText(12143) + " " +
      resourceText(12126) + ". " + resourceText(12135) + ": " + resourceText(12126) + " " +
      resourceText(12138) + " " + before + " " + resourceText(12133) + " " + stateText();
  eventLog::instance().add(LoggedEvent(missing ? 110 : 130, text, iUniqueId));
}

namespace {

// The device discovery found with the same resource id, as a device; null when none.
Device* discoveredTwin(DiscoverResults& results, const PhysicalDevice* device) {
  if (device == nullptr) return nullptr;
  return dynamic_cast<Device*>(results.iDevices.find(device->resourceId()));
}

}  // namespace

int Connection::compareExistance(DiscoverResults& results) {
  if (endsInDumbDrawer()) return compareGroupExistance(results);
  PhysicalDevice* physDevice = nullptr;
  if (!iPorts.empty()) physDevice = iPorts[0]->iPhysicalDevice;
  if (physDevice == nullptr && iPorts.size() > 1) physDevice = iPorts[1]->iPhysicalDevice;
  KOVRA_CHECK(physDevice != nullptr, "physDevice != NULL");
  // A cable to a device that only an agent not asked would report stays as it was.
  for (const Port* end : iPorts)
    if (end != nullptr && end->iPhysicalDevice != nullptr &&
        discoveredTwin(results, end->iPhysicalDevice) == nullptr &&
        end->iPhysicalDevice->discoverHostUnasked()) {
      setMark();
      return 0;
    }
  Device* twin = discoveredTwin(results, physDevice);
  if (twin == nullptr) return 0;
  Connection* match = nullptr;
  if (twin->findMatchingConnection(*this, match) && match) {
    match->clearChanges();
    if (isMissing()) setState(kEventChanged);
    return 1;
  }
  if (!isMissing()) setState(kEventMissing);
  return 0;
}

int Connection::compareGroupExistance(DiscoverResults& results) {
  if (leftDevice()->whatClassAmI() == CT_Blank && rightDevice()->whatClassAmI() == CT_Blank) {
    iMarked = 1;
    return 1;
  }
  ConnectionRefColl group;
  DeviceRefColl devices;
  PortRefColl ports;
  getGroup(group, devices, ports);
  if (ports.size() < 2 || !ports[0] || !ports[1] || !ports[0]->iPhysicalDevice ||
      !ports[1]->iPhysicalDevice) {
    iMarked = 1;
    return 1;
  }
  Connection whole(std::string(), nullptr);
  whole.addPort(ports[0]);
  whole.addPort(ports[1]);
  if (whole.leftDevice()->whatClassAmI() == CT_Blank ||
      whole.rightDevice()->whatClassAmI() == CT_Blank) {
    iMarked = 1;
    return 1;
  }
  Device* twin = discoveredTwin(results, ports[0]->iPhysicalDevice);
  Connection* match = nullptr;
  if (twin && twin->findMatchingConnection(whole, match) && match) {
    if (Bus* bus = match->iBus) {
      for (Connection* c : group) {
        bus->addConnection(c);
        for (Port* p : c->iPorts)
          if (p->iPhysicalDevice && p->iPhysicalDevice->whatClassAmI() == CT_Blank)
            bus->devices().add(p->iPhysicalDevice);
      }
    }
    match->clearChanges();
    for (Connection* c : group) {
      if (!c->isMissing()) continue;
      c->iMarked = 1;
      c->setState(kEventChanged);
    }
    return 1;
  }
  for (Connection* c : group) {
    if (c->isMissing()) continue;
    c->iMarked = 1;
    c->setState(kEventMissing);
  }
  return 0;
}

void Connection::setUniqueId() {
  if (iNet) setUniqueId(iNet->managementSet().counters());
}

void Connection::setUniqueId(ResourceCounters& counters) {
  iUniqueId = counters.nextConnectionName();
}

bool Connection::setSync(bool value) {
  if (iInSync == value) return false;
  iInSync = value;
  notifyObservers(connSyncChangedId);
  return true;
}

bool Connection::addPort(Port* port) {
  if (port == nullptr) return false;
  iPorts.push_back(port);
  return true;
}

bool Connection::removePort(Port* port) {
  if (port == nullptr) return false;
  auto it = std::find(iPorts.begin(), iPorts.end(), port);
  if (it == iPorts.end()) return false;
  iPorts.erase(it);
  port->iConnection = nullptr;
  return true;
}

PhysicalDevice* Connection::leftDevice() const {
  KOVRA_CHECK(iPorts.size() == 2, "iPorts.numberOfElements() == 2");
  return iPorts[0]->iPhysicalDevice;
}

PhysicalDevice* Connection::rightDevice() const {
  KOVRA_CHECK(iPorts.size() == 2, "iPorts.numberOfElements() == 2");
  return iPorts[1]->iPhysicalDevice;
}

Port* Connection::otherPort(const Port* port) const {
  if (iPorts.size() >= 2 && iPorts[0] == port) return iPorts[1];
  return iPorts.empty() ? nullptr : iPorts[0];
}

PhysicalDevice* Connection::otherDevice(const PhysicalDevice* device) const {
  for (Port* port : iPorts)
    if (port->iPhysicalDevice != device) return port->iPhysicalDevice;
  return const_cast<PhysicalDevice*>(device);
}

int Connection::portNumber(const PhysicalDevice* device) const {
  for (Port* port : iPorts)
    if (port->iPhysicalDevice == device) return port->iIdentifier;
  throw IInvalidParameter("PhysicalDevice not found in Connection");
}

bool Connection::connectsDevice(const PhysicalDevice* device) const {
  return std::any_of(iPorts.begin(), iPorts.end(),
                     [device](const Port* p) { return p->iPhysicalDevice == device; });
}

bool Connection::sameEnds(const Connection& other) const {
  for (const Port* mine : iPorts) {
    const PhysicalDevice* device = mine->iPhysicalDevice;
    const bool numbersKnown = device->hasValidPortNumbers();
    bool found = false;
    for (const Port* theirs : other.iPorts) {
      if (theirs->iPhysicalDevice->resourceId() != device->resourceId()) continue;
      if (numbersKnown && theirs->iIdentifier != mine->iIdentifier) continue;
      found = true;
      break;
    }
    if (!found) return false;
  }
  return true;
}

Drawer* Connection::enclosure() const {
  Drawer* left = leftDevice()->drawer();
  if (left && left->whatClassAmI() == CT_SmartDrawer) return left;
  Drawer* right = rightDevice()->drawer();
  if (right && right->whatClassAmI() == CT_SmartDrawer) return right;
  return left;
}

bool Connection::endsInDumbDrawer() const {
  for (PhysicalDevice* end : {leftDevice(), rightDevice()}) {
    if (end->whatClassAmI() != CT_Blank) continue;
    Drawer* drawer = end->drawer();
    if (drawer && drawer->whatClassAmI() == CT_DumbDrawer) return true;
  }
  return false;
}

void Connection::getGroup(ConnectionRefColl& connections, DeviceRefColl& devices,
                          PortRefColl& ports) {
  PhysicalDevice* left = leftDevice();
  PhysicalDevice* right = rightDevice();
  if (left->whatClassAmI() == CT_Blank)
    getGroup(right, left, connections, devices, ports);
  else
    getGroup(left, right, connections, devices, ports);
}

void Connection::getGroup(PhysicalDevice* a, PhysicalDevice* b, ConnectionRefColl& connections,
                          DeviceRefColl& devices, PortRefColl& ports) {
  // The cables of one group need not share a state: while one of them is missing its ports are
  // set aside on the Blanks. The walk looks first where this cable's own state says and then in
  // the other place, so that it passes through the whole chain either way.
  auto leadingPort = [this](PhysicalDevice* from, PhysicalDevice* to) {
    Port* p = isMissing() ? from->missingPortConnectedTo(*to) : from->portConnectedTo(*to);
    if (p == nullptr)
      p = isMissing() ? from->portConnectedTo(*to) : from->missingPortConnectedTo(*to);
    return p;
  };
  // The Blank's port on the far side: the present one when it carries a cable, else one set
  // aside with that number.
  auto partnerPort = [](PhysicalDevice* blank, int number) {
    Port* present = blank->port(number);
    if (present->iConnection != nullptr) return present;
    for (Port* p : blank->missingPorts())
      if (p->iIdentifier == number && p->iConnection != nullptr) return p;
    return present;
  };
  // A chain of Blanks that closes on itself must not be walked for ever: a Blank met a second
  // time ends the walk.
  std::vector<PhysicalDevice*> blanksSeen;
  while (b != nullptr) {
    if (b->whatClassAmI() != CT_Blank) {
      devices.push_back(b);
      if (Port* p = leadingPort(a, b)) connections.push_back(p->iConnection);
      return;
    }
    if (std::find(blanksSeen.begin(), blanksSeen.end(), b) != blanksSeen.end()) return;
    blanksSeen.push_back(b);
    devices.push_back(a);
    devices.push_back(b);
    Port* pa = leadingPort(a, b);
    if (pa) {
      if (ports.empty()) ports.push_back(pa);
      connections.push_back(pa->iConnection);
    }
    Port* pb = leadingPort(b, a);
    KOVRA_CHECK(pb != nullptr, "port != NULL");
    Port* q = partnerPort(b, b->correspondingPort(pb->iIdentifier));
    Connection* onward = q->iConnection;
    auto insertSecond = [&ports](Port* p) {
      ports.insert(ports.begin() + std::min<std::size_t>(1, ports.size()), p);
    };
    if (onward == nullptr) {
      insertSecond(pb);
      return;
    }
    Port* far = onward->otherPort(q);
    insertSecond(far);
    a = b;
    b = far->iPhysicalDevice;
  }
}

void Connection::releaseResiliencyElement() {
  if (!iNet) return;
  ManagementSet& set = iNet->managementSet();
  for (Drawer* drawer : set.allDrawers()) {
    for (Resiliency* element : drawer->resiliencyElements()) {
      if (element->iConnection != this) continue;
      element->iConnection = nullptr;
      if (drawer->whatClassAmI() == CT_DumbDrawer) element->iOpenFlag = 1;
      return;
    }
  }
}

void Connection::updateType() {
  Slot* sl = leftDevice()->slot();
  Slot* sr = rightDevice()->slot();
  bool changed = false;
  if (sameDrawer(sl, sr)) {
    Drawer* d = sl->iDrawer;
    const DrawerPort l1 = DrawerPort::slotPort(sl->iNumber, 1);
    const DrawerPort l2 = DrawerPort::slotPort(sl->iNumber, 2);
    const DrawerPort r1 = DrawerPort::slotPort(sr->iNumber, 1);
    const DrawerPort r2 = DrawerPort::slotPort(sr->iNumber, 2);
    bool backplane = false;
    try {
      const DrawerPort toR1 = d->connectionTo(r1);
      backplane = toR1 == l1 || toR1 == l2;
      if (!backplane) {
        const DrawerPort toR2 = d->connectionTo(r2);
        backplane = toR2 == l1 || toR2 == l2;
      }
    } catch (const IException&) {
      backplane = false;
    }
    if (backplane) {
      changed = !(iBackplane && !iResiliency);
      if (iResiliency) releaseResiliencyElement();
      iBackplane = 1;
      iResiliency = 0;
      if (changed) notifyObservers(connTypeChangedId);
      return;
    }
    const bool resilient = d->isResiliencyPair(l1, r1) || d->isResiliencyPair(l1, r2) ||
                           d->isResiliencyPair(l2, r1) || d->isResiliencyPair(l2, r2);
    if (resilient) {
      Resiliency* element = d->getResiliency(sl->iNumber);
      if (d->whatClassAmI() == CT_DumbDrawer) {
        changed = !(!iBackplane && iResiliency);
        if (!iResiliency && element) {
          element->iOpenFlag = 0;
          element->iConnection = this;
        }
        iBackplane = 0;
        iResiliency = 1;
      } else {
        if (!element) return;
        if (element->iOpenFlag) {
          changed = iBackplane || iResiliency;
          element->iConnection = nullptr;
          iBackplane = 0;
          iResiliency = 0;
        } else {
          changed = !(!iBackplane && iResiliency);
          element->iConnection = this;
          iBackplane = 0;
          iResiliency = 1;
        }
      }
      if (changed) notifyObservers(connTypeChangedId);
      return;
    }
  }
  changed = iBackplane || iResiliency;
  if (iResiliency) releaseResiliencyElement();
  iBackplane = 0;
  iResiliency = 0;
  if (changed) notifyObservers(connTypeChangedId);
}

void Connection::setType(const std::string& text) {
  const std::string oldType = iType;
  const int oldResiliency = iResiliency;
  const int oldBackplane = iBackplane;
  Slot* s = iPorts.empty() ? nullptr : iPorts[0]->iPhysicalDevice->slot();
  Resiliency* element = (s && s->iDrawer) ? s->iDrawer->getResiliency(s->iNumber) : nullptr;
  if (text == resourceText(kResilientText)) {
    if (element) element->iConnection = this;
    iResiliency = 1;
  } else {
    if (element) element->iConnection = nullptr;
    iResiliency = 0;
    iType = text;
  }
  if (iType != oldType || iResiliency != oldResiliency || iBackplane != oldBackplane)
    notifyObservers(connTypeChangedId);
}

std::string Connection::typeText() const {
  if (iBackplane) return resourceText(kBackplaneText);
  if (iResiliency) return resourceText(kResilientText);
  return iType;
}

StringColl Connection::cableTypeChoices() const {
  StringColl choices;
  PhysicalDevice* left = leftDevice();
  PhysicalDevice* right = rightDevice();
  Slot* sl = left->slot();
  Slot* sr = right->slot();
  if (sameDrawer(sl, sr)) {
    Drawer* d = sl->iDrawer;
    const DrawerPort dpL = DrawerPort::slotPort(sl->iNumber, portNumber(left));
    const DrawerPort dpR = DrawerPort::slotPort(sr->iNumber, portNumber(right));
    bool backplane = false;
    try {
      backplane = d->connectionTo(dpR) == dpL;
    } catch (const IException&) {
      backplane = false;
    }
    if (backplane) return {resourceText(kBackplaneText)};
    if (d->isResiliencyPair(dpL, dpR)) choices.push_back(resourceText(kResilientText));
  }
  try {
    for (const std::string& type : ManagementSet::cableTypes()) choices.push_back(type);
  } catch (const IException&) {
  }
  return choices;
}

void logConnectionEvent(PhysicalDevice* a, int portA, PhysicalDevice* b, int portB,
                        Connection* connection) {
  const std::string text = IntController::connectionEventText(a, portA, b, portB);
  eventLog::instance().add(
      LoggedEvent(112, text, connection ? connection->uniqueId() : std::string()));
}

}  // namespace kovra
