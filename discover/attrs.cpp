// The attribute phase: two passes of per-host workers (host-based attributes, then base
// attributes), the blocked devices between them, and the workers' bookkeeping.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <system_error>

#include "agent/llaccess.h"
#include "core/attrvocab.h"
#include "core/resattrs.h"
#include "discover/discover.h"
#include "discover/encldisc.h"
#include "model/discres.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/dislog.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "mset/netimage.h"
#include "mset/progress.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr auto kPoolPause = std::chrono::milliseconds(10);
constexpr auto kReportWait = std::chrono::milliseconds(100);

std::mutex gPhaseLock;
std::string gPhaseText;

void setPhaseText(const std::string& text) {
  std::lock_guard<std::mutex> lock(gPhaseLock);
  gPhaseText = text;
}

// Serialises the reports of finishing workers; a worker waits for it a bounded time. (Built on a
// condition variable: the thread checker cannot follow the timed locks of the C library.)
class ReportLock {
 public:
  bool lockFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(iMutex);
    if (!iFree.wait_for(lock, timeout, [this] { return !iHeld; })) return false;
    iHeld = true;
    return true;
  }
  void unlock() {
    {
      std::lock_guard<std::mutex> lock(iMutex);
      iHeld = false;
    }
    iFree.notify_one();
  }

 private:
  std::mutex iMutex;
  std::condition_variable iFree;
  bool iHeld = false;
};

ReportLock& reportLock() {
  static ReportLock lock;
  return lock;
}

std::vector<std::unique_ptr<Attribute>> takeAll(AttributeColl& attributes) {
  std::vector<std::string> names;
  for (const Attribute& a : attributes) names.push_back(a.name());
  std::vector<std::unique_ptr<Attribute>> out;
  for (const std::string& name : names) out.push_back(attributes.take(name));
  return out;
}

// The workers of the attribute phase: the gathering, then the bookkeeping, however the
// gathering ends.
class HostBasedAttrsFn {
 public:
  HostBasedAttrsFn(DiscoverController& controller, Host* host)
      : iController(controller), iHost(host) {}
  void run() {
    try {
      iController.gatherHostBasedAttrs(iHost);
    } catch (const std::exception& e) {
      ITrace::write(std::string(" CLIB : gatherHostbased threw ") + e.what());
    }
    iController.workerDone();
  }

 private:
  DiscoverController& iController;
  Host* iHost;
};

class BaseAttrsFn {
 public:
  BaseAttrsFn(DiscoverController& controller, Host* host, std::unique_ptr<ResourceRefColl> list)
      : iController(controller), iHost(host), iList(std::move(list)) {}
  void run() {
    try {
      iController.gatherBaseAttrs(iHost, std::move(iList));
    } catch (const std::exception& e) {
      ITrace::write(std::string(" CLIB : gatherBaseAttrs threw ") + e.what());
    }
    iController.workerDone();
  }

 private:
  DiscoverController& iController;
  Host* iHost;
  std::unique_ptr<ResourceRefColl> iList;
};

}  // namespace

std::string DiscoverController::phaseText() {
  std::lock_guard<std::mutex> lock(gPhaseLock);
  return gPhaseText;
}

void DiscoverController::refillHostQueue() {
  std::lock_guard<std::recursive_mutex> lock(discoveryLock());
  iFinishedHosts = 0;
  iWorkerThreads.fill(std::thread::id());
  iWorkQueue.clear();
  for (Host* host : iResults->iHost) iWorkQueue.push_back(host);
}

std::uint16_t DiscoverController::prepareHostQueue() {
  refillHostQueue();
  return static_cast<std::uint16_t>(std::min<std::size_t>(iWorkQueue.size(), maxWorkers));
}

