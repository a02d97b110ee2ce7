#pragma once
// What the management set asks of its event services, the timed polling of the agents' change
// counters. The services live with the event machinery above the set; the set owns the one it is
// given (none: nothing is polled), and the model's adapters register with it through their set
// (ManagementSet::eventServices). Called on the window thread.

#include <chrono>
#include <thread>
#include <vector>

#include "model/fwd.h"

namespace kovra {

class EventServicesHook {
 public:
  virtual ~EventServicesHook() = default;
  // Starts polling for the set, with the set's polling interval.
  virtual void start(NetworkImages& set) = 0;
  // Waits for a running poll to end, stops notifying, forgets every host, stops the timer.
  virtual void close() = 0;
  // Starts watching an adapter (once per resource-id key), or each of a list.
  virtual void registerCont(Controller& adapter) {}
  virtual void registerConts(const std::vector<Controller*>& adapters) {
    for (Controller* adapter : adapters) registerCont(*adapter);
  }
  // The same without asking any agent: each adapter's starting counters are taken by its host's
  // first round, which reports nothing for them. For a set just read on the window's thread, which
  // waits on no agent (a host powered off would hold it for a call's time-out).
  virtual void watchConts(const std::vector<Controller*>& adapters) { registerConts(adapters); }
  // Stops watching one adapter, or every adapter of a host.
  virtual void deregisterCont(Controller& adapter) = 0;
  virtual void deregisterConts(Host& host) = 0;
  // Watches a host of the set whatever its adapters (its agent is asked every interval, so that a
  // host with no adapter watched is lost and found again as one with adapters is), until it is
  // forgotten: a host leaving the set or going away is forgotten first, and forgetting waits for
  // the host's running round.
  virtual void watchHost(Host& host) {}
  virtual void forgetHost(Host& host) {}
  // Seconds between passes, or 2000 for no polling (NetworkImages::pollingInterval).
  virtual void setPollingInterval(int seconds) {}
  // Discovery's forced pass: starts one polling pass now unless one runs; whether a polling pass
  // runs; waits at most `bound` for a running pass to end and answers whether none runs. Any
  // thread.
  virtual void pollTick() {}
  virtual bool pollRunning() const { return false; }
  virtual bool waitForPollEnd(std::chrono::milliseconds bound) {
    if (pollRunning()) std::this_thread::sleep_for(bound);
    return !pollRunning();
  }
};

}  // namespace kovra
