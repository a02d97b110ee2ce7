#pragma once
// Agent calls that the one who made them can give up at once: a poll's rounds, a discovery's
// threads. Calls made on a thread while an AgentCallScope is alive there belong to its group (the
// innermost scope's). cancel() cuts off the group's calls in flight, whose wait for a reply then
// ends at once (their connection is shut down under them), and refuses the group's calls to come
// until reopen(). A cancelled call is no failure of its host: it logs nothing, moves no
// reachability, is not attempted again, and raises IAccessError with kStatusCancelled.
//
// Threads: any thread may cancel and reopen; a connection is shut down only while the call that
// uses it is registered (under the group's lock), so a connection closed or a descriptor reused
// since is never touched.

#include <rpc/rpc.h>

#include <functional>
#include <mutex>
#include <vector>

namespace kovra {

class InFlightCall;

class AgentCallGroup {
 public:
  AgentCallGroup() = default;
  ~AgentCallGroup();  // no call may be registered any more
  AgentCallGroup(const AgentCallGroup&) = delete;
  AgentCallGroup& operator=(const AgentCallGroup&) = delete;

  void cancel();
  void reopen();
  bool cancelled() const;

 private:
  friend class InFlightCall;
  mutable std::mutex iLock;
  bool iCancelled = false;
  std::vector<InFlightCall*> iCalls;
};

// Puts the calls of the current thread in a group while alive (nestable; null: in none).
class AgentCallScope {
 public:
  explicit AgentCallScope(AgentCallGroup* group);
  ~AgentCallScope();
  AgentCallScope(const AgentCallScope&) = delete;
  AgentCallScope& operator=(const AgentCallScope&) = delete;
  // The group of the current thread's calls, or null.
  static AgentCallGroup* current();
  // Whether the current thread's group was cancelled: its calls are not to be made.
  static bool cancelled();

 private:
  AgentCallGroup* iOuter;
};

// One call's wait on its connection, in the current thread's group while alive: made once the
// connection is had, gone before the connection closes or serves another call. Outside a group
// it does nothing.
class InFlightCall {
 public:
  explicit InFlightCall(CLIENT* handle);
  // A wait on a socket of our own (a connect, a port-mapper query): cancelling shuts it down, which
  // ends a connect under way and wakes a wait for a datagram.
  explicit InFlightCall(int fd);
  // A wait on something shared (the port mappers' socket): cancelling runs cutOff, once, under the
  // group's lock, which must wake the wait and take no lock of a group.
  explicit InFlightCall(std::function<void()> cutOff);
  ~InFlightCall();
  InFlightCall(const InFlightCall&) = delete;
  InFlightCall& operator=(const InFlightCall&) = delete;

  // The group was cancelled before the call began: nothing is to be sent.
  bool refused() const { return iRefused; }
  // Leaves the group (once; the destructor does it otherwise) and tells whether the call was
  // cancelled: refused, or cut off while it was in flight.
  bool end();

 private:
  friend class AgentCallGroup;
  // Registers the wait in the current thread's group, or marks it refused if that was cancelled.
  void join(int fd, std::function<void()> cutOff);

  AgentCallGroup* iGroup = nullptr;  // while registered
  int iFd = -1;
  std::function<void()> iCutOffHook;
  bool iRefused = false;
  bool iCutOff = false;  // under the group's lock
};

}  // namespace kovra
