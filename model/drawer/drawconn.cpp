// The connections of a device just placed in a drawer slot, one slot port at a time.
#include <algorithm>
#include <functional>

#include "model/check.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/mgmtset.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "model/drawer/resil.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

bool isBlank(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_Blank; }
bool isEmpty(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_EmptyDevice; }
bool isPlaceholder(const PhysicalDevice* d) { return isBlank(d) || isEmpty(d); }

bool contains(const std::vector<std::int32_t>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

PhysicalDevice* deviceIn(const Drawer* drawer, int slotNumber) {
  Slot* s = drawer ? drawer->slot(slotNumber) : nullptr;
  return s ? s->physicalDevice() : nullptr;
}

// The first free port of the device; IEmptyException when it has none.
int firstFreePort(const PhysicalDevice& device) {
  const PortNumberList free = device.availablePorts(false);
  if (free.empty()) throw IEmptyException("The collection is empty.");
  return free.front();
}

[[noreturn]] void refuseLiveTarget() {
  ITrace::write("makeConnections - livemode and device adjacent to open port is not blank ");
  throw IAccessError("Slot shouldn't have been made available");
}

}  // namespace

namespace {

// The work of one call of Drawer::makeConnections.
class ConnectionMaker {
 public:
  ConnectionMaker(Drawer& drawer, int slotNumber, int adjSlotNum, int k, PhysicalDevice& dev,
                  const SlotDirectionResults& rec, DrawerChanges& changes,
                  std::function<void(PhysicalDevice&, int, PhysicalDevice&, int)> moveCable,
                  std::function<void(Connection*)> setMissing)
      : iDrawer(drawer),
        iSlotNumber(slotNumber),
        iAdjSlotNum(adjSlotNum),
        iK(k),
        iDev(dev),
        iRec(rec),
        iChanges(changes),
        iMoveCable(std::move(moveCable)),
        iSetMissing(std::move(setMissing)),
        iLive(drawer.networkImages().isLive()) {}

  void run() {
    PhysicalDevice* devAdj = adjacentDevice();
    bool goToStep3 = true;
    if (iDev.portIsConnected(iK)) goToStep3 = handleCable(devAdj);
    if (goToStep3 && !iDev.portIsConnected(iK)) connectFreePort();
    // A port left without a cable (live mode, next to a device that is no Blank) has no
    // backplane path to put in order.
    if (devAdj && devAdj != &iDev && iDev.portIsConnected(iK)) correctNeighbour(*devAdj);
  }

 private:
  // Step 1: the neighbour that the record names.
  PhysicalDevice* adjacentDevice() const {
    const int id = iRec.drawerPort().ID();
    switch (iRec.state()) {
      case reachDevice:
        return iRec.neighbour();
      case reachOpenEnd:
      case reachResilient: {
        if (id == 0 || iRec.drawer() == nullptr) return nullptr;
        Slot* slotAdj = iRec.drawer()->slot(id);
        KOVRA_CHECK(slotAdj != nullptr, "&slotAdj != NULL");
        return slotAdj->physicalDevice();
      }
      case reachEmptySlot: {
        if (iRec.drawer() == nullptr || id == 0) return nullptr;
        const DrawerPort partner =
            iRec.drawer()->connectionTo(DrawerPort::slotPort(id, iRec.drawerPort().portNumber()));
        if (partner.portType() != DrawerPort::drawerSlot) return nullptr;
        return deviceIn(iRec.drawer(), partner.ID());
      }
      default:
        return nullptr;
    }
  }

  Resiliency* resiliencyOf(int slotNumber) const { return iDrawer.getResiliency(slotNumber); }

