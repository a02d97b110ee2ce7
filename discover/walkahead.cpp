#include "discover/walkahead.h"

#include "agent/agentowner.h"
#include "agent/llaccess.h"
#include "model/host.h"

namespace kovra {

WalkAhead::WalkAhead(std::size_t workers) {
  for (std::size_t i = 0; i < workers; ++i) iWorkers.emplace_back([this] { work(); });
}

WalkAhead::~WalkAhead() {
  {
    std::lock_guard<std::mutex> lock(iLock);
    iStopping = true;
    iQueue.clear();
  }
  iChanged.notify_all();
  for (std::thread& t : iWorkers) t.join();
}

void WalkAhead::ask(const ResourceId& resource, Host& host) {
  {
    std::lock_guard<std::mutex> lock(iLock);
    auto& answer = iAnswers[resource.asString()];
    if (answer) return;
    answer = std::make_shared<Answer>();
    answer->host = &host;
    iQueue.emplace_back(resource, answer);
  }
  iChanged.notify_all();
}

bool WalkAhead::asked(const ResourceId& resource) const {
  std::lock_guard<std::mutex> lock(iLock);
  return iAnswers.count(resource.asString()) != 0;
}

bool WalkAhead::take(const ResourceId& resource, const Host& host,
                     std::unique_ptr<PrimaryConnList>& list) {
  std::shared_ptr<Answer> answer;
  {
    std::unique_lock<std::mutex> lock(iLock);
    auto it = iAnswers.find(resource.asString());
    if (it == iAnswers.end()) return false;
    answer = it->second;
    iAnswers.erase(it);
    // Asked through another host (not the call the walk makes now), or not started yet (the walk
    // makes it itself rather than wait its turn): a call not started is not made at all.
    if (answer->host != &host || !answer->started) {
      std::erase_if(iQueue, [&](const auto& job) { return job.second == answer; });
      return false;
    }
    iChanged.wait(lock, [&] { return answer->done; });
  }
  if (answer->failure) std::rethrow_exception(answer->failure);
  list = std::move(answer->list);
  return true;
}

void WalkAhead::drain() {
  std::unique_lock<std::mutex> lock(iLock);
  for (auto& job : iQueue) iAnswers.erase(job.first.asString());
  iQueue.clear();
  iChanged.wait(lock, [&] { return iBusy == 0; });
}

std::size_t WalkAhead::outstanding() const {
  std::lock_guard<std::mutex> lock(iLock);
  return iAnswers.size();
}

void WalkAhead::work() {
  // The calls are the discovery's own: they honour its kill flags like the walk's.
  DiscoveryCallScope scope;
  std::unique_lock<std::mutex> lock(iLock);
  for (;;) {
    iChanged.wait(lock, [&] { return iStopping || !iQueue.empty(); });
    if (iStopping) return;
    auto [resource, answer] = std::move(iQueue.front());
    iQueue.pop_front();
    answer->started = true;
    ++iBusy;
    lock.unlock();
    std::unique_ptr<PrimaryConnList> list;
    std::exception_ptr failure;
    try {
      list = answer->host->agentAccess().listPrimaryConnectedAny(resource);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    answer->list = std::move(list);
    answer->failure = failure;
    answer->done = true;
    --iBusy;
    iChanged.notify_all();
  }
}

}  // namespace kovra
