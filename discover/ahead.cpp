#include "discover/ahead.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <typeinfo>

#include "agent/agentowner.h"
#include "agent/callgroup.h"
#include "agent/llaccess.h"
#include "core/connlist.h"
#include "core/connseq.h"
#include "platform/exception.h"

namespace kovra {

ListingsAhead::~ListingsAhead() {
  {
    std::lock_guard<std::mutex> guard(iLock);
    iEnding = true;
    iQueue.clear();  // not begun: never asked
  }
  iWork.notify_all();
  for (std::thread& t : iThreads) t.join();
}

ListingsAhead::Key ListingsAhead::keyOf(LLAccess& agent, const ResourceId& resource) {
  return Key{&agent, resource.TechCode, resource.MajorType, resource.MinorType, resource.Rid};
}

void ListingsAhead::ask(LLAccess& agent, const ResourceId& resource) {
  ask({Listing(&agent, &resource)}, false);
}

void ListingsAhead::ask(const std::vector<Listing>& listings) { ask(listings, false); }

void ListingsAhead::askWithGraphs(const std::vector<Listing>& listings) { ask(listings, true); }

void ListingsAhead::ask(const std::vector<Listing>& listings, bool graphs) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(iLock);
    std::size_t fresh = 0;
    for (const Listing& listing : listings)
      if (queue(listing, graphs)) ++fresh;
    if (fresh == 0) return;
    // One wake at most: every system call here is time the walk waits, so a woken thread passes
    // the wake on to the next idle one while the queue still holds listings.
    if (iIdle > iWoken) {
      wake = iWoken == 0;
      if (wake) ++iWoken;
    } else {
      for (std::size_t i = 0; i < fresh && iThreads.size() < kThreads; ++i)
        iThreads.emplace_back([this, group = AgentCallScope::current()] {
          AgentCallScope calls(group);  // the discovery thread's calls, made ahead
          run();
        });
    }
  }
  // Woken after the lock is let go, so that it does not wake only to wait for it.
  if (wake) iWork.notify_one();
}

bool ListingsAhead::queue(const Listing& listing, bool graph) {
  if (typeid(*listing.agent) != typeid(LLAccess)) return false;
  auto [slot, fresh] = iSlots.try_emplace(keyOf(*listing.agent, *listing.resource));
  if (!fresh && !slot->second.queued) return false;  // begun or answered
  if (!fresh) iQueue.erase(slot);                    // placed again below
  slot->second.order = listing.order;
  slot->second.asked = ++iAsks;
  slot->second.wantsGraph = slot->second.wantsGraph || graph;
  slot->second.queued = true;
  iQueue.insert(slot);
  return fresh;
}

bool ListingsAhead::take(LLAccess& agent, const ResourceId& resource,
                         std::unique_ptr<PrimaryConnList>& list) {
  std::unique_ptr<ConnSequenceList> graph;
  return take(agent, resource, list, graph);
}

bool ListingsAhead::take(LLAccess& agent, const ResourceId& resource,
                         std::unique_ptr<PrimaryConnList>& list,
                         std::unique_ptr<ConnSequenceList>& graph) {
  return take(agent, resource, list, graph, nullptr);
}

bool ListingsAhead::take(LLAccess& agent, const ResourceId& resource,
                         std::unique_ptr<PrimaryConnList>& list,
                         std::unique_ptr<ConnSequenceList>& graph, bool& accessFailed) {
  accessFailed = false;
  return take(agent, resource, list, graph, &accessFailed);
}

bool ListingsAhead::take(LLAccess& agent, const ResourceId& resource,
                         std::unique_ptr<PrimaryConnList>& list,
                         std::unique_ptr<ConnSequenceList>& graph, bool* accessFailed) {
  const Key key = keyOf(agent, resource);
  Slot slot;
  {
    std::unique_lock<std::mutex> lock(iLock);
    auto found = iSlots.find(key);
    if (found == iSlots.end()) return false;
    if (found->second.queued) {
      // Not begun: handing it to a thread and back would only add two wake-ups to the wait.
      const bool wantsGraph = found->second.wantsGraph;
      unqueue(found);
      iSlots.erase(found);
      lock.unlock();
      DiscoveryCallScope scope;
      try {
        list = agent.listPrimaryConnectedAny(resource);
      } catch (const IAccessError&) {
        if (accessFailed == nullptr) throw;
        *accessFailed = true;
        return true;
      }
      if (wantsGraph && list) graph = std::make_unique<ConnSequenceList>(*list);
      return true;
    }
    if (!found->second.answered) {
      iAwaited = &found->first;
      iAnswered.wait(lock, [&] { return found->second.answered; });
      iAwaited = nullptr;
    }
    slot = std::move(found->second);
    iSlots.erase(found);
  }
  AgentEventHold::replay(slot.events);
  if (slot.failure && slot.accessFailure && accessFailed != nullptr) {
    *accessFailed = true;
    return true;
  }
  if (slot.failure) std::rethrow_exception(slot.failure);
  list = std::move(slot.list);
  graph = std::move(slot.graph);
  return true;
}

void ListingsAhead::unqueue(Slots::iterator slot) {
  iQueue.erase(slot);
  slot->second.queued = false;
}

