// The management set's discovery control: starting and killing discoveries, the queue of their
// results, the progress funnel, and what discovery asks of the set from its threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <system_error>

#include "core/eventlog.h"
#include "model/check.h"
#include "model/discres.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "mset/netimage.h"
#include "mset/progress.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

const INotificationId NetworkImages::discoverStartedId = "NetworkImages::discoverStartedId";
const INotificationId NetworkImages::discoverProgressId = "NetworkImages::discoverProgressId";
const INotificationId NetworkImages::discoverCompleteId = "NetworkImages::discoverCompleteId";
const INotificationId NetworkImages::discoverErrorId = "NetworkImages::discoverErrorId";
const INotificationId NetworkImages::discoverKilledId = "NetworkImages::discoverKilledId";
const INotificationId NetworkImages::discoverCompleteWithEventsId =
    "NetworkImages::discoverCompleteWithEventsId";
const INotificationId NetworkImages::logicalDiskEventId = "NetworkImages::logicalDiskEventId";
const INotificationId NetworkImages::errorLogEventId = "NetworkImages::errorLogEventId";
const INotificationId NetworkImages::processingStartedId = "NetworkImages::processingStartedId";
const INotificationId NetworkImages::processingCompleteId = "NetworkImages::processingCompleteId";
const INotificationId NetworkImages::processingCompleteWithEventsId =
    "NetworkImages::processingCompleteWithEventsId";
const INotificationId NetworkImages::versionMismatchId = "NetworkImages::versionMismatchId";

namespace {

constexpr std::uint8_t kStatusEvent = 41;
constexpr std::uint8_t kAgentEvent = 121;
constexpr std::uint8_t kDiscoveryError = 12;
constexpr auto kPollWait = std::chrono::milliseconds(10);

}  // namespace

std::recursive_mutex& discoveryLock() {
  static std::recursive_mutex lock;
  return lock;
}

namespace {

std::atomic<DiscoveryEngineMaker> engineMaker{nullptr};

}  // namespace

void NetworkImages::setEngineMaker(DiscoveryEngineMaker maker) { engineMaker = maker; }

DiscoveryEngine& NetworkImages::discoveryEngine() {
  if (!iDiscoveryEngine) {
    const DiscoveryEngineMaker maker = engineMaker.load();
    // A program that discovers installs its engine's maker at its start.
    KOVRA_CHECK(maker != nullptr,
                "a discovery engine maker is installed (NetworkImages::setEngineMaker)");
    iDiscoveryEngine = maker(*this);
  }
  return *iDiscoveryEngine;
}

NetworkImages::DiscoverId NetworkImages::discover(bool gatherFullAttrs, bool pollEventsFirst) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  DiscoveryEngine& engine = discoveryEngine();
  // The caller is the window: it must never wait here for a run to end.
  if (iDiscoverRunning || iDiscoverThreadBusy) return DiscoverId();
  if (iDiscoverThread.joinable()) iDiscoverThread.join();  // it has ended
  iEventsArrived = 0;
  iVersionMismatch = 0;
  {
    std::lock_guard<std::mutex> lock(iStatusLock);
    iHostsNotReached.clear();
    iFailedCalls.clear();
    iMergeFailure.clear();
  }
  iDiscoverRunning = 1;
  iDiscoverKilled = 0;
  iKillRequested = 0;
  iDiscoveryCalls.reopen();
  iGatherFullAttrs = gatherFullAttrs ? 1 : 0;
  iPollEventsFirst = pollEventsFirst ? 1 : 0;
  // Cleared here, not on the run's thread, so that a kill right after this call is honoured.
  engine.clearKill();
  iDiscoverThreadBusy = true;
  struct Unstarted {  // a thread that cannot be made leaves no run behind
    NetworkImages& set;
    bool started = false;
    ~Unstarted() {
      if (started) return;
      set.iDiscoverThreadBusy = false;
      set.iDiscoverRunning = 0;
    }
  } unstarted{*this};
  auto run = [this, &engine, hosts = hostList()] {
    std::optional<Progress> ending;
    {
      AgentCallScope calls(&iDiscoveryCalls);  // the threads of the run carry it on
      try {
        ending = engine.discover(hosts);
      } catch (const std::exception& e) {
        // The run has no handler of its own for what it does not expect.
        try {
          ending = engine.abandon(e.what());
        } catch (const std::exception&) {
        }
      }
    }
    // Nothing of the run is left but telling its end: the window, which may ask for the next
    // run as soon as it has taken this one's end, finds the thread free, and a discover called
    // meanwhile waits for this report alone.
    iDiscoverThreadBusy = false;
    if (ending) progress(&*ending);
  };
  try {
    iDiscoverThread = engine.startRunThread(run);
  } catch (const std::system_error& e) {
    // Refused like a start while a run goes: the window stays free and may try again.
    ITrace::write(std::string("NetworkImages::discover - no thread for the discovery: ") +
                  e.what());
    return DiscoverId();
  }
  unstarted.started = true;
  return iDiscoverThread.get_id();
}

