// Networks and buses after a change: every network is emptied into the default network, split
// again by connectivity, and the rebuilt networks take back the names, descriptions and objects
// they had before.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "model/check.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/netid.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

// The connections still to be placed in a bus, in their order; removal by identity through an
// index sorted once, so that forming the buses of a large set stays fast. It keeps the buses the
// connections had before, by the set of their connections: a loop formed again of exactly those
// connections takes its former bus back (identifier, name, type), so that a rebuild that changes
// no cabling changes nothing that is saved and takes no new numbers.
class NetworkImages::WorkingList {
 public:
  explicit WorkingList(const ConnectionRefColl& connections) : iItems(connections) {
    for (std::size_t i = 0; i < iItems.size(); ++i) iIndex.emplace_back(keyOf(iItems[i]), i);
    // A connection listed twice is held at its first place.
    std::sort(iIndex.begin(), iIndex.end());
    iIndex.erase(std::unique(iIndex.begin(), iIndex.end(), sameKey), iIndex.end());
    iLeft = iIndex.size();
  }
  // A bus the connections had before the rebuild: it waits for a loop of exactly its connections.
  void keepFormer(std::unique_ptr<Bus> bus) {
    std::vector<Connection*> key = bus->connections();
    std::sort(key.begin(), key.end());
    iFormer.emplace(std::move(key), std::move(bus));
  }
  // The former bus of exactly these connections, emptied of connections and devices; null when
  // there is none.
  std::unique_ptr<Bus> takeFormer(const std::vector<Connection*>& loop) {
    std::vector<Connection*> key = loop;
    std::sort(key.begin(), key.end());
    auto it = iFormer.find(key);
    if (it == iFormer.end()) return nullptr;
    std::unique_ptr<Bus> bus = std::move(it->second);
    iFormer.erase(it);
    const ConnectionRefColl held = bus->connections();
    for (Connection* c : held) bus->removeConnection(c);
    // Its devices go as well: the loop gives them back from its connections, whose ends may have
    // changed since (a cable that met a blank now meets the device beyond it, and the blank may
    // be gone).
    bus->devices().clear();
    return bus;
  }
  bool empty() const { return iLeft == 0; }
  // The first connection still to be placed; null when none is left.
  Connection* first() {
    while (iHead < iItems.size() && iItems[iHead] == nullptr) ++iHead;
    return iHead < iItems.size() ? iItems[iHead] : nullptr;
  }
  // False when the connection is not listed or is placed already.
  bool remove(Connection* connection) {
    auto it = std::lower_bound(iIndex.begin(), iIndex.end(), Entry(keyOf(connection), 0));
    if (it == iIndex.end() || it->first != keyOf(connection) || !iItems[it->second]) return false;
    iItems[it->second] = nullptr;
    --iLeft;
    return true;
  }

 private:
  using Entry = std::pair<std::uintptr_t, std::size_t>;  // a connection's address, its place
  static std::uintptr_t keyOf(const Connection* c) { return reinterpret_cast<std::uintptr_t>(c); }
  static bool sameKey(const Entry& a, const Entry& b) { return a.first == b.first; }
  ConnectionRefColl iItems;   // a placed connection's entry is null
  std::vector<Entry> iIndex;  // in the order of the addresses
  std::size_t iHead = 0;
  std::size_t iLeft = 0;
  std::map<std::vector<Connection*>, std::unique_ptr<Bus>> iFormer;
};

