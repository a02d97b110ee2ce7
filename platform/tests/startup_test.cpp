#include <gtest/gtest.h>
#include <malloc.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/startup.h"

using namespace kovra;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCLibraryAllocator = false;  // the sanitizer's allocator stands in for it
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kCLibraryAllocator = false;
#else
constexpr bool kCLibraryAllocator = true;
#endif
#else
constexpr bool kCLibraryAllocator = true;
#endif

// The heaps the C allocator has made so far, as its own report lists them.
int allocatorHeaps() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* report = ::open_memstream(&text, &size);
  if (report == nullptr) return -1;
  ::malloc_info(0, report);
  std::fclose(report);
  int heaps = 0;
  for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++heaps;
  std::free(text);
  return heaps;
}

// Starts `count` threads that each allocate and stay until all have allocated, so that no two
// share a heap unless the allocator makes them; answers the heaps there are then.
int heapsWithThreadsAtOnce(int count) {
  std::barrier allocated(count + 1);
  std::barrier done(count + 1);
  std::vector<void*> blocks(count, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i)
    threads.emplace_back([&, i] {
      blocks[i] = std::malloc(4096 + i);
      allocated.arrive_and_wait();
      done.arrive_and_wait();
    });
  allocated.arrive_and_wait();
  const int heaps = allocatorHeaps();
  done.arrive_and_wait();
  for (std::thread& t : threads) t.join();
  for (void* block : blocks) std::free(block);
  return heaps;
}

}  // namespace

// Threads that run at once share the few heaps the start-up allows instead of making one each.
// Run in a program of its own, started afresh: the allocator takes its limit before its heaps
// are many, and this program's other tests may have made them.
TEST(ProcessStartUp, ThreadsRunningAtOnceShareTheCappedHeaps) {
  if (!kCLibraryAllocator) GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        prepareProcess();
        const int heaps = heapsWithThreadsAtOnce(12);
        std::fprintf(stderr, "heaps: %d\n", heaps);
        std::_Exit(heaps >= 1 && heaps <= allocatorArenas ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}
