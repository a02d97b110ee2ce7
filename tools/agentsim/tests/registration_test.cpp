// The machine-wide right to register the simulated agent with rpcbind, in a queue folder of the
// test's own: it goes to whoever asked first, a holder that died gives it up, and a wait too long
// fails with the reason.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

namespace {

bool namesTheReason(const std::function<void()>& open, const std::string& part) {
  try {
    open();
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).find(part) != std::string::npos) return true;
    ADD_FAILURE() << e.what();
    return false;
  }
  ADD_FAILURE() << "the queue was used";
  return false;
}

}  // namespace

// The queue folder made first by someone else, or one others may write or a link leads to: the
// server refuses it, saying why, and makes nothing in it nor through a link planted there, so
// that nobody can have a server run by root create a file where they please. A folder that is
// missing is made for its owner alone.
TEST(RegistrationLock, AQueueFolderNotTheUsersAloneIsRefused) {
  TempFolder base;
  const std::filesystem::path queue = base.path() / "queue";
  const std::filesystem::path target = base.path() / "target";  // the test's own, not yet there
  const passwd* other = ::getpwnam("nobody");
  struct Row {
    const char* name;
    bool needsRoot;
    std::function<void()> make;
    std::string why;
  };
  const auto plantLink = [&] {
    std::filesystem::create_symlink(target, queue / "queue.lock");
    std::filesystem::create_symlink(target, queue / "numbering");
  };
  const std::vector<Row> rows = {
      {"another user's", true,
       [&] {
         std::filesystem::create_directory(queue);
         plantLink();
         ASSERT_EQ(::chmod(queue.c_str(), 0755), 0);
         ASSERT_EQ(::lchown((queue / "queue.lock").c_str(), other->pw_uid, other->pw_gid), 0);
         ASSERT_EQ(::chown(queue.c_str(), other->pw_uid, other->pw_gid), 0);
       },
       std::string("it belongs to ") + (other ? other->pw_name : "") + ", not to "},
      {"anybody's to write", false,
       [&] {
         std::filesystem::create_directory(queue);
         plantLink();
         ASSERT_EQ(::chmod(queue.c_str(), 01777), 0);
       },
       "others than its owner may make names in it (mode 1777)"},
      {"a link to a folder", false,
       [&] {
         std::filesystem::create_directory(base.path() / "elsewhere");
         std::filesystem::create_directory_symlink(base.path() / "elsewhere", queue);
       },
       "it is a symbolic link"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && (::geteuid() != 0 || other == nullptr)) continue;
    std::filesystem::remove_all(queue);
    std::filesystem::remove_all(base.path() / "elsewhere");
    ASSERT_NO_FATAL_FAILURE(row.make());
    std::vector<std::string> before;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator(queue, error))
      before.push_back(e.path().filename().string());
    EXPECT_TRUE(
        namesTheReason([&] { RegistrationLock lock(1000, queue.string()); },
                       "the registration queue " + queue.string() + " is not used: " + row.why));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
    std::vector<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(queue, error))
      after.push_back(e.path().filename().string());
    EXPECT_EQ(after, before);
  }
  std::filesystem::remove_all(queue);
  const mode_t mask = ::umask(0);
  { RegistrationLock lock(1000, queue.string()); }
  ::umask(mask);
  struct stat made {};
  ASSERT_EQ(::lstat(queue.c_str(), &made), 0);
  EXPECT_TRUE(S_ISDIR(made.st_mode));
  EXPECT_EQ(made.st_mode & 07777, 0700u);
  EXPECT_EQ(made.st_uid, ::geteuid());
}

// Root's servers queue under /run, where nobody else can make names; another user's in a folder
// of their own.
TEST(RegistrationLock, TheQueueIsWhereOnlyItsOwnerMakesNames) {
  if (::geteuid() == 0) {
    EXPECT_EQ(RegistrationLock::queueFolder(), "/run/kovra-agentsim");
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    EXPECT_EQ(RegistrationLock::queueFolder(), std::string(runtime) + "/kovra-agentsim");
  }
  { RegistrationLock lock(60000); }
  struct stat status {};
  ASSERT_EQ(::lstat(RegistrationLock::queueFolder().c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_uid, ::geteuid());
  EXPECT_EQ(status.st_mode & 0022, 0u);
}