NetworkImages& NetworkImages::resolveStorageNetworks() {
  NetworkIDCollection records = recordNetworkIds();
  std::vector<Network*> emptied;
  Network& d = *iDefaultNetwork;
  // A plan's buses are taken out; forming the loops again gives each its bus back or drops it.
  std::vector<std::unique_ptr<Bus>> former;
  for (Network* net : iNetworks) {
    if (!isLive()) {
      const std::vector<Bus*> buses = net->buses().elements();
      for (Bus* bus : buses) former.push_back(net->takeOutBus(bus));
    }
    if (net == iDefaultNetwork) continue;
    net->migrateNetwork(d);
    KOVRA_CHECK(net->physicalDisks().empty(), "net->iPhysicalDisks.numberOfElements() == 0");
    KOVRA_CHECK(net->controllers().empty(), "net->iControllers.numberOfElements() == 0");
    emptied.push_back(net);
  }
  iNetworks.clear();
  try {
    if (!isLive()) createLoopBuses(std::move(former));
    resolveIntoNetworks(!isLive());
    addToNetworks(iDefaultNetwork);
    if (isLive()) processMissing();
  } catch (...) {
    // The rebuild stops (cabling it cannot follow), but every network stays the set's: none is
    // lost, the default network included.
    namePlacedNetworks();
    keepInSet(iDefaultNetwork);
    for (Network* net : emptied) keepInSet(net);
    throw;
  }
  resolveNetworkNames(records);
  namePlacedNetworks();
  if (isLive()) fixupNetworkNames(records);
  dropEmptiedNetworks(emptied);
  rollUpNetworkStates(records);
  return *this;
}

void NetworkImages::keepInSet(Network* network) {
  if (std::find(iNetworks.begin(), iNetworks.end(), network) != iNetworks.end()) return;
  while (!addToNetworks(network)) network->iName = iCounters.nextNetworkName();
}

// The networks emptied by a rebuild that did not come back into the set are deleted: nothing
// refers to them any more.
void NetworkImages::dropEmptiedNetworks(const std::vector<Network*>& emptied) {
  for (Network* net : emptied) {
    if (std::find(iNetworks.begin(), iNetworks.end(), net) != iNetworks.end()) continue;
    std::erase(iMonitorList, net);
    delete net;
  }
}

NetworkImages& NetworkImages::createLoopBuses() {
  Network& d = *iDefaultNetwork;
  std::vector<std::unique_ptr<Bus>> former;
  while (!d.buses().empty()) former.push_back(d.takeOutBus(d.buses().at(1)));
  return createLoopBuses(std::move(former));
}

NetworkImages& NetworkImages::createLoopBuses(std::vector<std::unique_ptr<Bus>> former) {
  Network& d = *iDefaultNetwork;
  WorkingList connections(d.connections());
  for (std::unique_ptr<Bus>& bus : former) connections.keepFormer(std::move(bus));
  while (!connections.empty()) buildBus(connections.first(), connections);
  KOVRA_CHECK(connections.empty(), "connections.numberOfElements() == 0");
  return *this;
}

void NetworkImages::migrateConnection(Connection* connection, std::vector<Connection*>& loop,
                                      WorkingList& connections) {
  const bool found = connections.remove(connection);
  KOVRA_CHECK(found, "found");
  loop.push_back(connection);
}

void NetworkImages::buildBus(Connection* start, WorkingList& connections) {
  std::vector<Connection*> loop;
  migrateConnection(start, loop, connections);
  PhysicalDevice* left = start->leftDevice();
  PhysicalDevice* right = start->rightDevice();
  if (left != right) {
    Connection* next = right->getConnection(right->correspondingPort(start->portNumber(right)));
    if (!next || !walkForward(left, start, right, next, loop, connections))
      walkBackward(start, left, loop, connections);
  }
  Bus* bus = nullptr;
  // A former bus whose identifier another bus took meanwhile (a merged set's) is not taken back.
  std::unique_ptr<Bus> former = connections.takeFormer(loop);
  if (former && !iDefaultNetwork->buses().containsKey(former->resourceId())) {
    KOVRA_CHECK(iDefaultNetwork->addBus(former.get()), "net->addBus( this )");
    bus = former.release();
  } else {
    bus = new Bus(iDefaultNetwork);
  }
  for (Connection* c : loop) KOVRA_CHECK(bus->addConnection(c), "bus->addConnection( conn)");
}