  // Step 2: the device's port already carries a cable. Answers whether step 3 follows.
  bool handleCable(PhysicalDevice* devAdj) {
    Connection* conn = iDev.getConnection(iK);
    Port* cdPort = conn->otherPort(iDev.port(iK));
    PhysicalDevice* cd = cdPort->iPhysicalDevice;
    Slot* cdSlot = cd->slot();

    int quad = 0;
    if (devAdj && devAdj->slot() && cdSlot) {
      Drawer& adjDrawer = devAdj->slot()->drawer();
      for (int i = 1; i <= adjDrawer.numberOfQuadrants() && quad == 0; ++i)
        if (contains(adjDrawer.slotsInQuad(i), devAdj->slot()->iNumber)) quad = i;
    }
    const bool samePart =
        iDev.drawer() != nullptr && iDev.drawer() == cd->drawer() &&
        (quad == 0 || contains(devAdj->slot()->drawer().slotsInQuad(quad), cdSlot->iNumber));
    if (!samePart) {
      otherPart(conn);
      return true;
    }
    const int cs = cdSlot->iNumber;
    if (cs == iAdjSlotNum) {
      // The cable already goes to the neighbour.
      if (iDrawer.isBoundarySlot(iSlotNumber) && iDrawer.isBoundarySlot(iAdjSlotNum)) {
        Resiliency* element = resiliencyOf(iSlotNumber);
        if (element && element->contains(cs)) element->iConnection = conn;
      }
      conn->updateType();
      return true;
    }
    if (iAdjSlotNum != 0) {
      if (PhysicalDevice* na = deviceIn(&iDrawer, iAdjSlotNum))
        if (reorderRing(conn, cdPort, cd, na)) return false;
    }
    withinPart(conn, cd, cs);
    return true;
  }

  // Step 2.2: the cable leads to a device of the same drawer part that is not the neighbour.
  // When the ring from it reaches the neighbour, the cable ends are exchanged so that the device
  // is cabled to its real neighbour. False when the ring does not lead there.
  bool reorderRing(Connection* conn, Port* cdPort, PhysicalDevice* cd, PhysicalDevice* na) {
    PhysicalDevice* node = cd;
    int entry = cdPort->iIdentifier;
    std::vector<PhysicalDevice*> seen;
    while (true) {
      if (!isBlank(node) && (node->hasDrawerSpecifiedPorts() || node->hasValidPortNumbers()))
        return false;
      if (node == &iDev) return false;
      if (node == na) break;
      if (std::find(seen.begin(), seen.end(), node) != seen.end()) return false;
      seen.push_back(node);
      const int far = node->correspondingPort(entry);
      Connection* c = node->getConnection(far);
      if (c == nullptr) return false;
      Port* next = c->otherPort(node->port(far));
      node = next->iPhysicalDevice;
      entry = next->iIdentifier;
    }
    Port* naFar = na->port(na->correspondingPort(entry));
    Connection* c2 = naFar->iConnection;
    conn->removePort(cdPort);
    if (c2) {
      c2->removePort(naFar);
      c2->addPort(cdPort);
      cdPort->iConnection = c2;
    }
    conn->addPort(naFar);
    naFar->iConnection = conn;
    if (c2) {
      c2->updateType();
      iChanges.addChanged(c2);
    }
    conn->updateType();
    iChanges.addChanged(conn);

    // Every real device of the ring, back from the device's new partner, keeps its numbering.
    Port* from = iDev.port(iK);
    Connection* c = conn;
    std::vector<PhysicalDevice*> marked;
    while (c) {
      Port* to = c->otherPort(from);
      PhysicalDevice* n = to->iPhysicalDevice;
      if (std::find(marked.begin(), marked.end(), n) != marked.end()) break;
      marked.push_back(n);
      if (!isBlank(n)) n->setDrawerSpecified(1);
      if (n == &iDev || n == cd) break;
      from = n->port(n->correspondingPort(to->iIdentifier));
      c = from->iConnection;
    }
    return true;
  }

  // Step 2.3: the cable leads out of the drawer part; it moves to the far end of the path.
  void otherPart(Connection* conn) {
    const int id = iRec.drawerPort().ID();
    switch (iRec.state()) {
      case reachEmptySlot: {
        KOVRA_CHECK(id != 0, "slotReach.drawerPort().ID() != 0");
        Drawer* rd = iRec.drawer();
        Slot* s1 = rd ? rd->slot(id) : nullptr;
        const int p1 = iRec.drawerPort().portNumber();
        const DrawerPort q =
            rd ? rd->connectionTo(DrawerPort::slotPort(id, p1)) : DrawerPort::externalPort(0);
        const int qSlot = q.portType() == DrawerPort::drawerSlot ? q.ID() : 0;
        PhysicalDevice* inEmpty = s1 ? s1->physicalDevice() : nullptr;
        if (inEmpty == nullptr && (iAdjSlotNum == 0 || qSlot == 0)) {
          ITrace::write(
              " makeConnections - slot is empty and adjSlotNum/adjEmptySlot are not in this "
              "drawer ");
          throw IAccessError("Should not have been available");
        }
        if (inEmpty && inEmpty->portIsConnected(p1)) {
          ITrace::write(
              "Make-Connection : Cannot break an existing conn, emptydevice and port on empty "
              "is connected ");
          throw IAccessError("Shouldn't have been available");
        }
        const int qPort = q.portNumber();
        PhysicalDevice* d = deviceIn(rd, q.ID());
        if (d && d != &iDev) iMoveCable(iDev, iK, *d, qPort);
        break;
      }
      case reachOpenEnd:
      case reachResilient: {
        KOVRA_CHECK(id != 0, "slotReach.drawerPort().ID() != 0");
        if (id == iSlotNumber) {
          conn->updateType();
          break;
        }
        PhysicalDevice* t = deviceIn(iRec.drawer(), id);
        if (iLive && t && !isPlaceholder(t) && !isBlank(&iDev)) refuseLiveTarget();
        Resiliency* element = resiliencyOf(id);
        if (element && iDrawer.rule() && iDrawer.getResilPort(id) == iK && element->iConnection)
          iSetMissing(element->iConnection);
        if (t) iMoveCable(iDev, iK, *t, iRec.drawerPort().portNumber());
        break;
      }
      default:
        break;
    }
  }

