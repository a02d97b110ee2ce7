#pragma once
// Jobs run in the background on threads of their own, at most a pool's limit side by side, in
// the order given; a thread ends when no job waits. A pool is made once and kept for the life of
// the process (never destroyed), so a job may still be running, for instance in a network wait,
// when the program ends: a job must use nothing the program destroys unless it holds it itself.
// Any thread may give jobs; a job's exception is its own affair (one that escapes ends the
// process).

#include <deque>
#include <functional>
#include <mutex>

namespace kovra {

class BackgroundJobs {
 public:
  explicit BackgroundJobs(int limit) : iLimit(limit) {}
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  // When no thread can be started now, the job waits for the next one that is.
  void run(std::function<void()> job);

 private:
  void work();

  const int iLimit;
  std::mutex iLock;
  std::deque<std::function<void()>> iJobs;
  int iThreads = 0;
};

}  // namespace kovra
