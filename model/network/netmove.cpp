// Network: removal and migration of members.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/drawer/empty.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/disk/unknown.h"
#include "platform/exception.h"
#include "platform/readahead.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// The member stored under the device's key in `list`: INotContainsKeyException when none.
template <class T>
T* memberUnderKey(const KeyedColl<T>& list, const ResourceId& key) {
  T* held = list.find(key);
  if (held == nullptr)
    throw INotContainsKeyException("The collection does not contain an element with the key");
  return held;
}

// A device about to be deleted leaves the device lists of the buses: they only ever grow while
// the buses live, and a bus can outlast the cables that brought the device in.
void leaveBuses(const KeyedColl<Bus>& buses, PhysicalDevice* device) {
  const ResourceId& key = device->resourceId();
  for (Bus* bus : buses)
    if (bus->devices().find(key) == device) bus->devices().removeKey(key);
}
void leaveBuses(const KeyedColl<Bus>&, LogicalDisk*) {}

// The five kinds that leave through the same steps: `kindList` is the list while present.
template <class T, class Routine>
bool removeDevice(T* device, KeyedColl<T>& kindList, KeyedColl<Device>& missing,
                  const KeyedColl<Bus>& buses, Routine routine) {
  const ResourceId key = device->resourceId();
  if (device->isMissing()) {
    if (memberUnderKey(missing, key) != device) return false;
    routine();
    if (!missing.removeKey(key)) return false;
  } else {
    if (memberUnderKey(kindList, key) != device) return false;
    routine();
    if (!kindList.removeKey(key)) return false;
  }
  leaveBuses(buses, device);
  delete device;
  return true;
}

}  // namespace

// What a move of many takes out of this network's lists. The move can take thousands of members
// out of lists as long (each device of a set passes through the default network while the
// networks are formed again): a leaving device is marked in its list and every list is closed up
// once at the end instead of being shifted for each member that leaves, and keeps its order. A
// leaving cable's place is nulled, found through the positions of the cables, indexed when the
// first of its list leaves.
struct Network::Departures {
  Departures(Network& net, bool unheld) : iUnheld(unheld), iNet(net) { iNet.iDepartures = this; }
  Departures(const Departures&) = delete;
  Departures& operator=(const Departures&) = delete;
  ~Departures() {
    iNet.iDepartures = nullptr;
    iNet.iPhysicalDisks.removeLeaving();
    iNet.iLogicalDisks.removeLeaving();
    iNet.iControllers.removeLeaving();
    iNet.iUnknowns.removeLeaving();
    iNet.iBlanks.removeLeaving();
    iNet.iEmpties.removeLeaving();
    iNet.iMissingDevices.removeLeaving();
    std::erase(iNet.iConnections, nullptr);
    std::erase(iNet.iMissingConns, nullptr);
  }

  // The leaving members are in none of the network's lists: nothing is taken out, nothing put back.
  const bool iUnheld;

  // Takes the cable out of `list`, one of the network's two cable lists: at once outside a move
  // of many. False when the list does not hold it.
  static bool takeOut(Departures* departures, ConnectionRefColl& list, Connection* connection) {
    if (departures != nullptr) return departures->iUnheld || departures->leave(list, connection);
    auto it = std::find(list.begin(), list.end(), connection);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
  }
  // A cable taken out comes back, last in the list.
  static void putBack(Departures* departures, ConnectionRefColl& list, Connection* connection) {
    if (departures != nullptr && departures->iUnheld) return;
    list.push_back(connection);
    if (departures == nullptr) return;
    Places& places = departures->placesOf(list);
    if (places.indexed()) places.note(connection, list.size() - 1);
  }

