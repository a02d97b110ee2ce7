#pragma once
// EventServices: keeps a live management set's picture current after a discovery. It watches a
// set of adapters (each registered once per resource id) and the hosts of the set, and every
// interval starts a poll pass: each host's adapters are asked for their change counters (a host
// with none watched, for its host resource) by a round of that host's own, on a thread of its
// own, so that a host whose agent is slow or hangs never holds up the others; the
// rounds send every change into the set's progress funnel (Progress kinds 16 to 18). A host whose
// round still runs at a tick is asked again as soon as it ends (a host known lost, or found lost
// by that round, at most once more). An adapter whose agent answers without its counters is logged
// once as not monitored; a round that finds its host missing stops there, counts one failed poll
// (Host::countFailedPoll) and logs nothing.
//
// The set owns its services (NetworkImages::setEventServices); each instance has its own
// registry, so a second set (a merge source) never disturbs the open set's adapters.
//
// Threads: any thread may register, deregister and tick; the window thread starts, closes and
// sets the interval. An adapter is added to the watched list at any time (a round polls those it
// took as it began); one is taken out only while no round runs, and no round starts meanwhile;
// waits for the rounds block on a condition variable, never while holding a lock a round takes. A
// round stops after the first call that finds its host missing, so such a wait lasts at most one
// call's time-out. close() and the destructor cut off the agent call each running round waits for
// (the rounds' calls are one group, agent/callgroup.h: a call cut off is no failure of its host,
// and logs nothing), end the rounds there and join every thread they started, so that closing does
// not wait for a hung agent's time-out.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "agent/callgroup.h"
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

  // Starts a round for every watched host and every host with watched adapters (one whose round
  // still runs is asked again when it ends).
  void pollTick() override;
  // Whether a round of a host not known lost runs or waits: a lost host's rechecks go on by
  // themselves and hold up no one.
  bool pollRunning() const override;
  bool waitForPollEnd(std::chrono::milliseconds bound) override;
  // Returns once no round runs, a lost host's included.
  void waitForPollThread();

  void registerCont(Controller& adapter) override;
  void registerConts(const std::vector<Controller*>& adapters) override;
  void watchConts(const std::vector<Controller*>& adapters) override;
  void deregisterCont(Controller& adapter) override;
  void deregisterConts(Host& host) override;
  void deregisterHost(Host& host) { deregisterConts(host); }
  void watchHost(Host& host) override;
  void forgetHost(Host& host) override;

  // What a test or a window may ask.
  int interval() const { return iInterval.load(); }  // milliseconds; 0 first, kPollingOff
  bool isPolling() const { return iTimer.isRunning(); }
  std::size_t watchedCount() const;
  bool isRegistered(const ResourceId& id) const;
  std::uint64_t passCount() const { return iPasses.load(); }

  // One pass over the watched adapters, returning when every round it started has ended
  // (callable directly by tests).
  void pollAgents();

 private:
  // Keeps new passes from starting and waits for the running one; ends with the destructor.
  class ChangeScope;

  // One host's round on a thread of its own, and the rounds asked for meanwhile.
  struct Round {
    std::thread thread;
    bool busy = false;  // under iRoundLock, as is the rest
    bool lost = false;  // its host was missing when the round began
    int again = 0;      // rounds asked for while this one ran
  };
  bool answeringRoundRuns() const;  // under iRoundLock
  // Starts a pass's rounds; false when none could start (changing, closed, nothing watched).
  bool dispatch();
  void runRounds(Host* host);
  // Polls the host's adapters in order; stops at the first call that finds the host missing.
  void pollHost(NetworkImages& set, Host& host, const std::vector<Controller*>& adapters);
  // A host with no adapter watched: its agent is asked for its host resource.
  void askHost(Host& host);
  // Polls the adapter; false when its agent did not answer.
  bool pollOneAdapter(NetworkImages& set, Controller& adapter, Host& host);
  std::vector<Controller*> adaptersOf(const Host* host) const;
  // Joins and forgets the rounds of hosts with no watched adapter left (no round runs).
  void pruneRounds();
  void report(NetworkImages& set, Controller& adapter, std::uint8_t kind, bool resourceA);
  // Logs, once until it is watched again, that the adapter is not watched: its agent gave no
  // counters for it (resourceA) or for its second resource. Poll thread only.
  void notWatched(Controller& adapter, Host& host, bool resourceA);
  void watchedAgain(Controller& adapter);
  void forgetAll();
  void stopWatchingIfEmpty();
  int deregister(const std::vector<Controller*>& adapters, bool exact);
  void removeEntries(const std::vector<Controller*>& adapters, bool exact, int& missing);
  bool registerEntry(Controller& adapter);  // false: the key is held already
  void attach(Controller& adapter);

  std::atomic<NetworkImages*> iImages{nullptr};
  std::atomic<int> iInterval{0};
  IntervalTimer iTimer;

  // Starting a pass: the check of iChanging and the start of the rounds are one step.
  std::mutex iTickLock;
  std::atomic<int> iChanging{0};
  std::atomic<bool> iStopPass{false};
  // The rounds' agent calls, cancelled by close() and the destructor.
  AgentCallGroup iCalls;
  std::atomic<std::uint64_t> iPasses{0};

  // The rounds by host; a host is here while it has watched adapters (or its round runs).
  mutable std::mutex iRoundLock;
  std::condition_variable iRoundEnded;
  std::map<Host*, std::unique_ptr<Round>> iRounds;

  // The registry (resource id -> adapter) and the watched list, in registration order.
  mutable std::mutex iListLock;
  std::vector<std::pair<ResourceId, Controller*>> iRegistry;
  std::vector<Controller*> iWatched;
  std::vector<Host*> iHosts;  // watched whatever their adapters
  // The adapters logged as not watched, by resource id.
  std::mutex iNotWatchedLock;
  std::set<std::string> iNotWatched;
};

}  // namespace kovra
