#include "mset/mergejrnl.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/discres.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/keyed.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/drawer/slot.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// Every device of the network, present ones first.
std::vector<Device*> devicesOf(const Network& net) {
  std::vector<Device*> all;
  for (PhysicalDisk* d : net.physicalDisks()) all.push_back(d);
  for (LogicalDisk* d : net.logicalDisks()) all.push_back(d);
  for (Controller* d : net.controllers()) all.push_back(d);
  for (UnknownDevice* d : net.unknowns()) all.push_back(d);
  for (Blank* d : net.blanks()) all.push_back(d);
  for (EmptyDevice* d : net.empties()) all.push_back(d);
  for (Device* d : net.missingDevices()) all.push_back(d);
  return all;
}

std::vector<Connection*> connectionsOf(const Network& net) {
  std::vector<Connection*> all = net.connections();
  all.insert(all.end(), net.missingConnections().begin(), net.missingConnections().end());
  return all;
}

// Every name and identifier counter of the set: what the merge hands out goes with what it made.
constexpr Counter ResourceCounters::*kCounters[] = {
    &ResourceCounters::iAdapterCount,        &ResourceCounters::iDiskCount,
    &ResourceCounters::iHostBusCount,        &ResourceCounters::iHostCount,
    &ResourceCounters::iUnknownCount,        &ResourceCounters::iLogicalDiskCount,
    &ResourceCounters::iDeviceBusCount,      &ResourceCounters::iSwitchCount,
    &ResourceCounters::iControllerCount,     &ResourceCounters::iNetworkCount,
    &ResourceCounters::iDrawerCount,         &ResourceCounters::iEmptyCount,
    &ResourceCounters::iBlankCount,          &ResourceCounters::iAdapterUidCount,
    &ResourceCounters::iDiskUidCount,        &ResourceCounters::iHostBusUidCount,
    &ResourceCounters::iHostUidCount,        &ResourceCounters::iUnknownUidCount,
    &ResourceCounters::iLogicalDiskUidCount, &ResourceCounters::iDeviceBusUidCount,
    &ResourceCounters::iSwitchUidCount,      &ResourceCounters::iControllerUidCount,
    &ResourceCounters::iNetworkUidCount,     &ResourceCounters::iDrawerUidCount,
    &ResourceCounters::iConnectionCount,     &ResourceCounters::iHostNameCount,
};

Host* discoveryHostOf(const NetworkResource& resource) {
  try {
    return resource.discoverHost();
  } catch (const IException&) {
    return nullptr;
  }
}

}  // namespace

MergeJournal::MergeJournal(NetworkImages& set,
                           const std::function<void(std::size_t, std::size_t)>& progress)
    : iSet(set) {
  const std::vector<Network*> networks = set.allNetworks();
  std::size_t recorded = 0;
  for (Network* net : networks) {
    for (Device* device : devicesOf(*net))
      recordDevice(*device, net->missingDevices().contains(device));
    for (Connection* c : connectionsOf(*net)) {
      ConnectionRecord& record = iConnections.add(c->Ref_Id);
      record.state = c->iConnState;
      record.type = c->iType;
      record.missing = c->isMissing();
      record.marked = c->iMarked;
      record.compared = c->iCompared;
    }
    for (Bus* bus : net->buses()) {
      BusRecord record;
      record.bus = bus;
      for (Connection* c : bus->connections()) record.connections.push_back(c->Ref_Id);
      for (PhysicalDevice* d : bus->devices()) record.devices.push_back(d->refId());
      iBuses.push_back(std::move(record));
    }
    if (progress) progress(++recorded, 2 * networks.size());
  }
  auto recordDrawer = [this](Drawer* drawer, bool setAside) {
    std::string tag;
    DrawerRecord& record = iDrawers.add(tag);
    drawer->setOwnRefId(tag);
    record.state = drawer->state();
    record.attributes = drawer->attributes();
    record.setAside = setAside;
    record.slotChanged = drawer->slotChanged();
    for (Slot* slot : drawer->slots()) {
      SlotRecord& kept = record.slots.emplace_back();
      kept.device = slot->iPhysicalDevice ? slot->iPhysicalDevice->refId() : std::string();
      kept.contents = slot->iContents;
      kept.manual = slot->iManuallySpecified;
    }
  };
  // Links are recorded by tag, once every device has one.
  for (Network* net : networks) {
    for (Device* device : devicesOf(*net)) recordLinks(*device);
    if (progress) progress(++recorded, 2 * networks.size());
  }
  for (Host* host : set.hosts())
    iHosts.push_back({host, host->attributes(), host->rule(), host->resourceId()});
  iHostNames = set.hostNames();
  iDomains = set.domains();
  for (Host* host : set.hosts()) {
    std::vector<Device*> adapters;
    for (IntController* adapter : host->controllers()) adapters.push_back(adapter);
    iHostControllers[host] = tagsOf(adapters);
  }
  for (Drawer* drawer : set.smartDrawers()) recordDrawer(drawer, false);
  for (Drawer* drawer : set.setAsideDrawers()) recordDrawer(drawer, true);
  for (auto counter : kCounters) iCounters.push_back((set.counters().*counter).load());
}