 private:
  // Where each cable still in a list stands in it: one table of cables and positions, at most
  // half full, filled when the first cable of the list leaves. A cable that leaves keeps its entry,
  // marked gone.
  class Places {
   public:
    bool indexed() const { return !iTable.empty(); }
    void index(const ConnectionRefColl& list) {
      std::size_t size = 16;
      while (size < 2 * (list.size() + 1)) size *= 2;
      iTable.assign(size, Entry{});
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == nullptr) continue;
        Entry& entry = entryOf(list[i]);
        if (entry.connection != nullptr) continue;  // a cable listed twice stands at its first place
        entry = Entry{list[i], i};
        ++iHeld;
      }
    }
    // The cable stands at that place from now on.
    void note(const Connection* connection, std::size_t place) {
      if ((iHeld + 1) * 2 > iTable.size()) grow();
      Entry& entry = entryOf(connection);
      if (entry.connection == nullptr) ++iHeld;
      entry = Entry{connection, place};
    }
    // The cable's place, which it leaves; nullopt when it is not in the list.
    std::optional<std::size_t> leave(const Connection* connection) {
      Entry& entry = entryOf(connection);
      if (entry.connection == nullptr || entry.place == kGone) return std::nullopt;
      return std::exchange(entry.place, kGone);
    }

   private:
    static constexpr std::size_t kGone = ~std::size_t(0);
    struct Entry {
      const Connection* connection = nullptr;
      std::size_t place = kGone;
    };
    Entry& entryOf(const Connection* connection) {
      const std::size_t mask = iTable.size() - 1;
      std::size_t at = (reinterpret_cast<std::uintptr_t>(connection) * 0x9E3779B97F4A7C15ull) >> 20;
      for (at &= mask; iTable[at].connection != nullptr && iTable[at].connection != connection;
           at = (at + 1) & mask) {
      }
      return iTable[at];
    }
    void grow() {
      std::vector<Entry> held;
      held.swap(iTable);
      iTable.assign(held.size() * 2, Entry{});
      for (const Entry& entry : held)
        if (entry.connection != nullptr) entryOf(entry.connection) = entry;
    }
    std::vector<Entry> iTable;
    std::size_t iHeld = 0;  // entries in use, gone ones among them
  };

  Places& placesOf(const ConnectionRefColl& list) {
    return &list == &iNet.iConnections ? iConnectionPlaces : iMissingConnPlaces;
  }
  bool leave(ConnectionRefColl& list, Connection* connection) {
    Places& places = placesOf(list);
    if (!places.indexed()) places.index(list);
    const std::optional<std::size_t> place = places.leave(connection);
    if (!place) return false;
    list[*place] = nullptr;
    return true;
  }

  Network& iNet;
  Places iConnectionPlaces, iMissingConnPlaces;
};

Network::BusesLeaving::BusesLeaving(Network& net, bool unheld)
    : iDepartures(std::make_unique<Departures>(net, unheld)) {}

Network::BusesLeaving::~BusesLeaving() = default;

bool Network::removePhysicalDisk(PhysicalDisk* disk) {
  return removeDevice(disk, iPhysicalDisks, iMissingDevices, iBuses,
                      [disk] { disk->removingPhysicalDisk(); });
}

bool Network::removeLogicalDisk(LogicalDisk* disk) {
  return removeDevice(disk, iLogicalDisks, iMissingDevices, iBuses,
                      [disk] { disk->removingLogicalDisk(); });
}

bool Network::removeController(Controller* controller) {
  return removeDevice(controller, iControllers, iMissingDevices, iBuses,
                      [controller] { controller->removingController(); });
}

bool Network::removeUnknown(UnknownDevice* device) {
  return removeDevice(device, iUnknowns, iMissingDevices, iBuses, [] {});
}

bool Network::removeBlank(Blank* blank) {
  return removeDevice(blank, iBlanks, iMissingDevices, iBuses, [blank] { blank->removingBlank(); });
}

bool Network::removeEmpty(EmptyDevice* empty) {
  const ResourceId key = empty->resourceId();
  if (iEmpties.find(key) != empty) return false;
  empty->removingEmpty();
  if (!iEmpties.removeKey(key)) return false;
  leaveBuses(iBuses, empty);
  delete empty;
  return true;
}

bool Network::removeBus(Bus* bus) {
  if (!iBuses.contains(bus)) return false;
  bus->detachConnections();
  iBuses.removeElement(bus);
  delete bus;
  return true;
}

bool Network::releaseBus(Bus* bus) {
  if (!iBuses.contains(bus)) return false;
  iBuses.removeElement(bus);
  return true;
}

std::unique_ptr<Bus> Network::takeOutBus(Bus* bus) {
  if (!iBuses.contains(bus)) return nullptr;
  bus->detachConnections();
  iBuses.removeElement(bus);
  return std::unique_ptr<Bus>(bus);
}

bool Network::removeConnection(Connection* connection) {
  ConnectionRefColl& list = connection->isMissing() ? iMissingConns : iConnections;
  auto it = std::find(list.begin(), list.end(), connection);
  if (it == list.end()) return false;
  if (Bus* bus = connection->iBus) {
    bus->removeConnection(connection);
    if (bus->connections().empty()) removeBus(bus);
  }
  for (Port* port : connection->iPorts) port->iConnection = nullptr;
  list.erase(it);
  delete connection;
  return true;
}