  // Step 2.4: the cable leads to another device of the same drawer part.
  void withinPart(Connection* conn, PhysicalDevice* cd, int cs) {
    if (iDrawer.isBoundarySlot(iSlotNumber) && iDrawer.isBoundarySlot(cs)) {
      Resiliency* element = resiliencyOf(iSlotNumber);
      bool handled = false;
      if (element && element->contains(cs)) {
        element->iConnection = conn;
        handled = true;
      } else if (iRec.state() == reachOpenEnd && iAdjSlotNum == 0) {
        handled = true;
      }
      conn->updateType();
      if (handled) return;
    }
    PhysicalDevice* t = nullptr;
    int q = 0;
    if (iRec.state() == reachOpenEnd || iRec.state() == reachResilient) {
      if (iRec.drawerPort().ID() != 0) t = deviceIn(iRec.drawer(), iRec.drawerPort().ID());
      q = iRec.drawerPort().portNumber();
    } else {
      const DrawerPort partner =
          iDrawer.connectionTo(DrawerPort::slotPort(cs, cd->correspondingPort(iK)));
      q = partner.portNumber();
      t = deviceIn(&iDrawer, partner.ID());
    }
    if (t == nullptr)
      ITrace::write(
          " There is no reachable path between the added slot and the connected device "
          "slot ");
    KOVRA_CHECK(t != nullptr && t->whatClassAmI() != CT_EmptyDevice,
                "(devAdjToConnDev != NULL) && (devAdjToConnDev->whatClassAmI() != CT_EmptyDevice)");
    Resiliency* rT = t->slot() ? resiliencyOf(t->slot()->iNumber) : nullptr;
    if (q >= 1 && q <= t->numberOfPorts() && t->portIsConnected(q)) {
      if (iRec.state() == reachOpenEnd) {
        if (t->hasValidPortNumbers()) throw IAccessError("cannot connect on this port");
        try {
          q = firstFreePort(*t);
        } catch (const IException&) {
          ITrace::write("no available ports");
          if (cd->portConnectedTo(*t) == nullptr) throw;
        }
      } else if (iRec.state() == reachResilient) {
        if (rT && rT->iConnection && iDrawer.rule() &&
            iDrawer.getResilPort(t->slot()->iNumber) == q)
          iSetMissing(rT->iConnection);
      }
    }
    if (iLive && !isPlaceholder(t) && !isBlank(&iDev)) refuseLiveTarget();
    if (cd->portConnectedTo(*t) == nullptr) {
      iMoveCable(iDev, iK, *t, q);
      if (rT && rT->contains(cs)) rT->iConnection = conn;
    } else {
      iSetMissing(conn);
    }
  }

  // Step 3: the device's port is free.
  void connectFreePort() {
    if (iAdjSlotNum != 0) {
      PhysicalDevice* na = deviceIn(&iDrawer, iAdjSlotNum);
      if (na == nullptr) return;
      const bool joinable = iLive ? (isBlank(na) || isBlank(&iDev)) : !isEmpty(na);
      if (!joinable) return;
      const int naPort = neighbourPort(*na);
      if (!(iDrawer.isBoundarySlot(iSlotNumber) && iDrawer.isBoundarySlot(iAdjSlotNum))) {
        KOVRA_CHECK(naPort != 0, "adjSlotPort != 0");
        Connection* c = iDev.makeConnection(iK, na, naPort);
        made(c, na);
        return;
      }
      Resiliency* res = resiliencyOf(iSlotNumber);
      if (res && na->slot() && res->contains(na->slot()->iNumber))
        resilientJoin(*na, na->slot()->iNumber, *res);
      return;
    }
    // The slot port faces a drawer port: a resilient pair is bridged inside the drawer.
    Resiliency* res = resiliencyOf(iSlotNumber);
    if (res == nullptr || res->iSlots.empty()) return;
    const int partnerSlot =
        res->iSlots[0] != iSlotNumber || res->iSlots.size() < 2 ? res->iSlots[0] : res->iSlots[1];
    PhysicalDevice* pd = deviceIn(&iDrawer, partnerSlot);
    if (pd == nullptr || isEmpty(pd)) return;
    if (iLive && !isBlank(pd) && !isBlank(&iDev)) return;
    resilientJoin(*pd, partnerSlot, *res);
  }

