#pragma once
// Jobs run in the background on threads of their own, at most a pool's limit side by side, in
// the order given; a thread ends when no job waits. A pool is made once and kept for the life of
// the process (never destroyed), so a job may still be running, for instance in a network wait,
// when the program ends: a job must use nothing the program destroys unless it holds it itself.
// Any thread may give jobs; a job's exception is its own affair (one that escapes ends the
// process).
//
// Work that belongs on the window's thread goes there through postToWindow: a program's main
// window installs its poster while it lives, and its event loop then runs each job in turn, in the
// order given. With no poster installed (a program without a window) a job runs at once, on the
// thread that hands it over.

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

using WindowPoster = std::function<void(std::function<void()>)>;
// Installs the poster, or with an empty one takes it away; once this returns, the poster replaced
// is called no more. A poster only queues: it must not run the job itself or wait.
void setWindowPoster(WindowPoster poster);
// Hands the job to the window's thread, or runs it now when no window takes jobs. Any thread.
void postToWindow(std::function<void()> job);

}  // namespace kovra
