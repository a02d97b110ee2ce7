// Slot reachability: whether a device can sit in a slot, in which port order, and what each of
// its two slot ports meets there. Nothing here changes the model.
#include <algorithm>
#include <vector>

#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

bool isBlank(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_Blank; }
bool isEmpty(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_EmptyDevice; }
bool isPlaceholder(const PhysicalDevice* d) { return isBlank(d) || isEmpty(d); }

bool hasSpecifiedPorts(const PhysicalDevice* d) {
  return d->hasDrawerSpecifiedPorts() || d->hasValidPortNumbers();
}

bool seenBefore(std::vector<const PhysicalDevice*>& seen, const PhysicalDevice* d) {
  if (std::find(seen.begin(), seen.end(), d) != seen.end()) return true;
  seen.push_back(d);
  return false;
}

// "<uid>   port <n> is connected to connection <id>" or "... is not connected".
std::string portLine(const PhysicalDevice& device, int port) {
  std::string line = device.uniqueId() + "  " + " port " + std::to_string(port);
  if (device.portIsConnected(port))
    return line + " is connected to connection " + device.getConnection(port)->uniqueId();
  return line + " is not connected";
}

}  // namespace

bool blankChainEnd(const PhysicalDevice* device, int port, bool emptyDeviceEnds) {
  if (device == nullptr || isEmpty(device)) return true;
  const PhysicalDevice* current = device;
  int p = port;
  // A chain of Blanks that closes on itself has no open end.
  std::vector<const PhysicalDevice*> seen{device};
  while (true) {
    if (!current->portIsConnected(p)) return true;
    Connection* c = current->getConnection(p);
    const PhysicalDevice* next = c->otherDevice(current);
    if (next == device) return false;
    if (isBlank(next)) {
      if (seenBefore(seen, next)) return false;
      p = next->correspondingPort(c->portNumber(next));
      current = next;
      continue;
    }
    if (isEmpty(next)) return emptyDeviceEnds;
    return false;
  }
}

bool blankChainReaches(const PhysicalDevice* device, int port, const PhysicalDevice* target,
                       int targetPort) {
  if (device == nullptr) return false;
  const PhysicalDevice* current = device;
  int p = port;
  std::vector<const PhysicalDevice*> seen{device};
  while (true) {
    if (!current->portIsConnected(p)) return false;
    Connection* c = current->getConnection(p);
    const PhysicalDevice* next = c->otherDevice(current);
    const int entry = c->portNumber(next);
    if (next == target) return entry == targetPort;
    if (!isBlank(next) || seenBefore(seen, next)) return false;
    p = next->correspondingPort(entry);
    current = next;
  }
}

namespace {

// One slot port of one port order.
class PortEvaluation {
 public:
  PortEvaluation(const Drawer& drawer, const PhysicalDevice& device, Slot& slot, bool swapped,
                 bool allowNewConnections, int& hops)
      : iDrawer(drawer),
        iDevice(device),
        iSlot(slot),
        iSwapped(swapped),
        iAllowNew(allowNewConnections),
        iHops(hops) {}

  // The record of slot port k; state 0 when refused.
  SlotDirectionResults evaluate(int k) {
    iK = k;
    iDevicePort = iSwapped ? iDevice.correspondingPort(k) : k;
    if (!examinePartner()) return SlotDirectionResults();
    if (iSlot.physicalDevice() == &iDevice) {
      // The device's own slot: its ports that pass the neighbour tests are open ends.
      SlotDirectionResults own;
      own.iState = reachOpenEnd;
      own.iHopCount = iHops;
      return own;
    }
    if (iState == reachRefused && iWalkStart && !walk()) return SlotDirectionResults();
    if (!finalTest()) return SlotDirectionResults();
    SlotDirectionResults record;
    record.iState = iState;
    record.iDrawerPort = DrawerPort::slotPort(iReached ? iReached->iNumber : 0, iReachedPort);
    record.iDrawer = iReached ? &iReached->drawer() : nullptr;
    record.iNeighbour = iNeighbour;
    record.iHopCount = iHops;
    return record;
  }

