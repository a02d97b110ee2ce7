// Processing discovery results on the window thread: the first discovery of an empty set, the
// merge into an existing model, and the closing steps that end every discovery.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <unordered_set>

#include "core/eventlog.h"
#include "model/check.h"
#include "model/discres.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/network/hostbus.h"
#include "model/network/netid.h"
#include "model/network/network.h"
#include "model/network/port.h"
#include "mset/mergejrnl.h"
#include "mset/netimage.h"
#include "mset/progress.h"
#include "platform/background.h"
#include "platform/exception.h"
#include "platform/readahead.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint8_t kDiscoveryError = 12;

// Every network rolls its state up, `first` done on it just before; the set tells its observers
// once when some state text is not the one recorded before the rebuild (or there was no record).
template <class First>
bool rollUp(const std::vector<Network*>& networks, const NetworkIDCollection& recorded,
            First first) {
  const RecordsByAdapters records(recorded);
  bool changed = false;
  for (Network* net : networks) {
    const NetworkID* record = records.find(*net);
    const std::string before = record != nullptr ? record->iStateText : std::string();
    first(*net);
    net->rollUpState();
    if (net->state().detailText() != before) changed = true;
  }
  return changed;
}

// The thread that does what a merge leaves for later, in the order given: work on memory that
// nothing of the set refers to, which the window need not wait for.
BackgroundJobs& afterMerges() {
  static BackgroundJobs* const jobs = new BackgroundJobs(1);
  return *jobs;
}

// The run's result set and its many threads' allocations are freed by now, but the allocator
// keeps what each thread's arena held: given back, or every rediscovery leaves its share. On a
// large site that takes most of a second. A request made while one waits is the same request;
// one made while a trim runs asks for another after it, which finds what was freed since.
void giveBackFreedMemory() {
  static std::atomic<bool> waiting{false};
  if (waiting.exchange(true)) return;
  afterMerges().run([] {
    waiting = false;
    ::malloc_trim(0);
  });
}

bool rollUp(const std::vector<Network*>& networks, const NetworkIDCollection& recorded) {
  return rollUp(networks, recorded, [](Network&) {});
}

// The networks as discovery formed them take their rules and their loops' rules, as a set
// read from a file does: a discovered set and the same set saved and read back name the same
// types.
void identifyRules(const std::vector<Network*>& networks) {
  for (Network* net : networks) {
    for (Bus* bus : net->buses()) bus->setRule(true);
    net->identifyRule();
  }
}

}  // namespace

// A merge's steps as the set's merge progress hears them: none done as it begins, then done of a
// total fixed as it begins, then the end, done equal to total, when it is over, however it
// ended. merging() holds meanwhile. Each step counts about as much as it takes on a large set:
// in a rediscovery each network compared counts one, twice over, the journal and the deletion of
// the results as many as there are networks each, and each other step, which walks the whole set,
// a quarter of that; in a first discovery every step counts one.
class MergeSteps {
 public:
  enum Kind { first, rediscovery };
  // The steps of a merge into a set of that many networks.
  MergeSteps(NetworkImages& set, const std::function<void(std::size_t, std::size_t)>& sink,
             Kind kind, std::size_t networks)
      : iSet(set),
        iSink(sink),
        iEach(kind == first ? 1 : std::max<std::size_t>(1, networks)),
        iWhole(kind == first ? 1 : std::max<std::size_t>(1, networks / 4)),
        iTotal(kind == first ? kFirstWholeSteps + 1
                             : 2 * iEach + 2 * networks + kWholeSteps * iWhole + 1) {
    iSet.iMerging = true;
    tell(0);  // the step begins: the window times it from here
  }
  MergeSteps(const MergeSteps&) = delete;
  MergeSteps& operator=(const MergeSteps&) = delete;
  ~MergeSteps() {
    iSet.iMerging = false;
    tell(iTotal);
  }
  // A network compared.
  void network() { advance(1); }
  // The journal of a rediscovery, recorded.
  void journal() { advance(iEach); }
  // The results of a rediscovery, deleted.
  void resultsDropped() { advance(iEach); }
  // Another step over the whole set.
  void whole() { advance(iWhole); }
  // So much of the journal, or of the deletion of the results, done: told only where the count
  // moves, and short of the step's end, which journal() or resultsDropped() tells.
  void partOfJournal(std::size_t done, std::size_t total) { part(iEach, done, total); }
  void partOfDropping(std::size_t done, std::size_t total) { part(iEach, done, total); }