MergeJournal::~MergeJournal() {
  for (Bus* bus : iRetired) delete bus;
}

template <class Record>
Record* MergeJournal::Records<Record>::find(const std::string& tag) {
  if (tag.size() <= iKind.size() || tag.compare(0, iKind.size(), iKind) != 0) return nullptr;
  const char* first = tag.data() + iKind.size();
  const char* last = tag.data() + tag.size();
  std::size_t n = 0;
  const auto [end, error] = std::from_chars(first, last, n);
  // Only the text the journal writes for n: no sign, no leading zero, nothing after it.
  if (error != std::errc() || end != last || *first == '0' || n == 0 || n > iRecords.size())
    return nullptr;
  return &iRecords[n - 1];
}

void MergeJournal::recordDevice(Device& device, bool missing) {
  std::string tag;
  DeviceRecord& record = iDevices.add(tag);
  device.setOwnRefId(tag);
  record.state = device.deviceState();
  if (auto* blank = dynamic_cast<Blank*>(&device)) record.marks = blank->marks();
  record.attributes = device.attributes();
  const bool disk = dynamic_cast<PhysicalDisk*>(&device) || dynamic_cast<LogicalDisk*>(&device);
  // A disk's values per host are its records, kept whole below.
  if (!disk)
    for (Host* host : device.aliasHosts()) {
      try {
        record.hostAttributes.emplace_back(host, device.attrs(*host));
      } catch (const IException&) {
      }
    }
  record.discoverHost = discoveryHostOf(device);
  record.id = device.resourceId();
  record.missing = missing;
  record.gatheredFullAttrs = device.gatheredFullAttrs();
  if (auto* adapter = dynamic_cast<IntController*>(&device)) {
    if (adapter->alias()) record.adapterAlias = std::make_unique<Alias>(*adapter->alias());
  } else if (disk) {
    // A record without a host is never put back.
    for (Alias* alias : device.aliases())
      if (alias && alias->iHost) record.aliases.emplace_back(alias->iHost, alias->attributes());
  }
  if (auto* physical = dynamic_cast<PhysicalDevice*>(&device))
    for (Port* port : physical->ports())
      record.validPortNumbers.push_back(port ? port->iValidPortNumber : 0);
}

std::vector<std::string> MergeJournal::tagsOf(const std::vector<Device*>& devices) const {
  std::vector<std::string> tags;
  for (Device* device : devices)
    if (device && iDevices.contains(device->refId())) tags.push_back(device->refId());
  return tags;
}

void MergeJournal::recordLinks(Device& device) {
  DeviceRecord& record = *iDevices.find(device.refId());
  auto devices = [](const auto& collection) {
    return std::vector<Device*>(collection.begin(), collection.end());
  };
  if (auto* physical = dynamic_cast<PhysicalDisk*>(&device)) {
    record.links = tagsOf(devices(physical->logicalDisks()));
  } else if (auto* logical = dynamic_cast<LogicalDisk*>(&device)) {
    record.links = tagsOf(devices(logical->physicalDisks()));
    record.controllers = tagsOf(devices(logical->controllers()));
    if (Controller* primary = logical->primaryController()) record.primary = primary->refId();
  } else if (auto* adapter = dynamic_cast<IntController*>(&device)) {
    record.links = tagsOf(devices(adapter->logicalDisks()));
    record.hosts = adapter->hosts().elements();
  }
}

void MergeJournal::retireBuses(Network& network) {
  for (Bus* bus : std::vector<Bus*>(network.buses().elements())) {
    bus->detachConnections();
    network.releaseBus(bus);
    iRetired.push_back(bus);
  }
}