 private:
  void reach(std::uint8_t state, Slot* slot, int port, PhysicalDevice* neighbour) {
    iState = state;
    iReached = slot;
    iReachedPort = port;
    iNeighbour = neighbour;
  }

  // Steps on the backplane partner of the slot port; false when refused.
  bool examinePartner() {
    const DrawerPort partner = iDrawer.connectionTo(DrawerPort::slotPort(iSlot.iNumber, iK));
    PhysicalDevice* occupant = iSlot.physicalDevice();
    if (partner.portType() == DrawerPort::drawerExternal) {
      if (occupant == nullptr || !isEmpty(occupant) || !occupant->portIsConnected(iK)) {
        reach(reachOpenEnd, &iSlot, iDevicePort, occupant);
        return true;
      }
      if (iDevice.portIsConnected(iDevicePort)) return false;
      if (occupant->getConnection(iK)->resiliency()) {
        reach(reachResilient, &iSlot, iDevicePort, occupant);
        return true;
      }
      iWalkStart = occupant;
      iWalkEntry = occupant->correspondingPort(iK);
      return true;
    }
    const int partnerPort = partner.portNumber();
    Slot* partnerSlot = iDrawer.slot(partner.ID());
    PhysicalDevice* neighbour = partnerSlot ? partnerSlot->physicalDevice() : nullptr;
    if (neighbour == nullptr || isEmpty(neighbour)) {
      if (iDevice.portIsConnected(iDevicePort) &&
          isBlank(iDevice.deviceConnectedToPort(iDevicePort)))
        return false;
      reach(reachEmptySlot, partnerSlot, partnerPort, neighbour);
      iExamined = partnerSlot;
      return true;
    }
    if (!isBlank(neighbour)) {
      reach(reachDevice, partnerSlot, partnerPort, neighbour);
    } else {
      iWalkStart = neighbour;
      iWalkEntry = partnerPort;
    }
    const int otherPort = neighbour->correspondingPort(partnerPort);
    traceNeighbour(*neighbour, partnerPort, otherPort);
    if (isPlaceholder(&iDevice)) return true;
    return pairingTest(*neighbour, partnerPort, otherPort);
  }

  void traceNeighbour(const PhysicalDevice& neighbour, int p, int q) {
    ITrace::write("Testing to see if port " + std::to_string(iDevicePort) + " of device " +
                  iDevice.uniqueId() + " can be connected to the neighboring device " +
                  neighbour.uniqueId());
    ITrace::write(portLine(iDevice, iDevicePort));
    ITrace::write(neighbour.uniqueId() + "  " +
                  (neighbour.hasDrawerSpecifiedPorts() ? " has drawer specified ports"
                                                       : " does not have drawer specified ports"));
    ITrace::write(neighbour.uniqueId() + "  " +
                  (neighbour.hasValidPortNumbers() ? " has discover specified ports"
                                                   : " does not have discover specified ports"));
    ITrace::write(portLine(neighbour, p));
    ITrace::write(portLine(neighbour, q));
  }

  // Whether the device's port can meet the neighbour's port p (q is the neighbour's other port).
  bool pairingTest(const PhysicalDevice& neighbour, int p, int q) {
    const bool freeToSwap = !hasSpecifiedPorts(&neighbour);
    if (iDevice.portIsConnected(iDevicePort)) {
      if (neighbour.getConnection(p) == iDevice.getConnection(iDevicePort)) return true;
      if (freeToSwap && blankChainReaches(&iDevice, iDevicePort, &neighbour, q)) return true;
    } else {
      if (!neighbour.portIsConnected(p)) return true;
      if (freeToSwap && blankChainEnd(&neighbour, q, true)) return true;
    }
    if (isBlank(&neighbour) && !neighbour.portIsConnected(p)) return true;
    if (!freeToSwap) return false;
    return !neighbour.portIsConnected(q);
  }