 private:
  // The steps over the whole set besides the journal, the networks compared and the results
  // deleted: of a first discovery's merge and of a rediscovery's.
  static constexpr std::size_t kFirstWholeSteps = 7;
  static constexpr std::size_t kWholeSteps = 8;

  void part(std::size_t step, std::size_t done, std::size_t total) {
    if (total == 0) return;
    const std::size_t at = iDone + (step - 1) * std::min(done, total) / total;
    if (at > iTold && at < iTotal) tell(at);
  }
  // The last is told by the end alone.
  void advance(std::size_t count) {
    const std::size_t done = std::min(iDone + count, iTotal - 1);
    if (done == iDone) return;
    iDone = done;
    tell(iDone);
  }
  // A sink that fails shows nothing more, and the merge goes on.
  void tell(std::size_t done) {
    iTold = done;
    try {
      if (iSink) iSink(done, iTotal);
    } catch (...) {
      ITrace::write("NetworkImages: the merge's progress could not be shown");
    }
  }

  NetworkImages& iSet;  // merging() from the start until just before the end is told
  const std::function<void(std::size_t, std::size_t)>& iSink;
  const std::size_t iEach, iWhole, iTotal;
  std::size_t iDone = 0;
  std::size_t iTold = 0;  // the count last told
};

bool NetworkImages::defaultNetworkEmpty(bool countBlanks) const {
  const Network* d = iDefaultNetwork;
  if (d == nullptr) return true;
  bool empty = d->physicalDisks().empty() && d->logicalDisks().empty() &&
               d->controllers().empty() && d->unknowns().empty() && d->connections().empty() &&
               d->missingDevices().empty() && d->missingConnections().empty();
  if (countBlanks) empty = empty && d->blanks().empty() && d->empties().empty();
  return empty;
}

DiscoverLists NetworkImages::processDiscoverResults() {
  const bool first = iNetworks.size() == (defaultNetworkEmpty(true) ? 1u : 0u);
  if (first) return processFirstDiscovery();
  Progress started(PK_ProcessingStarted);
  progress(&started);
  iDiscoverLists.clear();
  DiscoverResults* results = firstPendingResults();
  try {
    MergeSteps steps(*this, iMergeProgress, MergeSteps::rediscovery, iNetworks.size());
    if (results != nullptr) {
      mergeResults(*results, steps);
      steps.whole();  // its journal, which a large site's merge takes a while to free, is gone
    }
  } catch (const std::exception& e) {
    mergeFailed("NetworkImages::processDiscoverResults", e, results);
  }
  freeDroppedResults();
  giveBackFreedMemory();
  closeDiscovery(results != nullptr && mergeFailure().empty());
  return iDiscoverLists;
}

DiscoverLists NetworkImages::processFirstDiscovery() {
  Progress started(PK_ProcessingStarted);
  progress(&started);
  iDiscoverLists.clear();
  DiscoverResults* results = firstPendingResults();
  try {
    MergeSteps steps(*this, iMergeProgress, MergeSteps::first, iNetworks.size());
    if (results != nullptr) firstDiscovery(*results, steps);
  } catch (const std::exception& e) {
    mergeFailed("NetworkImages::processFirstDiscovery", e, results);
  }
  closeDiscovery(results != nullptr && mergeFailure().empty());
  return iDiscoverLists;
}

void NetworkImages::mergeFailed(const char* where, const std::exception& failure,
                                DiscoverResults* results) {
  ITrace::write(std::string(where) + ": the merge failed: " + failure.what());
  {
    std::lock_guard<std::mutex> lock(iStatusLock);
    iMergeFailure = strip(failure.what());
    if (iMergeFailure.empty()) iMergeFailure = "?";
  }
  dropPending(results);
}

// The merged (or failed) result set leaves the queue and is deleted; what stays marked new
// belongs to the model by now and survives it.
void NetworkImages::dropFirstPending(const WorkProgress& progress) {
  DiscoverResults* results = nullptr;
  {
    std::lock_guard<std::mutex> lock(iPendingLock);
    if (iPendingResults.empty()) return;
    results = iPendingResults.front();
    iPendingResults.pop_front();
  }
  if (progress) {
    results->deleteOwned(progress, true);
    // What is left is most of the run's memory: its physical disks and the result set's own lists.
    // Freed while the merge goes on, they would take the allocator from it.
    iDroppedResults.push_back(results);
    return;
  }
  delete results;
}

