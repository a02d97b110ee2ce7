// The events a closing kovra kept for its next start: a folder anybody else could write, a link or
// another user's folder is neither read nor written, and says why; a kept name that is not a
// regular file is never opened; a file is read within the queue's bound, its mark first; a claim
// left by a kovra that died is taken by the next.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "events/forward/queuethr.h"
#include "events/forward/savedq.h"
#include "events/forward/snmpprox.h"
#include "platform/testing/sanitizers.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/tests/records.h"

namespace kovra {
namespace {

namespace fs = std::filesystem;

const char kKeptMark[] = "KOVRAQ1\n";

// A file of kept records, as a closing kovra writes it, with `extra` bytes after the records.
void writeKept(const fs::path& path, const std::vector<SNMPEvent>& records,
               const std::string& extra = "") {
  std::ofstream out(path, std::ios::binary);
  out.write(kKeptMark, 8);
  for (const SNMPEvent& record : records)
    out.write(reinterpret_cast<const char*>(&record), sizeof record);
  out << extra;
}

std::vector<SNMPEvent> keptRecords(const std::string& base, int n) {
  std::vector<SNMPEvent> made;
  for (int i = 0; i < n; ++i) made.push_back(snmp::test::record(base + std::to_string(i)));
  return made;
}

// The names in a folder, links not followed; empty when it cannot be listed.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

bool asRoot() { return geteuid() == 0; }

passwd* nobodyEntry() { return getpwnam("nobody"); }

std::string myName() {
  const passwd* me = getpwuid(geteuid());
  return me ? me->pw_name : std::to_string(geteuid());
}

// What takeSavedQueues gave, run in a child process with an address-space bound (where the build
// allows one) and an alarm, so that a take that blocks, or holds what it should not, fails here
// instead of hanging or taking the machine's memory.
struct Taken {
  std::vector<std::string> texts;
  std::uint64_t dropped = 0;
  std::vector<std::string> problems;
  std::string folderProblem;
  int status = -1;
};

Taken takeInChild(std::size_t limit) {
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    alarm(60);
    if (!test::kAddressSanitizer && !test::kThreadSanitizer) {
      rlimit bound{};
      bound.rlim_cur = bound.rlim_max = rlim_t(1) << 30;  // a file of 1 GiB held whole would fail
      setrlimit(RLIMIT_AS, &bound);
    }
    const SavedQueues saved = takeSavedQueues(limit);
    std::string text;
    for (const SNMPEvent& r : saved.records) text += "R " + std::string(r.eventText) + "\n";
    text += "D " + std::to_string(saved.dropped) + "\n";
    for (const std::string& p : saved.problems) text += "P " + p + "\n";
    if (!saved.folderProblem.empty()) text += "F " + saved.folderProblem + "\n";
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t n = write(report[1], at, left);
      if (n <= 0) _exit(2);
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(report[1]);
  std::string text;
  char buffer[65536];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(report[0]);
  Taken taken;
  waitpid(child, &taken.status, 0);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string rest = line.substr(2);
    if (line[0] == 'R') taken.texts.push_back(rest);
    if (line[0] == 'D') taken.dropped = std::stoull(rest);
    if (line[0] == 'P') taken.problems.push_back(rest);
    if (line[0] == 'F') taken.folderProblem = rest;
  }
  return taken;
}

class KeptEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    snmp::closeProcessRing();
    eventLog::instance().clear();
    savedState = std::getenv("XDG_STATE_HOME");
    base = fs::path(::testing::TempDir()) / "kept";
    fs::remove_all(base);
    fs::create_directories(base);
    fs::permissions(base, fs::perms(0700));
    setState(base / "state");
  }
  void TearDown() override {
    SNMPproxy::deleteInstance();
    snmp::disableSNMP();
    snmp::closeProcessRing();
    eventLog::instance().clear();
    setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    fs::remove_all(base);
  }
  void setState(const fs::path& state) {
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    folder = state / "kovra";
  }

  std::vector<std::string> logLines(const std::string& part) {
    std::vector<std::string> found;
    for (const LoggedEvent& e : eventLog::instance().entries())
      if (e.text().find(part) != std::string::npos) found.push_back(e.text());
    return found;
  }

  std::string savedState;
  fs::path base;
  fs::path folder;
};