  // Follows the backplane path through Blanks from the walk's start; false when refused.
  bool walk() {
    PhysicalDevice* first = iWalkStart;
    PhysicalDevice* current = first;
    int entry = iWalkEntry;
    std::vector<const PhysicalDevice*> seen{first};
    while (true) {
      ++iHops;
      const int exit = current->correspondingPort(entry);
      if (current->portIsConnected(exit)) {
        Connection* c = current->getConnection(exit);
        if (c->resiliency() && !isBlank(&iDevice)) {
          reach(reachResilient, current->slot(), exit, current);
          return true;
        }
        PhysicalDevice* next = c->otherDevice(current);
        if (next == first || seenBefore(seen, next)) return false;
        if (isBlank(next)) {
          entry = c->portNumber(next);
          current = next;
          continue;
        }
        if (isEmpty(next)) {
          reach(reachEmptySlot, current->slot(), exit, current);
          iExamined = current->slot();
          return true;
        }
        reach(reachDevice, next->slot(), c->portNumber(next), next);
        return true;
      }
      Slot* nodeSlot = current->slot();
      if (nodeSlot == nullptr) {
        reach(reachOpenEnd, nullptr, exit, current);
        return true;
      }
      Drawer& nodeDrawer = nodeSlot->drawer();
      const DrawerPort partner =
          nodeDrawer.connectionTo(DrawerPort::slotPort(nodeSlot->iNumber, exit));
      if (partner.portType() == DrawerPort::drawerExternal) {
        reach(reachOpenEnd, nodeSlot, exit, current);
      } else {
        Slot* emptySlot = nodeDrawer.slot(partner.ID());
        reach(reachEmptySlot, emptySlot, partner.portNumber(),
              emptySlot ? emptySlot->physicalDevice() : nullptr);
        iExamined = nodeSlot;
      }
      return true;
    }
  }

  // The device's port of this order that sits at slot port j.
  int deviceAt(int j) const { return iSwapped ? iDevice.correspondingPort(j) : j; }

  bool finalTest() {
    PhysicalDevice* nb = iDevice.deviceConnectedToPort(iDevicePort);
    switch (iState) {
      case reachEmptySlot:
        if (iNeighbour) {
          for (int j = 1; j <= 2; ++j)
            if (iNeighbour->portIsConnected(j) && iDevice.portIsConnected(deviceAt(j)))
              return false;
          return true;
        }
        if (blankChainEnd(&iDevice, iDevicePort, false)) {
          iHops = 0;
          return true;
        }
        if (nb == nullptr || !iDrawer.isValidDevice(*nb) || nb->slot() != nullptr) return false;
        if (iDrawer.whatClassAmI() != CT_SmartDrawer) return true;
        return iExamined && (iExamined->iContents == Slot::contentsReported ||
                             iExamined->iContents == Slot::contentsDevice);
      case reachOpenEnd:
      case reachResilient: {
        iHops += 100;
        if (blankChainEnd(&iDevice, iDevicePort, false)) return true;
        if (nb == nullptr) return false;
        Slot* nbSlot = nb->slot();
        if (nbSlot == nullptr) return true;
        Port* devicePort = iDevice.port(iDevicePort);
        Port* far = iDevice.getConnection(iDevicePort)->otherPort(devicePort);
        const int q = far ? far->iIdentifier : 0;
        Drawer& nbDrawer = nbSlot->drawer();
        auto facesDrawerPort = [&](int port) {
          return nbDrawer.connectionTo(DrawerPort::slotPort(nbSlot->iNumber, port)).portType() ==
                 DrawerPort::drawerExternal;
        };
        if (facesDrawerPort(q)) return true;
        if (hasSpecifiedPorts(nb)) return false;
        return facesDrawerPort(nb->correspondingPort(q));
      }
      case reachDevice: {
        PhysicalDevice* n = iNeighbour;
        const int p = iReachedPort;
        if (n->isMissing()) return false;
        if (isPlaceholder(&iDevice)) return true;
        if (iAllowNew && blankChainEnd(&iDevice, iDevicePort, false)) {
          if (blankChainEnd(n, p, true)) return true;
          if (!hasSpecifiedPorts(n) && blankChainEnd(n, n->correspondingPort(p), true)) return true;
        }
        if (blankChainReaches(&iDevice, iDevicePort, n, p)) return true;
        if (hasSpecifiedPorts(n)) return false;
        return blankChainReaches(&iDevice, iDevicePort, n, n->correspondingPort(p));
      }
      default:
        return false;
    }
  }

