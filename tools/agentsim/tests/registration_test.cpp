// The machine-wide right to register the simulated agent with rpcbind, in a queue folder of the
// test's own: it goes to whoever asked first, a holder that died gives it up, and a wait too long
// fails with the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/tests/testfiles.h"
#include "tools/agentsim/server.h"

using kovra::agentsim::RegistrationLock;

namespace {

// The turns in the queue folder: every holder or waiter has one file there.
std::size_t turnsQueued(const TempFolder& queue) {
  std::size_t turns = 0;
  for (const auto& e : std::filesystem::directory_iterator(queue.path()))
    if (e.path().filename().string().find_first_not_of("0123456789") == std::string::npos) ++turns;
  return turns;
}

}  // namespace

// A process that gives the registration up and asks again at once (a test fixture between two
// tests) must not take it ahead of one that has been waiting.
TEST(RegistrationLock, GoesToWhoeverAskedFirst) {
  TempFolder queue;
  std::mutex orderLock;
  std::vector<std::string> order;
  auto held = [&](const std::string& who) {
    std::lock_guard<std::mutex> guard(orderLock);
    order.push_back(who);
  };

  std::optional<RegistrationLock> first(std::in_place, 1000, queue.path().string());
  std::thread waiter([&] {
    RegistrationLock mine(60000, queue.path().string());
    held("waiter");
  });
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (turnsQueued(queue) < 2 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  bool waiting = turnsQueued(queue) >= 2;
  first.reset();
  if (!waiting) {
    waiter.join();
    FAIL() << "the waiter never took its turn in the queue";
  }
  {
    RegistrationLock again(60000, queue.path().string());
    held("again");
  }
  waiter.join();
  EXPECT_EQ(order, (std::vector<std::string>{"waiter", "again"}));
  EXPECT_EQ(turnsQueued(queue), 0u);
}

// A holder killed while it holds the registration (a test that crashed) leaves its turn's file
// behind; the next one takes the registration all the same.
TEST(RegistrationLock, AHolderThatDiedGivesItUp) {
  TempFolder queue;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    new RegistrationLock(1000, queue.path().string());  // never released: the process just ends
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(turnsQueued(queue), 1u);
  { RegistrationLock next(1000, queue.path().string()); }
  EXPECT_EQ(turnsQueued(queue), 0u);
}

TEST(RegistrationLock, AWaitTooLongFailsWithTheReasonAndLeavesTheQueue) {
  TempFolder queue;
  RegistrationLock holder(1000, queue.path().string());
  try {
    RegistrationLock late(50, queue.path().string());
    FAIL() << "a second holder got the registration";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "another server holds the rpcbind registration of 300667");
  }
  EXPECT_EQ(turnsQueued(queue), 1u);
}

// A server started while another holds the registration says why it has not come up: the notice
// comes once however long the wait, and never when no one is ahead.
TEST(RegistrationLock, AWaiterIsToldOnceThatAnotherHoldsIt) {
  TempFolder queue;
  int told = 0;
  {
    RegistrationLock alone(1000, queue.path().string(), [&told] { ++told; });
  }
  EXPECT_EQ(told, 0);
  RegistrationLock holder(1000, queue.path().string());
  EXPECT_THROW(RegistrationLock(200, queue.path().string(), [&told] { ++told; }),
               std::runtime_error);
  EXPECT_EQ(told, 1);
}