void Network::removeAllLogicalDisks() {
  // A disk whose key is held by another object is refused; it is passed over, not retried.
  const std::vector<LogicalDisk*> disks = iLogicalDisks.elements();
  for (LogicalDisk* disk : disks) removeLogicalDisk(disk);
}

void Network::removeMissingLogicalDisks() {
  for (LogicalDisk* disk : missingLogicalDisks()) removeLogicalDisk(disk);
}

void Network::removeHost(Host* host) {
  for (LogicalDisk* d : iLogicalDisks) d->removeAlias(host);
  for (PhysicalDisk* d : iPhysicalDisks) d->removeAlias(host);
  for (Controller* c : iControllers) c->removeHost(*host);
  // A removed host must not stay behind anywhere: missing devices keep per-host records too, and
  // any device may name it as its discovery host.
  for (LogicalDisk* d : missingLogicalDisks()) d->removeAlias(host);
  for (PhysicalDisk* d : missingPhysicalDisks()) d->removeAlias(host);
  for (Controller* c : missingControllers()) c->removeHost(*host);
  auto forget = [host](NetworkResource* r) {
    try {
      if (r->discoverHost() == host) r->setDiscoverHost(nullptr);
    } catch (const IException&) {
    }
  };
  for (PhysicalDisk* d : iPhysicalDisks) forget(d);
  for (LogicalDisk* d : iLogicalDisks) forget(d);
  for (Controller* d : iControllers) forget(d);
  for (UnknownDevice* d : iUnknowns) forget(d);
  for (Blank* d : iBlanks) forget(d);
  for (EmptyDevice* d : iEmpties) forget(d);
  for (Bus* b : iBuses) forget(b);
  for (Device* d : iMissingDevices) forget(d);
}

namespace {

// Where a device leaving one of this network's lists goes: out of the list at once, or, during a
// move of many, marked for the list's closing up; in a move of members the network does not hold
// yet, nowhere.
template <class T>
struct Leaving {
  KeyedColl<T>& list;
  Network::Leave way;

  bool takeOut(const ResourceId& key) const {
    switch (way) {
      case Network::Leave::atOnce:
        return list.removeKey(key);
      case Network::Leave::later:
        return list.markLeaving(key);
      case Network::Leave::unheld:
        break;
    }
    return true;
  }
  // The device taken out comes back, last in the list.
  void putBack(T* device, const ResourceId& key) const {
    if (way == Network::Leave::unheld) return;
    if (way == Network::Leave::later) list.removeKey(key);
    list.add(device);
  }
};

// One device into the target: missing devices into its missing list, present ones through the
// target's add for the kind. A device the target cannot take stays here.
template <class T, class Add>
bool migrateOne(T* device, Leaving<T> ours, Leaving<Device> ourMissing, KeyedColl<T>& theirList,
                KeyedColl<Device>& theirMissing, Network& target, Add add, const char* removeFailed,
                const char* addFailed) {
  const ResourceId key = device->resourceId();
  if (device->isMissing()) {
    if (theirMissing.containsKey(key)) {
      ITrace::write(addFailed);
      return false;
    }
    if (!ourMissing.takeOut(key)) {
      ITrace::write(removeFailed);
      return false;
    }
    const bool rc = theirMissing.add(device);
    device->setNetwork(&target);
    return rc;
  }
  if (theirList.containsKey(key)) {
    ITrace::write(addFailed);
    return false;
  }
  // A present device this network does not list still goes to the target.
  const bool removed = ours.takeOut(key);
  if (!removed) ITrace::write(removeFailed);
  try {
    const bool rc = add(device);
    device->setNetwork(&target);
    return rc;
  } catch (const IException&) {
    ITrace::write(addFailed);
    // Never lost between the two: it stays a member here.
    if (removed) ours.putBack(device, key);
    return false;
  }
}

}  // namespace

Network::Leave Network::leaveWay() const {
  if (iDepartures == nullptr) return Leave::atOnce;
  return iDepartures->iUnheld ? Leave::unheld : Leave::later;
}

bool Network::migratePhysicalDisk(PhysicalDisk* disk, Network& target) {
  return migrateOne(
      disk, {iPhysicalDisks, leaveWay()}, {iMissingDevices, leaveWay()},
      target.iPhysicalDisks, target.iMissingDevices, target,
      [&target](PhysicalDisk* d) { return target.addPhysicalDisk(d); },
      "Net::migratePhysicalDisk - could not remove pdisk from old net",
      "Net::migratePhysicalDisk - add PhysicalDisk failed");
}