void DiscoverController::fillInDeviceAttributes() {
  auto reportPass = [this] {
    Progress pass(PK_DiscoverProgress);
    pass.iText = phaseText() + ": " + std::to_string(iFinishedHosts.load()) + resourceText(12249) +
                 std::to_string(iResults->iHost.size()) + resourceText(12250);
    report(pass);
  };
  // The pool's threads end with the phase, however it ends.
  struct EndPool {
    DiscoverController& c;
    ~EndPool() { c.joinWorkers(); }
  } endPool{*this};
  try {
    iMaxWorkers = prepareHostQueue();
    iPeakWorkers = 0;
    iThreadsMade = 0;
    setPhaseText(resourceText(12248));
    reportPass();
    runWorkers(false);
    populateBlockedDevices();
    if (killRequested()) return;
  } catch (const IException& e) {
    ITrace::write(" CLIB : Fill host base attrs threw ");
    ITrace::write(e.text());
  }
  // The index points into the results: it goes with the pass.
  struct DropIndex {
    std::map<const Host*, ResourceRefColl>& index;
    ~DropIndex() { index.clear(); }
  } dropIndex{iHostResources};
  try {
    refillHostQueue();
    if (killRequested()) return;
    indexHostResources();
    setPhaseText(resourceText(12251));
    reportPass();
    runWorkers(true);
  } catch (const IException& e) {
    ITrace::write("CLIB : gathering base threw ");
    ITrace::write(e.text());
  }
}

void DiscoverController::runWorkers(bool base) {
  iRunningWorkers = 0;
  // Every worker started in the pass has finished before the pass is left, however it is left.
  struct AwaitAll {
    DiscoverController& c;
    ~AwaitAll() { c.awaitJobs(); }
  } awaitAll{*this};
  std::unique_lock<std::mutex> lock(iPoolLock);
  while (!iWorkQueue.empty() || iRunningWorkers.load() != 0) {
    while (!iWorkQueue.empty() && iRunningWorkers.load() < iMaxWorkers) {
      Host* host = iWorkQueue.front();
      iWorkQueue.pop_front();
      if (killRequested()) continue;  // dropped without a worker
      startWorker(host, base);
    }
    iPoolWake.wait_for(lock, kPoolPause, [this] {
      const std::uint16_t running = iRunningWorkers.load();
      return running == 0 || (running < iMaxWorkers && !iWorkQueue.empty());
    });
  }
}

void DiscoverController::startWorker(Host* host, bool base) {
  std::unique_ptr<ResourceRefColl> list;
  if (base) {
    list = std::make_unique<ResourceRefColl>();
    collectHostResources(*list, *host);
  }
  // The start is counted under the discovery lock before the worker can reach workerDone; the
  // worker enters its thread in iWorkerThreads when it begins.
  auto enter = [this] {
    std::lock_guard<std::recursive_mutex> lock(discoveryLock());
    const std::thread::id id = std::this_thread::get_id();
    for (std::thread::id& slot : iWorkerThreads)
      if (slot == std::thread::id()) {
        slot = id;
        break;
      }
  };
  std::function<void()> job;
  if (base) {
    auto fn = std::make_shared<BaseAttrsFn>(*this, host, std::move(list));
    job = [fn, enter] {
      enter();
      fn->run();
    };
  } else {
    auto fn = std::make_shared<HostBasedAttrsFn>(*this, host);
    job = [fn, enter] {
      enter();
      fn->run();
    };
  }
  {
    std::lock_guard<std::recursive_mutex> lock(discoveryLock());
    const std::uint16_t running = ++iRunningWorkers;
    if (running > iPeakWorkers.load()) iPeakWorkers = running;
  }
  // With no pool thread to take it, the worker runs here: the pass still serves every host.
  if (!post(job)) job();
}

bool DiscoverController::post(const std::function<void()>& job) {
  std::lock_guard<std::mutex> lock(iJobLock);
  // A thread that has just finished a job takes the next one when it comes back; only when
  // none is idle and the pool is not full is one more made.
  if (iIdleThreads == 0 && iThreads.size() < maxWorkers) {
    iPoolClosing = false;
    try {
      iThreads.push_back(startThread(DiscoverHooks::Thread::worker, [this] { poolThread(); }));
      ++iThreadsMade;
    } catch (const std::system_error& e) {
      ITrace::write(std::string("CLIB : no thread for an attribute worker: ") + e.what());
      if (iThreads.empty()) return false;  // a pool thread takes the job when it comes back
    }
  }
  iJobs.push_back(job);
  ++iJobsInFlight;
  iJobWake.notify_one();
  return true;
}

