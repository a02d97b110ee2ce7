#include "discover/ahead.h"

#include <algorithm>
#include <typeinfo>

#include "agent/agentowner.h"
#include "agent/llaccess.h"
#include "core/connlist.h"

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
  ask({Listing{&agent, &resource}});
}

void ListingsAhead::ask(const std::vector<Listing>& listings) {
  std::size_t woken;
  {
    std::lock_guard<std::mutex> guard(iLock);
    std::size_t fresh = 0;
    for (const Listing& listing : listings)
      if (queue(*listing.first, *listing.second)) ++fresh;
    woken = std::min(fresh, iIdle);
    for (std::size_t i = woken; i < fresh && iThreads.size() < kThreads; ++i)
      iThreads.emplace_back([this] { run(); });
  }
  // Woken after the lock is let go, so that they do not wake only to wait for it.
  for (std::size_t i = 0; i < woken; ++i) iWork.notify_one();
}

bool ListingsAhead::queue(LLAccess& agent, const ResourceId& resource) {
  if (typeid(agent) != typeid(LLAccess)) return false;
  Key key = keyOf(agent, resource);
  if (!iSlots.try_emplace(key).second) return false;
  iQueue.push_back(std::move(key));
  return true;
}

bool ListingsAhead::take(LLAccess& agent, const ResourceId& resource,
                         std::unique_ptr<PrimaryConnList>& list) {
  const Key key = keyOf(agent, resource);
  Slot slot;
  {
    std::unique_lock<std::mutex> lock(iLock);
    auto found = iSlots.find(key);
    if (found == iSlots.end()) return false;
    if (!found->second.answered && unqueue(key)) {
      // Not begun: handing it to a thread and back would only add two wake-ups to the wait.
      iSlots.erase(found);
      lock.unlock();
      DiscoveryCallScope scope;
      list = agent.listPrimaryConnectedAny(resource);
      return true;
    }
    if (!found->second.answered) {
      iWaiting = true;
      iAnswered.wait(lock, [&] { return found->second.answered; });
      iWaiting = false;
    }
    slot = std::move(found->second);
    iSlots.erase(found);
  }
  AgentEventHold::replay(slot.events);
  if (slot.failure) std::rethrow_exception(slot.failure);
  list = std::move(slot.list);
  return true;
}

bool ListingsAhead::unqueue(const Key& key) {
  auto queued = std::find(iQueue.begin(), iQueue.end(), key);
  if (queued == iQueue.end()) return false;
  iQueue.erase(queued);
  return true;
}

std::size_t ListingsAhead::waiting() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iSlots.size();
}

void ListingsAhead::run() {
  DiscoveryCallScope scope;  // the discovery's own calls: they honour its kill
  std::unique_lock<std::mutex> lock(iLock);
  for (;;) {
    ++iIdle;
    iWork.wait(lock, [this] { return iEnding || !iQueue.empty(); });
    --iIdle;
    if (iEnding) return;
    const Key key = std::move(iQueue.front());
    iQueue.pop_front();
    lock.unlock();
    Slot answer;
    {
      AgentEventHold hold;
      try {
        const ResourceId resource(std::get<1>(key), std::get<2>(key), std::get<3>(key),
                                  std::get<4>(key));
        answer.list = std::get<0>(key)->listPrimaryConnectedAny(resource);
      } catch (...) {
        answer.failure = std::current_exception();
      }
      answer.events = hold.take();
    }
    answer.answered = true;
    lock.lock();
    iSlots[key] = std::move(answer);
    if (iWaiting) iAnswered.notify_one();
  }
}

}  // namespace kovra
