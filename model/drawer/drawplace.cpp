// Placing devices in drawer slots and taking them out, the slots and drawer ports still free,
// and the setting aside of a SmartDrawer that discovery no longer finds.
#include <algorithm>

#include "core/eventlog.h"
#include "model/check.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/drawer/resil.h"
#include "model/drawer/slot.h"
#include "model/mgmtset.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

bool isBlank(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_Blank; }
bool isEmpty(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_EmptyDevice; }
bool isPlaceholder(const PhysicalDevice* d) { return isBlank(d) || isEmpty(d); }

bool isBackplane(const Connection* c) { return c && c->typeText() == resourceText(12240); }
bool isResilient(const Connection* c) { return c && c->typeText() == resourceText(12241); }

void retypeConnections(PhysicalDevice& device) {
  for (Port* port : PortSequence(device.ports()))
    if (port->iConnection) port->iConnection->updateType();
  for (Port* port : PortSequence(device.missingPorts()))
    if (port->iConnection) port->iConnection->updateType();
}

// The slot ports are connected port 1 first unless slot port 2 faces a neighbouring device.
std::vector<int> connectionOrder(const SlotReachResults& reach) {
  const std::uint8_t second = reach.iPort2.state();
  if (second == reachEmptySlot || second == reachOpenEnd || second == reachResilient) return {1, 2};
  return {2, 1};
}

// Moves a placeholder into the management set's default network.
void toDefaultNetwork(PhysicalDevice* device, ManagementSet& set) {
  Network* target = set.defaultNetwork();
  Network* from = device->network();
  if (target == nullptr || from == nullptr || from == target) return;
  if (isBlank(device))
    from->migrateBlank(static_cast<Blank*>(device), *target);
  else if (isEmpty(device))
    from->migrateEmpty(static_cast<EmptyDevice*>(device), *target);
}

void rollUpState(Network* network) {
  if (network) network->rollUpState();
}

// The management set rebuilds its networks after a change of connectivity; this runs it as soon
// as the management set has that rebuild.
template <class S>
void resolveStorageNetworks(S& set) {
  if constexpr (requires { set.resolveStorageNetworks(); }) set.resolveStorageNetworks();
}

void toDefaultNetwork(Connection* connection, ManagementSet& set) {
  Network* target = set.defaultNetwork();
  if (connection == nullptr || target == nullptr || connection->iNet == target) return;
  if (connection->iNet)
    connection->iNet->migrateConnection(connection, *target);
  else
    target->addConnection(connection);
}

}  // namespace

void Drawer::moveCable(PhysicalDevice& device, int port, PhysicalDevice& target, int targetPort,
                       DrawerChanges& changes) {
  PhysicalDevice::BreakConnection(device, port, target, targetPort);
  Connection* moved = target.getConnection(targetPort);
  if (moved == nullptr) return;
  moved->updateType();
  changes.addChanged(moved);
  joinLiveConnection(moved->leftDevice(), moved->rightDevice(), moved);
}

void Drawer::setMissingConnection(Connection* connection, DrawerChanges& changes) {
  if (connection == nullptr) return;
  changes.addRemoved(connection);
  // A planned drawer's cables go with the user's change; only a live set watches for missing
  // cables.
  if (iNetImages->isLive())
    connection->setState(kEventMissing);
  else
    connection->setMissingUnlogged();
}

// ---- Placing

