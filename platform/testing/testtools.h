#pragma once
// What the tests of several libraries share: an exception's text, counting notifications, files
// in the test program's temporary folder, and running the current test again in a new program.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "platform/notifier.h"

namespace kovra::test {

// The fixed start of an assertion's text, before the expression.
inline const std::string kAssert =
    "The following expression must be true, but evaluated to false: ";

// Runs f and answers the first text of the exception it raised ("" when none).
template <class F>
std::string raisedText(F f) {
  try {
    f();
  } catch (const IException& e) {
    return e.text();
  }
  return std::string();
}

// How many times the notifier sends that id while the action runs.
template <class F>
int countNotifications(INotifier& notifier, const INotificationId& id, F action) {
  int count = 0;
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() == id) ++count;
  });
  notifier.addObserver(observer);
  action();
  notifier.removeObserver(observer);
  return count;
}

// A new file name in the test program's temporary folder.
inline std::string tempName(const std::string& stem) {
  static int counter = 0;
  return ::testing::TempDir() + "kovra_" + std::to_string(++counter) + "_" + stem;
}

inline std::string readWhole(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The option that picks the current test alone, for a new program of the test's own.
inline std::string currentTestFilter() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
}

// This program's environment for a new program that runs one test, with `extra` ("NAME=value")
// added: less what deals tests out among shards or picks them, so that it runs its one test
// whatever shard this one is.
inline std::vector<std::string> environmentForOneTest(const std::string& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("GTEST_", 0) != 0) env.emplace_back(*e);
  env.push_back(extra);
  return env;
}

// Runs the current test alone in a new program of this test program's file, with `env` as its
// environment (see environmentForOneTest), and waits for it: its exit status, or -1 when it could
// not be started or did not exit (a signal ended it).
inline int exitOfCurrentTestInNewProgram(std::vector<std::string> env) {
  std::string filter = currentTestFilter();
  std::string self = "/proc/self/exe";
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t child = -1;
  if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kovra::test