void DiscoverController::poolThread() {
  std::unique_lock<std::mutex> lock(iJobLock);
  for (;;) {
    ++iIdleThreads;
    iJobWake.wait(lock, [this] { return iPoolClosing || !iJobs.empty(); });
    --iIdleThreads;
    if (iJobs.empty()) return;  // the pool ends
    std::function<void()> job = std::move(iJobs.front());
    iJobs.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what the job holds goes before it counts as returned
    lock.lock();
    if (--iJobsInFlight == 0) iJobsDone.notify_all();
  }
}

void DiscoverController::awaitJobs() {
  std::unique_lock<std::mutex> lock(iJobLock);
  iJobsDone.wait(lock, [this] { return iJobsInFlight == 0; });
}

void DiscoverController::joinWorkers() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(iJobLock);
    iPoolClosing = true;
    threads.swap(iThreads);
  }
  iJobWake.notify_all();
  for (std::thread& t : threads)
    if (t.joinable()) t.join();
}

void DiscoverController::workerDone() {
  {
    std::lock_guard<std::recursive_mutex> lock(discoveryLock());
    --iRunningWorkers;
    ++iFinishedHosts;
    const std::thread::id me = std::this_thread::get_id();
    for (std::thread::id& slot : iWorkerThreads)
      if (slot == me) {
        slot = std::thread::id();
        break;
      }
  }
  iPoolWake.notify_all();
  if (killRequested()) return;
  if (!reportLock().lockFor(kReportWait)) return;  // the report is skipped
  struct Release {
    ~Release() { reportLock().unlock(); }
  } release;
  Progress done(PK_DiscoverProgress);
  done.iText = phaseText() + ": " + std::to_string(iFinishedHosts.load()) + resourceText(12249) +
               std::to_string(iResults->iHost.size()) + resourceText(12250);
  report(done);
}

// --- Host-based attributes

namespace {

// The first entry of a host's results for each resource, what elementWithKey finds: the stores
// are made one resource after another under the result set's lock, and searching the whole
// collection for each made that lock's hold grow with the square of the host's resources.
class FirstEntries {
 public:
  explicit FirstEntries(ResourceAttrsColl& results) : iResults(results) {
    for (const auto& entry : results) iFirst.try_emplace(entry->resourceId(), entry.get());
  }
  // INotContainsKeyException (the collection's own) when there is none.
  ResourceAttrs& elementWithKey(const ResourceId& id) const {
    const auto found = iFirst.find(id);
    return found != iFirst.end() ? *found->second : iResults.elementWithKey(id);
  }

 private:
  ResourceAttrsColl& iResults;
  std::map<ResourceId, ResourceAttrs*> iFirst;
};

}  // namespace

void DiscoverController::selectHostBasedResources(ResourceRefColl& list, Host* host) {
  std::erase_if(list, [this, host](const ResourceId* id) {
    switch (id->MajorType) {
      case 6:
      case 7:
      case 8:
      case 15:
        return false;
      case 3:
        try {
          NetworkResource* device = iResults->iDL.find(*id);
          if (device == nullptr) return false;
          return device->discoverHost() != host;
        } catch (const IException&) {
          return false;
        }
      default:
        return true;
    }
  });
}

namespace {

// One resource of the host-based pass: find, store, identify.
// The caller holds the result set's lock.
template <class T>
void hostBasedStep(T* device, const ResourceId& id, const FirstEntries& results, Host& host,
                   const char* notFound, const char* storeFailed, const char* ruleFailed,
                   const std::function<void(T&, AttributeColl&, Host&)>& store,
                   const std::function<void(T&)>& identify) {
  if (device == nullptr) {
    ITrace::write(notFound);
    return;
  }
  try {
    store(*device, results.elementWithKey(id).attributes(), host);
  } catch (const IException&) {
    ITrace::write(storeFailed);
    return;
  }
  if (!identify) return;
  try {
    identify(*device);
  } catch (const IException&) {
    ITrace::write(ruleFailed);
  }
}

}  // namespace

