#include "platform/background.h"

#include <system_error>
#include <thread>

namespace kovra {

void BackgroundJobs::run(std::function<void()> job) {
  std::lock_guard<std::mutex> guard(iLock);
  iJobs.push_back(std::move(job));
  if (iThreads >= iLimit) return;
  try {
    std::thread([this] { work(); }).detach();
    ++iThreads;
  } catch (const std::system_error&) {
  }
}

void BackgroundJobs::work() {
  std::unique_lock<std::mutex> guard(iLock);
  while (!iJobs.empty()) {
    std::function<void()> job = std::move(iJobs.front());
    iJobs.pop_front();
    guard.unlock();
    job();
    guard.lock();
  }
  --iThreads;
}

}  // namespace kovra