void NetworkImages::freeDroppedResults() {
  for (DiscoverResults* results : iDroppedResults) afterMerges().run([results] { delete results; });
  iDroppedResults.clear();
}

// A failed merge may have dropped its result set already: only that one may go, never the next.
void NetworkImages::dropPending(DiscoverResults* results) {
  {
    std::lock_guard<std::mutex> lock(iPendingLock);
    auto it = std::find(iPendingResults.begin(), iPendingResults.end(), results);
    if (it == iPendingResults.end()) return;
    iPendingResults.erase(it);
  }
  delete results;
}

void NetworkImages::firstDiscovery(DiscoverResults& r, MergeSteps& steps) {
  takeDiscoveredHosts(r);
  prepareDiscoveredDrawers(r);
  dropUnusedBuses(r);
  steps.whole();
  // The default network holds nothing yet (or this would not be the first discovery): what the
  // adapters' networks take goes to them straight from the results.
  Arrivals arrivals;
  migrateNew(r, &arrivals);
  for (Bus* bus : r.iBuses) iDefaultNetwork->addBus(bus);
  steps.whole();
  const NetworkIDCollection recorded;  // only the default network, which is never recorded
  iNetworks.clear();
  resolveIntoNetworks(false, &arrivals);
  steps.whole();
  for (Network* net : iNetworks) iDiscoverLists.iNewNetworks.push_back(net);
  const Network* d = iDefaultNetwork;
  if (!d->physicalDisks().empty() || !d->logicalDisks().empty() || !d->controllers().empty() ||
      !d->unknowns().empty() || !d->connections().empty())
    iDiscoverLists.iNewNetworks.push_back(iDefaultNetwork);
  addToNetworks(iDefaultNetwork);
  steps.whole();
  identifyRules(iNetworks);
  steps.whole();
  dropFirstPending();
  steps.whole();
  // The rest goes network by network, while each one's members are still in the caches: on a
  // large site a walk of every network for each step would read every member from memory again.
  // Its cables learn their types from their ends (no rule reads a cable's type), its changes are
  // acknowledged, and its state rolls up. A roll-up reads the enclosures' states: theirs and the
  // hosts' are acknowledged first.
  clearHostAndDrawerChanges();
  steps.whole();
  const bool changed = rollUp(iNetworks, recorded, [](Network& net) {
    forEachReadingAhead(net.connections(), [](Connection* c) { c->updateType(); });
    net.clearChanges();
  });
  if (changed) notifyObservers(networkChangedId);
}