void DiscoverController::gatherHostBasedAttrs(Host* host) {
  // A host left out is asked nothing more, whatever a poll found since: its entry told it.
  if (killRequested() || host->unasked()) return;
  DiscoveryCallScope scope;
  try {
    std::unique_ptr<ResourceList> listed;
    ResourceRefColl working;
    try {
      listed = host->agentAccess().listResources(ResourceId(1, 1, 0));
      for (const ResourceId& id : *listed) working.push_back(&id);
    } catch (const IException&) {
      const std::string text = resourceText(12064) + host->getAttribute(RDE_Name);
      logDiscoveryError(text);
      return;
    }
    if (killRequested()) return;
    selectHostBasedResources(working, host);
    std::unique_ptr<ResourceAttrsColl> results;
    try {
      results = host->agentAccess().getHostSpecific(working, iNetworkImages.gatherFullAttrs() != 0);
    } catch (const IException&) {
      return;
    }
    if (!results || killRequested()) return;
    const FirstEntries entries(*results);
    DiscoverResults& r = *iResults;
    for (const ResourceId* id : working) {
      if (killRequested()) return;
      // Several hosts' workers reach a disk or an enclosure they all see, and connection
      // building changes them too: every change of a device is under the result set's lock.
      std::lock_guard<std::recursive_mutex> lock(r.iLock);
      switch (id->MajorType) {
        case 7:
          hostBasedStep<PhysicalDisk>(
              r.iPhysicalDisks.find(*id), *id, entries, *host, "Physical disk not found!",
              "Could Not retrieve host based attributes for a Physical disk !",
              " physdisk set type threw ",
              [this](PhysicalDisk& d, AttributeColl& a, Host& h) {
                storing(d);
                d.setHostAttributes(a, h);
              },
              [](PhysicalDisk& d) { d.identifyRule(); });
          break;
        case 3:
          hostBasedStep<IntController>(
              r.iAdapters.find(*id), *id, entries, *host, "Adapter not found!",
              "Could Not retrieve host based attributes for an Adapter !", "adapter set type threw",
              [](IntController& d, AttributeColl& a, Host& h) {
                d.traceHostAttributes(takeAll(a), h);
              },
              [](IntController& d) { d.identifyRule(); });
          break;
        case 6:
          hostBasedStep<LogicalDisk>(
              r.iLogicalDisks.find(*id), *id, entries, *host, "Logdisk not found!",
              "Could Not retrieve host based attributes for a logicaldisk !",
              "Log disk set type threw ",
              [this](LogicalDisk& d, AttributeColl& a, Host& h) {
                storing(d);
                d.setHostAttributes(a, h);
              },
              [](LogicalDisk& d) { d.identifyRule(); });
          break;
        case 15:
          hostBasedStep<SmartDrawer>(
              r.iSmartDrawers.find(*id), *id, entries, *host,
              "gatherHostBasedAttrs: drawer not found!",
              "Could Not retrieve host based attributes for a enclosure !", "",
              [](SmartDrawer& d, AttributeColl& a, Host& h) {
                storeEnclosureHostAttributes(d, a, h);
              },
              nullptr);
          break;
        default:
          break;
      }
    }
  } catch (const IException&) {
    ITrace::write(" CLIB : gatherHostbased threw ");
  }
}

// --- Base attributes

namespace {

// The caller holds the result set's lock (as for baseIdentify).
template <class T>
bool baseFindAndStore(T* device, const ResourceId& id, const FirstEntries& results,
                      const char* notFound, const char* storeFailed,
                      const std::function<void(T&, AttributeColl&)>& store) {
  if (device == nullptr) {
    ITrace::write(notFound);
    return false;
  }
  try {
    store(*device, results.elementWithKey(id).attributes());
  } catch (const IException&) {
    ITrace::write(storeFailed);
    return false;
  }
  return true;
}

template <class T>
void baseIdentify(T& device, const char* ruleFailed) {
  try {
    device.identifyRule();
  } catch (const IException&) {
    ITrace::write(ruleFailed);
  }
}

}  // namespace

