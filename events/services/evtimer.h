#pragma once
// IntervalTimer: calls a function every interval on a thread of its own until stopped. start and
// stop may come from any thread but the timer's own (stop joins it); a stop returns once the
// call in progress, if any, has returned.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace kovra {

class IntervalTimer {
 public:
  IntervalTimer() = default;
  ~IntervalTimer() { stop(); }
  IntervalTimer(const IntervalTimer&) = delete;
  IntervalTimer& operator=(const IntervalTimer&) = delete;

  // Starts calling `tick` every interval (the first call one interval from now); nothing when
  // the timer runs already.
  void start(std::chrono::milliseconds interval, std::function<void()> tick);
  void stop();
  bool isRunning() const;

 private:
  void run(std::chrono::milliseconds interval, std::uint64_t generation,
           const std::function<void()>& tick);

  mutable std::mutex iLock;
  std::condition_variable iWake;
  std::thread iThread;
  bool iRunning = false;
  std::uint64_t iGeneration = 0;
};

}  // namespace kovra