bool MergeJournal::hostOfSet(const Host* host) const {
  if (host == nullptr) return true;
  for (Host* h : iSet.hosts())
    if (h == host) return true;
  return false;
}

void MergeJournal::restore(Network& into, DiscoverResults* results) {
  // The base setter: the set's host list is formed again by restoreHosts, the adapters' lists
  // of hosts by restoreLinks, both under the identifiers put back here.
  for (const HostRecord& record : iHosts) record.host->NetworkResource::setResourceId(record.id);
  removeNewConnections(into, results);
  removeNewDevices(into, results);
  restoreConnections(into);
  restoreDevices(into);
  restoreLinks(into);
  restoreBuses(into, results);
  restoreDrawers(into, results);
}

void MergeJournal::restoreHosts(DiscoverResults* results) {
  std::vector<Host*> hosts;
  for (const HostRecord& record : iHosts) hosts.push_back(record.host);
  for (Host* adopted : iSet.putBackHosts(hosts, iHostNames)) {
    for (IntController* adapter : adopted->controllers()) adopted->removeController(adapter);
    if (results != nullptr) {
      results->iMadeHosts.push_back(adopted);
    } else {
      delete adopted;
    }
  }
  for (const HostRecord& record : iHosts) {
    record.host->attributes() = record.attributes;
    record.host->restoreRule(record.rule);
  }
  iSet.setDomains(iDomains);
}

void MergeJournal::restoreCounters() {
  for (std::size_t i = 0; i < iCounters.size(); ++i) (iSet.counters().*kCounters[i]) = iCounters[i];
}

void MergeJournal::removeNewConnections(Network& into, DiscoverResults* results) {
  std::set<std::string> seen;
  for (Connection* c : connectionsOf(into)) {
    const bool recorded = iConnections.contains(c->Ref_Id);
    if (recorded && seen.insert(c->Ref_Id).second) continue;
    if (results) std::erase(results->iConnections, c);
    into.removeConnection(c);
  }
}

void MergeJournal::removeNewDevices(Network& into, DiscoverResults* results) {
  std::set<std::string> seen;
  for (Device* device : devicesOf(into)) {
    const std::string& key = device->refId();
    if (iDevices.contains(key) && seen.insert(key).second) continue;
    if (results) results->forget(device);
    try {
      iSet.remove(device);
    } catch (const IException& e) {
      ITrace::write("MergeJournal::removeNewDevices - cannot remove " +
                    device->resourceId().asString() + ": " + e.text());
    }
  }
}

void MergeJournal::restoreConnections(Network& into) {
  for (Connection* c : connectionsOf(into)) {
    const ConnectionRecord* found = iConnections.find(c->Ref_Id);
    if (found == nullptr) continue;
    const ConnectionRecord& record = *found;
    if (record.missing != c->isMissing())
      c->setState(record.missing ? kEventMissing : kEventChanged);
    c->iConnState = record.state;
    c->iType = record.type;
    c->iMarked = record.marked;
    c->iCompared = record.compared;
  }
}

void MergeJournal::restoreDevices(Network& into) {
  for (Device* device : devicesOf(into)) {
    const DeviceRecord* found = iDevices.find(device->refId());
    if (found == nullptr) continue;
    const DeviceRecord& record = *found;
    const bool missing = into.missingDevices().contains(device);
    if (record.missing && !missing) into.moveToMissing(device);
    if (!record.missing && missing) into.moveFromMissing(device);
    device->setDeviceState(record.state);
    if (auto* blank = dynamic_cast<Blank*>(device)) blank->setMarks(record.marks);
    device->attributes() = record.attributes;
    restoreRecords(*device, record);
    for (const auto& [host, values] : record.hostAttributes) {
      if (!hostOfSet(host)) continue;
      try {
        device->attrs(*host) = values;
      } catch (const IException&) {
      }
    }
    if (hostOfSet(record.discoverHost)) device->setDiscoverHost(record.discoverHost);
    if (!(device->resourceId() == record.id)) device->setResourceId(record.id);
    device->setGatheredFullAttrs(record.gatheredFullAttrs);
    if (auto* physical = dynamic_cast<PhysicalDevice*>(device)) {
      const PortSequence& ports = physical->ports();
      for (std::size_t i = 0; i < ports.size() && i < record.validPortNumbers.size(); ++i)
        if (ports[i]) ports[i]->iValidPortNumber = record.validPortNumbers[i];
    }
  }
}

