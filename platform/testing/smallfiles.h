#pragma once
// Tests of failed writes: while a SmallFiles lives, no file of the process can grow beyond the
// given size; the signal that would end the program is ignored meanwhile, so the write fails
// instead. Everything is put back when it goes.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace kovra::test {

class SmallFiles {
 public:
  explicit SmallFiles(rlim_t bytes) : iHandler(std::signal(SIGXFSZ, SIG_IGN)) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &iOld), 0);
    struct rlimit small = iOld;
    small.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~SmallFiles() {
    ::setrlimit(RLIMIT_FSIZE, &iOld);
    std::signal(SIGXFSZ, iHandler);
  }
  SmallFiles(const SmallFiles&) = delete;
  SmallFiles& operator=(const SmallFiles&) = delete;

 private:
  struct rlimit iOld {};
  void (*iHandler)(int);
};

}  // namespace kovra::test