DrawerChanges DumbDrawer::add(PhysicalDevice& device, int slotNumber, bool flag) {
  const SlotReachResults reach = slotReachability(device, slotNumber, true, true);
  if (!reach.available()) {
    ITrace::write("addDevice - Slot not available");
    throw IAccessError(" Slot not available");
  }
  if (reach.secondDirection) device.swapPorts();
  // A device that fits only one way has its port numbering fixed by the drawer.
  device.setDrawerSpecified(reach.bothDirections ? 0 : 1);

  Slot* target = slot(slotNumber);
  DrawerChanges changes;
  if (isEmpty(&device)) {
    target->replaceDevice(&device, flag);
    return changes;
  }
  int takenOver = 0;
  PhysicalDevice* occupant = target->physicalDevice();
  if (occupant && occupant != &device) {
    // The occupant (missing, or an EmptyDevice) hands its cable over to the new device.
    Connection* cable = occupant->getConnection(1);
    if (cable == nullptr && occupant->numberOfPorts() >= 2) cable = occupant->getConnection(2);
    if (cable) {
      const int n = cable->portNumber(occupant);
      KOVRA_CHECK(!device.portIsConnected(n), "!physdev.portIsConnected(portnum)");
      PhysicalDevice::BreakConnection(*occupant, n, device, n);
      device.setDrawerSpecified(occupant->hasDrawerSpecifiedPorts() ? 1 : 0);
      cable->updateType();
      changes.addChanged(cable);
      joinLiveConnection(cable->leftDevice(), cable->rightDevice(), cable);
      takenOver = n;
    }
    changes.iRemovedDevices.push_back(occupant);
  }
  target->replaceDevice(&device, true);
  const int adj1 = neighbourSlot(slotNumber, 1);
  const int adj2 = neighbourSlot(slotNumber, 2);
  for (int k : connectionOrder(reach)) {
    if (k == takenOver) continue;
    changes.append(makeConnections(slotNumber, k == 1 ? adj1 : adj2, k, device, reach.port(k)));
  }
  if (isBlank(&device)) device.clearChanges();
  rollUpState(device.network());
  return changes;
}

DrawerChanges SmartDrawer::add(PhysicalDevice& device, int slotNumber, bool flag) {
  Slot* target = slot(slotNumber);
  KOVRA_CHECK(target != nullptr, "slot != NULL");
  DrawerChanges changes;
  if (!flag) {
    // Discovery places what the enclosure reports; a Blank is joined along the backplane.
    if (Slot* old = device.slot()) old->replaceDevice(nullptr, false);
    target->replaceDevice(&device, false);
    if (isBlank(&device)) {
      for (int port = 1; port <= 2; ++port) {
        DrawerChanges made = makeBackPlaneConns(*target, port);
        changes.iMadeConnections.insert(changes.iMadeConnections.end(),
                                        made.iMadeConnections.begin(), made.iMadeConnections.end());
      }
    }
    return changes;
  }
  const SlotReachResults reach = slotReachability(device, slotNumber, true, true);
  if (Slot* old = device.slot()) old->replaceDevice(nullptr, true);
  target->replaceDevice(&device, true);
  if (reach.secondDirection) device.swapPorts();
  device.setDrawerSpecified(reach.bothDirections ? 0 : 1);
  retypeConnections(device);
  if (isEmpty(&device)) return changes;
  const int adj1 = neighbourSlot(slotNumber, 1);
  const int adj2 = neighbourSlot(slotNumber, 2);
  for (int k : connectionOrder(reach))
    changes.append(makeConnections(slotNumber, k == 1 ? adj1 : adj2, k, device, reach.port(k)));
  if (isBlank(&device)) device.clearChanges();
  rollUpState(device.network());
  return changes;
}

DrawerChanges SmartDrawer::makeBackPlaneConns(Slot& where, int port) {
  DrawerChanges changes;
  const DrawerPort partner = connectionTo(DrawerPort::slotPort(where.iNumber, port));
  PhysicalDevice* neighbour = nullptr;
  int neighbourPort = 0;
  if (partner.portType() == DrawerPort::drawerExternal) {
    Resiliency* element = getResiliency(where.iNumber);
    if (element && element->iOpenFlag == 0) {
      const int other = element->otherSlot(where.iNumber);
      Slot* otherSlot = slot(other);
      neighbour = otherSlot ? otherSlot->physicalDevice() : nullptr;
      neighbourPort = getResilPort(other);
    }
  } else {
    Slot* otherSlot = slot(partner.ID());
    neighbour = otherSlot ? otherSlot->physicalDevice() : nullptr;
    neighbourPort = partner.portNumber();
  }
  PhysicalDevice* device = where.physicalDevice();
  if (!isBlank(device) || !isBlank(neighbour) || neighbourPort < 1 ||
      neighbourPort > neighbour->numberOfPorts())
    return changes;
  if (device->portIsConnected(port) || neighbour->portIsConnected(neighbourPort)) return changes;
  changes.iMadeConnections.push_back(device->makeConnection(port, neighbour, neighbourPort));
  return changes;
}

