// Resources, networks and drawers of the management set: removal by class, look-ups, removing
// and merging networks and hosts.
#include <algorithm>

#include "model/disk/alias.h"
#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/discres.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kName = 5;

Network& networkOf(const Device& device) {
  Network* network = device.network();
  KOVRA_CHECK(network != nullptr, "net != NULL");
  return *network;
}

// Removes a physical disk, then every logical disk of it that is missing and was left without
// any member disk.
bool removeDisk(PhysicalDisk* disk) {
  std::vector<LogicalDisk*> logical = disk->logicalDisks().elements();
  const bool rc = networkOf(*disk).removePhysicalDisk(disk);
  for (;;) {
    auto orphan = std::find_if(logical.begin(), logical.end(), [](LogicalDisk* d) {
      return d->isMissing() && d->physicalDisks().empty();
    });
    if (orphan == logical.end()) break;
    LogicalDisk* d = *orphan;
    logical.erase(orphan);
    networkOf(*d).removeLogicalDisk(d);
  }
  return rc;
}

// An adapter that goes into the block list leaves everything its network owns: the cables on
// its ports and its logical disks go with the network, the adapter does not.
void detachForBlocking(Controller& adapter) {
  for (Port* port : adapter.ports())
    if (Connection* c = port->iConnection) c->removePort(port);
  const std::vector<LogicalDisk*> disks = adapter.logicalDisks().elements();
  for (LogicalDisk* disk : disks) {
    disk->removeController(&adapter);
    adapter.removeLogicalDiskEntry(disk);
  }
}

}  // namespace

// The devices of a network about to be deleted leave the slots they sit in.
void NetworkImages::releaseSlotsOf(const Network& network) {
  for (Drawer* drawer : allDrawers())
    for (Slot* slot : drawer->slots())
      if (PhysicalDevice* device = slot->physicalDevice())
        if (device->network() == &network) slot->removeDevice(device);
}

bool NetworkImages::remove(NetworkResource* resource) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  switch (static_cast<std::uint8_t>(resource->whatClassAmI())) {
    case CT_PhysicalDisk:
      return removeDisk(static_cast<PhysicalDisk*>(resource));
    case CT_LogicalDisk: {
      auto* disk = static_cast<LogicalDisk*>(resource);
      return networkOf(*disk).removeLogicalDisk(disk);
    }
    case CT_IntController:
    case 9:
    case 10: {
      auto* adapter = static_cast<Controller*>(resource);
      if (iEventServices) iEventServices->deregisterCont(*adapter);
      return networkOf(*adapter).removeController(adapter);
    }
    case CT_Host:
      return removeHost(static_cast<Host*>(resource)->getAttribute(kName));
    case CT_SmartDrawer:
    case CT_DumbDrawer:
      return removeDrawer(static_cast<Drawer*>(resource));
    case CT_UnknownDevice: {
      auto* device = static_cast<UnknownDevice*>(resource);
      return networkOf(*device).removeUnknown(device);
    }
    case CT_Blank: {
      auto* blank = static_cast<Blank*>(resource);
      return networkOf(*blank).removeBlank(blank);
    }
    case CT_EmptyDevice: {
      auto* empty = static_cast<EmptyDevice*>(resource);
      return networkOf(*empty).removeEmpty(empty);
    }
    default:
      KOVRA_CHECK(false, "false");
      return false;
  }
}

NetworkResource* NetworkImages::findInDiscoverResults(const NetworkResource& resource) const {
  const DiscoverResults* results = firstPendingResults();
  if (results == nullptr) return nullptr;
  const ResourceId& key = resource.resourceId();
  switch (static_cast<std::uint8_t>(resource.whatClassAmI())) {
    case CT_PhysicalDisk:
      return results->iPhysicalDisks.find(key);
    case CT_LogicalDisk:
      return results->iLogicalDisks.find(key);
    case CT_SmartDrawer:
      return results->iSmartDrawers.find(key);
    case CT_Blank:
      return results->iBlanks.find(key);
    default:
      return nullptr;
  }
}

LogicalDisk* NetworkImages::logicalDisk(const std::string& name) const {
  for (Network* network : iNetworks) {
    try {
      return network->findLogicalDisk(name);
    } catch (const IInvalidRequest&) {
    }
  }
  throw IInvalidRequest("Logical Disk with the given name not found");
}

bool NetworkImages::doesDeviceExist(PhysicalDevice* device) const {
  return std::any_of(iNetworks.begin(), iNetworks.end(),
                     [&](Network* n) { return n->doesDeviceExist(device); });
}

StringColl NetworkImages::removeNetwork(const std::string& name) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  Network* found = nullptr;
  try {
    found = network(name);
  } catch (const IException&) {
    ITrace::write("Network not found ");
    throw;
  }
  if (!isLive() || found->state().iMissing) {
    removeFromNetworks(name);
    std::erase(iMonitorList, found);
    std::erase(iMonitorNames, name);
    if (isLive()) {
      const std::vector<Controller*> adapters = found->controllers().elements();
      for (Controller* adapter : adapters) {
        detachForBlocking(*adapter);
        iBlockList.add(*adapter);
      }
      found->iControllers.clear();
    }
    const bool wasDefault = found == iDefaultNetwork;
    releaseSlotsOf(*found);
    delete found;
    if (wasDefault) makeDefaultNetwork();
    for (PhysicalDevice* adapter : iBlockList.adapters())
      if (static_cast<Device*>(adapter)->network() == found) adapter->setNetwork(iDefaultNetwork);
  }
  return orphans();
}