const PrimaryConnList* ListingsAhead::answered(LLAccess& agent, const ResourceId& resource) const {
  std::lock_guard<std::mutex> guard(iLock);
  auto found = iSlots.find(keyOf(agent, resource));
  if (found == iSlots.end() || !found->second.answered) return nullptr;
  return found->second.list.get();
}

std::size_t ListingsAhead::waiting() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iSlots.size();
}

std::vector<ListingsAhead::Slots::iterator> ListingsAhead::takeBatch() {
  const Slots::iterator first = *iQueue.begin();
  unqueue(first);
  std::vector<Slots::iterator> batch{first};
  LLAccess* const agent = std::get<0>(first->first);
  std::size_t looked = 0;
  for (auto at = iQueue.begin(); at != iQueue.end() && batch.size() < kBatch && looked < kBatchLook;
       ++looked) {
    const Slots::iterator slot = *at;
    if (std::get<0>(slot->first) != agent) {
      ++at;
      continue;
    }
    at = iQueue.erase(at);
    slot->second.queued = false;
    batch.push_back(slot);
  }
  return batch;
}

ListingsAhead::Slot ListingsAhead::answerOf(std::unique_ptr<LLClient::PrimaryListings>& listings,
                                            bool wantsGraph) {
  Slot answer;
  AgentEventHold hold;
  try {
    answer.list = listings->next();
  } catch (const IAccessError&) {
    answer.failure = std::current_exception();
    answer.accessFailure = true;
  } catch (...) {
    answer.failure = std::current_exception();
  }
  // A graph that cannot be built here is built by the taker, as it would have been.
  if (wantsGraph && answer.list) {
    try {
      answer.graph = std::make_unique<ConnSequenceList>(*answer.list);
    } catch (const std::exception&) {
    }
  }
  answer.events = hold.take();
  answer.answered = true;
  return answer;
}

void ListingsAhead::run() {
  DiscoveryCallScope scope;  // the discovery's own calls: they honour its kill
  std::unique_lock<std::mutex> lock(iLock);
  for (;;) {
    if (!iEnding && iQueue.empty()) {
      ++iIdle;
      // Every return from the wait takes one wake off the count, also one that finds the queue
      // empty again (the discovery thread took the listing itself).
      do {
        iWork.wait(lock);
        if (iWoken > 0) --iWoken;
      } while (!iEnding && iQueue.empty());
      --iIdle;
    }
    if (iEnding) return;
    // The slots stay while begun: take waits for their answers, the destructor for this thread.
    const std::vector<Slots::iterator> batch = takeBatch();
    std::vector<bool> wantsGraph;
    for (const Slots::iterator& slot : batch) wantsGraph.push_back(slot->second.wantsGraph);
    const bool passOn = !iQueue.empty() && iIdle > iWoken;
    if (passOn) ++iWoken;
    lock.unlock();
    if (passOn) iWork.notify_one();
    std::vector<ResourceId> resources;
    for (const Slots::iterator& slot : batch) {
      const Key& key = slot->first;
      resources.emplace_back(std::get<1>(key), std::get<2>(key), std::get<3>(key),
                             std::get<4>(key));
    }
    // The listings of one agent go several at a time on one connection, each answered and
    // logged as its own call.
    std::unique_ptr<LLClient::PrimaryListings> listings =
        std::get<0>(batch.front()->first)->primaryListingsOf(resources);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      Slot answer = answerOf(listings, wantsGraph[i]);
      lock.lock();
      batch[i]->second = std::move(answer);
      // Only the listing the discovery thread waits for wakes it; it is woken after the lock is
      // let go (the destructor joins this thread before the condition goes).
      const bool awaited = iAwaited == &batch[i]->first;
      lock.unlock();
      if (awaited) iAnswered.notify_one();
    }
    listings.reset();
    lock.lock();
  }
}

ConnectionsAhead::ConnectionsAhead(const std::vector<LLAccess*>& agents) {
  // Counted before any thread runs: each agent's first call waits for its opening, whenever it is.
  std::vector<LLAccess*> opening;
  for (LLAccess* agent : agents)
    if (typeid(*agent) == typeid(LLAccess) && agent->expectConnectionAhead())
      opening.push_back(agent);
  const std::size_t threads = std::min(opening.size(), ListingsAhead::kThreads);
  for (std::size_t t = 0; t < threads; ++t) {
    std::vector<LLAccess*> mine;
    for (std::size_t i = t; i < opening.size(); i += threads) mine.push_back(opening[i]);
    try {
      iThreads.emplace_back([mine, group = AgentCallScope::current()] {
        AgentCallScope calls(group);  // a kill cuts off the connects and port-mapper queries too
        for (LLAccess* agent : mine) agent->openConnectionAhead(true);
      });
    } catch (const std::system_error&) {
      for (LLAccess* agent : mine) agent->openConnectionAhead(false);  // the calls open their own
    }
  }
}

ConnectionsAhead::~ConnectionsAhead() {
  for (std::thread& t : iThreads) t.join();
}

void runAtOnce(std::size_t count, const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  AgentCallGroup* const group = AgentCallScope::current();
  auto work = [&] {
    AgentCallScope calls(group);  // the caller's, on every thread
    DiscoveryCallScope scope;
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        job(i);
      } catch (...) {
        std::lock_guard<std::mutex> guard(failureLock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 1; t < std::min(count, ListingsAhead::kThreads); ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kovra
