// Missing devices after a rebuild: what discovery no longer finds is left in the default network;
// each group of it, connected through missing connections, joins the network it touches, or a
// network of its own.
#include <algorithm>
#include <deque>
#include <unordered_set>

#include "model/drawer/blank.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/drawer/empty.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// An ordered list that holds each element once.
template <class T>
class OnceList {
 public:
  bool add(T element) {
    if (!iSeen.insert(element).second) return false;
    iItems.push_back(element);
    return true;
  }
  bool contains(T element) const { return iSeen.count(element) != 0; }
  const std::vector<T>& items() const { return iItems; }

 private:
  std::vector<T> iItems;
  std::unordered_set<T> iSeen;
};

// The group of devices, connections and networks reached from one missing connection.
struct MissingGroup {
  OnceList<Connection*> connections;
  OnceList<PhysicalDevice*> devices;
  OnceList<Network*> networks;
};

}  // namespace

bool NetworkImages::containsConnection(const ConnectionRefColl& connections,
                                       const Connection* connection) {
  return std::find(connections.begin(), connections.end(), connection) != connections.end();
}

void NetworkImages::clearMarks() {
  for (Network* net : iNetworks) net->clearMarks();
}

void NetworkImages::processMissing() {
  Network& d = *iDefaultNetwork;
  // One group per pass; a pass that places nothing ends the walk rather than repeating it.
  for (;;) {
    const std::size_t missing = d.missingConnections().size();
    ITrace::write("processMissing() is starting with " + std::to_string(missing) +
                  " missing connection(s).");
    if (missing == 0) break;
    placeMissingGroup();
    const std::size_t left = d.missingConnections().size();
    if (left == 0 || left >= missing) break;
  }
  const std::vector<LogicalDisk*> disks = d.logicalDisks().elements();
  for (LogicalDisk* disk : disks)
    placeWithController(disk, "NI::processMissing - Unable to put logical disk in a network!!");
  for (LogicalDisk* disk : d.missingLogicalDisks())
    placeWithController(disk,
                        "NI::processMissing - Unable to put missing logical disk in a network!!");
}

void NetworkImages::placeWithController(LogicalDisk* disk, const char* failure) {
  if (disk->controllers().empty()) {
    ITrace::write(failure);
    return;
  }
  Network* target = disk->controllers().at(1)->network();
  if (target != nullptr && target != disk->network())
    disk->network()->migrateLogicalDisk(disk, *target);
}

void NetworkImages::placeMissingGroup() {
  Network& d = *iDefaultNetwork;
  const ConnectionRefColl missing = d.missingConnections();
  std::unordered_set<Connection*> work(missing.begin(), missing.end());
  for (Connection* c : missing) c->clearMark();
  for (Device* device : d.missingDevices()) device->clearMark();
  clearMarks();

  MissingGroup group;
  Connection* first = missing.front();
  first->setMark();
  work.erase(first);
  group.connections.add(first);
  PhysicalDevice* firstLeft = first->leftDevice();
  firstLeft->clearMark();
  std::deque<Connection*> pending;
  auto keepMissing = [&](Connection* c) {
    if (!c->isMissing()) return;
    group.connections.add(c);
    work.erase(c);
  };

  PhysicalDevice* at = first->rightDevice();
  Connection* by = first;
  for (;;) {
    bool branchEnded = true;
    if (at == nullptr) {
    } else if (at->network() != nullptr && at->network() != &d) {
      group.networks.add(at->network());
      at->setMark();
    } else if (!at->isMarked()) {
      at->setMark();
      group.devices.add(at);
      ConnectionRefColl others = at->getAllOtherConnections(by);
      if (!others.empty()) {
        Connection* onward = others.front();
        onward->setMark();
        for (std::size_t i = 1; i < others.size(); ++i) {
          if (std::find(pending.begin(), pending.end(), others[i]) == pending.end())
            pending.push_back(others[i]);
          keepMissing(others[i]);
        }
        keepMissing(onward);
        at = onward->otherDevice(at);
        by = onward;
        branchEnded = false;
      }
    }
    if (!branchEnded) continue;
    if (!pending.empty()) {
      by = pending.front();
      pending.pop_front();
      at = by->leftDevice()->isMarked() ? by->rightDevice() : by->leftDevice();
    } else if (!firstLeft->isMarked()) {
      at = firstLeft;
      by = first;
    } else {
      break;
    }
  }
  placeGroup(group.devices.items(), group.connections.items(), group.networks.items());
}

void NetworkImages::placeGroup(const std::vector<PhysicalDevice*>& devices,
                               const ConnectionRefColl& connections,
                               const std::vector<Network*>& touched) {
  Network* target = nullptr;
  if (touched.empty()) {
    target = new Network(*this);
    target->setName(iCounters.nextNetworkName());
    addToNetworks(target);
  } else {
    target = touched.front();
  }
  for (PhysicalDevice* device : devices) moveDevice(device, *target);
  for (Connection* c : connections)
    if (c->network() != target) c->network()->migrateConnection(c, *target);
  for (std::size_t i = 1; i < touched.size(); ++i) {
    Network* other = touched[i];
    if (other == target) continue;
    other->migrateNetwork(*target);
    removeFromNetworks(other->name());
    std::erase(iMonitorList, other);
    delete other;
  }
}

void NetworkImages::moveDevice(PhysicalDevice* device, Network& target) {
  Network* from = device->network();
  if (from == nullptr || from == &target) return;
  switch (static_cast<std::uint8_t>(device->whatClassAmI())) {
    case CT_PhysicalDisk: {
      auto* disk = static_cast<PhysicalDisk*>(device);
      from->migratePhysicalDisk(disk, target);
      for (LogicalDisk* logical : disk->logicalDisks().elements())
        if (logical->network() && logical->network() != &target)
          logical->network()->migrateLogicalDisk(logical, target);
      break;
    }
    case CT_IntController:
    case 9:
    case 10:
      from->migrateController(static_cast<Controller*>(device), target);
      break;
    case CT_UnknownDevice:
      from->migrateUnknown(static_cast<UnknownDevice*>(device), target);
      break;
    case CT_Blank:
      from->migrateBlank(static_cast<Blank*>(device), target);
      break;
    case CT_EmptyDevice:
      from->migrateEmpty(static_cast<EmptyDevice*>(device), target);
      break;
    default:
      KOVRA_CHECK(false, "false");
  }
}

}  // namespace kovra
