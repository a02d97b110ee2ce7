// Network: the block of the management-set file, Ref_Id numbering, and loading a network with
// its members.
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/checksum.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/disk/alias.h"
#include "model/disk/diskfile.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/drawer/resil.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/mgmtset.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/netread.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "model/refindex.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "rules/rule.h"

namespace kovra {

namespace {

std::string nextRef() { return std::to_string(StanzaCounter::next()); }

// The description on one line: every line break becomes "^^" (reading gives CR LF back).
std::string descriptionLine(const std::string& text) {
  std::string line = replaceAll(text, "\r\n", "^^");
  line = replaceAll(line, "\n", "^^");
  return replaceAll(line, "\r", "^^");
}

}  // namespace

void Network::assignRefIds(const std::string& refId) {
  Ref_Id = refId;
  for (Bus* b : iBuses) b->setRefId(nextRef());
  for (Connection* c : iConnections) c->Ref_Id = nextRef();
  for (Connection* c : iMissingConns) c->Ref_Id = nextRef();
  for (Controller* d : iControllers) d->setRefId(nextRef());
  for (LogicalDisk* d : iLogicalDisks) d->setRefId(nextRef());
  for (PhysicalDisk* d : iPhysicalDisks) d->setRefId(nextRef());
  for (UnknownDevice* d : iUnknowns) d->setRefId(nextRef());
  for (Blank* d : iBlanks) d->setRefId(nextRef());
  for (EmptyDevice* d : iEmpties) d->setRefId(nextRef());
  for (Device* d : iMissingDevices) d->setRefId(nextRef());
}

void Network::saveYourself(OutFile& file) {
  // The missing members are written among the members of their kind; they go back to the
  // missing lists afterwards, also when the writing fails.
  std::vector<Device*> putBack;
  const std::size_t presentConnections = iConnections.size();
  iConnections.insert(iConnections.end(), iMissingConns.begin(), iMissingConns.end());
  for (Device* d : iMissingDevices) {
    bool added = false;
    switch (d->whatClassAmI()) {
      case CT_PhysicalDisk:
        added = iPhysicalDisks.add(static_cast<PhysicalDisk*>(d));
        break;
      case CT_LogicalDisk:
        added = iLogicalDisks.add(static_cast<LogicalDisk*>(d));
        break;
      case CT_UnknownDevice:
        added = iUnknowns.add(static_cast<UnknownDevice*>(d));
        break;
      case CT_Blank:
        added = iBlanks.add(static_cast<Blank*>(d));
        break;
      case CT_EmptyDevice:
        added = iEmpties.add(static_cast<EmptyDevice*>(d));
        break;
      default:
        if (isControllerClass(d->whatClassAmI()))
          added = iControllers.add(static_cast<Controller*>(d));
        break;
    }
    if (added) putBack.push_back(d);
  }
  struct Restore {
    Network& net;
    std::vector<Device*>& devices;
    std::size_t connections;
    ~Restore() {
      net.iConnections.resize(connections);
      for (Device* d : devices) {
        switch (d->whatClassAmI()) {
          case CT_PhysicalDisk:
            net.iPhysicalDisks.removeElement(static_cast<PhysicalDisk*>(d));
            break;
          case CT_LogicalDisk:
            net.iLogicalDisks.removeElement(static_cast<LogicalDisk*>(d));
            break;
          case CT_UnknownDevice:
            net.iUnknowns.removeElement(static_cast<UnknownDevice*>(d));
            break;
          case CT_Blank:
            net.iBlanks.removeElement(static_cast<Blank*>(d));
            break;
          case CT_EmptyDevice:
            net.iEmpties.removeElement(static_cast<EmptyDevice*>(d));
            break;
          default:
            net.iControllers.removeElement(static_cast<Controller*>(d));
            break;
        }
      }
    }
  } restore{*this, putBack, presentConnections};

  openBlock(file, "Network", Ref_Id);
  file.line("iName: ", iName);
  file.line("iDescription: ", descriptionLine(iDescription));
  appendIdList(file, "iBuses: ", iBuses, refIdOf);
  appendIdList(file, "iConnections: ", iConnections, refIdOf);
  appendIdList(file, "iControllers: ", iControllers, refIdOf);
  appendIdList(file, "iLogicalDisks: ", iLogicalDisks, refIdOf);
  appendIdList(file, "iPhysicalDisks: ", iPhysicalDisks, refIdOf);
  appendIdList(file, "iUnknowns: ", iUnknowns, refIdOf);
  appendIdList(file, "iBlanks: ", iBlanks, refIdOf);
  appendIdList(file, "iEmpties: ", iEmpties, refIdOf);
  writeRuleName(file, iRule);
  iState.saveYourself(file);
  closeBlock(file);

  for (Bus* b : iBuses) b->saveYourself(file);
  for (Connection* c : iConnections) c->saveYourself(file);
  for (Controller* d : iControllers) d->saveYourself(file);
  for (LogicalDisk* d : iLogicalDisks) d->saveYourself(file);
  for (PhysicalDisk* d : iPhysicalDisks) d->saveYourself(file);
  for (UnknownDevice* d : iUnknowns) d->saveYourself(file);
  for (Blank* d : iBlanks) d->saveYourself(file);
  for (EmptyDevice* d : iEmpties) d->saveYourself(file);
}

Network::Network(ManagementSet& netImage, InFile& file, List<RefMap<Host*>>* hosts,
                 List<RefMap<Drawer*>>* drawers, List<RefMap<Resiliency*>>* resiliencies,
                 List<RefMap<Alias*>>* aliases)
    : Network(netImage) {
  // The network is built once the delegated constructor is done: when loading fails, its
  // destructor frees every member read so far.
  SetMembersRead set(hosts, drawers, resiliencies, aliases);
  load(file, set);
}

Network::Network(ManagementSet& netImage, InFile& file, SetMembersRead& set) : Network(netImage) {
  load(file, set);
}

namespace {

IAccessError damagedNetwork(const InFile& file, const std::string& what) {
  return damagedSetFile(
      formatText(29302, {file.fileName(), std::to_string(file.lineNumber()), what}));
}

// Objects of the set's loader lists by their Ref_Id.
template <class T>
RefIndex<T> indexOf(List<RefMap<T*>>* list) {
  RefIndex<T> index;
  if (list) index.reserve(list->size());
  if (list)
    for (const RefMap<T*>& entry : *list)
      if (entry.iObject) index.add(refIdText(*entry.iObject), entry.iObject);
  return index;
}

template <class T>
T* lookUp(const RefIndex<T>& index, const std::string& ref) {
  return index.find(ref);
}

// Hands every entry of the list over to `take`, to be moved from: the entries are not copied.
template <class T, class F>
void moveEach(List<T>& list, F take) {
  list.setToFirst();
  while (T* entry = list.next()) take(std::move(*entry));
}

template <class F>
void forEachRef(const List<std::string>& refs, F f) {
  for (const std::string& ref : refs) f(ref);
}

}  // namespace

SetMembersRead::SetMembersRead(List<RefMap<Host*>>* hosts, List<RefMap<Drawer*>>* drawers,
                               List<RefMap<Resiliency*>>* resiliencies,
                               List<RefMap<Alias*>>* aliases)
    : hosts(hosts),
      drawers(drawers),
      resiliencies(resiliencies),
      aliases(aliases),
      iHostsByRef(indexOf(hosts)) {
  if (hosts == nullptr) return;
  std::size_t at = 0;
  for (const RefMap<Host*>& entry : *hosts) {
    if (entry.iObject) {
      std::size_t place = 0;
      for (const std::string& ref : entry.iMemberRefs)
        iHostsByAdapterRef[ref].push_back(HostNaming{at, place++, entry.iObject});
    }
    ++at;
  }
  if (resiliencies == nullptr) return;
  for (const RefMap<Resiliency*>& entry : *resiliencies) {
    if (!entry.iObject) continue;
    std::size_t place = 0;
    for (const std::string& ref : entry.iMemberRefs) {
      std::vector<ElementNaming>* naming = iElementsByRef.find(ref);
      if (naming == nullptr) {
        naming = &iElementNamings.emplace_back();
        iElementsByRef.add(ref, naming);
      }
      naming->push_back(ElementNaming{place++, entry.iObject});
    }
  }
}

const std::vector<SetMembersRead::HostNaming>* SetMembersRead::hostsNaming(
    const std::string& adapterRef) const {
  const auto found = iHostsByAdapterRef.find(adapterRef);
  return found == iHostsByAdapterRef.end() ? nullptr : &found->second;
}

void Network::load(InFile& file, SetMembersRead& set) {
  const std::unique_ptr<NetworkMembersRead> read = readMembers(file);
  linkMembers(*read, file, set);
}

std::unique_ptr<NetworkMembersRead> Network::readMembers(InFile& file) {
  auto read = std::make_unique<NetworkMembersRead>();
  const LineBlock block = file.readBlock();
  Ref_Id = readString(block, "Ref_Id:");
  iName = readString(block, "iName:");
  iDescription = replaceAll(readString(block, "iDescription:"), "^^", "\r\n");
  List<std::string> busIds, connectionIds, controllerIds, logicalIds, physicalIds, unknownIds,
      blankIds, emptyIds;
  readIdItems(block, "iBuses:", busIds);
  readIdItems(block, "iConnections:", connectionIds);
  readIdItems(block, "iControllers:", controllerIds);
  readIdItems(block, "iLogicalDisks:", logicalIds);
  readIdItems(block, "iPhysicalDisks:", physicalIds);
  readIdItems(block, "iUnknowns:", unknownIds);
  readIdItems(block, "iBlanks:", blankIds);
  readIdItems(block, "iEmpties:", emptyIds);
  iState.restore(block);

  if (iPlanned) read->ruleName = readString(block, "iRule:");

  auto take = [&](List<std::string>& pending, const std::string& refId, const char* kind) {
    takePending(pending, refId, file, kind, "Network", Ref_Id);
  };
  auto refused = [&](const char* kind, const std::string& refId) {
    return damagedNetwork(file, formatText(29303, {kind, refId}));
  };

  // The member blocks, exactly those listed, kind by kind.
  Loaded<Bus>& buses = read->buses;
  buses.expect(busIds.size());
  while (!busIds.isEmpty()) {
    List<std::string> refs;
    auto bus = std::make_unique<Bus>(file, this, refs);
    take(busIds, bus->refId(), "Bus");
    if (!iBuses.add(bus.get())) throw refused("Bus", bus->refId());
    buses.add(bus.release(), std::move(refs));
  }
  Loaded<Connection>& connections = read->connections;
  connections.expect(connectionIds.size());
  while (!connectionIds.isEmpty()) {
    List<std::string> refs;
    auto c = std::make_unique<Connection>(file, this, refs);
    take(connectionIds, c->Ref_Id, "Connect");
    iConnections.push_back(c.get());
    connections.add(c.release(), std::move(refs));
  }
  List<RefMap<Alias*>>& ownAliases = read->ownAliases;
  List<RefMap<Port*>>& ports = read->ports;
  Loaded<IntController>& adapters = read->adapters;
  adapters.expect(controllerIds.size());
  while (!controllerIds.isEmpty()) {
    List<std::string> refs;
    auto adapter = std::make_unique<IntController>(file, this, *iNetImage, ownAliases, ports, refs);
    take(controllerIds, adapter->refId(), "IntController");
    if (!iControllers.add(adapter.get())) throw refused("IntController", adapter->refId());
    adapters.add(adapter.release(), std::move(refs));
  }
  Loaded<LogicalDisk>& logicalDisks = read->logicalDisks;
  logicalDisks.expect(logicalIds.size());
  while (!logicalIds.isEmpty()) {
    List<std::string> refs;
    auto disk = std::make_unique<LogicalDisk>(file, this, ownAliases, refs);
    take(logicalIds, disk->refId(), "LogicalDisk");
    if (!iLogicalDisks.add(disk.get())) throw refused("LogicalDisk", disk->refId());
    logicalDisks.add(disk.release(), std::move(refs));
  }
  Loaded<PhysicalDisk>& physicalDisks = read->physicalDisks;
  physicalDisks.expect(physicalIds.size());
  iPhysicalDisks.reserve(iPhysicalDisks.size() + physicalIds.size());
  while (!physicalIds.isEmpty()) {
    List<std::string> refs;
    auto disk = std::make_unique<PhysicalDisk>(file, this, *iNetImage, ownAliases, ports, refs);
    take(physicalIds, disk->refId(), "PhysicalDisk");
    if (!iPhysicalDisks.add(disk.get())) throw refused("PhysicalDisk", disk->refId());
    PhysicalDisk* loaded = disk.release();
    loaded->setNetwork(this);
    physicalDisks.add(loaded, std::move(refs));
  }
  Loaded<UnknownDevice>& unknowns = read->unknowns;
  unknowns.expect(unknownIds.size());
  while (!unknownIds.isEmpty()) {
    auto device = std::make_unique<UnknownDevice>(file, this, *iNetImage, ports);
    take(unknownIds, device->refId(), "UnknownDevice");
    if (!iUnknowns.add(device.get())) throw refused("UnknownDevice", device->refId());
    device->setNetwork(this);
    unknowns.add(device.release(), {});
  }
  Loaded<Blank>& blanks = read->blanks;
  blanks.expect(blankIds.size());
  while (!blankIds.isEmpty()) {
    List<std::string> refs;
    auto blank = std::make_unique<Blank>(file, *this, *iNetImage, ports, refs);
    take(blankIds, blank->refId(), "Blank");
    if (!iBlanks.add(blank.get())) throw refused("Blank", blank->refId());
    blanks.add(blank.release(), std::move(refs));
  }
  Loaded<EmptyDevice>& empties = read->empties;
  empties.expect(emptyIds.size());
  while (!emptyIds.isEmpty()) {
    List<std::string> refs;
    auto empty = std::make_unique<EmptyDevice>(file, *this, *iNetImage, ports, refs);
    take(emptyIds, empty->refId(), "EmptyDevice");
    if (!iEmpties.add(empty.get())) throw refused("EmptyDevice", empty->refId());
    empties.add(empty.release(), std::move(refs));
  }
  return read;
}

void Network::linkMembers(NetworkMembersRead& read, const InFile& file, SetMembersRead& set) {
  List<RefMap<Host*>>* const hosts = set.hosts;
  List<RefMap<Drawer*>>* const drawers = set.drawers;
  List<RefMap<Resiliency*>>* const resiliencies = set.resiliencies;
  List<RefMap<Alias*>>* const aliases = set.aliases;
  auto damaged = [&file](const std::string& what) { return damagedNetwork(file, what); };
  auto unresolved = [&](const char* kind, const std::string& refId, const char* field,
                        const std::string& ref) {
    return damaged(formatText(29305, {kind, refId, field, ref}));
  };
  Loaded<Bus>& buses = read.buses;
  Loaded<Connection>& connections = read.connections;
  Loaded<IntController>& adapters = read.adapters;
  Loaded<LogicalDisk>& logicalDisks = read.logicalDisks;
  Loaded<PhysicalDisk>& physicalDisks = read.physicalDisks;
  Loaded<UnknownDevice>& unknowns = read.unknowns;
  Loaded<Blank>& blanks = read.blanks;
  Loaded<EmptyDevice>& empties = read.empties;
  List<RefMap<Alias*>>& ownAliases = read.ownAliases;
  List<RefMap<Port*>>& ports = read.ports;

  // What the members refer to. References within the network must name a member of it; those
  // into the set (hosts, drawers) or into other networks (logical disks, resiliency elements)
  // may name nothing here.
  const RefIndex<Host>& hostsByRef = set.hostsByRef();
  Loaded<Port> portsRead;
  portsRead.expect(ports.size());
  moveEach(ports, [&](RefMap<Port*>&& entry) {
    portsRead.add(entry.iObject, std::move(entry.iMemberRefs));
  });
  auto firstRef = [](const List<std::string>& refs) {
    return !refs.isEmpty() ? *refs.begin() : std::string();
  };
  auto secondRef = [](const List<std::string>& refs) {
    if (refs.size() < 2) return std::string();
    auto it = refs.begin();
    return *++it;
  };

  // 1. hosts x adapters: each host takes the network's adapters in the order of its references
  struct Naming {
    SetMembersRead::HostNaming host;
    IntController* adapter;
  };
  std::vector<Naming> namings;
  for (auto& entry : adapters.entries) {
    const std::string ref = refIdText(*entry.object);
    if (adapters.find(ref) != entry.object) continue;  // a later one under a Ref_Id taken
    if (const auto* naming = set.hostsNaming(ref))
      for (const SetMembersRead::HostNaming& host : *naming)
        namings.push_back(Naming{host, entry.object});
  }
  std::sort(namings.begin(), namings.end(), [](const Naming& a, const Naming& b) {
    return a.host.host != b.host.host ? a.host.host < b.host.host : a.host.place < b.host.place;
  });
  for (const Naming& naming : namings) naming.host.object->addController(naming.adapter);
  // 2. aliases x hosts (the set's aliases read before any network, and this network's); the
  // hosts are all read before any network, so a host reference must name one of them
  auto resolveAlias = [&](const RefMap<Alias*>& entry) {
    if (!entry.iObject) return;
    forEachRef(entry.iMemberRefs, [&](const std::string& ref) {
      Host* h = lookUp(hostsByRef, ref);
      if (h == nullptr && hosts && !ref.empty())
        throw unresolved("Alias", entry.iObject->Ref_Id, "iHost", ref);
      if (h) entry.iObject->iHost = h;
    });
  };
  if (aliases && !set.aliasesBeforeNetworksLinked)
    for (const RefMap<Alias*>& entry : *aliases) resolveAlias(entry);
  for (const RefMap<Alias*>& entry : ownAliases) resolveAlias(entry);
  // 3, 4. connections and buses; a cable whose bus is not among the network's loads with no
  // bus (the next resolution of the buses gives it one)
  for (auto& entry : connections.entries) {
    const std::string ref = firstRef(entry.refs);
    if (ref.empty()) continue;
    entry.object->iBus = buses.find(ref);
  }
  for (auto& entry : buses.entries)
    forEachRef(entry.refs, [&](const std::string& ref) {
      Connection* c = connections.find(ref);
      if (c == nullptr) throw unresolved("Bus", entry.object->refId(), "iConnections", ref);
      entry.object->addConnection(c);
    });
  // 5-9, 12. ports x devices and connections
  auto deviceOf = [&](const std::string& ref) -> PhysicalDevice* {
    if (PhysicalDevice* d = physicalDisks.find(ref)) return d;
    if (PhysicalDevice* d = unknowns.find(ref)) return d;
    if (PhysicalDevice* d = blanks.find(ref)) return d;
    if (PhysicalDevice* d = empties.find(ref)) return d;
    return adapters.find(ref);
  };
  for (auto& entry : portsRead.entries) {
    const std::string deviceRef = firstRef(entry.refs);
    PhysicalDevice* device = deviceOf(deviceRef);
    if (device == nullptr)
      throw unresolved("Port", entry.object->Ref_Id, "iPhysicalDevice", deviceRef);
    entry.object->iPhysicalDevice = device;
    const std::string connectionRef = secondRef(entry.refs);
    if (connectionRef.empty()) continue;
    Connection* c = connections.find(connectionRef);
    if (c == nullptr) throw unresolved("Port", entry.object->Ref_Id, "iConnection", connectionRef);
    entry.object->iConnection = c;
  }
  // 10. resiliency elements x connections: an element takes the network's cable that the last of
  // its references naming one names (the set's elements are looked up by the network's cables,
  // not walked for every network)
  struct Cabled {
    SetMembersRead::ElementNaming element;
    Connection* cable;
  };
  std::vector<Cabled> cabled;
  for (auto& entry : connections.entries) {
    const std::string ref = refIdText(*entry.object);
    if (connections.find(ref) != entry.object) continue;  // a later one under a Ref_Id taken
    if (const auto* naming = set.elementsNaming(ref))
      for (const SetMembersRead::ElementNaming& element : *naming)
        cabled.push_back(Cabled{element, entry.object});
  }
  std::sort(cabled.begin(), cabled.end(),
            [](const Cabled& a, const Cabled& b) { return a.element.place < b.element.place; });
  for (const Cabled& c : cabled) c.element.object->iConnection = c.cable;
  // 11. logical disks x adapters: the primary adapter is the one the disk's own field names (an
  // adapter that only serves the disk does not become its primary one)
  for (auto& entry : logicalDisks.entries)
    if (IntController* a = adapters.find(entry.object->primaryControllerRefId()))
      entry.object->setPrimaryController(a);
  // 13. connections x ports, in the order recorded. A port is the end of one cable: a cable
  // that goes takes its set-aside ends with it, so an end listed twice would be freed twice.
  std::unordered_map<const Port*, const Connection*> cableAt;
  for (auto& entry : connections.entries) {
    PortSequence ends;
    bool first = true;
    forEachRef(entry.refs, [&](const std::string& ref) {
      if (first) {
        first = false;
        return;
      }
      Port* p = portsRead.find(ref);
      if (p == nullptr) throw unresolved("Connect", entry.object->Ref_Id, "iPorts", ref);
      ends.push_back(p);
    });
    // Checked before the cable takes them, since a load that fails deletes what it read.
    if (ends.size() != 2 || ends[0] == ends[1])
      throw damaged(formatText(29304, {entry.object->Ref_Id}));
    for (const Port* p : ends) {
      const auto [at, added] = cableAt.emplace(p, entry.object);
      if (!added)
        throw damaged(formatText(29307, {p->Ref_Id, at->second->Ref_Id, entry.object->Ref_Id}));
    }
    for (Port* p : ends) entry.object->addPort(p);
    // A present cable with an end among its device's missing ports came back while another
    // cable held that port number: as before the save, the end stays aside and goes with it.
    if (!entry.object->isMissing())
      for (Port* p : entry.object->iPorts) {
        const PhysicalDevice* device = p->iPhysicalDevice;
        if (device && std::find(device->missingPorts().begin(), device->missingPorts().end(), p) !=
                          device->missingPorts().end())
          entry.object->iEndSetAside = true;
      }
  }
  // 14. adapters x hosts: the discovery host, recorded first
  for (auto& entry : adapters.entries) {
    const std::string ref = firstRef(entry.refs);
    if (ref.empty()) continue;
    Host* h = lookUp(hostsByRef, ref);
    if (h == nullptr)
      throw unresolved("IntController", entry.object->refId(), "iDiscoverHost", ref);
    entry.object->setDiscoverHost(h);
  }
  // 15-20. discovery hosts: any recorded Ref_Id that names a host
  auto discoverHosts = [&](auto& loaded) {
    for (auto& entry : loaded.entries)
      forEachRef(entry.refs, [&](const std::string& ref) {
        if (Host* h = lookUp(hostsByRef, ref)) entry.object->setDiscoverHost(h);
      });
  };
  discoverHosts(physicalDisks);
  // The set's drawers and elements, the same for every network: given by the first one linked.
  auto setPartsHosts = [&](const auto* parts) {
    if (parts)
      for (const auto& entry : *parts)
        if (entry.iObject)
          forEachRef(entry.iMemberRefs, [&](const std::string& ref) {
            if (Host* h = lookUp(hostsByRef, ref)) entry.iObject->setDiscoverHost(h);
          });
  };
  if (!std::exchange(set.drawerHostsLinked, true)) {
    setPartsHosts(drawers);
    setPartsHosts(resiliencies);
  }
  discoverHosts(blanks);
  discoverHosts(empties);
  discoverHosts(logicalDisks);
  // 21. adapters x hosts, after the discovery host
  for (auto& entry : adapters.entries) {
    bool first = true;
    forEachRef(entry.refs, [&](const std::string& ref) {
      if (first) {
        first = false;
        return;
      }
      if (Host* h = lookUp(hostsByRef, ref)) entry.object->addHost(h);
    });
  }
  // 22. logical disks x physical disks
  for (auto& entry : logicalDisks.entries)
    forEachRef(entry.refs, [&](const std::string& ref) {
      if (PhysicalDisk* d = physicalDisks.find(ref)) entry.object->addPhysicalDisk(d);
    });

  // Rules of the members and of the network.
  const bool identify = !iPlanned;
  for (PhysicalDisk* d : iPhysicalDisks) d->setRule(identify);
  for (LogicalDisk* d : iLogicalDisks) d->setRule(identify);
  for (Controller* c : iControllers)
    if (c->whatClassAmI() == CT_IntController) static_cast<IntController*>(c)->setRule(identify);
  for (Bus* b : iBuses) b->setRule(identify);
  if (identify) {
    identifyRule();
  } else {
    if (!read.ruleName.empty()) setRuleByName(read.ruleName);
  }

  // The missing members go back to the missing lists.
  const ConnectionRefColl all = iConnections;
  for (Connection* c : all)
    if (c->isMissing()) moveConnectionToMissing(c);
  std::vector<Device*> missing;
  for (PhysicalDisk* d : iPhysicalDisks)
    if (d->isMissing()) missing.push_back(d);
  for (Controller* d : iControllers)
    if (d->isMissing()) missing.push_back(d);
  for (UnknownDevice* d : iUnknowns)
    if (d->isMissing()) missing.push_back(d);
  for (LogicalDisk* d : iLogicalDisks)
    if (d->isMissing()) missing.push_back(d);
  for (Blank* d : iBlanks)
    if (d->isMissing()) missing.push_back(d);
  for (EmptyDevice* d : iEmpties)
    if (d->isMissing()) missing.push_back(d);
  for (Device* d : missing) moveToMissing(d);
  for (Bus* b : iBuses) b->updateDevices();

  // The network's aliases join the set's list only now that the whole network is read.
  if (aliases) {
    moveEach(ownAliases, [&](RefMap<Alias*>&& entry) { aliases->append(std::move(entry)); });
    set.aliasesBeforeNetworksLinked = true;
  }
}

}  // namespace kovra
