#include "events/services/evtimer.h"

namespace kovra {

void IntervalTimer::start(std::chrono::milliseconds interval, std::function<void()> tick) {
  std::lock_guard<std::mutex> guard(iLock);
  if (iRunning) return;
  iRunning = true;
  const std::uint64_t generation = ++iGeneration;
  iThread = std::thread(
      [this, interval, generation, tick = std::move(tick)] { run(interval, generation, tick); });
}

// A run ends when the generation moves on: a stop, or a stop and a new start before this thread
// woke up.
void IntervalTimer::run(std::chrono::milliseconds interval, std::uint64_t generation,
                        const std::function<void()>& tick) {
  std::unique_lock<std::mutex> lock(iLock);
  auto next = std::chrono::steady_clock::now() + interval;
  const auto stopped = [this, generation] { return iGeneration != generation; };
  while (!stopped()) {
    if (iWake.wait_until(lock, next, stopped)) break;
    next = std::chrono::steady_clock::now() + interval;
    lock.unlock();
    tick();
    lock.lock();
  }
}

void IntervalTimer::stop() {
  std::thread finished;
  {
    std::lock_guard<std::mutex> guard(iLock);
    if (!iRunning) return;
    ++iGeneration;
    iRunning = false;
    finished = std::move(iThread);
  }
  iWake.notify_all();
  if (finished.joinable()) finished.join();
}

bool IntervalTimer::isRunning() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iRunning;
}

}  // namespace kovra