bool Network::migrateLogicalDisk(LogicalDisk* disk, Network& target) {
  return migrateOne(
      disk, {iLogicalDisks, leaveWay()}, {iMissingDevices, leaveWay()},
      target.iLogicalDisks, target.iMissingDevices, target,
      [&target](LogicalDisk* d) { return target.addLogicalDisk(d); },
      "Net::migrateLogicalDisk - could not remove from old net",
      "Net::migrateLogicalDisk - add failed");
}

bool Network::migrateController(Controller* controller, Network& target) {
  return migrateOne(
      controller, {iControllers, leaveWay()}, {iMissingDevices, leaveWay()},
      target.iControllers, target.iMissingDevices, target,
      [&target](Controller* c) { return target.addController(c); },
      "Net::migrateController - could not remove from old net",
      "Net::migrateController - add failed");
}

bool Network::migrateUnknown(UnknownDevice* device, Network& target) {
  return migrateOne(
      device, {iUnknowns, leaveWay()}, {iMissingDevices, leaveWay()},
      target.iUnknowns, target.iMissingDevices, target,
      [&target](UnknownDevice* d) { return target.addUnknown(d); },
      "Net::migrateUnknown - could not remove from old net", "Net::migrateUnknown - add failed");
}

bool Network::migrateBlank(Blank* blank, Network& target) {
  return migrateOne(
      blank, {iBlanks, leaveWay()}, {iMissingDevices, leaveWay()},
      target.iBlanks, target.iMissingDevices, target,
      [&target](Blank* b) { return target.addBlank(b); },
      "Net::migrateBlank - could not remove from old net", "Net::migrateBlank - add failed");
}

bool Network::migrateEmpty(EmptyDevice* empty, Network& target) {
  return migrateOne(
      empty, {iEmpties, leaveWay()}, {iMissingDevices, leaveWay()},
      target.iEmpties, target.iMissingDevices, target,
      [&target](EmptyDevice* e) { return target.addEmpty(e); },
      "Net::migrateEmpty - could not remove from old net", "Net::migrateEmpty - add failed");
}

bool Network::migrateDevice(Device* device, Network& target) {
  if (isControllerClass(device->whatClassAmI()))
    return migrateController(static_cast<Controller*>(device), target);
  switch (device->whatClassAmI()) {
    case CT_PhysicalDisk:
      return migratePhysicalDisk(static_cast<PhysicalDisk*>(device), target);
    case CT_LogicalDisk:
      return migrateLogicalDisk(static_cast<LogicalDisk*>(device), target);
    case CT_UnknownDevice:
      return migrateUnknown(static_cast<UnknownDevice*>(device), target);
    case CT_Blank:
      return migrateBlank(static_cast<Blank*>(device), target);
    case CT_EmptyDevice:
      return migrateEmpty(static_cast<EmptyDevice*>(device), target);
    default:
      return false;
  }
}

bool Network::migrateConnection(Connection* connection, Network& target) {
  if (connection->isMissing()) {
    if (!Departures::takeOut(iDepartures, iMissingConns, connection)) {
      ITrace::write("Net::migrateConnection - could not remove from old net");
      return false;
    }
    target.iMissingConns.push_back(connection);
    connection->iNet = &target;
    return true;
  }
  const bool removed = Departures::takeOut(iDepartures, iConnections, connection);
  if (!removed) ITrace::write("Net::migrateConnection - could not remove from old net");
  try {
    const bool rc = target.addConnection(connection);
    connection->iNet = &target;
    return rc;
  } catch (const IException&) {
    ITrace::write("Net::migrateConnection - add failed");
    if (removed) Departures::putBack(iDepartures, iConnections, connection);
    return false;
  }
}

bool Network::migrateBus(Bus* bus, Network& target) {
  // The target takes the bus first: when it refuses, its assertion leaves with nothing moved.
  target.addBus(bus);
  iBuses.removeElement(bus);
  // Within a move of many buses the lists close up when it ends.
  std::optional<Departures> departures;
  if (iDepartures == nullptr) departures.emplace(*this, false);
  moveBusMembers(bus, target);
  return true;
}

