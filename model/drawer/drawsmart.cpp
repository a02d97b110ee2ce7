// What a drawer with enclosure services adds: resiliency elements from its rule and their
// states from the agent, the Blanks of reported blank slots, the port order of its disks against
// the backplane, the re-routing of discovered cables, and the comparison of its slots, hosts and
// resiliency states with its copy from a new discovery.
#include <algorithm>

#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "core/resattrs.h"
#include "model/disk/alias.h"
#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/mgmtset.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "model/drawer/resil.h"
#include "model/drawer/slot.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"
#include "rules/ruleset.h"

namespace kovra {

namespace {

constexpr int kPlannedSlots = 16;

bool isBlank(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_Blank; }
bool isEmpty(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_EmptyDevice; }
bool isDisk(const PhysicalDevice* d) { return d && d->whatClassAmI() == CT_PhysicalDisk; }

PhysicalDevice* deviceIn(const Drawer* drawer, int slotNumber) {
  Slot* s = drawer ? drawer->slot(slotNumber) : nullptr;
  return s ? s->physicalDevice() : nullptr;
}

// The port of the connection at that device (the first end on it).
Port* endOn(const Connection* c, const PhysicalDevice* device) {
  for (Port* p : c->iPorts)
    if (p->iPhysicalDevice == device) return p;
  return nullptr;
}

Resiliency* elementWithKey(const Drawer& drawer, int key) {
  for (Resiliency* r : drawer.resiliencyElements())
    if (r->lowestSlot() == key) return r;
  return nullptr;
}

// The attributes a drawer gets when its enclosure reports no slot count.
void setDefaultEnclosureAttributes(Drawer& drawer) {
  drawer.setAttribute(std::make_unique<StringAttribute>(AttributeId(8), resourceText(12051)));
  drawer.setAttribute(std::make_unique<StringAttribute>(AttributeId(38), resourceText(12051)));
  drawer.setAttribute(std::make_unique<ProductIdAttribute>(AttributeId(10000), "0", "0", "0", "0"));
  drawer.setAttribute(std::make_unique<RevisionAttribute>(AttributeId(10100), "0"));
  drawer.setAttribute(std::make_unique<TempStatusAttribute>("10300", resourceText(12051)));
  const std::pair<int, std::int32_t> numbers[] = {
      {10200, 0}, {10400, 0}, {10500, 0},  {10700, 0}, {10600, 0}, {10900, 0}, {11000, 0},
      {11100, 0}, {11200, 0}, {11300, 16}, {11400, 0}, {11500, 0}, {11600, 0}};
  for (auto [id, value] : numbers)
    drawer.setAttribute(std::make_unique<SesValueAttribute>(AttributeId(id), value));
}

}  // namespace

// ---- Rule and resiliency elements

void SmartDrawer::identifyRule() {
  const DrawerRule* found = nullptr;
  try {
    found = ruleSet().findRule(*this);
  } catch (const IException&) {
    found = nullptr;
  }
  if (found != iRule) {
    // A rule whose resiliency pairs name drawer ports is refused before anything changes.
    checkResiliencyPairs(found);
    iRule = found;
    deleteResiliency();
    buildResiliency();
    notify(typeChangeId);
  }
  try {
    (void)getAttribute(11300);  // SDE_MAXSLOT
  } catch (const IException&) {
    setDefaultEnclosureAttributes(*this);
    for (int n = 1; n <= kPlannedSlots; ++n)
      if (slot(n) == nullptr) addSlot(new Slot(n, *this));
  }
}

const RuleSet& Drawer::ruleSet() {
  KOVRA_CHECK(ManagementSet::rules() != nullptr, "iRules != NULL");
  return *ManagementSet::rules();
}

void SmartDrawer::setResilStates(const ResiliencyStateRefColl& states) {
  for (const ResiliencyState& state : states) {
    Resiliency* element = elementWithKey(*this, state.iSlot);
    if (element == nullptr) {
      ITrace::write("Resiliency element not found in SmartDrawer::setResilStates");
      continue;
    }
    element->iOpenFlag = state.iState;
  }
}

DrawerChanges SmartDrawer::createBlanks() {
  DrawerChanges result;
  for (Slot* s : std::vector<Slot*>(iSlots)) {
    if (s->iContents != Slot::contentsBlank) continue;
    auto* blank = new Blank(*iNetImages, false);
    result.iAddedDevices.push_back(blank);
    DrawerChanges placed = add(*blank, s->iNumber, false);
    result.iMadeConnections.insert(result.iMadeConnections.end(), placed.iMadeConnections.begin(),
                                   placed.iMadeConnections.end());
  }
  return result;
}

// ---- Port order of the disks against the backplane

namespace {

// Checks one disk's cabling against the backplane and fixes its port numbering.
class DiskOrder {
 public:
  DiskOrder(SmartDrawer& drawer, PhysicalDevice& disk) : iDrawer(drawer), iDisk(disk) {}

