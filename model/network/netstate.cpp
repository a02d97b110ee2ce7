// Network: state roll-up, sync and change flags.
#include <set>

#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/evhook.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/drawer/slot.h"
#include "model/disk/unknown.h"
#include "platform/readahead.h"
#include "platform/restext.h"

namespace kovra {

namespace {

// What the members of a network say, gathered for its roll-up.
struct RollUp {
  bool broken = false, degraded = false, exposed = false, offline = false, unknown = false,
       attention = false;
  bool anyNew = false, anySuspect = false, anyModified = false, anyInSync = false;

  void noteState(std::uint8_t code) {
    switch (code) {
      case SC_Broken:
        broken = true;
        break;
      case SC_Degraded:
        degraded = true;
        break;
      case SC_Exposed:
        exposed = true;
        break;
      case SC_Offline:
        offline = true;
        break;
      case SC_Unknown:
        unknown = true;
        break;
      case SC_Attention:
        attention = true;
        break;
      default:
        break;
    }
  }
  void noteFlags(const NetworkResource& member) {
    anyNew |= member.isNew();
    anySuspect |= member.isSuspect();
    anyModified |= member.isModifiedAttribute();
    anyInSync |= member.inSync();
  }
  void note(const NetworkResource& member) {
    noteState(member.realState());
    noteFlags(member);
  }
};

}  // namespace

void Network::rollUpState() {
  if (!iNetImage->isLive()) {
    iState.iNetState = SC_Good;
    return;
  }
  iState.clearChanges();
  if (isEmpty()) {
    iState.clearChanges();
    iState.iInSync = 0;
    iState.setFlag(0);
    return;
  }
  RollUp r;
  // Every enclosure that holds a disk of the network counts, each once.
  std::set<const Drawer*> drawersSeen;
  forEachReadingAhead(iPhysicalDisks, [&r, &drawersSeen](PhysicalDisk* disk) {
    r.note(*disk);
    const Slot* slot = disk->slot();
    const Drawer* drawer = slot ? slot->iDrawer : nullptr;
    if (drawer && drawersSeen.insert(drawer).second) r.note(*drawer);
  });
  for (LogicalDisk* disk : iLogicalDisks) r.note(*disk);
  for (Controller* adapter : iControllers) r.note(*adapter);
  bool connNew = false, connSuspect = false;
  forEachReadingAhead(iConnections, [&connNew, &connSuspect](Connection* c) {
    connNew |= c->isNew();
    connSuspect |= c->isSuspect();
  });
  for (Blank* blank : iBlanks) r.noteFlags(*blank);
  const bool missingDevices = !iMissingDevices.empty();
  const bool missingConns = !iMissingConns.empty();
  if (r.anyNew || connNew) iState.setFlag(1);
  if (r.anySuspect || connSuspect) iState.setFlag(3);
  if (r.anyModified) iState.setFlag(2);
  setSync(r.anyInSync);
  if (r.broken)
    iState.iNetState = SC_Broken;
  else if (r.unknown)
    iState.iNetState = SC_Unknown;
  else if (r.degraded)
    iState.iNetState = SC_Degraded;
  else if (r.exposed)
    iState.iNetState = SC_Exposed;
  else if (r.offline)
    iState.iNetState = SC_Offline;
  else if (r.attention)
    iState.iNetState = SC_Attention;
  else if (iState.iNew || iState.iSuspect || iState.iModifiedAttribute || missingDevices ||
           missingConns)
    iState.iNetState = SC_Changed;
  else
    iState.iNetState = SC_Good;
}

namespace {

// Walks the sync set (buses, connections, adapters, logical disks, physical disks, unknown
// devices, missing connections, missing devices) until `visit` answers false.
template <class Net, class Visit>
bool walkSyncSet(Net& net, Visit visit) {
  for (Bus* b : net.buses())
    if (!visit(static_cast<NetworkResource*>(b), nullptr)) return false;
  for (Connection* c : net.connections())
    if (!visit(nullptr, c)) return false;
  for (Controller* d : net.controllers())
    if (!visit(d, nullptr)) return false;
  for (LogicalDisk* d : net.logicalDisks())
    if (!visit(d, nullptr)) return false;
  for (PhysicalDisk* d : net.physicalDisks())
    if (!visit(d, nullptr)) return false;
  for (UnknownDevice* d : net.unknowns())
    if (!visit(d, nullptr)) return false;
  for (Connection* c : net.missingConnections())
    if (!visit(nullptr, c)) return false;
  for (Device* d : net.missingDevices())
    if (!visit(d, nullptr)) return false;
  return true;
}

bool allInSync(const Network& net) {
  return walkSyncSet(
      net, [](NetworkResource* r, Connection* c) { return c ? c->inSync() : !r || r->inSync(); });
}

}  // namespace

bool Network::updateSync() {
  setSync(allInSync(*this));
  return inSync();
}

void Network::syncText(std::string& out) const {
  out = resourceText(allInSync(*this) ? 12527 : 12526);
}

bool Network::setSync(bool value) {
  if (inSync() == value) return false;
  setSyncAll(value);
  notifyObservers(NetworkResource::syncChangedId);
  return true;
}

void Network::setSyncAll(bool value) {
  walkSyncSet(*this, [value](NetworkResource* r, Connection* c) {
    if (c)
      c->setSync(value);
    else if (r)
      r->setSync(value);
    return true;
  });
  iState.iInSync = value ? 1 : 0;
}

void Network::clearChanges() {
  forEachReadingAhead(iPhysicalDisks, [](PhysicalDisk* d) { d->clearChanges(); });
  for (LogicalDisk* d : iLogicalDisks) d->clearChanges();
  for (Controller* d : iControllers) d->clearChanges();
  for (Bus* b : iBuses) b->clearChanges();
  forEachReadingAhead(iConnections, [](Connection* c) { c->clearChanges(); });
  for (UnknownDevice* d : iUnknowns) d->clearChanges();
  for (Blank* b : iBlanks) b->clearChanges();
  for (Connection* c : iMissingConns) c->clearChanges();
  for (Device* d : iMissingDevices) d->clearChanges();
  iState.clearChanges();
}

void Network::clearMarks() {
  for (PhysicalDisk* d : iPhysicalDisks) d->clearMark();
  for (LogicalDisk* d : iLogicalDisks) d->clearMark();
  for (Controller* d : iControllers) d->clearMark();
  for (UnknownDevice* d : iUnknowns) d->clearMark();
  for (Blank* b : iBlanks) b->clearMark();
  for (EmptyDevice* e : iEmpties) e->clearMark();
  for (Bus* b : iBuses) b->clearMark();
  for (Connection* c : iConnections) c->clearMark();
  for (Connection* c : iMissingConns) c->clearMark();
  for (Device* d : iMissingDevices) d->clearMark();
}

bool Network::allConnectionsMarked() const {
  for (Connection* c : iConnections)
    if (!c->isMarked()) return false;
  return true;
}

void Network::resetDeviceAttributes() {
  for (PhysicalDisk* d : iPhysicalDisks) d->removeAllAliases();
  for (Controller* c : iControllers)
    if (c->whatClassAmI() == CT_IntController)
      static_cast<IntController*>(c)->clearAliasAttributes();
}

void Network::registerForEventPolling() {
  std::vector<Controller*> adapters(iControllers.begin(), iControllers.end());
  for (Controller* c : missingControllers()) adapters.push_back(c);
  if (EventServicesHook* services = iNetImage->eventServices()) services->watchConts(adapters);
}

}  // namespace kovra
