#include "events/services/evntsvcs.h"

#include <algorithm>

#include "model/host/controller.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

const INotificationId EventServices::topologyChangesId = "EventServices::topologyChangesId";
const INotificationId EventServices::logicalDiskChangesId = "EventServices::logicalDiskChangesId";
const INotificationId EventServices::errorLogsId = "EventServices::errorLogsId";

class EventServices::ChangeScope {
 public:
  explicit ChangeScope(EventServices& services) : iServices(services) {
    {
      std::lock_guard<std::mutex> guard(services.iTickLock);
      ++services.iChanging;
    }
    services.waitForPollThread();
  }
  ~ChangeScope() { --iServices.iChanging; }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  EventServices& iServices;
};

EventServices::EventServices() = default;

EventServices::~EventServices() {
  iStopPass = true;
  iCalls.cancel();
  iTimer.stop();
  forgetAll();
}

void EventServices::start(NetworkImages& set) {
  for (Host* host : set.hosts()) watchHost(*host);
  iImages = &set;
  iStopPass = false;
  enableNotification();
  setPollingInterval(set.pollingInterval());
  if (iInterval != kPollingOff) startPolling();
}

void EventServices::close() {
  iImages = nullptr;
  iStopPass = true;  // the running pass ends with its current agent call,
  iCalls.cancel();   // which is cut off: the set is closing, its host did not fail
  iTimer.stop();
  disableNotification();
  forgetAll();
  iCalls.reopen();
  iStopPass = false;
}

void EventServices::forgetAll() {
  ChangeScope change(*this);
  {
    std::lock_guard<std::mutex> guard(iListLock);
    iWatched.clear();
    iRegistry.clear();
    iHosts.clear();
  }
  {
    std::lock_guard<std::mutex> guard(iNotWatchedLock);
    iNotWatched.clear();
  }
  pruneRounds();
}

void EventServices::setPollingInterval(int seconds) {
  if (seconds == kPollingOff) {
    iInterval = kPollingOff;
    stopPolling();
    return;
  }
  const int milliseconds = seconds * 1000;
  if (milliseconds != iInterval.exchange(milliseconds) && iTimer.isRunning()) {
    iTimer.stop();  // the running timer takes the new interval
    startPolling();
    return;
  }
  if (!iTimer.isRunning()) startPolling();
}

void EventServices::startPolling() {
  const int interval = iInterval;
  if (interval <= 0 || interval == kPollingOff) return;
  iTimer.start(std::chrono::milliseconds(interval), [this] { pollTick(); });
}

void EventServices::stopPolling() {
  if (!iTimer.isRunning()) return;
  iTimer.stop();
  waitForPollThread();
}

void EventServices::pollTick() { dispatch(); }

std::vector<Controller*> EventServices::adaptersOf(const Host* host) const {
  std::vector<Controller*> adapters;
  std::lock_guard<std::mutex> guard(iListLock);
  for (Controller* adapter : iWatched)
    if (adapter->discoverHost() == host) adapters.push_back(adapter);
  return adapters;
}

bool EventServices::dispatch() {
  std::lock_guard<std::mutex> guard(iTickLock);
  if (iChanging > 0 || iImages.load() == nullptr) return false;
  std::vector<Host*> hosts;
  {
    std::lock_guard<std::mutex> list(iListLock);
    for (Controller* adapter : iWatched) {
      Host* host = adapter->discoverHost();
      if (host == nullptr) {
        ITrace::write("EventServices::pollAgents - adapter without a host");
        continue;
      }
      if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
    }
    for (Host* host : iHosts)
      if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) hosts.push_back(host);
  }
  if (hosts.empty()) return false;
  ++iPasses;
  std::lock_guard<std::mutex> rounds(iRoundLock);
  for (Host* host : hosts) {
    std::unique_ptr<Round>& round = iRounds[host];
    if (!round) round = std::make_unique<Round>();
    if (round->busy) {
      // Asked again when this round ends; a lost host only once, whatever it missed.
      round->again = host->isMissing() ? 1 : round->again + 1;
      continue;
    }
    if (round->thread.joinable()) round->thread.join();  // ended: busy is cleared last
    round->busy = true;
    try {
      round->thread = std::thread([this, host] { runRounds(host); });
    } catch (const std::system_error& e) {
      round->busy = false;  // the next tick tries again
      ITrace::write(std::string("EventServices::pollTick - no poll thread: ") + e.what());
    }
  }
  return true;
}

