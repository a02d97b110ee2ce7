#pragma once
// EventServices: keeps a live management set's picture current after a discovery. It watches a
// set of adapters (each registered once per resource id), and every interval starts one poll
// pass on a thread of its own unless one runs; the pass reads each adapter's change counters
// from its agent and sends every change into the set's progress funnel (Progress kinds 16 to 18).
// An adapter whose agent answers without its counters is logged once as not monitored; a host
// found missing is counted once per pass (Host::countFailedPoll) and its polls log nothing.
//
// The set owns its services (NetworkImages::setEventServices); each instance has its own
// registry, so a second set (a merge source) never disturbs the open set's adapters.
//
// Threads: any thread may register, deregister and tick; the window thread starts, closes and
// sets the interval. The watched list changes only while no pass runs, and no pass starts while
// it changes; waits for the pass block on a condition variable, never while holding a lock the
// pass takes. close() and the destructor end the running pass after its current agent call and
// join every thread they started.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/resid.h"
#include "events/services/evtimer.h"
#include "model/evcount.h"
#include "model/evhook.h"
#include "platform/notifier.h"

namespace kovra {

class ResourceAttrs;

// The counters of one resource from its attribute record; IAccessError when one of
// RDE_TopVersion, RDE_LogVersion and RDE_ErrVersion is absent. A value that is no number is 0.
EventCounters eventCountersOf(const ResourceAttrs& record);

class EventServices : public INotifier, public EventServicesHook {
 public:
  static const INotificationId topologyChangesId;     // declared, never sent
  static const INotificationId logicalDiskChangesId;  // declared, never sent
  static const INotificationId errorLogsId;           // declared, never sent
  static constexpr int kPollingOff = 2000;

  EventServices();
  ~EventServices() override;

  void start(NetworkImages& set) override;
  void close() override;
  // Seconds between passes, or kPollingOff. A change of interval takes effect the next time the
  // timer starts; an interval given while polling is on starts the timer when it is stopped.
  void setPollingInterval(int seconds) override;
  void startPolling();
  void stopPolling();

  void pollTick() override;
  bool pollRunning() const override { return iPassRunning.load(); }
  bool waitForPollEnd(std::chrono::milliseconds bound) override;
  // Returns once no pass runs.
  void waitForPollThread();

  void registerCont(Controller& adapter) override;
  void registerConts(const std::vector<Controller*>& adapters) override;
  void deregisterCont(Controller& adapter) override;
  void deregisterConts(Host& host) override;
  void deregisterHost(Host& host) { deregisterConts(host); }

  // What a test or a window may ask.
  int interval() const { return iInterval.load(); }  // milliseconds; 0 first, kPollingOff
  bool isPolling() const { return iTimer.isRunning(); }
  std::size_t watchedCount() const;
  bool isRegistered(const ResourceId& id) const;
  std::uint64_t passCount() const { return iPasses.load(); }

  // One pass over the watched adapters (the poll thread's work; callable directly by tests).
  void pollAgents();

 private:
  // Keeps new passes from starting and waits for the running one; ends with the destructor.
  class ChangeScope;

  // Polls the adapter; a host whose agent did not answer and that is missing joins `missing`.
  void pollOneAdapter(NetworkImages& set, Controller& adapter, std::set<Host*>& missing);
  void report(NetworkImages& set, Controller& adapter, std::uint8_t kind, bool resourceA);
  // Logs, once until it is watched again, that the adapter is not watched: its agent gave no
  // counters for it (resourceA) or for its second resource. Poll thread only.
  void notWatched(Controller& adapter, Host& host, bool resourceA);
  void watchedAgain(Controller& adapter);
  void forgetAll();
  void stopWatchingIfEmpty();
  int deregister(const std::vector<Controller*>& adapters, bool exact);
  bool registerEntry(Controller& adapter);  // false: the key is held already
  void attach(Controller& adapter);
  void passEnded();

  std::atomic<NetworkImages*> iImages{nullptr};
  std::atomic<int> iInterval{0};
  IntervalTimer iTimer;

  // Starting a pass: the check of iPassRunning and iChanging and the start are one step.
  std::mutex iTickLock;
  std::atomic<int> iChanging{0};
  std::atomic<bool> iPassRunning{false};
  std::atomic<bool> iStopPass{false};
  std::atomic<std::uint64_t> iPasses{0};
  std::thread iPollThread;  // under iTickLock

  std::mutex iPassLock;  // only for iPassEnded's waits
  std::condition_variable iPassEnded;

  // The registry (resource id -> adapter) and the watched list, in registration order.
  mutable std::mutex iListLock;
  std::vector<std::pair<ResourceId, Controller*>> iRegistry;
  std::vector<Controller*> iWatched;
  // The adapters logged as not watched, by resource id (the poll thread's, or while none runs).
  std::set<std::string> iNotWatched;
};

}  // namespace kovra
