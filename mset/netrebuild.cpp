// What a merge of discovery results does to the networks: the new objects taken into the model,
// the networks split again by the buses that share adapters, missing leftovers placed, and the
// recorded names given back. Window thread only.
#include <algorithm>

#include "discover/discres.h"
#include "model/blank.h"
#include "model/bus.h"
#include "model/check.h"
#include "model/connect.h"
#include "model/drawer.h"
#include "model/empty.h"
#include "model/intcont.h"
#include "model/logdisk.h"
#include "model/netid.h"
#include "model/network.h"
#include "model/physdisk.h"
#include "model/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// For each discovered object: the set's own object with its key, or the object itself when it
// is new; null (traced) when the set has none and the object is not new.
template <class T>
std::vector<std::pair<T*, T*>> repoint(const NetworkImages& set, const std::vector<T*>& discovered,
                                       ClassType expected, const char* wrongKind,
                                       const char* notAdded) {
  std::vector<std::pair<T*, T*>> out;
  for (T* item : discovered) {
    NetworkResource* own = set.find(item);
    T* kept = nullptr;
    if (own != nullptr) {
      if (own->whatClassAmI() != expected) ITrace::write(wrongKind);
      kept = dynamic_cast<T*>(own);
    } else if (item->isNew()) {
      kept = item;
    } else {
      ITrace::write(notAdded);
    }
    out.emplace_back(item, kept);
  }
  return out;
}

}  // namespace

void NetworkImages::migrateNew(DiscoverResults& r) {
  for (IntController* c : r.iAdapters) {
    if (!c->isNew()) continue;
    iDefaultNetwork->addController(c);
    iDiscoverLists.iNewDevices.add(c);
    for (auto [from, to] :
         repoint<LogicalDisk>(*this, c->logicalDisks().elements(), CT_LogicalDisk,
                              "NI::migrateNew - Horrible error, not a logical disk",
                              "NI::migrateNew - could not add the logicaldisk to the controller")) {
      if (from == to) continue;
      c->logicalDisks().removeElement(from);
      if (to != nullptr) c->addLogicalDisk(to);
    }
  }
  for (PhysicalDisk* p : r.iPhysicalDisks) {
    if (!p->isNew()) continue;
    iDefaultNetwork->addPhysicalDisk(p);
    iDiscoverLists.iNewDevices.add(p);
    for (auto [from, to] :
         repoint<LogicalDisk>(*this, p->logicalDisks().elements(), CT_LogicalDisk,
                              "NI::migrateNew - Horrible error, not a logical disk",
                              "NI::migrateNew - could not add the logicaldisk to the controller")) {
      if (from == to) continue;
      p->removeLogicalDisk(from);
      if (to == nullptr) continue;
      try {
        p->addLogicalDisk(to);
      } catch (const IException&) {
        ITrace::write("NI::migrateNew pdisk->addLogicalDisk threw");
      }
    }
  }
  for (LogicalDisk* l : r.iLogicalDisks) {
    if (!l->isNew()) continue;
    iDefaultNetwork->addLogicalDisk(l);
    for (auto [from, to] : repoint<PhysicalDisk>(
             *this, l->physicalDisks().elements(), CT_PhysicalDisk,
             "NI::migrateNew - Horrible error, not a physical disk",
             "NI::migrateNew - could not add the physicaldisk to the logicaldisk")) {
      if (from == to) continue;
      l->removePhysicalDisk(from);
      if (to != nullptr) l->addPhysicalDisk(to);
    }
    for (Controller* k : std::vector<Controller*>(l->controllers().elements())) {
      if (k->isNew()) continue;
      auto* own = dynamic_cast<Controller*>(find(k));
      if (own == nullptr) {
        ITrace::write(" Old Controller Not Found in MS !!! ");
        continue;
      }
      l->removeController(k);
      l->addController(own);
    }
  }
  for (UnknownDevice* u : r.iUnknowns.elements()) {
    if (!u->isNew()) continue;
    iDefaultNetwork->addUnknown(u);
    r.iUnknowns.removeElement(u);
    iDiscoverLists.iNewDevices.add(u);
  }
  for (SmartDrawer* s : r.iSmartDrawers) {
    if (!s->isNew()) continue;
    iDiscoverLists.iNewDevices.add(s);
    addSmartDrawer(s);
  }
  for (Blank* b : r.iBlanks) {
    if (!b->isNew()) continue;
    iDefaultNetwork->addBlank(b);
    iDiscoverLists.iNewDevices.add(b);
  }
  for (Connection* c : r.iConnections) {
    if (!c->isNew()) continue;
    iDefaultNetwork->addConnection(c);
    iDiscoverLists.iNewConnections.push_back(c);
    c->setUniqueId();
  }
}