void EventServices::runRounds(Host* host) {
  AgentCallScope calls(&iCalls);
  {
    const bool lost = host->isMissing();
    std::lock_guard<std::mutex> guard(iRoundLock);
    iRounds.at(host)->lost = lost;
  }
  for (;;) {
    NetworkImages* set = iImages;
    if (set != nullptr && !iStopPass) {
      const std::vector<Controller*> adapters = adaptersOf(host);
      pollHost(*set, *host, adapters);
    }
    std::lock_guard<std::mutex> guard(iRoundLock);
    Round& round = *iRounds.at(host);
    // The intervals a round missed while its host was still answering count only while it
    // answers: a host the round found lost is asked once more, then once an interval.
    if (host->isMissing()) round.again = std::min(round.again, 1);
    if (round.again > 0 && !iStopPass && iChanging == 0 && iImages.load() != nullptr) {
      --round.again;
      round.lost = host->isMissing();
      iRoundEnded.notify_all();  // a round of a lost host holds up no one
      continue;
    }
    round.again = 0;
    round.busy = false;
    iRoundEnded.notify_all();
    return;
  }
}

bool EventServices::answeringRoundRuns() const {
  for (const auto& entry : iRounds)
    if (entry.second->busy && !entry.second->lost) return true;
  return false;
}

bool EventServices::pollRunning() const {
  std::lock_guard<std::mutex> guard(iRoundLock);
  return answeringRoundRuns();
}

bool EventServices::waitForPollEnd(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(iRoundLock);
  return iRoundEnded.wait_for(lock, bound, [this] { return !answeringRoundRuns(); });
}

void EventServices::waitForPollThread() {
  std::unique_lock<std::mutex> lock(iRoundLock);
  iRoundEnded.wait(lock, [this] {
    for (const auto& entry : iRounds)
      if (entry.second->busy) return false;
    return true;
  });
}

void EventServices::pruneRounds() {
  std::vector<std::unique_ptr<Round>> gone;
  {
    std::lock_guard<std::mutex> list(iListLock);
    std::lock_guard<std::mutex> rounds(iRoundLock);
    for (auto it = iRounds.begin(); it != iRounds.end();) {
      const bool watched = std::find(iHosts.begin(), iHosts.end(), it->first) != iHosts.end() ||
                           std::any_of(iWatched.begin(), iWatched.end(), [&](Controller* a) {
                             return a->discoverHost() == it->first;
                           });
      if (watched || it->second->busy) {
        ++it;
        continue;
      }
      gone.push_back(std::move(it->second));
      it = iRounds.erase(it);
    }
  }
  for (auto& round : gone)
    if (round->thread.joinable()) round->thread.join();
}

std::size_t EventServices::watchedCount() const {
  std::lock_guard<std::mutex> guard(iListLock);
  return iWatched.size();
}

bool EventServices::isRegistered(const ResourceId& id) const {
  std::lock_guard<std::mutex> guard(iListLock);
  return std::any_of(iRegistry.begin(), iRegistry.end(),
                     [&id](const auto& entry) { return entry.first == id; });
}

bool EventServices::registerEntry(Controller& adapter) {
  std::lock_guard<std::mutex> guard(iListLock);
  const ResourceId& id = adapter.resourceId();
  for (const auto& entry : iRegistry)
    if (entry.first == id) return false;
  iRegistry.emplace_back(id, &adapter);
  return true;
}

void EventServices::attach(Controller& adapter) {
  std::lock_guard<std::mutex> guard(iListLock);
  if (std::find(iWatched.begin(), iWatched.end(), &adapter) == iWatched.end())
    iWatched.push_back(&adapter);
}

namespace {

// The adapter's starting counters; an agent that cannot be asked leaves them unread, and the
// first pass that reaches it takes its values without reporting.
void readStartingCounters(Controller& adapter) {
  try {
    Host* host = adapter.discoverHost();
    if (host != nullptr && !host->isMissing()) adapter.initEventCounters();
  } catch (const IException& e) {
    ITrace::write("EventServices - starting counters not read: " + e.text());
  }
}

}  // namespace

