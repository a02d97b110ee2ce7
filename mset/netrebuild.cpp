// What a merge of discovery results takes into the model: the new objects, tied to the set's own
// objects instead of the duplicates that discovery built. Window thread only.
#include <algorithm>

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
#include "model/network/netid.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/readahead.h"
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

void NetworkImages::takeDiscoveredHosts(DiscoverResults& r) {
  if (!r.iHostIds.empty()) {
    for (const auto& [host, id] : r.iHostIds) {
      if (!iHosts.contains(host)) continue;
      host->setResourceId(id);
      for (IntController* adapter : host->controllers()) adapter->hosts().refreshKeys();
    }
    // The run's adapters listed those hosts under the identifiers they had.
    for (IntController* adapter : r.iAdapters) adapter->hosts().refreshKeys();
  }
  for (const std::string& domain : r.iDomains) addDomain(domain);
  r.iDomains.clear();
  for (Host* host : r.iNamedHosts) adoptHost(host);
  for (Host* host : r.iMadeHosts)
    if (!iHosts.contains(host)) iRefusedHosts.push_back(host);  // merged objects may name it
  r.iMadeHosts.clear();
  for (auto& [host, values] : r.iHostValues) {
    if (!iHosts.contains(host)) continue;
    host->traceAttributes(std::move(values));
    host->identifyRule();
  }
  r.iHostValues.clear();
}

void NetworkImages::dropUnplacedCables(DiscoverResults& r) {
  const auto dies = [&r](const PhysicalDevice* end) {
    return end != nullptr && !end->isNew() && r.iDevices.find(end->resourceId()) == end;
  };
  for (Connection* c : ConnectionRefColl(r.iConnections)) {
    if (!c->isNew() || !(dies(c->leftDevice()) || dies(c->rightDevice()))) continue;
    const auto id = [](const PhysicalDevice* end) {
      return end != nullptr ? end->resourceId().asString() : std::string("none");
    };
    ITrace::write(
        "NI::dropUnplacedCables - a discovered cable found no free port on the set's device: " +
        id(c->leftDevice()) + " - " + id(c->rightDevice()));
    if (c->iBus != nullptr) c->iBus->removeConnection(c);
    std::erase(r.iConnections, c);
    for (Port* p : std::vector<Port*>(c->iPorts)) c->removePort(p);
    delete c;
  }
}

void NetworkImages::migrateNew(DiscoverResults& r) { migrateNew(r, nullptr); }

void NetworkImages::migrateNew(DiscoverResults& r, Arrivals* heldBack) {
  Network& d = *iDefaultNetwork;
  // Each walk below reads objects discovery made on many threads, long since out of the caches
  // on a large site: the walks read ahead.
  forEachReadingAhead(r.iAdapters, [&](IntController* c) {
    if (!c->isNew()) return;
    if (heldBack != nullptr)
      heldBack->adapters.push_back(c);
    else
      d.addController(c);
    // Its hosts list it only from now on: discovery left their lists alone (the merge journal
    // puts them back when the merge fails).
    for (Host* host : std::vector<Host*>(c->hosts().elements())) host->addController(c);
    iDiscoverLists.iNewDevices.push_back(c);
    for (auto [from, to] :
         repoint<LogicalDisk>(*this, c->logicalDisks().elements(), CT_LogicalDisk,
                              "NI::migrateNew - Horrible error, not a logical disk",
                              "NI::migrateNew - could not add the logicaldisk to the controller")) {
      if (from == to) continue;
      c->logicalDisks().removeElement(from);
      if (to != nullptr) c->addLogicalDisk(to);
    }
  });
  forEachReadingAhead(r.iPhysicalDisks, [&](PhysicalDisk* p) {
    if (!p->isNew()) return;
    if (heldBack != nullptr)
      heldBack->disks.push_back(p);
    else
      d.addPhysicalDisk(p);
    iDiscoverLists.iNewDevices.push_back(p);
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
  });
  forEachReadingAhead(r.iLogicalDisks, [&](LogicalDisk* l) {
    if (!l->isNew()) return;
    d.addLogicalDisk(l);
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
  });
  for (UnknownDevice* u : r.iUnknowns.elements()) {
    if (!u->isNew()) continue;
    if (heldBack != nullptr)
      heldBack->unknowns.push_back(u);
    else
      d.addUnknown(u);
    r.iUnknowns.removeElement(u);
    iDiscoverLists.iNewDevices.push_back(u);
  }
  for (SmartDrawer* s : r.iSmartDrawers) {
    if (!s->isNew()) continue;
    iDiscoverLists.iNewDevices.push_back(s);
    addSmartDrawer(s);
  }
  for (Blank* b : r.iBlanks) {
    if (!b->isNew()) continue;
    if (heldBack != nullptr)
      heldBack->blanks.push_back(b);
    else
      d.addBlank(b);
    iDiscoverLists.iNewDevices.push_back(b);
  }
  dropUnplacedCables(r);
  forEachReadingAhead(r.iConnections, [&](Connection* c) {
    if (!c->isNew()) return;
    if (heldBack != nullptr)
      heldBack->connections.push_back(c);
    else
      d.addConnection(c);
    iDiscoverLists.iNewConnections.push_back(c);
    c->setUniqueId(iCounters);
  });
}

}  // namespace kovra