NetworkImages::DiscoverId NetworkImages::discover(const StringColl&, bool, bool gatherFullAttrs,
                                                  bool pollEventsFirst) {
  return discover(gatherFullAttrs, pollEventsFirst);
}

int NetworkImages::killDiscover(DiscoverId) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  // The request first: the run clears it when it ends, so it must not arrive after that.
  iKillRequested = 1;
  // A set that never discovered has no run to stop.
  if (iDiscoveryEngine) iDiscoveryEngine->kill();
  // The run's calls in flight (and its connects and port-mapper queries) end at once instead of
  // waiting out their time-out; a call cut off is no failure of its host.
  iDiscoveryCalls.cancel();
  return 0;
}

void NetworkImages::waitForDiscovery() {
  if (iDiscoverThread.joinable() && iDiscoverThread.get_id() != std::this_thread::get_id())
    iDiscoverThread.join();
}

void NetworkImages::endDiscovery() {
  if (iDiscoverThread.joinable()) {
    iKillRequested = 1;
    if (iDiscoveryEngine) iDiscoveryEngine->kill();
    // The set is closing: the calls in flight are not waited out, nor are more made.
    iDiscoveryCalls.cancel();
    waitForDiscovery();
  }
  deletePendingResults();
}

void NetworkImages::deletePendingResults() {
  std::deque<DiscoverResults*> pending;
  {
    std::lock_guard<std::mutex> lock(iPendingLock);
    pending.swap(iPendingResults);
  }
  // Never merged: nothing in them was taken over, so everything goes with them.
  for (DiscoverResults* results : pending) {
    results->clearAllChanges();
    delete results;
  }
}

void NetworkImages::add(DiscoverResults* results) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  std::lock_guard<std::mutex> lock(iPendingLock);
  iPendingResults.push_back(results);
}

std::size_t NetworkImages::pendingResultCount() const {
  std::lock_guard<std::mutex> lock(iPendingLock);
  return iPendingResults.size();
}

DiscoverResults* NetworkImages::firstPendingResults() const {
  std::lock_guard<std::mutex> lock(iPendingLock);
  return iPendingResults.empty() ? nullptr : iPendingResults.front();
}

std::string NetworkImages::statusText() const {
  std::lock_guard<std::mutex> lock(iStatusLock);
  return iStatusText;
}

void NetworkImages::hostNotReached(const std::string& host, const std::string& why) {
  std::lock_guard<std::mutex> lock(iStatusLock);
  for (const auto& [name, reason] : iHostsNotReached)
    if (name == host) return;
  iHostsNotReached.emplace_back(host, why);
}

std::vector<std::pair<std::string, std::string>> NetworkImages::hostsNotReached() const {
  std::lock_guard<std::mutex> lock(iStatusLock);
  return iHostsNotReached;
}