void NetworkImages::mergeResults(DiscoverResults& r, MergeSteps& steps) {
  // Everything the merge may change is recorded first: a merge that fails leaves the set as it
  // was before it began. What it logs meanwhile waits until it has succeeded: an undone merge
  // logs, and forwards, no change that was undone.
  eventLog::Hold changesLogged;
  MergeJournal journal(
      *this, [&steps](std::size_t done, std::size_t total) { steps.partOfJournal(done, total); });
  steps.journal();
  const NetworkIDCollection original = recordNetworkIds();
  const std::vector<Network*> networksBefore = iNetworks;
  NetworkIDCollection recorded;
  bool resultsDropped = false;
  // On failure every network is emptied into the default one, the journal puts the recorded
  // objects back and removes what the merge brought, and the networks are formed again as
  // before, taking back their names. Where that fails too, the set keeps at least its default
  // network.
  auto undo = [&] {
    iDiscoverLists.clear();
    std::vector<Network*> emptied;
    try {
      for (Network* net : std::vector<Network*>(iNetworks)) {
        if (net == iDefaultNetwork) continue;
        net->migrateNetwork(*iDefaultNetwork);
        emptied.push_back(net);
      }
      iNetworks.clear();
      journal.restore(*iDefaultNetwork, resultsDropped ? nullptr : &r);
      journal.restoreHosts(resultsDropped ? nullptr : &r);
      // Nothing of the result set stays in the model: unmarked, all it holds goes with it.
      if (!resultsDropped) r.clearAllChanges();
      resolveIntoNetworks();
      addToNetworks(iDefaultNetwork);
      processMissing();
      resolveNetworkNames(original);
      fixupNetworkNames(original);
      journal.restoreCounters();
      // The networks in their order before the merge; any other after them.
      auto rank = [&networksBefore](const Network* net) {
        return std::find(networksBefore.begin(), networksBefore.end(), net) -
               networksBefore.begin();
      };
      iNetworks.stableSort(
          [&rank](const Network* a, const Network* b) { return rank(a) < rank(b); });
      rollUp(iNetworks, original);
    } catch (const std::exception& e) {
      ITrace::write(std::string("NetworkImages::mergeResults - the set could not be put back: ") +
                    e.what());
    }
    keepInSet(iDefaultNetwork);
    // Networks the merge made and the undo emptied are no one's.
    for (Network* net : emptied) {
      if (std::find(networksBefore.begin(), networksBefore.end(), net) != networksBefore.end())
        continue;
      if (std::find(iNetworks.begin(), iNetworks.end(), net) != iNetworks.end()) continue;
      std::erase(iMonitorList, net);
      delete net;
    }
  };
  try {
    takeDiscoveredHosts(r);
    prepareDiscoveredDrawers(r);
    dropUnusedBuses(r);
    const bool wasEmpty = defaultNetworkEmpty(false);
    confirmLostAdapters(r);
    steps.whole();
    compareWithDiscovery(r, steps);
    if (!allConnectionsConfirmed())
      eventLog::instance().add(LoggedEvent(kDiscoveryError, resourceText(12079), std::string()));
    for (Network* net : iNetworks) {
      if (net == iDefaultNetwork) continue;
      const bool controllers = !net->controllers().empty();
      const bool missingController = !net->missingDevices().empty() &&
                                     isControllerClass(net->missingDevices().at(1)->whatClassAmI());
      if (controllers || missingController) recorded.emplace_back(*net);
    }
    migrateNew(r);
    steps.whole();
    for (Network* net : std::vector<Network*>(iNetworks))
      if (net != iDefaultNetwork) net->migrateNetwork(*iDefaultNetwork);
    iNetworks.clear();
    journal.retireBuses(*iDefaultNetwork);
    steps.whole();
    rebuildBuses(r);
    for (Connection* c : r.iConnections) c->updateType();
    steps.whole();
    // A large site's results take seconds to go.
    dropFirstPending(
        [&steps](std::size_t done, std::size_t total) { steps.partOfDropping(done, total); });
    resultsDropped = true;
    steps.resultsDropped();
    resolveIntoNetworks();
    addToNetworks(iDefaultNetwork);
    steps.whole();
    processMissing();
    resolveNetworkNames(recorded);
    steps.whole();
    for (Network* net : iNetworks) {
      if (net == iDefaultNetwork) continue;
      if (net->isUnrecorded(recorded)) iDiscoverLists.iNewNetworks.push_back(net);
    }
    if (wasEmpty && !defaultNetworkEmpty(false))
      iDiscoverLists.iNewNetworks.push_back(iDefaultNetwork);
    fixupNetworkNames(recorded);
    identifyRules(iNetworks);
    steps.whole();
  } catch (...) {
    undo();
    throw;
  }
  changesLogged.keep();
  // A network of the set that no network of the merged model stands for any more (its adapters
  // changed) was emptied into the others: nothing refers to it.
  dropEmptiedNetworks(networksBefore);
  if (rollUp(iNetworks, recorded)) notifyObservers(networkChangedId);
  dropReappearedLogicalDisks();
}

void NetworkImages::closeDiscovery(bool resultTaken) {
  {
    std::lock_guard<std::recursive_mutex> lock(discoveryLock());
    if (iEventsArrived) {
      setSyncAll(false);
    } else if (resultTaken) {
      setSyncAll(true);
      // A host the discovery could not ask told nothing of its loops: they stay out of step,
      // as its loss put them.
      for (Host* host : iHosts)
        if (host->isMissing()) host->putLoopsOutOfSync();
    }
    iDiscoverRunning = 0;
  }
  Progress complete(PK_ProcessingComplete);
  progress(&complete);
  if (!iDiscoverKilled) iLastGatheredFullAttrs = iGatherFullAttrs.load();
}

void NetworkImages::clearChanges() {
  for (Network* net : iNetworks) net->clearChanges();
  clearHostAndDrawerChanges();
}

void NetworkImages::clearHostAndDrawerChanges() {
  for (Host* host : iHosts) host->clearChanges();
  for (Drawer* drawer : iSmartDrawers) drawer->clearChanges();
}