NetworkImages& NetworkImages::resolveIntoNetworks() {
  std::vector<Bus*> buses = iDefaultNetwork->buses().elements();
  for (Bus* b : buses) b->updateDevices();
  std::erase_if(buses, [](Bus* b) { return b->controllers().empty(); });
  for (Bus* b : buses) {
    Network* net = nullptr;
    for (Network* candidate : iNetworks)
      if (candidate->buses().containsKey(b->resourceId())) net = candidate;
    if (net == nullptr) {
      net = new Network(*this);
      net->iName = iCounters.nextNetworkName();
      addToNetworks(net);
      try {
        iDefaultNetwork->migrateBus(b, *net);
      } catch (const IException&) {
      }
    }
    std::vector<Bus*> reach{b};
    while (!reach.empty()) {
      Bus* from = reach.back();
      reach.pop_back();
      for (PhysicalDevice* device : from->connectedControllers()) {
        auto* adapter = dynamic_cast<IntController*>(device);
        if (adapter == nullptr) continue;
        for (Bus* other : adapter->buses()) {
          if (net->buses().containsKey(other->resourceId())) continue;
          try {
            iDefaultNetwork->migrateBus(other, *net);
          } catch (const IException&) {
            continue;
          }
          reach.push_back(other);
        }
      }
    }
  }
  for (LogicalDisk* ld : std::vector<LogicalDisk*>(iDefaultNetwork->logicalDisks().elements())) {
    const std::vector<PhysicalDisk*> members = ld->physicalDisks().elements();
    if (!members.empty()) {
      PhysicalDisk* disk = members.front();
      for (PhysicalDisk* m : members)
        if (!m->isMissing()) {
          disk = m;
          break;
        }
      if (disk->network() != nullptr) {
        iDefaultNetwork->migrateLogicalDisk(ld, *disk->network());
      } else {
        ITrace::write("Resolving logdisks into networks - pdisk has null net!!");
      }
      continue;
    }
    ITrace::write("LogicalDisk does not contain a pdisk");
    try {
      if (ld->controllers().empty()) {
        ITrace::write("NI::resolveIntoNetworks - Unable to put logical disk in a network!!");
      } else if (Network* net = ld->controllers().elements().front()->network()) {
        iDefaultNetwork->migrateLogicalDisk(ld, *net);
      }
    } catch (const IException&) {
      ITrace::write("NI::resolveIntoNetworks - Unable to put logdisk in a network!!");
    }
  }
  return *this;
}

}  // namespace kovra