void DiscoverController::gatherBaseAttrs(Host* host, std::unique_ptr<ResourceRefColl> list) {
  if (killRequested() || host->unasked()) return;
  DiscoveryCallScope scope;
  try {
    std::unique_ptr<ResourceAttrsColl> results;
    try {
      results = host->agentAccess().getBaseAttributes(*list, iNetworkImages.gatherFullAttrs() != 0);
    } catch (const IException&) {
      return;
    }
    if (!results || killRequested()) return;
    const FirstEntries entries(*results);
    DiscoverResults& r = *iResults;
    for (const ResourceId* id : *list) {
      if (killRequested()) return;
      // One lock guards a device's changes: the result set's, which connection building takes.
      std::unique_lock<std::recursive_mutex> lock(r.iLock);
      switch (id->MajorType) {
        case 3: {
          IntController* a = r.iAdapters.find(*id);
          if (!baseFindAndStore<IntController>(
                  a, *id, entries, "Adapter not found!",
                  "Could Not retrieve base attributes for an adapter !",
                  [](IntController& d, AttributeColl& at) { d.traceAttributes(takeAll(at)); }))
            continue;
          baseIdentify(*a, " adapter set type threw ");
          break;
        }
        case 7: {
          PhysicalDisk* d = r.iPhysicalDisks.find(*id);
          if (!baseFindAndStore<PhysicalDisk>(
                  d, *id, entries, "Physical disk not found!",
                  "Could Not retrieve base attributes for a physical disk !",
                  [this](PhysicalDisk& x, AttributeColl& at) {
                    storing(x);
                    x.setAttributes(at);
                  }))
            continue;
          baseIdentify(*d, " Physdisk setType threw ");
          break;
        }
        case 6: {
          LogicalDisk* l = r.iLogicalDisks.find(*id);
          if (!baseFindAndStore<LogicalDisk>(
                  l, *id, entries, "Logdisk not found!",
                  "Could Not retrieve base attributes for a logical disk !",
                  [this](LogicalDisk& x, AttributeColl& at) {
                    storing(x);
                    x.setAttributes(at);
                  }))
            continue;
          if (l->physicalDisks().empty()) {
            lock.unlock();  // not over an agent call
            try {
              auto connections = host->agentAccess().listPrimaryConnectedAny(*id);
              makeConnections(*connections);
            } catch (const IException&) {
              callFailed(resourceText(12065) + nameOf(*host));
              ITrace::write(resourceText(12065) + id->asString());
            }
            lock.lock();
          }
          baseIdentify(*l, " log disk set type threw ");
          break;
        }
        case 8: {
          // The set's hosts are the window's: their values (and the type they give) wait for
          // the merge.
          Host* h = r.iHost.find(*id);
          if (!baseFindAndStore<Host>(
                  h, *id, entries, " host not found ",
                  "Could Not retrieve base attributes for a host !",
                  [&r](Host& x, AttributeColl& at) { r.keepHostValues(&x, takeAll(at)); }))
            continue;
          break;
        }
        case 15:
          enclosureBaseSteps(r.iSmartDrawers.find(*id), *id, *results);
          break;
        default:
          continue;
      }
      if (killRequested()) return;
    }
  } catch (const IException&) {
    ITrace::write(" CLIB : gatherBaseAttrs threw ");
  }
}