void Network::moveBusMembers(Bus* bus, Network& target) {
  forEachReadingAhead(bus->devices(), [this, &target](PhysicalDevice* device) {
    switch (device->whatClassAmI()) {
      case CT_PhysicalDisk:
      case CT_IntController:
      case CT_UnknownDevice:
      case CT_Blank:
      case CT_EmptyDevice:
        migrateDevice(device, target);
        break;
      default:
        break;
    }
  });
  // A missing connection of the bus moves between the missing lists.
  forEachReadingAhead(bus->connections(), [this, &target](Connection* c) {
    try {
      migrateConnection(c, target);
    } catch (const IException&) {
    }
  });
}

namespace {

template <class T>
void checkFree(const KeyedColl<T>& ours, const KeyedColl<T>& theirs, const char* text) {
  for (T* member : ours) KOVRA_CHECK(!theirs.containsKey(member->resourceId()), text);
}

// An empty target whose lists would come out as ours takes them whole; each member still learns
// its network in the same order.
template <class T>
void moveAll(KeyedColl<T>& ours, KeyedColl<T>& theirs, Network* target, bool whole) {
  if (whole) {
    theirs.swap(ours);
    for (T* member : theirs) member->setNetwork(target);
    return;
  }
  for (T* member : ours) {
    theirs.add(member);
    member->setNetwork(target);
  }
  ours.clear();
}

template <class T>
bool emptyOrCurrent(const KeyedColl<T>& ours, const KeyedColl<T>& theirs) {
  return theirs.empty() && ours.keysCurrent();
}

}  // namespace

Network& Network::migrateNetwork(Network& target) {
  // A refused member would be left in both networks or in none: every list is checked before
  // anything moves.
  checkFree(iBuses, target.iBuses, "newNet.iBuses.add(bus)");
  checkFree(iPhysicalDisks, target.iPhysicalDisks, "newNet.iPhysicalDisks.add(pdisk)");
  checkFree(iControllers, target.iControllers, "newNet.iControllers.add(controller)");
  checkFree(iLogicalDisks, target.iLogicalDisks, "newNet.iLogicalDisks.add(ldisk)");
  checkFree(iUnknowns, target.iUnknowns, "newNet.iUnknowns.add(unknown)");
  checkFree(iEmpties, target.iEmpties, "newNet.iEmpties.add(empty)");
  checkFree(iBlanks, target.iBlanks, "newNet.iBlanks.add(blank)");
  checkFree(iMissingDevices, target.iMissingDevices, "newNet.iMissingDevices.add(device)");

  // A rebuild moves every member of a network into an empty one: the lists change hands whole
  // when adding the members one by one would give the same lists.
  const bool whole = target.iConnections.empty() && target.iMissingConns.empty() &&
                     emptyOrCurrent(iBuses, target.iBuses) &&
                     emptyOrCurrent(iPhysicalDisks, target.iPhysicalDisks) &&
                     emptyOrCurrent(iControllers, target.iControllers) &&
                     emptyOrCurrent(iLogicalDisks, target.iLogicalDisks) &&
                     emptyOrCurrent(iUnknowns, target.iUnknowns) &&
                     emptyOrCurrent(iEmpties, target.iEmpties) &&
                     emptyOrCurrent(iBlanks, target.iBlanks) &&
                     emptyOrCurrent(iMissingDevices, target.iMissingDevices);

  target.iConnections.insert(target.iConnections.end(), iConnections.begin(), iConnections.end());
  for (Connection* c : iConnections) c->iNet = &target;
  iConnections.clear();
  if (whole) {
    target.iBuses.swap(iBuses);
  } else {
    for (Bus* bus : iBuses) target.iBuses.add(bus);
  }
  for (Bus* bus : whole ? target.iBuses : iBuses) {
    try {
      bus->setNetwork(&target);
    } catch (const IException&) {
    }
  }
  iBuses.clear();
  moveAll(iPhysicalDisks, target.iPhysicalDisks, &target, whole);
  moveAll(iControllers, target.iControllers, &target, whole);
  moveAll(iLogicalDisks, target.iLogicalDisks, &target, whole);
  moveAll(iUnknowns, target.iUnknowns, &target, whole);
  moveAll(iEmpties, target.iEmpties, &target, whole);
  moveAll(iBlanks, target.iBlanks, &target, whole);
  target.iMissingConns.insert(target.iMissingConns.end(), iMissingConns.begin(),
                              iMissingConns.end());
  for (Connection* c : iMissingConns) c->iNet = &target;
  iMissingConns.clear();
  moveAll(iMissingDevices, target.iMissingDevices, &target, whole);
  return *this;
}

}  // namespace kovra