// ---- Taking out

// A planned Blank that leaves its slot hands each cable drawn to it through one of the drawer's
// own ports to an EmptyDevice that takes its place, as the slot held the cable before the Blank
// came: the user's cable still has both its ends and stays.
void Drawer::keepDrawnCables(PhysicalDevice& blank, Slot& where, DrawerChanges& changes) {
  EmptyDevice* keeper = nullptr;
  for (int k = 1; k <= blank.numberOfPorts(); ++k) {
    Connection* cable = blank.getConnection(k);
    if (cable == nullptr || isBackplane(cable) || isResilient(cable)) continue;
    if (cable->otherPort(blank.port(k))->iPhysicalDevice == &blank) continue;
    if (keeper == nullptr) {
      keeper = new EmptyDevice(*iNetImages);
      keeper->setDrawerSpecified(blank.hasDrawerSpecifiedPorts() ? 1 : 0);
      where.replaceDevice(keeper, true);
      changes.iAddedDevices.push_back(keeper);
    }
    PhysicalDevice::BreakConnection(blank, k, *keeper, k);
    cable->updateType();
    changes.addChanged(cable);
  }
}

DrawerChanges Drawer::remove(PhysicalDevice& device) {
  DrawerChanges changes;
  Slot* where = device.slot();
  if (where == nullptr) return changes;
  const bool live = iNetImages->isLive();
  const bool bothConnected =
      device.numberOfPorts() >= 2 && device.portIsConnected(1) && device.portIsConnected(2);
  bool bridge = isBlank(&device) && bothConnected && !isEmpty(device.deviceConnectedToPort(1)) &&
                !isEmpty(device.deviceConnectedToPort(2)) &&
                !(isBackplane(device.getConnection(1)) && isBackplane(device.getConnection(2)));
  const int slotNumber = where->iNumber;
  Drawer& home = where->drawer();
  Network* net = device.network();
  const bool wasThere = where->removeDevice(&device);

  if (isPlaceholder(&device)) {
    PhysicalDevice* far[2] = {nullptr, nullptr};
    int farPort[2] = {0, 0};
    Bus* bus = nullptr;
    if (bridge) {
      for (int k = 1; k <= 2; ++k) {
        Connection* c = device.getConnection(k);
        Port* other = c->otherPort(device.port(k));
        far[k - 1] = other->iPhysicalDevice;
        farPort[k - 1] = other->iIdentifier;
      }
      bus = device.getConnection(1)->iBus;
      if (far[0] == &device || far[1] == &device) bridge = false;
    }
    changes.iRemovedDevices.push_back(&device);
    if (!live && !bridge && isBlank(&device) && wasThere) keepDrawnCables(device, *where, changes);
    for (int k = 1; k <= device.numberOfPorts(); ++k)
      setMissingConnection(device.getConnection(k), changes);
    for (Port* port : device.missingPorts())
      if (port->iConnection) changes.addRemoved(port->iConnection);
    if (live) {
      toDefaultNetwork(&device, *iNetImages);
      if (bridge && bus) bus->devices().removeElement(&device);
    }
    if (bridge) {
      Connection* joined = far[0]->makeConnection(farPort[0], far[1], farPort[1]);
      if (live) {
        joined->updateType();
        if (bus) bus->addConnection(joined);
        if (far[0]->network()) far[0]->network()->addConnection(joined);
      }
      changes.iMadeConnections.push_back(joined);
    } else if (bothConnected) {
      // The network may have fallen apart.
      resolveStorageNetworks(*iNetImages);
    }
  } else {
    for (int p = 1; p <= 2 && p <= device.numberOfPorts(); ++p) {
      Connection* cable = device.getConnection(p);
      if (cable == nullptr) continue;
      Port* entered = cable->otherPort(device.port(p));
      PhysicalDevice* first = entered->iPhysicalDevice;
      if (!live && (isBackplane(cable) || isResilient(cable)) && first->slot() &&
          &first->slot()->drawer() == &home && !isBlank(first)) {
        // A planned backplane (or resilient) cable to a neighbour in the drawer is the drawer's,
        // not the device's: it goes when the device leaves its slot, so the slot takes another
        // device.
        setMissingConnection(cable, changes);
        continue;
      }
      if (!isBlank(first)) continue;
      Drawer* d0 = first->drawer();

      // Follow the Blanks from the device's cable until the chain leaves the drawer, meets a
      // device or ends; remember each Blank and the connection on its far side.
      enum { leaves, hits, ends } outcome = ends;
      PhysicalDevice* node = first;
      int entry = entered->iIdentifier;
      std::vector<std::pair<PhysicalDevice*, Connection*>> chain;
      std::vector<PhysicalDevice*> seen;
      while (true) {
        if (node->slot() == nullptr || node->drawer() != d0) {
          outcome = leaves;
          break;
        }
        if (!isPlaceholder(node)) {
          outcome = hits;
          break;
        }
        if (std::find(seen.begin(), seen.end(), node) != seen.end()) {
          outcome = ends;
          break;
        }
        seen.push_back(node);
        if (isEmpty(node)) {
          chain.emplace_back(node, nullptr);
          outcome = ends;
          break;
        }
        const int farSide = node->correspondingPort(entry);
        Connection* onward = node->getConnection(farSide);
        chain.emplace_back(node, onward);
        if (onward == nullptr) {
          outcome = ends;
          break;
        }
        Port* next = onward->otherPort(node->port(farSide));
        node = next->iPhysicalDevice;
        entry = next->iIdentifier;
        if (!isBackplane(onward) && !isResilient(onward)) {
          outcome = leaves;
          break;
        }
      }

      if (outcome == hits) continue;
      Bus* bus = cable->iBus;
      if (outcome == leaves) {
        // The cable already leads straight to a device outside the drawer: nothing to join.
        if (node == first && chain.empty()) continue;
        setMissingConnection(node->getConnection(entry), changes);
        setMissingConnection(cable, changes);
        Connection* direct = device.makeConnection(p, node, entry);
        changes.iMadeConnections.push_back(direct);
        if (live) {
          if (bus) bus->addConnection(direct);
          if (net) net->addConnection(direct);
        }
      } else {
        setMissingConnection(cable, changes);
      }
      if (live) {
        for (auto& [blank, farConnection] : chain) {
          if (!isBlank(blank)) break;
          toDefaultNetwork(blank, *iNetImages);
          if (bus) bus->devices().removeElement(blank);
          if (farConnection) {
            if (farConnection->iBus) farConnection->iBus->removeConnection(farConnection);
            toDefaultNetwork(farConnection, *iNetImages);
          }
        }
      }
    }
  }

  if (wasThere) {
    retypeConnections(device);
    // A neighbour that fits both ways again may be swapped again.
    const SlotReachResults reach = home.slotReachability(device, slotNumber, false, true);
    for (int k = 1; k <= 2; ++k) {
      const SlotDirectionResults& record = reach.port(k);
      PhysicalDevice* n = record.neighbour();
      if (record.state() != reachDevice || n == nullptr || n->slot() == nullptr) continue;
      Slot* nSlot = n->slot();
      if (nSlot->drawer().slotReachability(*n, nSlot->iNumber, false, true).bothDirections)
        n->setDrawerSpecified(0);
    }
  }
  rollUpState(net);
  return changes;
}