// The folder itself, for every way it can be unfit: nothing planted in it is taken, nothing is
// written into it (nor through a link to wherever it leads), and both sides say why on standard
// error and in the log; the events a closing kovra could not keep there are said lost. An absent
// folder is made, with the state folder above it, 0700 whatever the umask, and used.
TEST_F(KeptEvents, TheFolderIsUsedOnlyWhenItIsTheUsersAlone) {
  const fs::path elsewhere = base / "elsewhere";
  const auto plant = [](const fs::path& in) {
    writeKept(in / "snmp-queue-1-x.events", keptRecords("planted ", 3));
  };
  struct Row {
    const char* name;
    bool needsRoot;
    std::function<void()> make;
    std::string why;   // empty: the folder is fit
    fs::path watched;  // the folder whose names must stay as they were
  };
  const passwd* other = nobodyEntry();
  const std::vector<Row> rows = {
      {"world-writable", false,
       [&] {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms(0777));
         plant(folder);
       },
       "others than its owner may create and remove names in it (mode 0777)", folder},
      {"group-writable", false,
       [&] {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms(0770));
         plant(folder);
       },
       "others than its owner may create and remove names in it (mode 0770)", folder},
      {"sticky and world-writable", false,
       [&] {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms(01777));
         plant(folder);
       },
       "(mode 1777)", folder},
      {"another user's", true,
       [&] {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms(0700));
         plant(folder);
         ASSERT_EQ(chown(folder.c_str(), other->pw_uid, other->pw_gid), 0);
       },
       std::string("it belongs to ") + (other ? other->pw_name : "") + ", not to " + myName(),
       folder},
      {"a link to another user's world-writable folder", false,
       [&] {
         fs::create_directories(elsewhere);
         fs::permissions(elsewhere, fs::perms(0777));
         plant(elsewhere);
         if (asRoot()) {
           ASSERT_EQ(chown(elsewhere.c_str(), other->pw_uid, other->pw_gid), 0);
         }
         fs::create_directories(folder.parent_path());
         fs::create_symlink(elsewhere, folder);
       },
       "it is a symbolic link", elsewhere},
      {"a file in its place", false,
       [&] {
         fs::create_directories(folder.parent_path());
         std::ofstream(folder) << "a file";
       },
       "it is a file", folder.parent_path()},
      {"absent", false, [] {}, "", fs::path()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && (!asRoot() || other == nullptr)) continue;
    fs::remove_all(base / "state");
    fs::remove_all(elsewhere);
    ASSERT_NO_FATAL_FAILURE(row.make());
    const std::set<std::string> before =
        row.watched.empty() ? std::set<std::string>{} : namesIn(row.watched);
    const std::string notUsed =
        "the folder " + folder.string() + " is not used for kept SNMP events: ";

    // Taking over: nothing planted is queued, and the reason is said.
    eventLog::instance().clear();
    ::testing::internal::CaptureStderr();
    SNMPproxy::instance().setEnabled(1);
    std::string said = ::testing::internal::GetCapturedStderr();
    if (QueueThread::exists()) QueueThread::instance().waitUntilIdle();
    const std::size_t queued = QueueThread::exists() ? QueueThread::instance().queued() : 0;
    EXPECT_EQ(queued, 0u);
    if (!row.why.empty()) {
      EXPECT_NE(said.find(notUsed), std::string::npos) << said;
      EXPECT_NE(said.find(row.why), std::string::npos) << said;
      EXPECT_EQ(logLines("SNMP forwarding takes over no kept events: " + notUsed).size(), 1u);
      EXPECT_EQ(logLines(row.why).size(), 1u);
    } else {
      EXPECT_EQ(said, "");
      EXPECT_TRUE(logLines("kept").empty());
    }

    // Closing with an event no service took: it is kept only in a fit folder.
    eventLog::instance().add(LoggedEvent(110, "left over", ""));
    QueueThread::instance().waitUntilIdle();
    EXPECT_EQ(QueueThread::instance().queued(), 1u);
    const mode_t mask = umask(0);
    ::testing::internal::CaptureStderr();
    SNMPproxy::deleteInstance();
    said = ::testing::internal::GetCapturedStderr();
    umask(mask);
    if (!row.why.empty()) {
      EXPECT_NE(said.find("kovra: 1 event waiting for the SNMP service are lost: " + notUsed),
                std::string::npos)
          << said;
      EXPECT_NE(said.find(row.why), std::string::npos) << said;
      EXPECT_EQ(logLines("1 event waiting for the SNMP service are lost: " + notUsed).size(), 1u);
      EXPECT_EQ(namesIn(row.watched), before);
    } else {
      EXPECT_NE(said.find("are kept in " + folder.string() + "/"), std::string::npos) << said;
      for (const fs::path& made : {base / "state", folder}) {
        struct stat status {};
        ASSERT_EQ(lstat(made.c_str(), &status), 0) << made;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << made;
        EXPECT_EQ(status.st_mode & 07777, 0700u) << made;
      }
      const Taken taken = takeInChild(QueueThread::kQueueLimit);
      EXPECT_EQ(taken.texts, (std::vector<std::string>{"left over"}));
    }
  }
}