// Follows the loop from device `at`, reached by `first`, over `next`; true when it comes back to
// `start` at the partner of the port where `first` leaves it (a closed loop).
bool NetworkImages::walkForward(PhysicalDevice* start, Connection* first, PhysicalDevice* at,
                                Connection* next, std::vector<Connection*>& loop,
                                WorkingList& connections) {
  const int closingPort = start->correspondingPort(first->portNumber(start));
  for (;;) {
    if (next->connectsDevice(start) && next->portNumber(start) == closingPort) {
      migrateConnection(next, loop, connections);
      return true;
    }
    migrateConnection(next, loop, connections);
    at = next->otherDevice(at);
    next = at->getConnection(at->correspondingPort(next->portNumber(at)));
    if (next == nullptr) return false;
  }
}

void NetworkImages::walkBackward(Connection* start, PhysicalDevice* left,
                                 std::vector<Connection*>& loop, WorkingList& connections) {
  Connection* back = left->getConnection(left->correspondingPort(start->portNumber(left)));
  if (back == nullptr) return;
  migrateConnection(back, loop, connections);
  PhysicalDevice* at = back->otherDevice(left);
  Connection* next = at->getConnection(at->correspondingPort(back->portNumber(at)));
  if (next == nullptr) return;
  walkForward(left, back, at, next, loop, connections);
}

namespace {

// Names of networks placed by a rebuild until they take a recorded or a generated name: no
// network name a user can type begins with this character.
const char kPlacedPrefix = '\x1f';

}  // namespace

void NetworkImages::namePlacedNetworks() {
  // A rename rebuilds the collection: walked from a list of the moment.
  for (Network* net : std::vector<Network*>(iNetworks))
    if (!net->name().empty() && net->name().front() == kPlacedPrefix)
      net->setName(iCounters.nextNetworkName());
}

NetworkImages& NetworkImages::resolveIntoNetworks(bool provisionalNames) {
  return resolveIntoNetworks(provisionalNames, nullptr);
}

NetworkImages& NetworkImages::resolveIntoNetworks(bool provisionalNames,
                                                  const Arrivals* arrivals) {
  int provisionalCount = 0;
  Network& d = *iDefaultNetwork;
  const std::vector<Bus*> buses = d.buses().elements();
  // Each bus of the default network learns its devices once, just before it is first looked at
  // or moved, so that on a large set its cables and devices are read while they are still at
  // hand: a pass over every bus beforehand would read them all twice from memory. A bus's devices
  // are its cables' ends whenever it learns them; nothing a placement moves changes them.
  std::unordered_set<Bus*> unread(buses.begin(), buses.end());
  const auto read = [&unread](Bus* bus) {
    if (unread.erase(bus) != 0) bus->updateDevices();
  };
  std::unordered_map<Bus*, Network*> placed;
  // Every bus with an adapter leaves the default network in this one move.
  std::optional<Network::BusesLeaving> leaving(std::in_place, d, arrivals != nullptr);
  const auto endMove = [&] {
    leaving.reset();
    if (arrivals != nullptr) joinDefaultNetwork(*arrivals);
  };
  try {
    for (Bus* bus : buses) {
      read(bus);
      if (bus->controllers().empty()) continue;
      Network* target = placed.count(bus) ? placed[bus] : nullptr;
      if (target == nullptr) {
        target = new Network(*this);
        target->setName(provisionalNames
                            ? std::string(1, kPlacedPrefix) + std::to_string(++provisionalCount)
                            : iCounters.nextNetworkName());
        addToNetworks(target);
        try {
          d.migrateBus(bus, *target);
        } catch (const IException&) {
        }
        placed[bus] = target;
      }
      // Every bus that shares an adapter with one of the network's buses joins it.
      std::deque<Bus*> reached{bus};
      while (!reached.empty()) {
        Bus* from = reached.front();
        reached.pop_front();
        for (PhysicalDevice* device : from->connectedControllers()) {
          if (device->whatClassAmI() != CT_IntController) continue;
          for (Bus* other : static_cast<IntController*>(device)->buses()) {
            if (placed.count(other)) continue;
            placed[other] = target;
            read(other);
            try {
              d.migrateBus(other, *target);
            } catch (const IException&) {
            }
            reached.push_back(other);
          }
        }
      }
    }
  } catch (...) {
    // The split stops, but nothing found is left out of the set.
    endMove();
    throw;
  }
  endMove();
  placeLogicalDisks();
  return *this;
}