void NetworkImages::prepareDiscoveredDrawers(DiscoverResults& r) {
  // Only an enclosure makes blanks or reroutes a cable, and only enclosures' slots hold blanks:
  // results without one have nothing here, and a site of loose disks is spared a look at each of
  // its cables.
  if (r.iSmartDrawers.empty()) return;
  const ConnectionRefColl before = r.iConnections;
  // Each cable an enclosure makes joins the results as it is made. A made cable is a new object,
  // never one of those found, and the changes that make it list it once.
  auto takeMade = [&r](const DrawerChanges& changes) {
    r.iConnections.insert(r.iConnections.end(), changes.iMadeConnections.begin(),
                          changes.iMadeConnections.end());
  };
  for (SmartDrawer* drawer : r.iSmartDrawers.elements()) {
    const DrawerChanges made = drawer->createBlanks();
    takeMade(made);
    // The blanks are devices of the results like any other: the comparison finds its twins
    // among those.
    for (PhysicalDevice* device : made.iAddedDevices) {
      if (auto* blank = dynamic_cast<Blank*>(device)) r.iBlanks.add(blank);
      r.iDL.add(device);
      r.iDevices.add(device);
    }
  }
  for (SmartDrawer* drawer : r.iSmartDrawers.elements()) drawer->swapPorts();
  for (Connection* c : before)
    if (Drawer* drawer = c->enclosure()) takeMade(drawer->reRouteConn(c));
  // Backplane connections between two slot occupants of one drawer that no loop holds go, all
  // out of the results' list in one pass. Each is met once: once its ends are off, no port of
  // the other blank leads to it.
  std::vector<Connection*> unheld;
  for (Blank* blank : r.iBlanks.elements()) {
    PhysicalDevice* device = blank;
    for (Port* port : std::vector<Port*>(device->ports())) {
      Connection* c = port != nullptr ? port->connection() : nullptr;
      if (c == nullptr || c->bus() != nullptr) continue;
      PhysicalDevice* other = c->otherDevice(device);
      if (other == nullptr || other->whatClassAmI() != CT_Blank) continue;
      if (other->slot() == nullptr || device->slot() == nullptr ||
          &other->slot()->drawer() != &device->slot()->drawer())
        continue;
      for (Port* p : std::vector<Port*>(c->iPorts)) c->removePort(p);
      unheld.push_back(c);
    }
  }
  if (unheld.empty()) return;
  // A cable of the results joins two ends: only those just taken off have none.
  std::erase_if(r.iConnections, [](const Connection* c) { return c->iPorts.empty(); });
  for (const Connection* c : unheld) delete c;
}

void NetworkImages::dropUnusedBuses(DiscoverResults& r) {
  std::vector<NetworkResource*> unused;
  for (Bus* bus : r.iBuses)
    if (bus->connections().empty()) unused.push_back(bus);
  for (HostBus* hostBus : r.iHostBuses) unused.push_back(hostBus);
  for (NetworkResource* object : unused) {
    r.iDL.removeKey(object->resourceId());
    r.iUDL.removeElement(object);
    r.iDevices.removeElement(object);
    if (object->whatClassAmI() == CT_Bus) std::erase(r.iBuses, static_cast<Bus*>(object));
    if (object->whatClassAmI() == CT_HostBus)
      r.iHostBuses.removeElement(static_cast<HostBus*>(object));
    delete object;
  }
}

void NetworkImages::confirmLostAdapters(DiscoverResults& r) {
  // An adapter of a host the discovery did not ask, by its technology and identifier.
  auto ofMissingHost = [this](const ResourceId& id) {
    for (const Host* host : iHosts) {
      if (!host->unasked()) continue;
      for (const IntController* adapter : host->controllers())
        if (adapter->resourceId().TechCode == id.TechCode && adapter->resourceId().Rid == id.Rid)
          return true;
    }
    return false;
  };
  for (UnknownDevice* unknown : r.iUnknowns.elements()) {
    if (!ofMissingHost(unknown->resourceId())) continue;
    unknown->clearChanges();
    // A cable to a device the set does not know confirms nothing the set holds: it stays new
    // and, as its end at the unknown device goes with the results, goes with them too, off the
    // new device's port. Confirmed, it would die with the results while that port still held it.
    for (Port* port : unknown->ports()) {
      Connection* c = port != nullptr ? port->iConnection : nullptr;
      if (c == nullptr) continue;
      PhysicalDevice* far = c->otherDevice(unknown);
      if (far != nullptr && find(far) != nullptr) c->clearChanges();
    }
  }
}