// The kept names that are not files of kept records, in a fit folder: none is opened when it is not
// a regular file, none is taken, each is left as <name>.damaged and named with why; a file far
// larger than any queue is refused by its mark without being read; a file of more records than
// the queue keeps gives its newest, the rest counted; a claim of a kovra that died is taken, one
// of a kovra that lives is not; a text without its terminating zero is cut to its field.
TEST_F(KeptEvents, KeptNamesAreReadOnlyAsTheFilesTheyShouldBe) {
  const std::size_t limit = 50;
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string deadName = "snmp-queue-7-dead.events." + std::to_string(dead) + ".taking";
  const std::string liveName = "snmp-queue-8-live.events." + std::to_string(getppid()) + ".taking";
  SNMPEvent unended = snmp::test::record("");
  std::memset(unended.eventText, 'u', sizeof unended.eventText);
  std::memset(unended.eventDevice, 'd', sizeof unended.eventDevice);
  struct Row {
    const char* name;
    bool needsRoot;
    std::function<void(const fs::path&)> make;
    std::vector<std::string> taken;
    std::string problem;  // part of the one problem told; empty: none
    std::uint64_t dropped;
    std::set<std::string> left;  // the names in the folder afterwards
  };
  const fs::path outside = base / "outside.events";
  const std::vector<Row> rows = {
      {"a FIFO",
       false,
       [](const fs::path& f) {
         ASSERT_EQ(mkfifo((f / "snmp-queue-1-fifo.events").c_str(), 0600), 0);
       },
       {},
       "snmp-queue-1-fifo.events: it is a FIFO, not a file of kept SNMP events",
       0,
       {"snmp-queue-1-fifo.events.damaged"}},
      {"a link",
       false,
       [&](const fs::path& f) {
         writeKept(outside, keptRecords("through the link ", 2));
         fs::create_symlink(outside, f / "snmp-queue-2-link.events");
       },
       {},
       "snmp-queue-2-link.events: it is a symbolic link, not a file of kept SNMP events",
       0,
       {"snmp-queue-2-link.events.damaged"}},
      {"a device node",
       true,
       [](const fs::path& f) {
         ASSERT_EQ(mknod((f / "snmp-queue-3-dev.events").c_str(), S_IFCHR | 0600, makedev(1, 5)),
                   0);
       },
       {},
       "snmp-queue-3-dev.events: it is a character device, not a file of kept SNMP events",
       0,
       {"snmp-queue-3-dev.events.damaged"}},
      {"huge, and no queue",
       false,
       [](const fs::path& f) {
         std::ofstream(f / "snmp-queue-4-huge.events") << "not a queue";
         fs::resize_file(f / "snmp-queue-4-huge.events", std::uintmax_t(1) << 30);
       },
       {},
       "snmp-queue-4-huge.events: it is not a file of kept SNMP events",
       0,
       {"snmp-queue-4-huge.events.damaged"}},
      {"more records than the queue keeps",
       false,
       [&](const fs::path& f) {
         writeKept(f / "snmp-queue-5-a.events", keptRecords("a", 20));
         writeKept(f / "snmp-queue-5-b.events", keptRecords("b", int(limit)));
       },
       [&] {
         std::vector<std::string> texts;
         for (std::size_t i = 0; i < limit; ++i) texts.push_back("b" + std::to_string(i));
         return texts;
       }(),
       "",
       20,
       {}},
      {"cut short",
       false,
       [](const fs::path& f) {
         writeKept(f / "snmp-queue-6-cut.events", keptRecords("whole ", 1), std::string(400, 'x'));
       },
       {},
       "snmp-queue-6-cut.events: its last record is cut short",
       0,
       {"snmp-queue-6-cut.events.damaged"}},
      {"the claim of a kovra that died, and of one that lives",
       false,
       [&](const fs::path& f) {
         writeKept(f / deadName, keptRecords("abandoned ", 2));
         writeKept(f / liveName, keptRecords("still taken by its owner ", 1));
       },
       {"abandoned 0", "abandoned 1"},
       "",
       0,
       {liveName}},
      {"texts without their terminating zero",
       false,
       [&](const fs::path& f) { writeKept(f / "snmp-queue-9-unended.events", {unended}); },
       {std::string(sizeof unended.eventText - 1, 'u')},
       "",
       0,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && !asRoot()) continue;
    fs::remove_all(base / "state");
    fs::remove_all(outside);
    fs::create_directories(folder);
    fs::permissions(base / "state", fs::perms(0700));
    fs::permissions(folder, fs::perms(0700));
    ASSERT_NO_FATAL_FAILURE(row.make(folder));
    const Taken taken = takeInChild(limit);
    const bool ended = WIFEXITED(taken.status) && WEXITSTATUS(taken.status) == 0;
    EXPECT_TRUE(ended) << taken.status;
    if (!ended) continue;
    EXPECT_EQ(taken.texts, row.taken);
    EXPECT_EQ(taken.dropped, row.dropped);
    EXPECT_EQ(taken.folderProblem, "");
    if (row.problem.empty()) {
      EXPECT_TRUE(taken.problems.empty()) << taken.problems.front();
    } else {
      ASSERT_EQ(taken.problems.size(), 1u);
      EXPECT_NE(taken.problems[0].find(folder.string() + "/" + row.problem), std::string::npos)
          << taken.problems[0];
    }
    EXPECT_EQ(namesIn(folder), row.left);
    if (fs::exists(outside)) {
      EXPECT_EQ(fs::file_size(outside), 8 + 2 * sizeof(SNMPEvent));
    }
  }
}

