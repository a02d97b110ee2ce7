#pragma once
// What the agent client needs of the host it works for, without knowing the model: the model's
// Host implements AgentOwner and hands itself to its LLAccess. The client calls these from any
// thread that uses the facade (window, discovery, workers, event poller), so implementations must
// be safe across threads; reachability changes arrive under the client's own lock.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kovra {

class AgentOwner {
 public:
  virtual ~AgentOwner() = default;

  // The name that failure events show: the host's RDE_Name text. May raise IException when the
  // host has none; the client then names the host by its agent host name.
  virtual std::string agentOwnerName() const = 0;
  // Whether the host is recorded as missing (its agent could not be reached).
  virtual bool agentOwnerMissing() const = 0;
  // The agent's reachability changed: false when a missing host's agent could not be reached
  // (the host becomes missing), true when a missing host's agent answers again (found again).
  // Called only on a change of the missing state, with the client's lock held. `why` is what the
  // call that lost the host met (the library's or the agent's words, no closing stop); empty for a
  // return.
  virtual void agentReachabilityChanged(bool reachable, const std::string& why) = 0;
  // How often the host was found again so far (it only grows). A call takes it as it begins: one
  // that fails after the host was found again since tells nothing new, and does not lose it.
  virtual std::uint64_t agentFoundCount() const { return 0; }
  // Whether the host's management set is open; calls for a host of a closed set are not made.
  virtual bool agentSetOpen() const = 0;
  // The management set's kill request of the running discovery.
  virtual bool agentKillRequested() const = 0;
  // The kill flag of the management set's discovery engine.
  virtual bool agentDiscoveryKilled() const = 0;
  // Whether the running discovery left the host out: its own calls (DiscoveryCallScope) for the
  // host are then not made, so a host that does not answer costs the discovery one call's time.
  virtual bool agentLeftOut() const { return false; }
  // A discovery's own call for the host failed for good (after its attempts) with a status it did
  // not take as an answer: answered says whether the agent replied at all (an error status, a
  // result that could not be used) or not (no connection, no reply or one no decoder reads); why
  // is the call's failure. A host that did not answer is left out of the running discovery.
  // Called on the calling thread, without the client's lock.
  virtual void agentDiscoveryCallFailed(bool answered, const std::string& why) {
    (void)answered;
    (void)why;
  }
};

// Marks the calls made on the current thread as the discovery's own while alive (nestable). Only
// such calls honour the owner's kill flags; the window, the event poller and the property windows
// call through the same facades and are never cancelled by a discovery's kill.
class DiscoveryCallScope {
 public:
  DiscoveryCallScope();
  ~DiscoveryCallScope();
  DiscoveryCallScope(const DiscoveryCallScope&) = delete;
  DiscoveryCallScope& operator=(const DiscoveryCallScope&) = delete;
  static bool isActive();  // the current thread is inside a scope
};

// Where the agent client's event-log entries go (type, text). The events layer installs the real
// log at start-up; until then (and in tests) entries are traced as "Agent event <type>: <text>".
// Safe to call from any thread; installing is meant for start-up and tests.
using AgentEventSink = std::function<void(std::uint32_t type, const std::string& text)>;
void setAgentEventSink(AgentEventSink sink);  // an empty sink restores the trace
void logAgentEvent(std::uint32_t type, const std::string& text);

// Holds back the event-log entries of the agent calls made on the current thread while alive,
// for a thread that calls on another's behalf: that thread hands them to the log (replay) where
// it would have made the calls itself, so the log keeps its order.
class AgentEventHold {
 public:
  using Entry = std::pair<std::uint32_t, std::string>;
  AgentEventHold();
  ~AgentEventHold();
  AgentEventHold(const AgentEventHold&) = delete;
  AgentEventHold& operator=(const AgentEventHold&) = delete;
  // The entries held so far, taken out.
  std::vector<Entry> take();
  static void replay(const std::vector<Entry>& entries);

 private:
  friend void logAgentEvent(std::uint32_t type, const std::string& text);
  std::vector<Entry> iEntries;
  AgentEventHold* iOuter;
};

}  // namespace kovra