  const Drawer& iDrawer;
  const PhysicalDevice& iDevice;
  Slot& iSlot;
  const bool iSwapped;
  const bool iAllowNew;
  int& iHops;

  int iK = 0;
  int iDevicePort = 0;
  std::uint8_t iState = reachRefused;
  Slot* iReached = nullptr;
  int iReachedPort = 0;
  PhysicalDevice* iNeighbour = nullptr;
  PhysicalDevice* iWalkStart = nullptr;
  int iWalkEntry = 0;
  Slot* iExamined = nullptr;
};

struct Order {
  SlotDirectionResults port1;
  SlotDirectionResults port2;
  bool complete() const { return port1.iState != 0 && port2.iState != 0; }
  int cost() const { return port1.iHopCount + port2.iHopCount; }
};

Order evaluateOrder(const Drawer& drawer, const PhysicalDevice& device, Slot& slot, bool swapped,
                    bool allowNewConnections) {
  Order order;
  int hops = 0;
  order.port1 =
      PortEvaluation(drawer, device, slot, swapped, allowNewConnections, hops).evaluate(1);
  if (order.port1.iState == reachRefused) return order;
  order.port2 =
      PortEvaluation(drawer, device, slot, swapped, allowNewConnections, hops).evaluate(2);
  return order;
}

}  // namespace

SlotReachResults Drawer::slotReachability(const PhysicalDevice& device, int slotNumber,
                                          bool allowNewConnections, bool tryBothDirections) const {
  ITrace::write("Checking slotReachability for " + device.uniqueId() + " in slot " +
                std::to_string(slotNumber));
  SlotReachResults answer;
  if (!isValidDevice(device)) return answer;
  Slot* target = slot(slotNumber);
  if (target == nullptr) return answer;
  PhysicalDevice* occupant = target->physicalDevice();
  if (occupant && occupant != &device && !occupant->isMissing() && !isEmpty(occupant))
    return answer;
  if (whatClassAmI() == CT_SmartDrawer && target->iContents != Slot::contentsDevice &&
      target->iContents != Slot::contentsReported)
    return answer;

  const Order straight = evaluateOrder(*this, device, *target, false, allowNewConnections);
  Order swapped;
  bool swappedEvaluated = false;
  if (!device.hasValidPortNumbers() && (!straight.complete() || tryBothDirections)) {
    swapped = evaluateOrder(*this, device, *target, true, allowNewConnections);
    swappedEvaluated = true;
  }
  if (!straight.complete()) {
    answer.iPort1 = swapped.port1;
    answer.iPort2 = swapped.port2;
    answer.secondDirection = true;
  } else if (swappedEvaluated && swapped.complete()) {
    // The cheaper order wins; a tie goes to the straight order.
    const bool swapWins = swapped.cost() < straight.cost();
    const Order& chosen = swapWins ? swapped : straight;
    answer.iPort1 = chosen.port1;
    answer.iPort2 = chosen.port2;
    answer.secondDirection = swapWins;
    answer.bothDirections = true;
  } else {
    answer.iPort1 = straight.port1;
    answer.iPort2 = straight.port2;
  }
  return answer;
}

}  // namespace kovra