// A member no adapter's network took has no network yet.
void NetworkImages::joinDefaultNetwork(const Arrivals& arrivals) {
  Network& d = *iDefaultNetwork;
  for (IntController* c : arrivals.adapters)
    if (c->network() == nullptr) d.addController(c);
  for (PhysicalDisk* p : arrivals.disks)
    if (p->network() == nullptr) d.addPhysicalDisk(p);
  for (UnknownDevice* u : arrivals.unknowns)
    if (u->network() == nullptr) d.addUnknown(u);
  for (Blank* b : arrivals.blanks)
    if (b->network() == nullptr) d.addBlank(b);
  for (Connection* c : arrivals.connections)
    if (c->network() == nullptr) d.addConnection(c);
}

void NetworkImages::placeLogicalDisks() {
  Network& d = *iDefaultNetwork;
  const std::vector<LogicalDisk*> disks = d.logicalDisks().elements();
  for (LogicalDisk* disk : disks) {
    const KeyedColl<PhysicalDisk>& members = disk->physicalDisks();
    if (!members.empty()) {
      PhysicalDisk* member = members.at(1);
      for (PhysicalDisk* candidate : members)
        if (!candidate->isMissing()) {
          member = candidate;
          break;
        }
      if (member->network() == nullptr)
        ITrace::write("Resolving logdisks into networks - pdisk has null net!!");
      else if (member->network() != &d)
        d.migrateLogicalDisk(disk, *member->network());
      continue;
    }
    ITrace::write("LogicalDisk does not contain a pdisk");
    try {
      if (disk->controllers().empty()) {
        ITrace::write("NI::resolveIntoNetworks - Unable to put logical disk in a network!!");
        continue;
      }
      Network* target = disk->controllers().at(1)->network();
      if (target != nullptr && target != &d) d.migrateLogicalDisk(disk, *target);
    } catch (const IException&) {
      ITrace::write("NI::resolveIntoNetworks - Unable to put logdisk in a network!!");
    }
  }
}

NetworkIDCollection NetworkImages::recordNetworkIds() const {
  NetworkIDCollection records;
  for (Network* net : iNetworks) {
    if (net == iDefaultNetwork) continue;
    const bool adapters = !net->controllers().empty() ||
                          (!net->missingDevices().empty() &&
                           net->missingDevices().at(1)->whatClassAmI() == CT_IntController);
    if (adapters) records.emplace_back(*net);
  }
  return records;
}

namespace {

// The text of the network's state, as a recorded identity holds it.
std::string summaryText(const Network& network) { return network.state().summaryText(); }

// The adapter keys of networks whose adapters do not change while it is used, each set made once;
// a network that takes in or gives away members is forgotten first.
class AdapterKeyCache {
 public:
  const AdapterKeySet& operator()(const Network& net) {
    auto it = iKeys.find(&net);
    if (it == iKeys.end()) it = iKeys.emplace(&net, adapterKeySet(net)).first;
    return it->second;
  }
  void forget(const Network& net) { iKeys.erase(&net); }

 private:
  std::unordered_map<const Network*, AdapterKeySet> iKeys;
};

}  // namespace