void DiscoverController::enclosureBaseSteps(SmartDrawer* drawer, const ResourceId& id,
                                            ResourceAttrsColl& results) {
  const char* const kFunction = "DiscoverController::gatherBaseAttrs(Host*,ResourceRefColl*)";
  if (drawer == nullptr) ITrace::write("gatherBaseAttributes: drawer not found!");
  ResourceAttrs* entry = nullptr;
  try {
    if (drawer == nullptr) assertionFailed("NULL != pDrawer", kFunction, __FILE__, __LINE__);
    entry = &results.elementWithKey(id);
    storeEnclosureAttributes(*drawer, entry->attributes());
  } catch (const IException&) {
    ITrace::write("gatherBaseAttributes: Could Not retrieve base attributes for a drawer !");
  }
  try {
    if (drawer == nullptr) assertionFailed("NULL != pDrawer", kFunction, __FILE__, __LINE__);
    identifyEnclosureRule(*drawer);
  } catch (const IException&) {
    ITrace::write(" gatherBaseAttributes: set type threw on Drawer");
  }
  try {
    if (drawer == nullptr) assertionFailed("NULL != pDrawer", kFunction, __FILE__, __LINE__);
    if (entry == nullptr)
      assertionFailed("NULL != attrResultDrawer", kFunction, __FILE__, __LINE__);
    applyEnclosureBays(*drawer, *entry);
  } catch (const IException&) {
    ITrace::write(" gatherBaseAttributes: creating resil/slots threw on Drawer");
  }
}

// --- Blocked devices and resource lists

void DiscoverController::populateBlockedDevices() {
  DiscoverResults& r = *iResults;
  DiscoveryCallScope scope;
  for (PhysicalDisk* disk : r.iPhysicalDisks.elements()) {
    if (std::unique_ptr<Attribute> state = disk->updateRealState()) {
      try {
        disk->setAttribute(std::move(state));
      } catch (const IException&) {
        ITrace::write("VERY BAD - populateBlockedDevices: setAttribute failed");
      }
    }
    if (killRequested()) return;
  }
  for (LogicalDisk* disk : r.iLogicalDisks.elements()) {
    if (std::unique_ptr<Attribute> state = disk->updateRealState()) {
      try {
        disk->setAttribute(std::move(state));
      } catch (const IException&) {
        ITrace::write("VERY BAD - populateBlockedDevices: setAttribute failed");
      }
    }
    if (killRequested()) return;
  }
  for (IntController* adapter : r.iAdapters) {
    if (adapter->aliasHosts().empty()) {
      Host* host = adapter->discoverHost();
      adapter->setHost(host);
      try {
        std::unique_ptr<ResourceAttrs> attrs = host->agentAccess().getHostSpecific(
            adapter->resourceId(), iNetworkImages.gatherFullAttrs() != 0);
        for (std::unique_ptr<Attribute>& a : takeAll(attrs->attributes())) {
          ITrace::write("Attribute name = " + a->name() +
                        ", attribute value = " + a->valueString());
          adapter->setDiscoveredAttribute(std::move(a), *host);
        }
      } catch (const IException&) {
        ITrace::write("Could Not retrieve base attributes for an adapter !");
        continue;
      }
    }
    if (std::unique_ptr<Attribute> state = adapter->realStateAttribute()) {
      try {
        adapter->setAttribute(std::move(state));
      } catch (const IException&) {
        ITrace::write("VERY BAD - populateBlockedDevices: setAttribute failed");
      }
    }
    if (killRequested()) return;
  }
}

void DiscoverController::indexHostResources() {
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  DiscoverResults& r = *iResults;
  iHostResources.clear();
  auto enter = [this](const NetworkResource* device) {
    iHostResources[device->discoverHost()].push_back(&device->resourceId());
  };
  for (IntController* a : r.iAdapters) enter(a);
  for (PhysicalDisk* d : r.iPhysicalDisks) enter(d);
  for (LogicalDisk* l : r.iLogicalDisks) enter(l);
  for (SmartDrawer* s : r.iSmartDrawers) enter(s);
}

void DiscoverController::collectHostResources(ResourceRefColl& list, Host& host) {
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  const auto found = iHostResources.find(&host);
  if (found != iHostResources.end())
    list.insert(list.end(), found->second.begin(), found->second.end());
  list.push_back(&iResults->keyOf(host));
}

}  // namespace kovra