  // Step 3.2: the neighbour's port for the new connection.
  int neighbourPort(PhysicalDevice& na) {
    if (na.hasValidPortNumbers() && !isBlank(&iDev)) {
      const int port = na.correspondingPort(iK);
      if (na.portIsConnected(port)) throw IAccessError("Port is already connected");
      return port;
    }
    const PortNumberList free = na.availablePorts(false);
    if (!free.empty()) return free.front();
    ITrace::write("no available ports on adj");
    if (!isBlank(&iDev)) firstFreePort(na);  // raises
    // A Blank is spliced in: the neighbour's cable on the facing side moves to the Blank.
    const int facing = na.correspondingPort(iK);
    iMoveCable(na, facing, iDev, iDev.correspondingPort(iK));
    return facing;
  }

  // Steps 3.4 and 3.5: a resilient connection between the two slots of the element.
  void resilientJoin(PhysicalDevice& other, int otherSlot, Resiliency& res) {
    if (iDrawer.rule() == nullptr) return;
    const int p1 = iDrawer.getResilPort(iSlotNumber);
    const int p2 = iDrawer.getResilPort(otherSlot);
    if (p1 < 1 || p1 > iDev.numberOfPorts() || p2 < 1 || p2 > other.numberOfPorts()) return;
    auto swappable = [](const PhysicalDevice& d) {
      return !d.hasValidPortNumbers() && !d.hasDrawerSpecifiedPorts();
    };
    if (iDev.portIsConnected(p1) && swappable(iDev)) iDev.swapPorts();
    if (other.portIsConnected(p2) && !other.availablePorts(false).empty() && swappable(other))
      other.swapPorts();
    if (iDev.portIsConnected(p1) || other.portIsConnected(p2)) return;
    Connection* c = iDev.makeConnection(p1, &other, p2);
    c->updateType();
    res.iConnection = c;
    iChanges.iMadeConnections.push_back(c);
    iDrawer.joinLiveConnection(&iDev, &other, c);
  }

  void made(Connection* c, PhysicalDevice* other) {
    c->updateType();
    iChanges.iMadeConnections.push_back(c);
    iDrawer.joinLiveConnection(&iDev, other, c);
  }

  // Step 4: the neighbour's port order along the backplane, and whether it is fixed now.
  void correctNeighbour(PhysicalDevice& devAdj) {
    iDrawer.swapPorts(iDrawer.slot(iSlotNumber), devAdj, iK);
    if (Slot* s = devAdj.slot()) {
      const SlotReachResults reach = s->drawer().slotReachability(devAdj, s->iNumber, true, true);
      devAdj.setDrawerSpecified(reach.bothDirections ? 0 : 1);
    }
  }

  Drawer& iDrawer;
  const int iSlotNumber;
  const int iAdjSlotNum;
  const int iK;
  PhysicalDevice& iDev;
  const SlotDirectionResults& iRec;
  DrawerChanges& iChanges;
  std::function<void(PhysicalDevice&, int, PhysicalDevice&, int)> iMoveCable;
  std::function<void(Connection*)> iSetMissing;
  const bool iLive;
};

}  // namespace

DrawerChanges Drawer::makeConnections(int slotNumber, int adjSlotNum, int k, PhysicalDevice& device,
                                      const SlotDirectionResults& slotReach) {
  DrawerChanges changes;
  ConnectionMaker maker(
      *this, slotNumber, adjSlotNum, k, device, slotReach, changes,
      [this, &changes](PhysicalDevice& d, int p, PhysicalDevice& t, int tp) {
        moveCable(d, p, t, tp, changes);
      },
      [this, &changes](Connection* c) { setMissingConnection(c, changes); });
  maker.run();
  return changes;
}

}  // namespace kovra