// Through the program: the records past the queue's limit are dropped, and said once with their
// count; the newest fill the queue.
TEST_F(KeptEvents, RecordsPastTheQueuesLimitAreCountedOnce) {
  const std::size_t limit = QueueThread::kQueueLimit;
  fs::create_directories(folder);
  fs::permissions(base / "state", fs::perms(0700));
  fs::permissions(folder, fs::perms(0700));
  writeKept(folder / "snmp-queue-1-a.events", keptRecords("old ", 7));
  writeKept(folder / "snmp-queue-2-b.events", keptRecords("new ", int(limit)));
  SNMPproxy::instance().setEnabled(1);
  ASSERT_TRUE(QueueThread::exists());
  QueueThread::instance().waitUntilIdle();
  EXPECT_EQ(QueueThread::instance().queued(), limit);
  EXPECT_EQ(logLines("SNMP forwarding dropped the 7 oldest events that a closed kovra kept: more "
                     "than " +
                     std::to_string(limit) + " were kept.")
                .size(),
            1u);
  EXPECT_EQ(logLines("took over the " + std::to_string(limit) + " events").size(), 1u);
  EXPECT_TRUE(namesIn(folder).empty());
}

// kovra run by a second local user whose state folder (in a shared sticky folder) another user,
// here the test's, made first, open to read and with a file of his in it: that kovra takes nothing
// from it, writes nothing into it, and says whose it is.
TEST_F(KeptEvents, AnotherUsersFolderIsNeitherReadNorWrittenByTheUsersKovra) {
  const passwd* user = nobodyEntry();
  if (!asRoot() || user == nullptr) GTEST_SKIP() << "acting as another user needs root";
  const uid_t uid = user->pw_uid;
  const gid_t gid = user->pw_gid;
  const std::string name = user->pw_name;
  // A place the other user can reach (the test's scratch folder is closed to others).
  const fs::path shared = fs::temp_directory_path() / ("kovra-kept-" + std::to_string(getpid()));
  fs::remove_all(shared);
  struct Removed {
    fs::path path;
    ~Removed() { fs::remove_all(path); }
  } removed{shared};
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms(0755));
  setState(shared / "state");
  fs::create_directories(folder);
  fs::permissions(shared / "state", fs::perms(01777));  // shared, as /tmp is
  fs::permissions(folder, fs::perms(0755));
  writeKept(folder / "snmp-queue-1-planted.events", keptRecords("planted ", 3));
  const std::set<std::string> before = namesIn(folder);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(90);
    const SavedQueues taken = takeSavedQueues(QueueThread::kQueueLimit);
    std::string saved, error;
    const bool written = saveQueue(keptRecords("mine ", 1), saved, error);
    const std::string text = std::to_string(taken.records.size()) + "\n" + taken.folderProblem +
                             "\n" + (written ? "written" : error) + "\n";
    _exit(write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 91);
  }
  close(report[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(report[0]);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string why = "the folder " + folder.string() +
                          " is not used for kept SNMP events: it belongs to " + myName() +
                          ", not to " + name;
  EXPECT_EQ(text, "0\n" + why + "\n" + why + "\n");
  EXPECT_EQ(namesIn(folder), before);
}

}  // namespace
}  // namespace kovra