void NetworkImages::dropNetwork(const std::string& name) {
  KOVRA_CHECK(iMergeSource == mergeSource, "iMergeSource == mergeSource");
  Network* found = network(name);
  removeFromNetworks(name);
  std::erase(iMonitorList, found);
  std::erase(iMonitorNames, name);
  const bool wasDefault = found == iDefaultNetwork;
  releaseSlotsOf(*found);
  delete found;
  if (wasDefault) makeDefaultNetwork();
}

void NetworkImages::mergeNetwork(Network* network) {
  releaseFromSource(network);
  if (addToNetworks(network)) return;
  // The name is taken: the network is renamed until a name is free.
  static std::uint16_t defaultsRenamed = 0;
  const bool wasDefault = network->name() == kDefaultNetworkName;
  while (true) {
    std::string name;
    if (wasDefault) {
      name = defaultsRenamed == 0 ? std::string("<New Default>")
                                  : "<New Default " + std::to_string(defaultsRenamed) + ">";
      ++defaultsRenamed;
    } else {
      name = iCounters.nextNetworkName();
    }
    try {
      network->setName(name);
    } catch (const IException&) {
      continue;  // taken in another letter case
    }
    if (addToNetworks(network)) return;
  }
}

void NetworkImages::releaseFromSource(Network* network) {
  NetworkImages& source = of(network->managementSet());
  if (&source == this) return;
  source.iNetworks.remove(network);
  std::erase(source.iMonitorList, network);
  if (source.iDefaultNetwork == network) source.iDefaultNetwork = nullptr;
  network->setManagementSet(*this);
  network->setPlanned(!isLive());
}

void NetworkImages::releaseFromSource(Host* host) {
  NetworkImages& source = of(host->managementSet());
  if (&source == this) return;
  source.iHosts.removeElement(host);
  try {
    std::erase(source.iHostNames, host->getAttribute(kName));
  } catch (const IException&) {
  }
  host->setManagementSet(*this);
}

void NetworkImages::mergeHost(Host* host) {
  const std::string name = host->nameOr("");
  const bool nameTaken = std::find(iHostNames.begin(), iHostNames.end(), name) != iHostNames.end();
  if (isLive()) {
    if (Host* same = iHosts.find(host->resourceId())) {
      same->takeOverControllers(*host);
      // Nothing of this set may keep the merged host: everything names this set's host.
      redirectHost(*host, *same);
      releaseFromSource(host);
      delete host;
      return;
    }
    // Renamed while the other set's name list still holds its name.
    if (nameTaken) {
      // No agent answers to the made-up name, which is what the user is to see.
      host->setHostName("<Conflicting " + name + ">", false);
    }
    releaseFromSource(host);
  } else {
    if (nameTaken) host->setHostName(iCounters.nextSpareHostName());
    releaseFromSource(host);
    ResourceId id;
    iCounters.nextHostId(id);
    host->NetworkResource::setResourceId(id);
    host->setUniqueId(iCounters.nextHostName());
  }
  iHostNames.push_back(host->nameOr(""));
  if (!iHosts.add(host)) {
    ITrace::write("NetworkImages::mergeHost - a host of that key is held already");
    iRefusedHosts.push_back(host);
  }
}

void NetworkImages::redirectHost(Host& from, Host& to) {
  auto redirect = [&](NetworkResource& r, const std::vector<Alias*>& aliases) {
    for (Alias* alias : aliases)
      if (alias && alias->iHost == &from) alias->iHost = &to;
    try {
      if (r.discoverHost() == &from) r.setDiscoverHost(&to);
    } catch (const IException&) {
    }
  };
  auto device = [&](Device* d) {
    redirect(*d, d->aliases());
    if (isControllerClass(d->whatClassAmI())) {
      HostColl& hosts = static_cast<Controller*>(d)->hosts();
      if (hosts.contains(&from)) {
        hosts.removeElement(&from);
        hosts.add(&to);
      }
    }
  };
  for (Network* network : iNetworks) {
    for (PhysicalDisk* d : network->physicalDisks()) device(d);
    for (LogicalDisk* d : network->logicalDisks()) device(d);
    for (Controller* d : network->controllers()) device(d);
    for (UnknownDevice* d : network->unknowns()) device(d);
    for (Blank* d : network->blanks()) device(d);
    for (EmptyDevice* d : network->empties()) device(d);
    for (Device* d : network->missingDevices()) device(d);
    for (Bus* bus : network->buses()) redirect(*bus, {});
  }
  for (Drawer* drawer : allDrawers()) redirect(*drawer, drawer->aliases());
  for (PhysicalDevice* adapter : iBlockList.adapters()) device(adapter);
}

void NetworkImages::setSyncAll(bool inSync) {
  for (Host* host : iHosts) host->setSync(inSync);
  for (Network* network : iNetworks) network->setSyncAll(inSync);
}

bool NetworkImages::removeHost(const std::string& hostName) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  Host* found = nullptr;
  try {
    found = host(hostName);
  } catch (const IException& e) {
    throw IException(e.text());
  }
  // Everything is checked before anything changes.
  const bool listed = std::find(iHostNames.begin(), iHostNames.end(), hostName) != iHostNames.end();
  KOVRA_CHECK(listed && iHosts.find(found->resourceId()) == found, "rc && rc1");
  if (isLive() && !isOrphan(hostName)) throw IInvalidRequest("Host is not an orphan");
  if (isLive()) iBlockList.clear(*found);
  // Both modes: no device record may keep the host once it is gone.
  for (Network* network : iNetworks) network->removeHost(found);
  iHosts.removeKey(found->resourceId());
  std::erase(iHostNames, hostName);
  if (iEventServices) iEventServices->deregisterConts(*found);
  delete found;
  return true;
}

void NetworkImages::removeHosts(const StringColl& hostNames) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  for (const std::string& name : hostNames) {
    try {
      removeHost(name);
    } catch (const IException& e) {
      throw IException(e.text());
    }
  }
}

}  // namespace kovra
