#pragma once
// The walk's look-ahead: asks the agents, on a few threads of its own, for the connections of
// resources the walk will reach soon, so that several calls are in flight while the walk itself
// goes on one resource at a time in its own order. The walk takes each answer (or the failure)
// when it reaches the resource, as if it had made the call then. Used by the walk's thread only;
// the destructor waits for calls in progress and drops what nobody took. The hosts asked through
// must outlive the calls (the walk drains before anything may delete one).

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/connlist.h"
#include "core/resid.h"

namespace kovra {

class Host;

class WalkAhead {
 public:
  explicit WalkAhead(std::size_t workers);
  ~WalkAhead();
  WalkAhead(const WalkAhead&) = delete;
  WalkAhead& operator=(const WalkAhead&) = delete;

  // Starts asking the host for the resource's connections, unless it was asked already.
  void ask(const ResourceId& resource, Host& host);
  bool asked(const ResourceId& resource) const;
  // The answer asked for the resource through this host: waits for it, and either gives the list
  // or rethrows the call's failure. False, and nothing asked, when it was not asked through that
  // host (the walk then calls itself).
  bool take(const ResourceId& resource, const Host& host, std::unique_ptr<PrimaryConnList>& list);
  // Waits until no call is in flight; what was not started is dropped.
  void drain();
  // Calls started and not yet taken or dropped.
  std::size_t outstanding() const;

 private:
  struct Answer {
    Host* host = nullptr;
    bool started = false;
    bool done = false;
    std::unique_ptr<PrimaryConnList> list;
    std::exception_ptr failure;
  };
  void work();

  mutable std::mutex iLock;
  std::condition_variable iChanged;
  std::map<std::string, std::shared_ptr<Answer>> iAnswers;  // by asString()
  std::deque<std::pair<ResourceId, std::shared_ptr<Answer>>> iQueue;
  std::size_t iBusy = 0;
  bool iStopping = false;
  std::vector<std::thread> iWorkers;
};

}  // namespace kovra