NetworkImages& NetworkImages::resolveNetworkNames(const NetworkIDCollection& records) {
  try {
    for (const NetworkID& record : records)
      if (Network* holder = findNetwork(record.iName)) holder->setName(iCounters.nextNetworkName());
    std::unordered_set<std::string> used;
    std::vector<Network*> putBack;
    std::vector<Network*> mergedAway;
    AdapterKeyCache keysOf;
    for (const NetworkID& record : records) {
      const AdapterKeySet recorded = record.adapterKeySet();
      for (Network* net : iNetworks) {
        if (net == iDefaultNetwork || used.count(net->name()) || keysOf(*net) != recorded) continue;
        keysOf.forget(*net);
        keysOf.forget(*record.iNetwork);
        net->migrateNetwork(*record.iNetwork);
        putBack.push_back(record.iNetwork);
        mergedAway.push_back(net);
        net->setDescription(record.iDescription);
        net->setName(record.iName);
        used.insert(record.iName);
        break;
      }
    }
    // Each recorded network takes the place of the one it replaces, so that the order of the
    // networks does not change with every rebuild or rediscovery.
    for (std::size_t i = 0; i < mergedAway.size(); ++i)
      iNetworks.replace(mergedAway[i], putBack[i]);
    for (Network* net : mergedAway) delete net;
    // A recorded network split up: its name goes to the one part that lies wholly within it.
    for (const NetworkID& record : records) {
      if (used.count(record.iName)) continue;
      Network* only = nullptr;
      int count = 0;
      for (Network* net : iNetworks) {
        if (net == iDefaultNetwork || used.count(net->name()) || !record.adaptersContain(*net))
          continue;
        if (count++ == 0) only = net;
      }
      if (count != 1) continue;
      only->setName(record.iName);
      only->setDescription(record.iDescription);
      used.insert(record.iName);
    }
    // Recorded networks joined: a network that wholly holds exactly one of them takes its name.
    for (bool renamed = true; renamed;) {
      renamed = false;
      for (Network* net : iNetworks) {
        if (net == iDefaultNetwork || used.count(net->name())) continue;
        const NetworkID* only = nullptr;
        int count = 0;
        for (const NetworkID& record : records) {
          if (!record.adaptersWithin(*net)) continue;
          if (count++ == 0) only = &record;
        }
        if (count != 1 || used.count(only->iName)) continue;
        net->setDescription(only->iDescription);
        net->setName(only->iName);
        used.insert(only->iName);
        renamed = true;
        break;
      }
    }
  } catch (const IException&) {
    ITrace::write("AN ERROR OCCURRED DURING resolveNetworkNames() - NOT ALL NAMES UPDATED");
  }
  return *this;
}

void NetworkImages::fixupNetworkNames(const NetworkIDCollection& records) {
  ITrace::write("NetworkImages::fixupNetworkNames(NetworkIDCollection&) entry");
  std::vector<Network*> unnamed;
  for (Network* net : iNetworks) {
    if (net == iDefaultNetwork) continue;
    const bool recorded = std::any_of(records.begin(), records.end(),
                                      [&](const NetworkID& r) { return r.iName == net->name(); });
    if (!recorded) unnamed.push_back(net);
  }
  for (Network* net : unnamed) net->setName(iCounters.nextNetworkName());
  ITrace::write("NetworkImages::fixupNetworkNames(NetworkIDCollection&) exit");
}

void NetworkImages::rollUpNetworkStates(const NetworkIDCollection& records) {
  const RecordsByAdapters recorded(records);
  bool changed = false;
  for (Network* net : iNetworks) {
    const NetworkID* record = recorded.find(*net);
    const std::string before = record != nullptr ? record->iStateText : std::string();
    net->rollUpState();
    if (summaryText(*net) != before) changed = true;
  }
  if (changed) notifyObservers(networkChangedId);
}

void NetworkImages::refreshNetworkStates() {
  for (Network* net : iNetworks) net->removeMissingLogicalDisks();
  bool changed = false;
  for (Network* net : iNetworks) {
    const std::string before = summaryText(*net);
    net->rollUpState();
    if (summaryText(*net) != before) changed = true;
  }
  if (changed) notifyObservers(networkChangedId);
}

bool NetworkImages::hasMissing() const {
  return std::any_of(iNetworks.begin(), iNetworks.end(), [](Network* net) {
    return !net->missingConnections().empty() || !net->missingDevices().empty();
  });
}

void NetworkImages::clearDiscoveredState() {
  for (Network* net : iNetworks) {
    net->removeAllLogicalDisks();
    net->resetDeviceAttributes();
    for (Controller* adapter : net->controllers())
      for (Port* port : adapter->ports()) port->iValidPortNumber = 1;
  }
}

}  // namespace kovra