// The records the comparison added go, those it deleted come back, in their order; a record
// without a host (which the comparison never makes) stays as it is.
void MergeJournal::restoreRecords(Device& device, const DeviceRecord& record) {
  if (auto* adapter = dynamic_cast<IntController*>(&device)) {
    Alias* alias = adapter->alias();
    if (alias && record.adapterAlias && hostOfSet(record.adapterAlias->iHost)) {
      alias->iHost = record.adapterAlias->iHost;
      alias->attributes() = record.adapterAlias->attributes();
    }
    return;
  }
  auto restore = [&](auto& disk) {
    for (Host* host : disk.aliasHosts()) disk.removeAlias(host);
    for (const auto& [host, values] : record.aliases) {
      if (!hostOfSet(host)) continue;
      auto alias = std::make_unique<Alias>();
      alias->iHost = host;
      alias->attributes() = values;
      disk.addAlias(alias.release());
    }
  };
  if (auto* physical = dynamic_cast<PhysicalDisk*>(&device)) restore(*physical);
  if (auto* logical = dynamic_cast<LogicalDisk*>(&device)) restore(*logical);
}

// Members of logical disks, their serving adapters, the adapters' logical disks and hosts, and
// each host's adapters: every link of a recorded object is undone, then the recorded ones are
// made again in their order (after the resource ids, by which the lists are keyed, are back).
void MergeJournal::restoreLinks(Network& into) {
  std::map<std::string, Device*> byTag;
  for (Device* device : devicesOf(into))
    if (iDevices.contains(device->refId())) byTag.emplace(device->refId(), device);
  auto each = [&byTag]<class T>(const std::vector<std::string>& tags, T*, auto&& use) {
    for (const std::string& tag : tags) {
      auto it = byTag.find(tag);
      if (it == byTag.end()) continue;
      if (auto* found = dynamic_cast<T*>(it->second)) use(found);
    }
  };
  for (const auto& [tag, device] : byTag) {
    if (auto* physical = dynamic_cast<PhysicalDisk*>(device)) {
      for (LogicalDisk* l : std::vector<LogicalDisk*>(physical->logicalDisks().elements()))
        physical->removeLogicalDisk(l);
    } else if (auto* logical = dynamic_cast<LogicalDisk*>(device)) {
      for (PhysicalDisk* p : std::vector<PhysicalDisk*>(logical->physicalDisks().elements()))
        logical->removePhysicalDisk(p);
      for (Controller* c : std::vector<Controller*>(logical->controllers().elements()))
        logical->removeController(c);
    } else if (auto* adapter = dynamic_cast<IntController*>(device)) {
      for (LogicalDisk* l : std::vector<LogicalDisk*>(adapter->logicalDisks().elements()))
        adapter->logicalDisks().removeElement(l);
    }
  }
  for (const auto& [host, tags] : iHostControllers) {
    if (!hostOfSet(host)) continue;
    for (IntController* adapter : host->controllers()) host->removeController(adapter);
    each(tags, static_cast<IntController*>(nullptr),
         [owner = host](IntController* adapter) { owner->addController(adapter); });
  }
  for (const auto& [tag, device] : byTag) {
    const DeviceRecord& record = *iDevices.find(tag);
    auto* logical = dynamic_cast<LogicalDisk*>(device);
    if (logical == nullptr) continue;
    each(record.links, static_cast<PhysicalDisk*>(nullptr),
         [logical](PhysicalDisk* member) { logical->addPhysicalDisk(member); });
    each(record.controllers, static_cast<Controller*>(nullptr),
         [logical](Controller* adapter) { logical->addController(adapter); });
    logical->setPrimaryController(nullptr);
    each({record.primary}, static_cast<Controller*>(nullptr),
         [logical](Controller* adapter) { logical->setPrimaryController(adapter); });
  }
  // The members were linked on both sides in the logical disks' order; each disk takes its own.
  for (const auto& [tag, device] : byTag) {
    const DeviceRecord& record = *iDevices.find(tag);
    if (auto* physical = dynamic_cast<PhysicalDisk*>(device)) {
      for (LogicalDisk* l : std::vector<LogicalDisk*>(physical->logicalDisks().elements()))
        physical->removeLogicalDisk(l);
      each(record.links, static_cast<LogicalDisk*>(nullptr),
           [physical](LogicalDisk* l) { physical->addLogicalDisk(l); });
    } else if (auto* adapter = dynamic_cast<IntController*>(device)) {
      each(record.links, static_cast<LogicalDisk*>(nullptr),
           [adapter](LogicalDisk* l) { adapter->logicalDisks().add(l); });
      HostColl& hosts = adapter->hosts();
      for (Host* host : std::vector<Host*>(hosts.elements())) hosts.removeElement(host);
      for (Host* host : record.hosts)
        if (hostOfSet(host)) hosts.add(host);
    }
  }
}