  void run() {
    const int limit = static_cast<int>(iDrawer.slots().size()) + 2;
    for (int k = 1; k <= limit; ++k) {
      if (walkFrom(1, k, iDeadEnd1) || walkFrom(2, k, iDeadEnd2) || iFinished) return;
      if ((iBothEnds1 && iBothEnds2) || (iDeadEnd1 && iDeadEnd2)) return;
    }
  }

 private:
  // The cable walk of k hops from the port, then the backplane walks; true when finished.
  bool walkFrom(int port, int k, bool& deadEnd) {
    PhysicalDevice* far = cableWalk(port, k, deadEnd);
    if (iFinished) return true;
    if (far == nullptr) return false;
    const int same = port;
    const int other = port == 1 ? 2 : 1;
    if (backplaneWalk(same, k, far)) {
      iDisk.setDrawerSpecified(1);
      return true;
    }
    if (backplaneWalk(other, k, far)) {
      iDisk.swapPorts();
      iDisk.setDrawerSpecified(1);
      return true;
    }
    return false;
  }

  PhysicalDevice* cableWalk(int port, int k, bool& deadEnd) {
    PhysicalDevice* current = &iDisk;
    int p = port;
    for (int hop = 0; hop < k; ++hop) {
      Connection* c = current->getConnection(p);
      if (c == nullptr) {
        deadEnd = true;
        return nullptr;
      }
      Port* next = c->otherPort(current->port(p));
      current = next->iPhysicalDevice;
      if (current == &iDisk) {
        iFinished = true;
        return nullptr;
      }
      if (!isDisk(current)) {
        deadEnd = true;
        return nullptr;
      }
      p = current->correspondingPort(next->iIdentifier);
    }
    return current;
  }

  // Along the backplane from the disk's slot by the slot port; true when it meets `target`
  // within k disks.
  bool backplaneWalk(int port, int k, PhysicalDevice* target) {
    Slot* s = iDisk.slot();
    int count = 0;
    PhysicalDevice* last = nullptr;
    std::vector<Slot*> seen{s};
    while (true) {
      const DrawerPort q = iDrawer.backplaneNeighbour(s->iNumber, port);
      if (q.portType() == DrawerPort::drawerExternal) {
        (port == 1 ? iBothEnds1 : iBothEnds2) = true;
        break;
      }
      s = iDrawer.slot(q.ID());
      if (s == nullptr || std::find(seen.begin(), seen.end(), s) != seen.end()) {
        // A backplane that closes on itself has no end in this direction.
        (port == 1 ? iBothEnds1 : iBothEnds2) = true;
        break;
      }
      seen.push_back(s);
      last = s->physicalDevice();
      if (isDisk(last)) {
        ++count;
        if (count == k || last == target) break;
      }
    }
    return last == target;
  }

  SmartDrawer& iDrawer;
  PhysicalDevice& iDisk;
  bool iDeadEnd1 = false;
  bool iDeadEnd2 = false;
  bool iBothEnds1 = false;
  bool iBothEnds2 = false;
  bool iFinished = false;
};

}  // namespace

void SmartDrawer::swapPorts() {
  for (Slot* s : std::vector<Slot*>(iSlots)) {
    PhysicalDevice* disk = s->physicalDevice();
    if (!isDisk(disk) || disk->hasValidPortNumbers()) continue;
    DiskOrder(*this, *disk).run();
  }
  // Disks whose cabling matches the backplane in neither direction are reported.
  for (Slot* s : iSlots) {
    PhysicalDevice* disk = s->physicalDevice();
    if (!isDisk(disk) || disk->hasValidPortNumbers() || disk->hasDrawerSpecifiedPorts()) continue;
    std::string diskName;
    try {
      diskName = disk->displayName();
    } catch (const IException&) {
      diskName.clear();
    }
    const std::string text = displayName() + "." + " " + resourceText(12465) + " " +
                             std::to_string(s->iNumber) + "." + " " + " " + diskName + ".";
    eventLog::instance().add(LoggedEvent(40, text, iResourceId.asString(), this));
  }
}

// ---- Re-routing discovered cables along the backplane

bool SmartDrawer::findOpenPort(PhysicalDevice* device, int port, PhysicalDevice*& foundDev,
                               Port*& foundPort, PhysicalDevice* stopDevice, bool* reached) {
  std::vector<PhysicalDevice*> seen;
  while (true) {
    Port* p = device->port(port);
    if (p->iConnection == nullptr) {
      foundPort = p;
      return foundDev != nullptr;
    }
    Port* other = p->iConnection->otherPort(p);
    PhysicalDevice* d = other->iPhysicalDevice;
    if (isBlank(d)) {
      if (std::find(seen.begin(), seen.end(), d) != seen.end()) return false;
      seen.push_back(d);
      foundDev = d;
      device = d;
      port = d->correspondingPort(other->iIdentifier);
      continue;
    }
    if (d == stopDevice) {
      if (reached) *reached = true;
      return true;
    }
    return false;
  }
}

namespace {

// What a re-routing has changed so far, put back when the cable turns out not to follow the
// backplane: the cable stays as the agent reported it.
class RerouteSteps {
 public:
  RerouteSteps() = default;
  RerouteSteps(const RerouteSteps&) = delete;
  RerouteSteps& operator=(const RerouteSteps&) = delete;