// An adapter joins the watched list without waiting for the rounds: a running round polls the
// adapters it took as it began and takes the new one at its next interval. Waiting would hold up
// every host's next pass for as long as a lost host's round waits on its agent.
void EventServices::registerCont(Controller& adapter) {
  if (registerEntry(adapter)) {
    readStartingCounters(adapter);
    attach(adapter);
  }
  if (iInterval != kPollingOff) startPolling();
}

void EventServices::registerConts(const std::vector<Controller*>& adapters) {
  for (Controller* adapter : adapters) {
    if (adapter == nullptr || !registerEntry(*adapter)) continue;
    readStartingCounters(*adapter);
    attach(*adapter);
  }
  if (iInterval != kPollingOff) startPolling();
}

void EventServices::watchConts(const std::vector<Controller*>& adapters) {
  for (Controller* adapter : adapters)
    if (adapter != nullptr && registerEntry(*adapter)) attach(*adapter);
  if (iInterval != kPollingOff) startPolling();
}

void EventServices::stopWatchingIfEmpty() {
  bool empty;
  {
    std::lock_guard<std::mutex> guard(iListLock);
    empty = iWatched.empty() && iHosts.empty();
  }
  if (!empty) return;
  waitForPollThread();
  stopPolling();
}

// Detaches and unregisters each adapter's entry (with `exact`, only an entry that is that very
// object: a twin with the same id stays watched); the adapters without any entry are counted.
// Nothing at all, -1, when the registry is empty.
int EventServices::deregister(const std::vector<Controller*>& adapters, bool exact) {
  {
    std::lock_guard<std::mutex> guard(iListLock);
    if (iRegistry.empty()) return -1;
  }
  int missing = 0;
  {
    ChangeScope change(*this);
    removeEntries(adapters, exact, missing);
    pruneRounds();
  }
  stopWatchingIfEmpty();
  return missing;
}

void EventServices::removeEntries(const std::vector<Controller*>& adapters, bool exact,
                                  int& missing) {
  {
    std::lock_guard<std::mutex> guard(iListLock);
    for (Controller* adapter : adapters) {
      const auto entry = std::find_if(iRegistry.begin(), iRegistry.end(), [&](const auto& e) {
        return e.first == adapter->resourceId();
      });
      if (entry == iRegistry.end()) {
        ++missing;
        continue;
      }
      if (exact && entry->second != adapter) continue;
      Controller* registered = entry->second;
      iRegistry.erase(entry);
      iWatched.erase(std::remove(iWatched.begin(), iWatched.end(), registered), iWatched.end());
    }
  }
}

void EventServices::deregisterCont(Controller& adapter) {
  if (deregister({&adapter}, true) > 0)
    ITrace::write("Evntsvcs::deregisterCont - element should have been in registry but wasn't");
}

void EventServices::watchHost(Host& host) {
  // A round of it starts at the next tick; the running ones go on as they are.
  {
    std::lock_guard<std::mutex> guard(iListLock);
    if (std::find(iHosts.begin(), iHosts.end(), &host) != iHosts.end()) return;
    iHosts.push_back(&host);
  }
  if (iImages.load() != nullptr && iInterval != kPollingOff && !iTimer.isRunning()) startPolling();
}

void EventServices::forgetHost(Host& host) {
  {
    std::lock_guard<std::mutex> guard(iListLock);
    const auto at = std::find(iHosts.begin(), iHosts.end(), &host);
    if (at == iHosts.end()) return;
    iHosts.erase(at);
  }
  // Only the host's own round is waited for; no round starts or goes on meanwhile.
  {
    std::lock_guard<std::mutex> guard(iTickLock);
    ++iChanging;
  }
  {
    std::unique_lock<std::mutex> lock(iRoundLock);
    iRoundEnded.wait(lock, [this, &host] {
      const auto round = iRounds.find(&host);
      return round == iRounds.end() || !round->second->busy;
    });
  }
  --iChanging;
  pruneRounds();
  stopWatchingIfEmpty();
}

void EventServices::deregisterConts(Host& host) {
  const auto adapters = host.controllers().elements();
  deregister(std::vector<Controller*>(adapters.begin(), adapters.end()), false);
}

}  // namespace kovra