// ---- Whether a slot's content counts as placed by the user

bool Drawer::isUserPlaced(int slotNumber) const {
  Slot* s = slot(slotNumber);
  PhysicalDevice* device = s ? s->physicalDevice() : nullptr;
  if (device == nullptr || isEmpty(device)) return false;
  if (!iNetImages->isLive()) return true;
  if (!s->manuallySpecified()) return false;
  if (!isBlank(device)) return true;
  // A live Blank counts as the user's when one of its sides leads, through Blanks, to a free
  // port, to nothing placed, or to a device outside every slot.
  for (int p = 1; p <= device->numberOfPorts(); ++p) {
    Port* from = device->port(p);
    if (from->iConnection == nullptr) return true;
    Port* at = from->iConnection->otherPort(from);
    PhysicalDevice* next = at->iPhysicalDevice;
    std::vector<PhysicalDevice*> seen{device};
    while (next && isBlank(next)) {
      if (std::find(seen.begin(), seen.end(), next) != seen.end()) {
        next = nullptr;  // the chain closes on itself and leads to no device
        break;
      }
      seen.push_back(next);
      Port* out = next->port(next->correspondingPort(at->iIdentifier));
      if (out->iConnection == nullptr) return true;
      at = out->iConnection->otherPort(out);
      next = at->iPhysicalDevice;
    }
    if (next == nullptr || isEmpty(next) || next->slot() == nullptr) return true;
  }
  return false;
}

