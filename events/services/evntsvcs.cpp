#include "events/services/evntsvcs.h"

#include <algorithm>

#include "model/controller.h"
#include "model/host.h"
#include "model/intcont.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

const INotificationId EventServices::topologyChangesId = "EventServices::topologyChangesId";
const INotificationId EventServices::logicalDiskChangesId = "EventServices::logicalDiskChangesId";
const INotificationId EventServices::errorLogsId = "EventServices::errorLogsId";

namespace {

// How long one wait for the pass blocks before it looks again; the wait itself has no end but
// the pass's, which every agent call's time-out bounds.
constexpr auto kWaitSlice = std::chrono::milliseconds(500);

}  // namespace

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
  iTimer.stop();
  forgetAll();
  std::lock_guard<std::mutex> guard(iTickLock);
  if (iPollThread.joinable()) iPollThread.join();
}

void EventServices::start(NetworkImages& set) {
  iImages = &set;
  iStopPass = false;
  enableNotification();
  setPollingInterval(set.pollingInterval());
  if (iInterval != kPollingOff) startPolling();
}

void EventServices::close() {
  iImages = nullptr;
  iStopPass = true;  // the running pass ends after its current agent call
  iTimer.stop();
  disableNotification();
  forgetAll();
  {
    std::lock_guard<std::mutex> guard(iTickLock);
    if (iPollThread.joinable()) iPollThread.join();
  }
  iStopPass = false;
}

void EventServices::forgetAll() {
  ChangeScope change(*this);
  std::lock_guard<std::mutex> guard(iListLock);
  iWatched.clear();
  iRegistry.clear();
  iNotWatched.clear();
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

void EventServices::pollTick() {
  std::lock_guard<std::mutex> guard(iTickLock);
  if (iPassRunning || iChanging > 0 || iImages.load() == nullptr) return;
  {
    std::lock_guard<std::mutex> list(iListLock);
    if (iWatched.empty()) return;
  }
  if (iPollThread.joinable()) iPollThread.join();  // the last pass has ended; its thread too
  iPassRunning = true;  // before the thread exists, so that a quick pass still leaves it false
  try {
    iPollThread = std::thread([this] {
      pollAgents();
      passEnded();
    });
  } catch (const std::system_error& e) {
    iPassRunning = false;  // the next tick tries again
    ITrace::write(std::string("EventServices::pollTick - no poll thread: ") + e.what());
  }
}

void EventServices::passEnded() {
  {
    std::lock_guard<std::mutex> guard(iPassLock);
    iPassRunning = false;
  }
  iPassEnded.notify_all();
}

bool EventServices::waitForPollEnd(std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(iPassLock);
  return iPassEnded.wait_for(lock, bound, [this] { return !iPassRunning; });
}

void EventServices::waitForPollThread() {
  while (!waitForPollEnd(kWaitSlice)) {
  }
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

void EventServices::registerCont(Controller& adapter) {
  if (registerEntry(adapter)) {
    readStartingCounters(adapter);
    ChangeScope change(*this);
    attach(adapter);
  }
  if (iInterval != kPollingOff) startPolling();
}

void EventServices::registerConts(const std::vector<Controller*>& adapters) {
  {
    ChangeScope change(*this);
    for (Controller* adapter : adapters) {
      if (adapter == nullptr || !registerEntry(*adapter)) continue;
      readStartingCounters(*adapter);
      attach(*adapter);
    }
  }
  if (iInterval != kPollingOff) startPolling();
}

void EventServices::stopWatchingIfEmpty() {
  bool empty;
  {
    std::lock_guard<std::mutex> guard(iListLock);
    empty = iWatched.empty();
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
  stopWatchingIfEmpty();
  return missing;
}

void EventServices::deregisterCont(Controller& adapter) {
  if (deregister({&adapter}, true) > 0)
    ITrace::write("Evntsvcs::deregisterCont - element should have been in registry but wasn't");
}

void EventServices::deregisterConts(Host& host) {
  const auto adapters = host.controllers().elements();
  deregister(std::vector<Controller*>(adapters.begin(), adapters.end()), false);
}

}  // namespace kovra