  // The ends of the new path, once it is made: the bus takes it from there.
  PhysicalDevice* from = nullptr;
  int fromPort = 0;
  PhysicalDevice* to = nullptr;

  // Moves the end of the cable at the device's port to the other port.
  void move(PhysicalDevice& device, int port, PhysicalDevice& to, int toPort) {
    Port* from = device.port(port);
    Connection* c = from->iConnection;
    if (c == nullptr) return;
    const ShortList<Port*, 2> ends = c->iPorts;
    PhysicalDevice::BreakConnection(device, port, to, toPort);
    iMoves.push_back({c, ends, to.port(toPort)});
  }
  Connection* make(PhysicalDevice& device, int port, PhysicalDevice* to, int toPort) {
    Connection* c = device.makeConnection(port, to, toPort);
    iMade.push_back(c);
    return c;
  }
  // Everything made is deleted and every cable moved is back at its ends, in their order.
  void undo() {
    for (auto it = iMade.rbegin(); it != iMade.rend(); ++it) {
      for (Port* p : ShortList<Port*, 2>((*it)->iPorts)) (*it)->removePort(p);
      delete *it;
    }
    for (auto it = iMoves.rbegin(); it != iMoves.rend(); ++it) {
      it->cable->removePort(it->to);
      for (Port* p : ShortList<Port*, 2>(it->cable->iPorts)) it->cable->removePort(p);
      for (Port* p : it->ends) {
        it->cable->addPort(p);
        p->iConnection = it->cable;
      }
    }
    iMade.clear();
    iMoves.clear();
  }