// ---- What is still free

std::vector<int> Drawer::availableSlots(const PhysicalDevice& device) const {
  std::vector<int> result;
  if (!isValidDevice(device) || device.isMissing()) return result;
  const bool plan = !iNetImages->isLive();
  for (Slot* s : iSlots)
    if (slotReachability(device, s->iNumber, plan, false).available()) result.push_back(s->iNumber);
  return result;
}

std::vector<int> DumbDrawer::blankSlots() {
  // The question is asked of a real Blank, which must be gone again on every path.
  struct Probe {
    Blank* blank;
    ~Probe() {
      if (Network* net = blank->network()) net->removeBlank(blank);
    }
  } probe{new Blank(*iNetImages, true)};

  std::vector<int> result;
  const bool live = iNetImages->isLive();
  for (Slot* s : iSlots) {
    const SlotReachResults reach = slotReachability(*probe.blank, s->iNumber, false, true);
    if (!reach.available()) continue;
    if (reach.iPort1.state() == reachDevice && reach.iPort2.state() == reachDevice) {
      // Between two devices: only in plan mode, where each side can take a new cable.
      if (live) continue;
      bool fits = true;
      for (int k = 1; k <= 2 && fits; ++k) {
        const DrawerPort partner = connectionTo(DrawerPort::slotPort(s->iNumber, k));
        if (partner.portType() == DrawerPort::drawerExternal) continue;
        Slot* ps = slot(partner.ID());
        PhysicalDevice* d = ps ? ps->physicalDevice() : nullptr;
        const int p = partner.portNumber();
        fits = d != nullptr && (!d->portIsConnected(p) ||
                                (!d->hasDrawerSpecifiedPorts() && !d->hasValidPortNumbers() &&
                                 !d->portIsConnected(d->correspondingPort(p))));
      }
      if (!fits) continue;
    }
    result.push_back(s->iNumber);
  }
  return result;
}

PortNumberList DumbDrawer::availableDrawerPorts(bool withResilient) {
  PortNumberList result;
  for (Slot* s : iSlots) {
    for (int k = 1; k <= 2; ++k) {
      const DrawerPort partner = connectionTo(DrawerPort::slotPort(s->iNumber, k));
      if (partner.portType() != DrawerPort::drawerExternal) continue;
      PhysicalDevice* d = s->physicalDevice();
      if (d == nullptr || !d->portIsConnected(k) ||
          (withResilient && d->getConnection(k)->resiliency()))
        result.push_back(partner.ID());
    }
  }
  return result;
}

PortNumberList DumbDrawer::availablePortsFor(int, bool) { throw IException("not implemented"); }

