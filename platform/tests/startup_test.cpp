#include "platform/startup.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/sanitizers.h"
#include "platform/testing/testtools.h"

using namespace kovra;

namespace {

// Under a sanitizer its own allocator stands in for the C library's.
constexpr bool kCLibraryAllocator = !test::kAddressSanitizer && !test::kThreadSanitizer;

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

// The allocator's settings asked for: only where large pages come on request, added to what is
// set, and never over a choice already made about them.
TEST(ProcessStartUp, LargePagesAreAskedForOnlyWhereTheyComeOnRequestAndNotChosenYet) {
  struct Case {
    const char* present;
    const char* mode;
    std::optional<std::string> settings;
  } cases[] = {
      {nullptr, "madvise", "glibc.malloc.hugetlb=1"},
      {"", "madvise", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.arena_max=2", "madvise", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlb=0", "madvise", std::nullopt},
      {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", "madvise", std::nullopt},
      {nullptr, "always", std::nullopt},
      {nullptr, "never", std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(largePageTunables(c.present, c.mode), c.settings)
        << (c.present != nullptr ? c.present : "(unset)") << " / " << c.mode;
}

// A program that starts with large pages asked for is started again at once with them: its heap
// memory then lies on large pages. Run as a new program of the test's own, without the settings.
TEST(ProcessStartUp, AProgramStartedWithLargePagesHasItsHeapOnThem) {
  if (!kCLibraryAllocator) GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
  if (largePageMode() != "madvise")
    GTEST_SKIP() << "this system gives large pages on request only in its 'madvise' mode, not '"
                 << largePageMode() << "'";
  if (std::getenv("KOVRA_FRESH_PROCESS") != nullptr) {
    // The new program: its arguments as it was started with them.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    startWithLargePages(argv.data());
    // Started again (or not): 256 MiB of small blocks, each touched.
    std::vector<char*> blocks;
    for (int i = 0; i < (256 << 20) / 256; ++i) {
      blocks.push_back(static_cast<char*>(std::malloc(240)));
      std::memset(blocks.back(), 1, 240);
    }
    std::ifstream rollup("/proc/self/smaps_rollup");
    long hugeKiB = 0;
    for (std::string line; std::getline(rollup, line);)
      if (line.rfind("AnonHugePages:", 0) == 0) hugeKiB = std::atol(line.c_str() + 14);
    const char* settings = std::getenv("GLIBC_TUNABLES");
    std::fprintf(stderr, "GLIBC_TUNABLES=%s, AnonHugePages: %ld kB\n",
                 settings != nullptr ? settings : "(unset)", hugeKiB);
    for (char* block : blocks) std::free(block);
    std::_Exit(hugeKiB > 0 ? 42 : 43);  // told apart from a run that left this test out
  }
  std::vector<std::string> env = kovra::test::environmentForOneTest("KOVRA_FRESH_PROCESS=1");
  std::erase_if(env, [](const std::string& e) { return e.rfind("GLIBC_TUNABLES=", 0) == 0; });
  EXPECT_EQ(kovra::test::exitOfCurrentTestInNewProgram(env), 42);
}