 private:
  struct Move {
    Connection* cable;
    ShortList<Port*, 2> ends;  // in their order before the move
    Port* to;
  };
  std::vector<Move> iMoves;
  std::vector<Connection*> iMade;
};

// The re-routing proper: each change it makes goes through the steps.
DrawerChanges reRoute(Connection* c, RerouteSteps& steps) {
  DrawerChanges result;
  PhysicalDevice* left = c->leftDevice();
  PhysicalDevice* right = c->rightDevice();
  if (left->slot() && right->slot() && left->drawer() == right->drawer()) {
    Drawer* d = left->drawer();
    const DrawerPort qL = d->backplaneNeighbour(left->slot()->iNumber, endOn(c, left)->iIdentifier);
    const DrawerPort qR =
        d->backplaneNeighbour(right->slot()->iNumber, c->otherPort(endOn(c, left))->iIdentifier);
    if (qL.portType() == DrawerPort::drawerSlot && qR.portType() == DrawerPort::drawerSlot &&
        deviceIn(d, qL.ID()) == right)
      return result;  // the cable already follows the backplane
  }
  const bool leftSmart = left->drawer() && left->drawer()->whatClassAmI() == CT_SmartDrawer;
  PhysicalDevice* a = leftSmart ? left : right;
  PhysicalDevice* b = leftSmart ? right : left;
  Port* endA = leftSmart ? c->iPorts[0] : c->iPorts[1];
  const int pA = endA->iIdentifier;
  const int pB = c->otherPort(endA)->iIdentifier;
  Drawer* da = a->drawer();
  if (da == nullptr) return result;

  const DrawerPort qA = da->backplaneNeighbour(a->slot()->iNumber, pA);
  PhysicalDevice* nA = qA.portType() == DrawerPort::drawerSlot ? deviceIn(da, qA.ID()) : nullptr;
  const bool hasA = nA != nullptr && !isEmpty(nA);
  Drawer* db = b->drawer();
  const bool bSmart = db && db->whatClassAmI() == CT_SmartDrawer;
  DrawerPort qB;
  PhysicalDevice* nB = nullptr;
  if (bSmart) {
    qB = db->backplaneNeighbour(b->slot()->iNumber, pB);
    nB = qB.portType() == DrawerPort::drawerSlot ? deviceIn(db, qB.ID()) : nullptr;
  }
  const bool hasB = nB != nullptr && !isEmpty(nB);

  bool movedA = false;
  if (hasA) {
    steps.move(*b, pB, *nA, qA.portNumber());
    result.addChanged(c);
    movedA = true;
    if (!(bSmart && hasB)) {
      PhysicalDevice* foundDev = nullptr;
      Port* foundPort = nullptr;
      bool reached = false;
      KOVRA_CHECK(da->findOpenPort(a, pA, foundDev, foundPort, b, &reached), "FALSE");
      if (isBlank(foundDev) && !reached)
        result.iMadeConnections.push_back(steps.make(*foundDev, foundPort->iIdentifier, b, pB));
    }
  }
  if (bSmart && hasB) {
    if (!movedA) {
      steps.move(*a, pA, *nB, qB.portNumber());
      result.addChanged(c);
    } else {
      result.iMadeConnections.push_back(steps.make(*b, pB, nB, qB.portNumber()));
    }
    if (!hasA) {
      PhysicalDevice* foundDev = nullptr;
      Port* foundPort = nullptr;
      bool reached = false;
      KOVRA_CHECK(db->findOpenPort(b, pB, foundDev, foundPort, a, &reached), "FALSE");
      if (isBlank(foundDev) && !reached)
        result.iMadeConnections.push_back(steps.make(*foundDev, foundPort->iIdentifier, a, pA));
    }
  }
  if (hasA && hasB) {
    PhysicalDevice* foundDevA = nullptr;
    Port* foundPortA = nullptr;
    bool reachedA = false;
    KOVRA_CHECK(da->findOpenPort(a, pA, foundDevA, foundPortA, b, &reachedA), "FALSE");
    if (!reachedA) {
      PhysicalDevice* foundDevB = nullptr;
      Port* foundPortB = nullptr;
      bool founddsi = false;
      KOVRA_CHECK(db->findOpenPort(b, pB, foundDevB, foundPortB, a, &founddsi), "FALSE");
      KOVRA_CHECK(!founddsi, "!founddsi");
      result.iMadeConnections.push_back(
          steps.make(*foundDevA, foundPortA->iIdentifier, foundDevB, foundPortB->iIdentifier));
    }
  }

  steps.from = a;
  steps.fromPort = pA;
  steps.to = b;
  return result;
}

// The new path from a to b joins the cable's bus.
void joinBus(Connection* c, PhysicalDevice* a, int pA, PhysicalDevice* b) {
  Bus* bus = c->iBus;
  if (bus) {
    Port* port = a->port(pA);
    Connection* conn = port->iConnection;
    PhysicalDevice* current = a;
    std::vector<Connection*> walked;
    while (conn && current != b) {
      if (std::find(walked.begin(), walked.end(), conn) != walked.end()) break;
      walked.push_back(conn);
      if (conn->iBus != bus) {
        bus->addConnection(conn);
        for (Port* end : conn->iPorts) {
          PhysicalDevice* device = end->iPhysicalDevice;
          if (!isBlank(device) || bus->devices().containsKey(device->resourceId())) continue;
          try {
            bus->devices().add(device);
          } catch (const IException&) {
          }
        }
      }
      Port* other = conn->otherPort(port);
      current = other->iPhysicalDevice;
      if (current == b) break;
      port = current->port(current->correspondingPort(other->iIdentifier));
      conn = port->iConnection;
    }
  }
}

}  // namespace

DrawerChanges SmartDrawer::reRouteConn(Connection* c) {
  if (c == nullptr || c->enclosure() == nullptr) return DrawerChanges();
  // A cable whose way along the backplane is taken (bays cabled out of their order, another
  // device cabled between two bays) does not follow the backplane: it stays as it was found,
  // and the disks whose cabling matches the backplane in neither direction are reported by
  // swapPorts.
  RerouteSteps steps;
  DrawerChanges result;
  try {
    result = reRoute(c, steps);
  } catch (const IException& e) {
    steps.undo();
    ITrace::write("SmartDrawer::reRouteConn - the cable does not follow the backplane: " +
                  e.text());
    return DrawerChanges();
  }
  if (!result.iMadeConnections.empty()) joinBus(c, steps.from, steps.fromPort, steps.to);
  return result;
}

// ---- Comparison with discovery

int SmartDrawer::compare(Drawer& discovered) {
  if (!compareAttributes(discovered)) updateState(kEventChanged, iState.iRealState);
  if (!compareRelationships(discovered)) updateState(kEventChanged, iState.iRealState);
  if (iSlotChanged) {
    notify(slotChangeId);
    iSlotChanged = 0;
  }
  return 1;
}

int SmartDrawer::compareRelationships(Drawer& discovered) {
  int result = 1;
  const std::string rid = iResourceId.asString();

  // Hosts.
  std::vector<Alias*> mine = iAliases;
  std::vector<std::unique_ptr<Alias>> added;
  std::vector<Alias*> lost;
  for (Alias* a : discovered.aliases()) {
    auto same = std::find_if(mine.begin(), mine.end(), [a](Alias* b) { return a->sameHost(*b); });
    if (same != mine.end())
      mine.erase(same);
    else
      added.push_back(std::make_unique<Alias>(*a));
  }
  for (Alias* a : mine) {
    const bool seen = std::any_of(discovered.aliases().begin(), discovered.aliases().end(),
                                  [a](Alias* d) { return d->sameHost(*a); });
    if (!seen) lost.push_back(a);
  }
  if (!added.empty() || !lost.empty()) {
    result = 0;
    eventLog::instance().add(LoggedEvent(
        111, displayName() + "." + " " + resourceText(12124) + " " + resourceText(12126) + ".", rid,
        this));
  }
  for (Alias* a : lost) {
    auto it =
        std::find_if(iAliases.begin(), iAliases.end(), [a](Alias* b) { return b->sameHost(*a); });
    if (it == iAliases.end()) continue;
    delete *it;
    iAliases.erase(it);
  }
  for (auto& a : added) iAliases.push_back(a.release());

  // Slots. A slot the discovered copy lacks counts as empty there.
  for (Slot* s : std::vector<Slot*>(iSlots)) {
    Slot* t = discovered.slot(s->iNumber);
    PhysicalDevice* td = t ? t->physicalDevice() : nullptr;
    PhysicalDevice* sd = s->physicalDevice();
    if (sd && !isEmpty(sd) && td && td->resourceId() == sd->resourceId()) continue;
    if (sd == nullptr && td == nullptr) continue;
    if (td && !td->isNew()) {
      NetworkResource* own = iNetImages->find(td);
      KOVRA_CHECK(own != nullptr, "pdtobeset != NULL");
      td = dynamic_cast<PhysicalDevice*>(own);
      KOVRA_CHECK(td != nullptr, "pdtobeset != NULL");
    }
    if (td && td->slot() && !td->slot()->drawer().isNew()) {
      Slot* from = td->slot();
      auto* owner = dynamic_cast<Drawer*>(iNetImages->find(&from->drawer()));
      if (Slot* ownSlot = owner ? owner->slot(from->iNumber) : nullptr)
        ownSlot->replaceDevice(nullptr, false);
    }
    if (td == nullptr && sd) {
      if (sd->isMissing()) continue;
      if (s->iManuallySpecified && s->iContents == Slot::contentsReported) continue;
      if (s->iContents == Slot::contentsDevice) continue;
    }
    s->replaceDevice(td, false);
    result = 0;
    eventLog::instance().add(LoggedEvent(111,
                                         displayName() + "." + " " + typeName() + ":" +
                                             resourceText(12149) + " " +
                                             std::to_string(s->iNumber) + " " +
                                             resourceText(12148) + " " + resourceText(12126) + ".",
                                         rid, this));
  }

  // Resiliency states. A key the discovered copy lacks has nothing to copy.
  for (Resiliency* r : iResiliency) {
    Resiliency* copy = elementWithKey(discovered, r->lowestSlot());
    if (copy && copy->iOpenFlag != r->iOpenFlag) r->iOpenFlag = copy->iOpenFlag;
  }

  // The connections at the resilient slots follow the states.
  for (Resiliency* r : iResiliency) {
    for (int n : r->iSlots) {
      PhysicalDevice* device = deviceIn(this, n);
      if (device == nullptr || isEmpty(device)) break;
      for (int p = 1; p <= device->numberOfPorts(); ++p)
        if (Connection* c = device->getConnection(p)) c->updateType();
    }
  }
  return result;
}

}  // namespace kovra
