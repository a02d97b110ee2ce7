#include "discover/probe.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "agent/llaccess.h"
#include "discover/discover.h"
#include "model/dislog.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// At most one probe thread lists the adapters of a host it made.
std::mutex& probeListingLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

HostProbeTask::HostProbeTask(const std::string& hostName, const HostRefColl& hosts,
                             NetworkImages* netImage, NetworkResource* resource,
                             DiscoverController* controller)
    : iHostName(hostName),
      iHosts(hosts),
      iResource(resource),
      iNetImage(netImage),
      iController(controller) {}

HostProbeTask::~HostProbeTask() {
  for (std::thread& t : iThreads)
    if (t.joinable()) t.join();
  for (Host* h : iCreated) deleteHost(h);
}

void HostProbeTask::deleteHost(Host* host) {
  // Its listing may have attributed adapters to it; a later probe must not read it.
  if (iController != nullptr) iController->replaceListingHost(*host, nullptr);
  delete host;
}

void HostProbeTask::stop() {
  {
    std::lock_guard<std::mutex> lock(iLock);
    iStopped = true;
  }
  delete this;
}

StringColl HostProbeTask::runDomains() const {
  return iController != nullptr ? iController->runDomains() : iNetImage->domains();
}

Host* HostProbeTask::discoverHost() const {
  return iResource != nullptr ? iResource->discoverHost() : nullptr;
}

Host* HostProbeTask::findResourceByName(const std::string& name, const HostRefColl& hosts) {
  if (name.empty()) return nullptr;
  for (Host* h : hosts)
    if (h != nullptr && h->agentAccess().isSameHostAs(name, *h)) return h;
  return nullptr;
}

bool HostProbeTask::resourceSeenBy(const Host& host) const {
  {
    std::lock_guard<std::mutex> lock(iLock);
    if (iStopped) return false;
  }
  return iController != nullptr && iResource != nullptr &&
         iController->adapterOnHost(iResource->resourceId(), host);
}

Host* HostProbeTask::createHost(const std::string& name, bool resolve) {
  auto* h = new Host(name, *iNetImage);
  {
    std::lock_guard<std::mutex> lock(iLock);
    iCreated.insert(h);
  }
  if (resolve) h->resolveResourceId();
  return h;
}

void HostProbeTask::discard(Host* host) {
  {
    std::lock_guard<std::mutex> lock(iLock);
    if (iCreated.erase(host) == 0) return;  // not ours
  }
  deleteHost(host);
}

Host* HostProbeTask::run() {
  Host* result;
  if (iHostName.find('.') != std::string::npos) {
    result = probeQualified();
  } else if (runDomains().size() < 2) {
    result = probeSingleDomain();
  } else {
    result = probeDomains();
  }
  for (std::thread& t : iThreads)
    if (t.joinable()) t.join();
  iThreads.clear();
  if (result != nullptr) {
    std::lock_guard<std::mutex> lock(iLock);
    iCreated.erase(result);  // handed out
  }
  if (result != nullptr) {
    if (iController != nullptr) {
      iController->foundDomain(result->domainName());
    } else {
      iNetImage->addDomain(result->domainName());
    }
  }
  return result;
}

Host* HostProbeTask::probeQualified() {
  Host* dh = discoverHost();
  Host* h = findResourceByName(iHostName, HostRefColl{dh});
  if (h == nullptr) {
    HostRefColl others;
    for (Host* candidate : iHosts)
      if (candidate != dh) others.push_back(candidate);
    h = findResourceByName(iHostName, others);
  }
  bool created = false;
  if (h == nullptr) {
    h = createHost(iHostName, true);
    created = true;
  }
  if (h->isMissing()) return h;
  if (created) {
    try {
      iController->listHostResources(*h);
    } catch (const IException&) {
      return h;
    }
  }
  if (resourceSeenBy(*h)) return h;
  if (created) discard(h);
  return nullptr;
}

Host* HostProbeTask::probeSingleDomain() {
  Host* dh = discoverHost();
  const std::string domain = dh != nullptr ? dh->domainName() : std::string();
  if (!domain.empty()) iHostName += "." + domain;
  if (iHostName.find('.') != std::string::npos) return probeQualified();
  for (Host* h : iController != nullptr ? iController->runHosts() : iNetImage->hostList())
    if (iController->adapterOnHost(iResource->resourceId(), *h)) return h;
  return createHost(iHostName, true);
}

Host* HostProbeTask::probeDomains() {
  Host* dh = discoverHost();
  {
    std::lock_guard<std::mutex> lock(iLock);
    iMissingNames.clear();
    iFoundHosts.clear();
    iBlindNames.clear();
    iPending = 1;  // the first name, tried on this thread
  }
  const std::string first = iHostName + "." + (dh != nullptr ? dh->domainName() : "");
  if (Host* r = tryName(first, HostRefColl{dh})) return r;

  auto access = LLAccess::create(iHostName, true, nullptr);
  StringColl names = access->qualifiedHostNames(runDomains());
  {
    std::lock_guard<std::mutex> lock(iLock);
    if (!iMissingNames.empty()) std::erase(names, iMissingNames.front());
    if (!iBlindNames.empty()) std::erase(names, iBlindNames.front());
    iPending = 0;
  }
  for (const std::string& name : names) {
    {
      std::lock_guard<std::mutex> lock(iLock);
      ++iPending;  // counted before the thread can begin
    }
    HostRefColl copy = iHosts;
    try {
      iThreads.push_back(startDiscoveryThread(iController ? iController->hooks() : nullptr,
                                              DiscoverHooks::Thread::probe,
                                              [this, name, copy] { tryName(name, copy); }));
    } catch (const std::system_error& e) {
      // Without a thread of its own the name is still tried, here.
      ITrace::write(std::string("HostProbeTask: no thread for ") + name + ": " + e.what());
      tryName(name, copy);
    }
  }
  std::unique_lock<std::mutex> lock(iLock);
  iChanged.wait(lock, [this] { return iPending == 0 || !iFoundHosts.empty(); });
  if (iFoundHosts.empty()) {
    lock.unlock();
    return createHost(iHostName, false);
  }
  return iFoundHosts.front();
}

Host* HostProbeTask::tryName(const std::string& name, const HostRefColl& hosts) {
  Host* h = nullptr;
  try {
    h = findResourceByName(name, hosts);
    bool created = false;
    if (h == nullptr) {
      h = createHost(name, true);
      created = true;
    }
    if (h->isMissing()) {
      {
        std::lock_guard<std::mutex> lock(iLock);
        iMissingNames.push_back(name);
      }
      if (created) {
        discard(h);
        h = nullptr;
      }
    } else {
      if (created) {
        std::lock_guard<std::mutex> listing(probeListingLock());
        try {
          iController->listHostResources(*h);
        } catch (const IException&) {
        }
      }
      if (resourceSeenBy(*h)) {
        std::lock_guard<std::mutex> lock(iLock);
        iFoundHosts.push_back(h);
      } else {
        {
          std::lock_guard<std::mutex> lock(iLock);
          iBlindNames.push_back(name);
        }
        if (created) {
          discard(h);
          h = nullptr;
        }
      }
    }
  } catch (const std::exception& e) {
    ITrace::write(std::string("HostProbeTask::tryName failed: ") + e.what());
    h = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(iLock);
    --iPending;
  }
  iChanged.notify_all();
  return h;
}

}  // namespace kovra
