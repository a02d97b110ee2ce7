#pragma once
// ListingsAhead: primary-connection listings asked of the agents ahead of the discovery thread,
// on threads of its own (at most eight), each asking up to eight listings of one agent at a time
// on one connection (LLClient::PrimaryListings), so that the walk and the comparison of loops do
// not wait for one round trip after another. Each is the very call the discovery thread
// would make (the same facade and resource, attempts, time-outs and kill rule); the agent's
// event-log entries of the call are held back and written when the discovery thread takes the
// answer, and a failure reaches it then, so the log and the run read as if it had called itself.
// Only the program's own facades are asked ahead (a test's stand-in answers in its own order).
//
// Listings not begun yet are begun in the order their takers will want them: by the order key
// each is asked with (the walk takes its resources in key order), then in the order asked; the
// first not begun takes with it the next few of the same agent.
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
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "agent/llclient.h"
#include "core/resid.h"
#include "model/keyedset.h"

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
  // flight, or answered and not taken yet); one asked again and not begun takes its new order.
  void ask(LLAccess& agent, const ResourceId& resource);
  // A listing to ask: the facade, the resource, and where the taker will want it.
  struct Listing {
    Listing(LLAccess* agent, const ResourceId* resource, OrderedKey order = {})
        : agent(agent), resource(resource), order(std::move(order)) {}
    LLAccess* agent;
    const ResourceId* resource;
    OrderedKey order;
  };
  // The same for several listings under one lock (the threads answering take it after every
  // call); with equal order keys they are begun in this order.
  void ask(const std::vector<Listing>& listings);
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
  // The same for a taker that only goes on past an IAccessError of the call: accessFailed tells
  // of one instead of raising it (its log entries are written all the same), so that the many
  // listings of hosts that do not see a loop cost no exception each.
  bool take(LLAccess& agent, const ResourceId& resource, std::unique_ptr<PrimaryConnList>& list,
            std::unique_ptr<ConnSequenceList>& graph, bool& accessFailed);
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
    // Where the latest ask that named it wants it: its order key, then the number of the ask.
    OrderedKey order;
    std::uint64_t asked = 0;
    std::unique_ptr<PrimaryConnList> list;
    std::unique_ptr<ConnSequenceList> graph;  // of list
    std::exception_ptr failure;
    bool accessFailure = false;  // the failure is an IAccessError
    std::vector<std::pair<std::uint32_t, std::string>> events;
  };
  using Slots = std::map<Key, Slot>;
  // The listings not begun, the one wanted first at the front.
  struct Earlier {
    bool operator()(Slots::iterator a, Slots::iterator b) const {
      if (a->second.order < b->second.order) return true;
      if (b->second.order < a->second.order) return false;
      return a->second.asked < b->second.asked;
    }
  };
  using Queue = std::set<Slots::iterator, Earlier>;
  static Key keyOf(LLAccess& agent, const ResourceId& resource);
  // The first listing not begun and, behind it, up to kBatch - 1 more of the same agent among the
  // next kBatchLook not begun; all begun now (under iLock).
  static constexpr std::size_t kBatch = 8;
  static constexpr std::size_t kBatchLook = 64;
  std::vector<Slots::iterator> takeBatch();
  // The answer of the next listing of a batch, its agent events held (no lock held).
  static Slot answerOf(std::unique_ptr<LLClient::PrimaryListings>& listings, bool wantsGraph);
  // Drops a listing no thread has begun from the queue (under iLock).
  void unqueue(Slots::iterator slot);
  // Queues the listing unless it is asked already (a queued one only takes its new order); true
  // when queued (under iLock).
  bool queue(const Listing& listing, bool graph);
  void ask(const std::vector<Listing>& listings, bool graphs);
  // take; an IAccessError is raised only when accessFailed is null.
  bool take(LLAccess& agent, const ResourceId& resource, std::unique_ptr<PrimaryConnList>& list,
            std::unique_ptr<ConnSequenceList>& graph, bool* accessFailed);
  void run();

  mutable std::mutex iLock;
  std::condition_variable iWork;      // a listing is asked or the threads end
  std::condition_variable iAnswered;  // a listing the discovery thread waits for came back
  Slots iSlots;
  Queue iQueue;             // not begun
  std::uint64_t iAsks = 0;  // listings asked so far
  std::vector<std::thread> iThreads;
  std::size_t iIdle = 0;          // threads waiting for a listing to ask
  std::size_t iWoken = 0;         // of them, woken and not yet running
  const Key* iAwaited = nullptr;  // the listing the discovery thread waits for in take
  bool iEnding = false;
};

// ConnectionsAhead: one connection to each agent opened on threads of its own (at most
// ListingsAhead::kThreads) while the discovery thread waits before its first calls, so that the
// calls it then makes agent after agent find their connections open. Each is the connection the
// agent's next call would open (the client's kept connections wait for it, agent/keptconn.h):
// the agents see the same calls on as many connections. Only the program's own facades.
//
// Threads: made and ended on the discovery thread; the destructor waits for every opening.
class ConnectionsAhead {
 public:
  explicit ConnectionsAhead(const std::vector<LLAccess*>& agents);
  ~ConnectionsAhead();
  ConnectionsAhead(const ConnectionsAhead&) = delete;
  ConnectionsAhead& operator=(const ConnectionsAhead&) = delete;

 private:
  std::vector<std::thread> iThreads;
};

// Runs job(0) ... job(count - 1) on at most ListingsAhead::kThreads threads, the caller's among
// them, each inside a DiscoveryCallScope, and returns when all have returned. Where no thread can
// be made the caller runs the rest; the first exception a job lets out is raised after all ended.
void runAtOnce(std::size_t count, const std::function<void(std::size_t)>& job);

}  // namespace kovra