namespace kovra {

namespace {

// Moves a device of a missing group into the target network by its class.
void migrateByClass(Network& from, Device* device, Network& target) {
  switch (static_cast<int>(device->whatClassAmI())) {
    case CT_PhysicalDisk: {
      auto* disk = static_cast<PhysicalDisk*>(device);
      from.migratePhysicalDisk(disk, target);
      for (LogicalDisk* ld : std::vector<LogicalDisk*>(disk->logicalDisks().elements()))
        if (ld->network() != &target && ld->network() != nullptr)
          ld->network()->migrateLogicalDisk(ld, target);
      break;
    }
    case CT_LogicalDisk:
      from.migrateLogicalDisk(static_cast<LogicalDisk*>(device), target);
      break;
    case 8:
    case 9:
    case 10:
      from.migrateController(dynamic_cast<Controller*>(device), target);
      break;
    case CT_UnknownDevice:
      from.migrateUnknown(static_cast<UnknownDevice*>(device), target);
      break;
    case CT_Blank:
      from.migrateBlank(static_cast<Blank*>(device), target);
      break;
    case CT_EmptyDevice:
      from.migrateEmpty(static_cast<EmptyDevice*>(device), target);
      break;
    default:
      KOVRA_CHECK(false, "false");
  }
}

template <class T>
void addOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

void NetworkImages::processMissing() {
  Network& d = *iDefaultNetwork;
  ITrace::write("processMissing() is starting with " +
                std::to_string(d.missingConnections().size()) + " missing connection(s).");
  // One group at a time; the default network's missing connections shrink with every group.
  while (!d.missingConnections().empty()) {
    ConnectionRefColl work = d.missingConnections();
    for (Connection* c : work) c->clearMark();
    for (Device* device : d.missingDevices()) device->clearMark();
    for (Network* net : iNetworks) net->clearMarks();

    std::vector<Connection*> group;
    std::vector<Device*> devices;
    std::vector<Network*> touched;
    std::vector<Connection*> pending;
    Connection* c0 = work.front();
    c0->setMark();
    std::erase(work, c0);
    addOnce(group, c0);
    PhysicalDevice* l0 = c0->leftDevice();
    if (l0 != nullptr) l0->clearMark();

    PhysicalDevice* x = c0->rightDevice();
    Connection* via = c0;
    while (true) {
      bool go = x != nullptr;
      if (go && x->network() != nullptr && x->network() != &d) {
        addOnce(touched, x->network());
        x->setMark();
        go = false;
      }
      if (go && x->isMarked()) go = false;
      if (go) {
        x->setMark();
        addOnce(devices, static_cast<Device*>(x));
        ConnectionRefColl others;
        for (Connection* c : x->getAllOtherConnections(via))
          if (!c->isMarked()) others.push_back(c);
        if (others.empty()) {
          go = false;
        } else {
          Connection* next = others.front();
          next->setMark();
          for (std::size_t i = 1; i < others.size(); ++i) {
            addOnce(pending, others[i]);
            if (others[i]->isMissing()) {
              addOnce(group, others[i]);
              std::erase(work, others[i]);
            }
          }
          if (next->isMissing()) {
            addOnce(group, next);
            std::erase(work, next);
          }
          x = next->otherDevice(x);
          via = next;
          continue;
        }
      }
      if (!pending.empty()) {
        Connection* p = pending.front();
        pending.erase(pending.begin());
        PhysicalDevice* left = p->leftDevice();
        x = left != nullptr && !left->isMarked() ? left : p->rightDevice();
        via = p;
        continue;
      }
      if (l0 != nullptr && !l0->isMarked()) {
        x = l0;
        via = c0;
        continue;
      }
      break;
    }

    Network* target;
    if (!touched.empty()) {
      target = touched.front();
    } else {
      target = new Network(*this);
      target->iName = iCounters.nextNetworkName();
      addToNetworks(target);
    }
    for (Device* device : devices)
      if (device->network() == &d) migrateByClass(d, device, *target);
    for (Connection* c : group) d.migrateConnection(c, *target);
    for (std::size_t i = 1; i < touched.size(); ++i) {
      if (touched[i] == target) continue;
      touched[i]->migrateNetwork(*target);
      removeFromNetworks(touched[i]->name());
      delete touched[i];
    }
    if (work.empty()) break;
  }
  for (LogicalDisk* ld : std::vector<LogicalDisk*>(d.logicalDisks().elements())) {
    if (ld->controllers().empty() || ld->controllers().elements().front()->network() == nullptr) {
      ITrace::write("NI::processMissing - Unable to put logical disk in a network!!");
      continue;
    }
    d.migrateLogicalDisk(ld, *ld->controllers().elements().front()->network());
  }
  for (Device* device : std::vector<Device*>(d.missingDevices().elements())) {
    if (device->whatClassAmI() != CT_LogicalDisk) continue;
    auto* ld = static_cast<LogicalDisk*>(device);
    if (ld->controllers().empty() || ld->controllers().elements().front()->network() == nullptr) {
      ITrace::write("NI::processMissing - Unable to put missing logical disk in a network!!");
      continue;
    }
    d.migrateLogicalDisk(ld, *ld->controllers().elements().front()->network());
  }
}

void NetworkImages::resolveNetworkNames(const NetworkIDCollection& recorded) {
  try {
    for (const NetworkID& r : recorded)
      for (Network* net : iNetworks)
        if (net->name() == r.iName) net->setName(iCounters.nextNetworkName());
    StringColl used;
    std::vector<Network*> putBack, mergedAway;
    for (const NetworkID& r : recorded) {
      for (Network* net : iNetworks) {
        if (net == iDefaultNetwork || r.iNetwork == nullptr) continue;
        if (std::find(used.begin(), used.end(), net->name()) != used.end()) continue;
        if (!r.sameAdapters(*net)) continue;
        net->migrateNetwork(*r.iNetwork);
        putBack.push_back(r.iNetwork);
        mergedAway.push_back(net);
        net->setDescription(r.iDescription);
        net->setName(r.iName);
        used.push_back(r.iName);
        break;
      }
    }
    for (Network* net : mergedAway) removeFromNetworks(net->name());
    for (Network* net : putBack) addToNetworks(net);
    for (Network* net : mergedAway) delete net;
    auto unused = [&](const Network* net) {
      return net != iDefaultNetwork &&
             std::find(used.begin(), used.end(), net->name()) == used.end();
    };
    for (const NetworkID& r : recorded) {
      Network* only = nullptr;
      int count = 0;
      for (Network* net : iNetworks)
        if (unused(net) && r.adaptersContain(*net)) {
          if (count++ == 0) only = net;
        }
      if (count == 1) {
        only->setName(r.iName);
        only->setDescription(r.iDescription);
        used.push_back(r.iName);
      }
    }
    for (bool again = true; again;) {
      again = false;
      for (Network* net : iNetworks) {
        if (!unused(net)) continue;
        const NetworkID* only = nullptr;
        int count = 0;
        for (const NetworkID& r : recorded)
          if (r.adaptersWithin(*net)) {
            if (count++ == 0) only = &r;
          }
        if (count == 1) {
          net->setDescription(only->iDescription);
          net->setName(only->iName);
          used.push_back(only->iName);
          again = true;
          break;
        }
      }
    }
  } catch (const std::exception&) {
    ITrace::write("AN ERROR OCCURRED DURING resolveNetworkNames() - NOT ALL NAMES UPDATED");
  }
}

void NetworkImages::fixupNetworkNames(const NetworkIDCollection& recorded) {
  ITrace::write("NetworkImages::fixupNetworkNames entry");
  std::vector<Network*> unnamed;
  for (Network* net : iNetworks) {
    if (net == iDefaultNetwork) continue;
    bool recordedName = false;
    for (const NetworkID& r : recorded)
      if (r.iName == net->name()) recordedName = true;
    if (!recordedName) unnamed.push_back(net);
  }
  for (Network* net : unnamed) net->setName(iCounters.nextNetworkName());
  ITrace::write("NetworkImages::fixupNetworkNames exit");
}

}  // namespace kovra