void NetworkImages::discoveryCallFailed(const std::string& host, const std::string& why) {
  std::lock_guard<std::mutex> lock(iStatusLock);
  for (FailedCalls& calls : iFailedCalls)
    if (calls.host == host) {
      ++calls.count;
      return;
    }
  iFailedCalls.push_back({host, 1, why});
}

std::vector<NetworkImages::FailedCalls> NetworkImages::failedCalls() const {
  std::lock_guard<std::mutex> lock(iStatusLock);
  std::vector<FailedCalls> calls;
  for (const FailedCalls& c : iFailedCalls)
    if (std::none_of(iHostsNotReached.begin(), iHostsNotReached.end(),
                     [&](const auto& leftOut) { return leftOut.first == c.host; }))
      calls.push_back(c);
  return calls;
}

std::string NetworkImages::mergeFailure() const {
  std::lock_guard<std::mutex> lock(iStatusLock);
  return iMergeFailure;
}

bool NetworkImages::discoveryWhole() const {
  return hostsNotReached().empty() && failedCalls().empty() && mergeFailure().empty();
}

namespace {

// The end of a discovery's status: as it is when nothing failed, else followed by the hosts left
// out and why (hosts left out for the same reason share it), then by how many calls failed for
// good and through which hosts.
std::string withWhatFailed(const std::string& status,
                           const std::vector<std::pair<std::string, std::string>>& hosts,
                           const std::vector<NetworkImages::FailedCalls>& calls) {
  std::string text = status;
  if (!hosts.empty()) {
    std::string list;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      if (i > 0) list += ", ";
      list += hosts[i].first;
      if (i + 1 == hosts.size() || hosts[i + 1].second != hosts[i].second)
        list += " (" + hosts[i].second + ")";
    }
    text = formatText(12094, {text, list});
  }
  if (!calls.empty()) {
    std::size_t total = 0;
    std::string list;
    for (const NetworkImages::FailedCalls& c : calls) {
      total += c.count;
      if (!list.empty()) list += ", ";
      list += formatText(12096, {c.host, std::to_string(c.count), c.why});
    }
    text = formatText(12095, {text, std::to_string(total), list});
  }
  return text;
}

}  // namespace

