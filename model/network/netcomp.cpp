// Network: the comparison with the results of a discovery.
#include "model/drawer/blank.h"
#include "model/network/connect.h"
#include "model/discres.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/drawer/slot.h"
#include "model/disk/unknown.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// Blanks of a DumbDrawer follow their drawer, not discovery.
bool blankTakesPart(const Blank* blank) {
  const Slot* slot = blank->slot();
  return slot == nullptr || slot->iDrawer == nullptr ||
         slot->iDrawer->whatClassAmI() == CT_SmartDrawer;
}

// The network's present devices that a comparison with discovery takes in, kind by kind.
std::vector<Device*> comparedDevices(const Network& net) {
  std::vector<Device*> present;
  for (PhysicalDisk* d : net.physicalDisks()) present.push_back(d);
  for (LogicalDisk* d : net.logicalDisks()) present.push_back(d);
  for (Controller* d : net.controllers()) present.push_back(d);
  for (UnknownDevice* d : net.unknowns()) present.push_back(d);
  for (Blank* b : net.blanks())
    if (blankTakesPart(b)) present.push_back(b);
  return present;
}

Host* hostOf(const NetworkResource* r) {
  try {
    return r->discoverHost();
  } catch (const IException&) {
    return nullptr;
  }
}

// A device that discovery found again takes the discovery host of its twin when it has none or
// another one. Adapters settle theirs in their own comparison.
void followDiscoveryHost(Device* device, NetworkResource* twin) {
  if (isControllerClass(device->whatClassAmI())) return;
  Host* mine = nullptr;
  try {
    mine = device->discoverHost();
  } catch (const IException&) {
    device->setDiscoverHost(hostOf(twin));
    return;
  }
  Host* theirs = hostOf(twin);
  if (mine && theirs && mine->resourceId() != theirs->resourceId()) device->setDiscoverHost(theirs);
}

}  // namespace

void Network::compareWithDiscovery(DiscoverResults& results) {
  for (PhysicalDisk* disk : iPhysicalDisks) {
    NetworkResource* found = results.iDevices.find(disk->resourceId());
    if (found && found->resourceId().MinorType != disk->resourceId().MinorType) {
      ResourceId id = disk->resourceId();
      id.MinorType = found->resourceId().MinorType;
      disk->setResourceId(id);
    }
  }

  // The comparison moves connections between the two lists: the walks go over copies.
  for (ConnectionRefColl copy : {iConnections, iMissingConns}) {
    for (Connection* c : copy) c->clearMark();
    for (Connection* c : copy)
      if (!c->isMarked()) c->compareExistance(results);
  }

  const std::vector<Device*> present = comparedDevices(*this);
  const std::vector<Device*> missing = iMissingDevices.elements();

  for (Device* d : present) {
    NetworkResource* twin = results.iDevices.find(d->resourceId());
    if (twin == nullptr) {
      // Only an agent that could not be asked would report it: it stays as it was, so that a
      // host's outage is its own loss alone and not that of everything it sees.
      if (!d->discoverHostUnasked()) d->setMissing();
      continue;
    }
    twin->clearChanges();
    followDiscoveryHost(d, twin);
  }
  for (Device* m : missing) {
    NetworkResource* twin = results.iDevices.find(m->resourceId());
    if (twin == nullptr) continue;
    twin->clearChanges();
    followDiscoveryHost(m, twin);
    m->setFound();
  }
}

void Network::collectDevicesForCompare(DiscoverResults& results) {
  const std::vector<Device*> present = comparedDevices(*this);
  for (Device* d : present) {
    auto* twin = dynamic_cast<Device*>(results.iDevices.find(d->resourceId()));
    if (twin == nullptr) {
      // The first pass moved every device discovery did not report to the missing ones, but for
      // those of a host not asked; one without a twin here was added since, and has nothing to
      // be compared with.
      if (d->discoverHostUnasked()) continue;
      ITrace::write("Network::collectDevicesForCompare - no discovered device for " +
                    d->resourceId().asString());
      continue;
    }
    for (Connection* c : d->compare(*twin, results)) results.iConnections.push_back(c);
  }
}

}  // namespace kovra
