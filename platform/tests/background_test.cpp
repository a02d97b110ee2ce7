// Background jobs (platform/background.h): a pool's threads end when no job waits, and what is
// given later starts threads again.
#include "platform/background.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace kovra {
namespace {

// Told once the thread that made it has ended (a thread's own objects go last).
struct ThreadEnd {
  std::promise<void>* ended = nullptr;
  ~ThreadEnd() {
    if (ended != nullptr) ended->set_value();
  }
};

// Many more jobs over the pool's life than its limit, each given once the thread of the one
// before has ended: each starts a thread of its own, and all run. A pool that did not count a
// thread's end would start none past its limit, and the job after would wait for ever.
TEST(BackgroundJobs, APoolGivenMoreJobsOverItsLifeThanItsLimitRunsThemAll) {
  static BackgroundJobs* const pool = new BackgroundJobs(2);  // kept, as the program's are
  for (int job = 0; job < 10; ++job) {
    std::promise<void> ended;
    pool->run([&ended] {
      thread_local ThreadEnd end;
      end.ended = &ended;
    });
    ASSERT_EQ(ended.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready)
        << "job " << job << " did not run";
  }
}

}  // namespace
}  // namespace kovra