void NetworkImages::progress(Progress* report) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  if (report == nullptr) return;
  const bool full = iGatherFullAttrs != 0;
  auto setStatus = [this](const std::string& text) {
    std::lock_guard<std::mutex> lock(iStatusLock);
    iStatusText = text;
  };
  auto log = [](std::uint8_t type, const std::string& text, const std::string& device) {
    eventLog::instance().add(LoggedEvent(type, text, device));
  };
  const INotificationId* notification = nullptr;
  switch (report->iKind) {
    case PK_DiscoverStarted: {
      const std::string status = resourceText(full ? 12081 : 12087);
      setStatus(status);
      log(kStatusEvent, status, std::string());
      notification = &discoverStartedId;
      break;
    }
    case PK_DiscoverProgress:
      setStatus(report->iText);
      notification = &discoverProgressId;
      break;
    case PK_DiscoverComplete:
      setStatus(resourceText(12060));
      iKillRequested = 0;
      notification = &discoverCompleteId;
      break;
    case PK_ProcessingStarted:
      setStatus(resourceText(12078));
      log(kStatusEvent, resourceText(12078), std::string());
      notification = &processingStartedId;
      break;
    case PK_ProcessingComplete: {
      iKillRequested = 0;
      // Every ending names the hosts that were left out and why, and the calls that failed.
      const auto notReached = hostsNotReached();
      const auto failed = failedCalls();
      auto ending = [&](std::uint32_t id) {
        return withWhatFailed(resourceText(id), notReached, failed);
      };
      std::string status;
      const std::string mergeFailed = mergeFailure();
      if (!mergeFailed.empty()) {
        // Nothing of what was found was taken: no ending may call it processed.
        status = withWhatFailed(formatText(12080, {mergeFailed}), notReached, failed);
        log(kDiscoveryError, status, std::string());
        notification = iEventsArrived ? &processingCompleteWithEventsId : &processingCompleteId;
      } else if (iEventsArrived) {
        status = ending(iDiscoverKilled ? 12529 : full ? 12083 : 12089);
        log(kStatusEvent, status, std::string());
        notification = &processingCompleteWithEventsId;
      } else if (iVersionMismatch) {
        status = ending(full ? 12086 : 12092);
        log(kStatusEvent, ending(full ? 12085 : 12091), std::string());
        notification = &versionMismatchId;
      } else {
        status = ending(iDiscoverKilled ? (full ? 12084 : 12090) : (full ? 12085 : 12091));
        log(kStatusEvent, status, std::string());
        notification = &processingCompleteId;
      }
      setStatus(status);
      break;
    }
    case PK_DiscoverError:
    case 11:
    case 12:
    case 13:
      log(kDiscoveryError, report->iText, std::string());
      notification = &discoverErrorId;
      break;
    case PK_DiscoverKilled:
      setStatus(resourceText(full ? 12084 : 12090));
      iDiscoverKilled = 1;
      iKillRequested = 0;
      notification = &discoverKilledId;
      break;
    case PK_TopologyEvent:
    case PK_LogicalDiskEvent:
    case PK_ErrorLogEvent:
      log(kAgentEvent, report->iText, report->iDeviceText);
      if (iDiscoverRunning) {
        iEventsArrived = 1;
      } else {
        notification = report->iKind == PK_TopologyEvent      ? &topologyEventId
                       : report->iKind == PK_LogicalDiskEvent ? &logicalDiskEventId
                                                              : &errorLogEventId;
      }
      break;
    case PK_HostLost:
      log(kAgentEvent, report->iText, report->iDeviceText);
      // While a discovery runs the loss is logged and no more: the discovery's ending names the
      // host left out, and another discovery would only ask it again. Its return, a topology
      // event of the poll that finds it answering, brings the rediscovery.
      if (!iDiscoverRunning) notification = &hostLostId;
      break;
    case PK_VersionMismatch:
      iVersionMismatch = 1;
      notification = &versionMismatchId;
      break;
    default:
      std::fputs("\n unknown progress message id\n", stdout);
      return;
  }
  if (notification != nullptr) notifyObservers(*notification, ProgressData{0, report->iMessageId});
}

void NetworkImages::pollEventsOnce(const std::function<bool()>& stop) {
  if (!iEventServices) return;
  iEventServices->pollTick();
  while (!iEventServices->waitForPollEnd(kPollWait) && !stop()) {
  }
}

void NetworkImages::registerAdapter(Controller& adapter) {
  if (iEventServices) iEventServices->registerCont(adapter);
}

void NetworkImages::deregisterAdapter(Controller& adapter) {
  if (iEventServices) iEventServices->deregisterCont(adapter);
}

HostRefColl NetworkImages::hostList() const {
  std::lock_guard<std::recursive_mutex> lock(discoveryLock());
  return iHosts.elements();
}

bool NetworkImages::ownsHost(const Host* host) const {
  std::lock_guard<std::recursive_mutex> lock(discoveryLock());
  return iHosts.contains(host);
}

void NetworkImages::adoptHost(Host* host) {
  std::lock_guard<std::recursive_mutex> lock(discoveryLock());
  if (!iHosts.contains(host)) iHosts.add(host);
  std::string name;
  try {
    name = host->getAttribute(5);
  } catch (const IException&) {
    return;
  }
  if (std::find(iHostNames.begin(), iHostNames.end(), name) == iHostNames.end())
    iHostNames.push_back(name);
}

std::vector<Host*> NetworkImages::putBackHosts(const std::vector<Host*>& hosts,
                                               const StringColl& names) {
  std::lock_guard<std::recursive_mutex> lock(discoveryLock());
  std::vector<Host*> gone;
  for (Host* host : iHosts)
    if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) gone.push_back(host);
  iHosts.clear();
  for (Host* host : hosts) iHosts.add(host);
  iHostNames = names;
  return gone;
}

}  // namespace kovra