void NetworkImages::compareWithDiscovery(DiscoverResults& r, MergeSteps& steps) {
  for (Drawer* drawer : std::vector<Drawer*>(iSmartDrawers.elements())) {
    auto* smart = dynamic_cast<SmartDrawer*>(drawer);
    NetworkResource* found = r.iDL.find(drawer->resourceId());
    if (found == nullptr) {
      if (smart != nullptr) smart->setMissing();
    } else {
      drawer->setSlotChanged(false);
      found->clearChanges();
    }
  }
  for (Drawer* drawer : std::vector<Drawer*>(iSetAsideDrawers.elements())) {
    NetworkResource* found = r.iDL.find(drawer->resourceId());
    if (found == nullptr) continue;
    drawer->setSlotChanged(false);
    found->clearChanges();
    if (auto* smart = dynamic_cast<SmartDrawer*>(drawer)) smart->setFound();
  }
  for (Network* net : iNetworks) {
    net->compareWithDiscovery(r);
    steps.network();
  }
  for (Network* net : iNetworks) {
    net->collectDevicesForCompare(r);
    steps.network();
  }
  for (Drawer* drawer : iSmartDrawers) {
    auto* smart = dynamic_cast<SmartDrawer*>(drawer);
    auto* twin = dynamic_cast<Drawer*>(r.iDL.find(drawer->resourceId()));
    if (smart != nullptr && twin != nullptr) smart->compare(*twin);
  }
  for (Drawer* drawer : iDumbDrawers)
    if (drawer->slotChanged()) {
      drawer->notifyObservers(Drawer::slotChangeId);
      drawer->setSlotChanged(false);
    }
}

bool NetworkImages::allConnectionsConfirmed() const {
  for (const Network* net : iNetworks)
    if (!net->allConnectionsMarked()) return false;
  return true;
}

void NetworkImages::rebuildBuses(DiscoverResults& r) {
  while (!iDefaultNetwork->buses().empty())
    iDefaultNetwork->removeBus(*iDefaultNetwork->buses().begin());
  // The results' connections, looked up for every cable of every bus: a set, not a walk of the
  // whole list for each.
  const std::unordered_set<const Connection*> discovered(r.iConnections.begin(),
                                                         r.iConnections.end());
  for (Bus* bus : r.iBuses) {
    const std::vector<PhysicalDevice*> devices = bus->devices().elements();  // a copy
    for (PhysicalDevice* device : devices) {
      if (device->isNew()) continue;
      Device* own = iDefaultNetwork->findDevice(device);
      bus->devices().removeElement(device);
      if (auto* physical = dynamic_cast<PhysicalDevice*>(own)) bus->devices().add(physical);
    }
    const ConnectionRefColl connections = bus->connections();
    for (Connection* c : connections) bus->removeConnection(c);
    // A discovered connection that the comparison confirmed dies with the results: the walk is
    // given the model's own connection on the same port instead.
    ConnectionRefColl own;
    for (Connection* c : connections) {
      if (c->isNew()) {
        own.push_back(c);
        continue;
      }
      PhysicalDevice* left = c->leftDevice();
      auto* ownLeft =
          left ? dynamic_cast<PhysicalDevice*>(iDefaultNetwork->findDevice(left)) : nullptr;
      if (ownLeft == nullptr) continue;
      if (Connection* mine = ownLeft->getConnection(c->portNumber(left))) own.push_back(mine);
    }
    bus->traceLoops(own);
    // A walk that crossed into a discovered twin met connections that die with the results.
    for (Connection* c : ConnectionRefColl(bus->connections()))
      if (!c->isNew() && discovered.contains(c)) bus->removeConnection(c);
    iDefaultNetwork->addBus(bus);
  }
}

void NetworkImages::dropReappearedLogicalDisks() {
  for (Host* host : iHosts) {
    std::vector<LogicalDisk*> missing, present;
    for (IntController* adapter : host->controllers())
      for (LogicalDisk* disk : adapter->logicalDisks())
        (disk->isMissing() ? missing : present).push_back(disk);
    for (LogicalDisk* gone : missing) {
      const std::string name = gone->name(*host);
      for (LogicalDisk* disk : present)
        if (disk->name(*host) == name) {
          remove(gone);
          break;
        }
    }
  }
}

}  // namespace kovra
