#pragma once
// ListingsAhead: primary-connection listings asked of the agents ahead of the discovery thread,
// on threads of its own (at most eight calls in flight), so that the walk and the comparison of
// loops do not wait for one round trip after another. Each is the very call the discovery thread
// would make (the same facade and resource, attempts, time-outs and kill rule); the agent's
// event-log entries of the call are held back and written when the discovery thread takes the
// answer, and a failure reaches it then, so the log and the run read as if it had called itself.
// Only the program's own facades are asked ahead (a test's stand-in answers in its own order).
//
// Threads: ask and take on the discovery thread only; the destructor waits for every call in
// flight and drops the ones not begun, so nothing asked outlives the facades of the run.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/resid.h"

namespace kovra {

class LLAccess;
class PrimaryConnList;
class ConnSequenceList;

class ListingsAhead {
 public:
  static constexpr std::size_t kThreads = 8;

  ListingsAhead() = default;
  ~ListingsAhead();
  ListingsAhead(const ListingsAhead&) = delete;
  ListingsAhead& operator=(const ListingsAhead&) = delete;

  // Asks the agent behind the facade for the resource's listing unless it is asked already (in
  // flight, or answered and not taken yet).
  void ask(LLAccess& agent, const ResourceId& resource);
  // The same for several listings, asked in this order under one lock, unless `most` listings
  // are waiting to be taken already: the walk asks for its next resources on every turn, while
  // the threads answering take the same lock after every call.
  using Listing = std::pair<LLAccess*, const ResourceId*>;
  void ask(const std::vector<Listing>& listings, std::size_t most = SIZE_MAX);
  // Asks for listings whose loop graphs the taker will build: each answer's graph is built on
  // the answering thread too.
  void askWithGraphs(const std::vector<Listing>& listings);
  // False when the listing was not asked ahead. Else it is taken out (waiting while it is in
  // flight, or called here when no thread has begun it yet): its held log entries are written,
  // then its failure raised or its list given.
  bool take(LLAccess& agent, const ResourceId& resource, std::unique_ptr<PrimaryConnList>& list);
  // The same, with the list's graph when the listing was asked with it (else, or when it could
  // not be built ahead, graph stays null); the graph reads the list, so it must go first.
  bool take(LLAccess& agent, const ResourceId& resource, std::unique_ptr<PrimaryConnList>& list,
            std::unique_ptr<ConnSequenceList>& graph);
  // Listings asked and not taken yet.
  std::size_t waiting() const;
  // The list of a listing that came back and is not taken yet; null when it is not in or failed.
  // Valid until it is taken (ask and take are on one thread).
  const PrimaryConnList* answered(LLAccess& agent, const ResourceId& resource) const;

 private:
  using Key = std::tuple<LLAccess*, std::uint32_t, std::uint32_t, std::int32_t, std::string>;
  struct Slot {
    bool answered = false;
    bool queued = false;  // asked, no thread has begun it
    bool wantsGraph = false;
    // Where the latest ask that named it placed it: that ask's number and the place in it.
    std::uint64_t ask = 0;
    std::size_t place = 0;
    std::unique_ptr<PrimaryConnList> list;
    std::unique_ptr<ConnSequenceList> graph;  // of list
    std::exception_ptr failure;
    std::vector<std::pair<std::uint32_t, std::string>> events;
  };
  using Slots = std::map<Key, Slot>;
  static Key keyOf(LLAccess& agent, const ResourceId& resource);
  // Drops a listing no thread has begun from the queue (under iLock).
  void unqueue(Slots::iterator slot);
  // Queues the listing unless it is asked already (a queued one only takes its new place);
  // true when queued. With room false nothing new is queued (under iLock).
  bool queue(LLAccess& agent, const ResourceId& resource, std::size_t place, bool room, bool graph);
  void ask(const std::vector<Listing>& listings, std::size_t most, bool graphs);
  // The queued listing the discovery thread will want first: the latest ask names it, and at
  // the earliest place (under iLock, the queue not empty).
  std::vector<Slots::iterator>::iterator firstWanted();
  void run();

  mutable std::mutex iLock;
  std::condition_variable iWork;      // a listing is asked or the threads end
  std::condition_variable iAnswered;  // a listing the discovery thread waits for came back
  Slots iSlots;
  std::vector<Slots::iterator> iQueue;  // not begun
  std::uint64_t iAsks = 0;
  std::vector<std::thread> iThreads;
  std::size_t iIdle = 0;          // threads waiting for a listing to ask
  std::size_t iWoken = 0;         // of them, woken and not yet running
  const Key* iAwaited = nullptr;  // the listing the discovery thread waits for in take
  bool iEnding = false;
};

// Runs job(0) ... job(count - 1) on at most ListingsAhead::kThreads threads, the caller's among
// them, each inside a DiscoveryCallScope, and returns when all have returned. Where no thread can
// be made the caller runs the rest; the first exception a job lets out is raised after all ended.
void runAtOnce(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace kovra
