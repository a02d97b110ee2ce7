#include "platform/background.h"

#include <system_error>
#include <thread>

namespace kovra {

namespace {

// The poster is called under its lock, so that one taken away is never called after.
struct Poster {
  std::mutex lock;
  WindowPoster poster;
};

Poster& windowPoster() {
  static Poster* const poster = new Poster();
  return *poster;
}

}  // namespace

void setWindowPoster(WindowPoster poster) {
  Poster& installed = windowPoster();
  std::lock_guard<std::mutex> guard(installed.lock);
  installed.poster = std::move(poster);
}

void postToWindow(std::function<void()> job) {
  {
    Poster& installed = windowPoster();
    std::lock_guard<std::mutex> guard(installed.lock);
    if (installed.poster) {
      installed.poster(std::move(job));
      return;
    }
  }
  job();
}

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