void MergeJournal::restoreBuses(Network& into, DiscoverResults* results) {
  std::map<std::string, Connection*> connections;
  for (Connection* c : connectionsOf(into)) {
    connections.emplace(c->Ref_Id, c);
    c->iBus = nullptr;
  }
  std::map<std::string, PhysicalDevice*> devices;
  for (Device* d : devicesOf(into))
    if (auto* physical = dynamic_cast<PhysicalDevice*>(d)) devices.emplace(d->refId(), physical);

  // The loops the merge brought in go; the recorded ones still in the network stay there.
  std::vector<Bus*> kept;
  for (Bus* bus : std::vector<Bus*>(into.buses().elements())) {
    into.releaseBus(bus);
    const bool recorded = std::any_of(iBuses.begin(), iBuses.end(),
                                      [bus](const BusRecord& r) { return r.bus == bus; });
    if (recorded) {
      kept.push_back(bus);
    } else {
      if (results) {
        results->forget(bus);
        std::erase(results->iBuses, bus);
      }
      bus->detachConnections();
      delete bus;
    }
  }
  for (const BusRecord& record : iBuses) {
    Bus* bus = record.bus;
    auto retired = std::find(iRetired.begin(), iRetired.end(), bus);
    if (retired != iRetired.end()) {
      iRetired.erase(retired);
    } else if (std::find(kept.begin(), kept.end(), bus) == kept.end()) {
      ITrace::write("MergeJournal::restoreBuses - a loop of the set is gone");
      continue;
    }
    for (Connection* c : ConnectionRefColl(bus->connections())) bus->removeConnection(c);
    for (PhysicalDevice* d : std::vector<PhysicalDevice*>(bus->devices().elements()))
      bus->devices().removeElement(d);
    for (const std::string& key : record.connections) {
      auto it = connections.find(key);
      if (it != connections.end()) bus->addConnection(it->second);
    }
    for (const std::string& key : record.devices) {
      auto it = devices.find(key);
      if (it != devices.end()) bus->devices().add(it->second);
    }
    into.addBus(bus);
  }
}

void MergeJournal::restoreDrawers(Network& into, DiscoverResults* results) {
  std::map<std::string, PhysicalDevice*> devices;
  for (Device* d : devicesOf(into))
    if (auto* physical = dynamic_cast<PhysicalDevice*>(d)) devices.emplace(d->refId(), physical);
  for (Drawer* drawer : iSet.allDrawers()) {
    if (drawer->whatClassAmI() != CT_SmartDrawer) continue;
    const DrawerRecord* found = iDrawers.find(drawer->refId());
    if (found == nullptr) {
      if (results) results->forget(drawer);
      iSet.removeDrawer(drawer);
      continue;
    }
    const DrawerRecord& record = *found;
    const bool setAside = iSet.setAsideDrawers().contains(drawer);
    if (record.setAside && !setAside) iSet.setAsideSmartDrawer(drawer);
    if (!record.setAside && setAside) iSet.restoreSmartDrawer(drawer);
    drawer->setState(record.state);
    drawer->attributes() = record.attributes;
    drawer->setSlotChanged(record.slotChanged != 0);
    // Each slot holds the device it held; a device the merge moved between slots goes back.
    const std::vector<Slot*>& slots = drawer->slots();
    for (Slot* slot : slots) {
      if (slot->iPhysicalDevice && slot->iPhysicalDevice->slot() == slot)
        slot->iPhysicalDevice->setSlot(nullptr);
      slot->iPhysicalDevice = nullptr;
    }
    for (std::size_t i = 0; i < slots.size() && i < record.slots.size(); ++i) {
      const SlotRecord& kept = record.slots[i];
      Slot* slot = slots[i];
      slot->iContents = kept.contents;
      slot->iManuallySpecified = kept.manual;
      auto found = devices.find(kept.device);
      if (kept.device.empty() || found == devices.end()) continue;
      slot->iPhysicalDevice = found->second;
      found->second->setSlot(slot);
    }
  }
}

}  // namespace kovra