PortNumberList DumbDrawer::availablePorts(const PhysicalDevice& device, int port,
                                          bool withResilient) {
  PortNumberList result = availableDrawerPorts(withResilient);
  Slot* where = device.slot();
  if (where && &where->drawer() == this) {
    const DrawerPort dp = connectionTo(DrawerPort::slotPort(where->iNumber, port));
    if (dp.portType() == DrawerPort::drawerExternal)
      result.erase(std::remove(result.begin(), result.end(), dp.ID()), result.end());
  }
  return result;
}

PortNumberList SmartDrawer::availablePorts(const PhysicalDevice&, int, bool) {
  throw IException("not implemented");
}

// ---- Backplane order of the neighbours

void Drawer::swapPorts(Slot* start, PhysicalDevice& stopDevice, int port) {
  Slot* current = start;
  int p = port;
  std::vector<Slot*> seen;
  while (current && current->physicalDevice() != &stopDevice) {
    if (std::find(seen.begin(), seen.end(), current) != seen.end()) return;
    seen.push_back(current);
    Drawer& drawer = current->drawer();
    const DrawerPort partner = drawer.connectionTo(DrawerPort::slotPort(current->iNumber, p));
    if (partner.portType() == DrawerPort::drawerExternal) return;
    Slot* next = drawer.slot(partner.ID());
    PhysicalDevice* adjacentDevice = next ? next->physicalDevice() : nullptr;
    if (adjacentDevice == nullptr || isEmpty(adjacentDevice)) return;
    PhysicalDevice* here = current->physicalDevice();
    Port* leading = here ? adjacentDevice->portConnectedTo(*here) : nullptr;
    if (leading == nullptr) {
      ITrace::write(" backplane not made ");
      throw IAccessError(" Backplane not made ");
    }
    Connection* c = leading->iConnection;
    drawer.joinLiveConnection(c->leftDevice(), c->rightDevice(), c);
    const int partnerPort = partner.portNumber();
    if (leading->iIdentifier != partnerPort) {
      KOVRA_CHECK(!adjacentDevice->hasValidPortNumbers(), "adjacentDevice->portsValid() == FALSE");
      adjacentDevice->swapPorts();
    }
    current = next;
    p = adjacentDevice->correspondingPort(partnerPort);
  }
}

// ---- Set aside and found again

void SmartDrawer::setMissingOrFound(bool missing) {
  if (missing)
    iNetImages->setAsideSmartDrawer(this);
  else
    iNetImages->restoreSmartDrawer(this);
  const std::string id = iResourceId.asString();
  const std::string old = stateText();
  updateState(missing ? kEventMissing : kEventFoundAgain, iState.iRealState);
  const std::string text = displayName() + " " + resourceText(12135) + " " + resourceText(12561) +
                           " " + resourceText(12138) + " " + old + " " + resourceText(12133) + " " +
                           stateText();
  eventLog::instance().add(LoggedEvent(missing ? 110 : 130, text, id, this));
}

void SmartDrawer::setMissing() { setMissingOrFound(true); }
void SmartDrawer::setFound() { setMissingOrFound(false); }

// ---- Enclosure services a drawer without them refuses

void DumbDrawer::setResilStates(const ResiliencyStateRefColl&) { KOVRA_CHECK(false, "false"); }
DrawerChanges DumbDrawer::createBlanks() {
  KOVRA_CHECK(false, "false");
  return {};
}
void DumbDrawer::swapPorts() { KOVRA_CHECK(false, "false"); }
DrawerChanges DumbDrawer::reRouteConn(Connection*) {
  KOVRA_CHECK(false, "false");
  return {};
}
bool DumbDrawer::findOpenPort(PhysicalDevice*, int, PhysicalDevice*&, Port*&, PhysicalDevice*,
                              bool*) {
  KOVRA_CHECK(false, "false");
  return false;
}
DrawerChanges DumbDrawer::makeBackPlaneConns(Slot&, int) {
  KOVRA_CHECK(false, "false");
  return {};
}

}  // namespace kovra
