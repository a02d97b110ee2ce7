// The shared ring: its positions, its texts, its lock and its shared-memory object.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/sanitizers.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/tests/records.h"

namespace kovra::snmp {
namespace {

// A ring in memory of this process alone, initialised as a new shared block is; no other thread
// touches it, so it needs no lock.
struct LocalRing {
  LocalRing() : block(static_cast<SharedBlock*>(std::calloc(1, sizeof(SharedBlock)))) {
    initBlock(*block);
  }
  ~LocalRing() { std::free(block); }
  StoreResult store(const SNMPEvent& e) { return queueStore(*block, e); }
  int take(SNMPEvent& e) { return queueRetrieve(*block, e); }
  SharedBlock* block;
};

// A shared-memory name of the test's own, removed however the test ends.
struct ShmName {
  explicit ShmName(const std::string& what)
      : name("/kovra-test-" + what + "-" + std::to_string(getpid())) {
    unlink(snmp::ringPath(name).c_str());
  }
  ~ShmName() { unlink(snmp::ringPath(name).c_str()); }
  const std::string name;
};

TEST(Ring, HoldsOneHundredNinetyNineRecordsAndOneMoreAfterEachTake) {
  LocalRing ring;
  SNMPEvent out{};
  EXPECT_EQ(ring.take(out), 0);
  EXPECT_EQ(ring.block->ring.frontPosition, kRingSlots);  // an empty take keeps 200
  for (int i = 0; i < kRingSlots - 1; ++i)
    ASSERT_EQ(ring.store(test::record(std::to_string(i))), StoreResult::stored) << i;
  EXPECT_EQ(ring.store(test::record("full")), StoreResult::full);
  ASSERT_EQ(ring.take(out), 1);
  EXPECT_STREQ(out.eventText, "0");
  EXPECT_EQ(ring.store(test::record("199")), StoreResult::stored);
  EXPECT_EQ(ring.store(test::record("full")), StoreResult::full);
}

TEST(Ring, RecordsComeOutInTheirOrderAcrossTheWrap) {
  LocalRing ring;
  SNMPEvent out{};
  int next = 0;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 150; ++i)
      ASSERT_EQ(ring.store(test::record(std::to_string(round * 150 + i))), StoreResult::stored);
    for (int i = 0; i < 150; ++i) {
      ASSERT_EQ(ring.take(out), 1);
      EXPECT_EQ(std::string(out.eventText), std::to_string(next++));
    }
  }
  EXPECT_EQ(ring.take(out), 0);
}

TEST(Ring, TheLastSlotWrapsToTheFirst) {
  LocalRing ring;
  ring.block->ring.frontPosition = kRingSlots - 1;
  ring.block->ring.tailPosition = kRingSlots - 1;
  ASSERT_EQ(ring.store(test::record("in 199")), StoreResult::stored);
  EXPECT_EQ(ring.block->ring.tailPosition, 0);
  ASSERT_EQ(ring.store(test::record("in 0")), StoreResult::stored);
  SNMPEvent out{};
  ASSERT_EQ(ring.take(out), 1);
  EXPECT_STREQ(out.eventText, "in 199");
  EXPECT_EQ(ring.block->ring.frontPosition, kRingSlots);
  ASSERT_EQ(ring.take(out), 1);
  EXPECT_STREQ(out.eventText, "in 0");
}

TEST(Ring, ARecordWithoutHostNameIsNeverStored) {
  LocalRing ring;
  SNMPEvent nameless = test::record("text");
  nameless.kovraHostName[0] = '\0';
  EXPECT_EQ(ring.store(nameless), StoreResult::refused);
  SNMPEvent out{};
  EXPECT_EQ(ring.take(out), 0);
}

// Positions another process may have left: each is noticed, the ring reset, and it works on.
TEST(Ring, PositionsOutOfRangeResetTheRing) {
  const std::pair<int, int> cases[] = {
      {0, 0}, {-1, 5}, {201, 3}, {5, 200}, {5, -7}, {INT32_MIN, INT32_MAX}, {200, 100}};
  for (const auto& [front, tail] : cases) {
    SCOPED_TRACE(std::to_string(front) + "," + std::to_string(tail));
    LocalRing ring;
    ring.block->ring.frontPosition = front;
    ring.block->ring.tailPosition = tail;
    SNMPEvent out{};
    const bool valid = ringConsistent(ring.block->ring);
    if (!valid) {
      EXPECT_EQ(ring.take(out), 0);
      EXPECT_TRUE(ringConsistent(ring.block->ring));
    }
    ASSERT_EQ(ring.store(test::record("after")), StoreResult::stored);
    while (ring.take(out) == 1) {
    }
    EXPECT_STREQ(out.eventText, "after");
  }
}

TEST(Ring, TextsCrossWholeAndAlwaysEndInsideTheirFields) {
  LocalRing ring;
  SNMPEvent full = test::record("");
  std::memset(full.eventText, 'x', sizeof full.eventText - 1);  // one byte short: whole
  std::memset(full.eventDevice, 'd', sizeof full.eventDevice);  // no terminator at all
  ASSERT_EQ(ring.store(full), StoreResult::stored);
  SNMPEvent out;
  std::memset(&out, 'z', sizeof out);
  ASSERT_EQ(ring.take(out), 1);
  EXPECT_EQ(std::string(out.eventText), std::string(sizeof full.eventText - 1, 'x'));
  EXPECT_EQ(std::string(out.eventDevice), std::string(sizeof full.eventDevice - 1, 'd'));
  EXPECT_EQ(out.eventCategoryIndex, full.eventCategoryIndex);
}

mode_t modeOf(const std::string& name) {
  struct stat status {};
  EXPECT_EQ(stat(snmp::ringPath(name).c_str(), &status), 0);
  return status.st_mode & 0777;
}

TEST(Ring, TheSharedObjectIsTheUsersAloneOrItsGroups) {
  const ShmName shm("mode");
  const std::string& name = shm.name;
  std::string error;
  const mode_t old = umask(0);  // the mode is set, not left to the creator's mask
  {
    auto ring = SharedRing::open(name, {}, error);
    ASSERT_TRUE(ring) << error;
    EXPECT_EQ(modeOf(name), 0600u);
  }
  unlink(snmp::ringPath(name).c_str());
  group* mine = getgrgid(getegid());
  ASSERT_NE(mine, nullptr);
  {
    auto ring = SharedRing::open(name, {"", mine->gr_name}, error);
    ASSERT_TRUE(ring) << error;
    EXPECT_EQ(modeOf(name), 0660u);
  }
  unlink(snmp::ringPath(name).c_str());
  umask(old);
  auto unknown = SharedRing::open(name, {"", "no-such-group-of-kovra"}, error);
  EXPECT_FALSE(unknown);
  EXPECT_NE(error.find("no-such-group-of-kovra"), std::string::npos);
  unlink(snmp::ringPath(name).c_str());
}

TEST(Ring, AnObjectOthersMayReachIsNotUsed) {
  const ShmName shm("open");
  const std::string& name = shm.name;
  const int fd = open(snmp::ringPath(name).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  close(fd);
  std::string error;
  EXPECT_FALSE(SharedRing::open(name, {}, error));
  EXPECT_NE(error.find("others"), std::string::npos);
  unlink(snmp::ringPath(name).c_str());
}

// Modes that let someone besides the user and the named group read or write, and a group other
// than the one named: each is refused, with the owner named, and the object stays as it was.
TEST(Ring, AnObjectOthersOrAnotherGroupMayReachIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the object to another group needs root";
  const group* mine = getgrgid(getegid());
  ASSERT_NE(mine, nullptr);
  const gid_t other = mine->gr_gid + 4321;
  struct Case {
    mode_t mode;
    gid_t gid;
    const char* group;  // named for the ring
    const char* why;
  };
  const Case cases[] = {
      {0604, mine->gr_gid, "", "may be reached by others"},
      {0602, mine->gr_gid, "", "may be reached by others"},
      {0640, other, mine->gr_name, "is of group"},
      {0660, other, mine->gr_name, "is of group"},
      {0600, other, mine->gr_name, "is of group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.gid));
    const ShmName shm("reach");
    const int fd = open(ringPath(shm.name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, sizeof(SharedBlock)), 0);
    ASSERT_EQ(fchown(fd, static_cast<uid_t>(-1), c.gid), 0);
    ASSERT_EQ(fchmod(fd, c.mode), 0);
    close(fd);
    std::string error;
    EXPECT_FALSE(SharedRing::open(shm.name, {"", c.group}, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    struct stat status {};
    ASSERT_EQ(stat(ringPath(shm.name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, c.mode);
    EXPECT_EQ(status.st_gid, c.gid);
  }
}

// A ring folder in which others, or a group no one named, may create names is refused, whatever
// the ring in it; a folder made for a group, opened by a side that names none, says which setting
// is missing. The folder is KOVRASNMP_DIR, a folder of this user's.
TEST(Ring, AFolderOthersOrAnUnnamedGroupMayWriteIsNotUsed) {
  const group* mine = getgrgid(getegid());
  ASSERT_NE(mine, nullptr);
  struct Case {
    mode_t mode;
    const char* group;  // named for the ring
    const char* why;
  };
  const Case cases[] = {
      {0777, "", "others may create names in the ring folder"},
      {0703, "", "others may create names in the ring folder"},
      {02777, mine->gr_name, "others may create names in the ring folder"},
      {02770, "", "is made for group"},
      {0730, "", "kovrasnmpgroup in the [kovra] section of kovra's profile"},
  };
  const std::string folder = ringFolder();
  struct stat before {};
  ASSERT_EQ(stat(folder.c_str(), &before), 0);
  const ShmName shm("folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    std::string error;
    EXPECT_FALSE(SharedRing::open(shm.name, {"", c.group}, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_NE(access(ringPath(shm.name).c_str(), F_OK), 0) << "a ring was made";
  }
  ASSERT_EQ(chmod(folder.c_str(), before.st_mode & 07777), 0);
  std::string error;
  EXPECT_TRUE(SharedRing::open(shm.name, {}, error)) << error;
}

// A user name that would lead the ring's path out of its folder is refused before any look-up.
TEST(Ring, AUserNameThatIsNotOneNameIsRefused) {
  for (const std::string user : {"x/../../../tmp/esc", ".", "..", "a/b"}) {
    SCOPED_TRACE(user);
    std::string error;
    EXPECT_FALSE(SharedRing::open("/kovrasnmp", {user, ""}, error));
    EXPECT_EQ(error, "the user name " + user + " holds a / or is . or ..: not used");
    std::string why;
    EXPECT_FALSE(setRingUser(user, &why));
    EXPECT_EQ(why, error);
  }
  ASSERT_TRUE(setRingUser(""));
}

// A ring cut short by someone who may write it is whole again after the next store or take (its
// size and header written again, the records in range kept), not only after the next open.
TEST(Ring, ARingCutShortIsWholeAgainAfterTheNextStoreOrTake) {
  for (const bool byStore : {true, false}) {
    SCOPED_TRACE(byStore ? "store" : "take");
    const ShmName shm("cut");
    std::string error;
    auto ring = SharedRing::open(shm.name, {}, error);
    ASSERT_TRUE(ring) << error;
    ASSERT_TRUE(ring->update(std::chrono::milliseconds(1000), [](SharedBlock& block) {
      queueStore(block, test::record("kept 0"));
      queueStore(block, test::record("kept 1"));
    }));
    const int fd = open(ringPath(shm.name).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // The header's mark and size gone, the positions and the records kept.
    ASSERT_EQ(ftruncate(fd, offsetof(SharedBlock, ring) + sizeof(RingData) / 2), 0);
    const std::uint32_t zero[2] = {0, 0};
    ASSERT_EQ(pwrite(fd, zero, sizeof zero, 0), static_cast<ssize_t>(sizeof zero));
    SNMPEvent out{};
    ASSERT_TRUE(ring->update(std::chrono::milliseconds(1000), [&](SharedBlock& block) {
      if (byStore)
        queueStore(block, test::record("after"));
      else
        queueRetrieve(block, out);
    }));
    struct stat status {};
    ASSERT_EQ(fstat(fd, &status), 0);
    EXPECT_EQ(status.st_size, static_cast<off_t>(sizeof(SharedBlock)));
    SharedBlock* block = static_cast<SharedBlock*>(std::calloc(1, sizeof(SharedBlock)));
    ASSERT_EQ(pread(fd, block, sizeof(SharedBlock), 0), static_cast<ssize_t>(sizeof(SharedBlock)));
    EXPECT_EQ(block->magic, kBlockMagic);
    EXPECT_EQ(block->size, sizeof(SharedBlock));
    std::vector<std::string> left;
    if (!byStore) left.emplace_back(out.eventText);
    while (queueRetrieve(*block, out) == 1) left.emplace_back(out.eventText);
    std::free(block);
    close(fd);
    EXPECT_EQ(left, byStore ? (std::vector<std::string>{"kept 0", "kept 1", "after"})
                            : (std::vector<std::string>{"kept 0", "kept 1"}));
  }
}

TEST(Ring, AnObjectOfAnotherSizeIsNotTaken) {
  const ShmName shm("size");
  const std::string& name = shm.name;
  const int fd = open(snmp::ringPath(name).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 4096), 0);
  close(fd);
  std::string error;
  EXPECT_FALSE(SharedRing::open(name, {}, error));
  struct stat status {};
  ASSERT_EQ(stat(snmp::ringPath(name).c_str(), &status), 0);
  EXPECT_EQ(status.st_size, 4096);  // left as it was
  unlink(snmp::ringPath(name).c_str());
}

// A block whose creator died before it was marked initialised is initialised by the next opener.
TEST(Ring, ABlockLeftHalfMadeIsMadeAgain) {
  const ShmName shm("half");
  const std::string& name = shm.name;
  const int fd = open(snmp::ringPath(name).c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, sizeof(SharedBlock)), 0);
  close(fd);
  std::string error;
  auto ring = SharedRing::open(name, {}, error);
  ASSERT_TRUE(ring) << error;
  RingLock lock(*ring, std::chrono::milliseconds(1000));
  EXPECT_TRUE(lock.locked());
  auto block = std::make_unique<SharedBlock>();
  ASSERT_TRUE(ring->read(*block));
  EXPECT_EQ(block->magic, kBlockMagic);
  EXPECT_EQ(block->ring.frontPosition, kRingSlots);
  unlink(snmp::ringPath(name).c_str());
}

// The exports over the process's ring (each test program has one of its own name).
class ProcessRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    closeProcessRing();
    unlink(snmp::ringPath().c_str());
  }
  void TearDown() override {
    disableSNMP();
    closeProcessRing();
    unlink(snmp::ringPath().c_str());
  }
};

TEST_F(ProcessRingTest, NothingIsSentWhileNoAgentIsEnabled) {
  EXPECT_EQ(isSNMPEnabled(), 0);
  EXPECT_EQ(sendSNMPEvent(test::record("x")), 0);
  enableSNMP();
  EXPECT_EQ(isSNMPEnabled(), 1);
  EXPECT_EQ(sendSNMPEvent(test::record("x")), 1);
  disableSNMP();
  EXPECT_EQ(isSNMPEnabled(), 0);
  EXPECT_EQ(sendSNMPEvent(test::record("y")), 0);
}

// The records stored stay over a disable and an enable (a reload of the service does both), also
// when the ring's lock is held by someone else at that moment.
TEST_F(ProcessRingTest, EnablingAgainKeepsTheRecords) {
  ASSERT_TRUE(enableSNMP());
  ASSERT_EQ(sendSNMPEvent(test::record("first")), 1);
  ASSERT_TRUE(enableSNMP());
  ASSERT_EQ(sendSNMPEvent(test::record("second")), 1);
  disableSNMP();
  {
    std::string error;
    auto other = SharedRing::open(ringName(), {}, error);
    ASSERT_TRUE(other) << error;
    RingLock held(*other, std::chrono::milliseconds(1000));
    ASSERT_TRUE(held.locked());
    EXPECT_TRUE(enableSNMP());
  }
  SNMPEvent out{};
  ASSERT_EQ(getSNMPEvent(&out), 1);
  EXPECT_STREQ(out.eventText, "first");
  ASSERT_EQ(getSNMPEvent(&out), 1);
  EXPECT_STREQ(out.eventText, "second");
}

// One agent serves a ring: a second one is refused and told why, and producers see the agent
// from any process.
TEST_F(ProcessRingTest, ASecondAgentIsRefused) {
  ASSERT_TRUE(enableSNMP());
  std::string error;
  auto other = SharedRing::open(ringName(), {}, error);
  ASSERT_TRUE(other) << error;
  EXPECT_TRUE(other->agentServes());
  EXPECT_FALSE(other->serve(error));
  EXPECT_NE(error.find("served by another agent"), std::string::npos) << error;
  disableSNMP();
  EXPECT_FALSE(other->agentServes());
  EXPECT_TRUE(other->serve(error)) << error;
  EXPECT_EQ(isSNMPEnabled(), 1);
}

TEST_F(ProcessRingTest, AnEmptyHostNameFailsAtOnce) {
  enableSNMP();
  SNMPEvent nameless = test::record("x");
  nameless.kovraHostName[0] = '\0';
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sendSNMPEvent(nameless), 0);
  // Not a timing assertion: a refusal that retried would wait the full bound at least.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kFullRingWait);
}

// A full ring whose consumer is gone: the send gives up and says so; the next gives up at once
// while the consumer has still taken nothing; once it takes a record, sends work again.
TEST_F(ProcessRingTest, AFullRingWithoutConsumerFailsWithinTheBound) {
  enableSNMP();
  for (int i = 0; i < kRingSlots - 1; ++i) ASSERT_EQ(sendSNMPEvent(test::record("r")), 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(sendSNMPEvent(test::record("lost")), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kFullRingWait);
  const auto second = std::chrono::steady_clock::now();
  EXPECT_EQ(sendSNMPEvent(test::record("lost too")), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - second, kFullRingWait);
  SNMPEvent out{};
  ASSERT_EQ(getSNMPEvent(&out), 1);
  EXPECT_EQ(sendSNMPEvent(test::record("fits")), 1);
}

// The ring removed (rm, as a clean-up or an administrator does) twice while records wait in it and
// the agent runs: the producer makes it again at its next send and the agent serves the new one
// at once, but takes every record out of each removed ring first: all leave once, in order.
TEST_F(ProcessRingTest, RecordsOfARemovedRingLeaveBeforeThoseOfTheNewOne) {
  ASSERT_TRUE(enableSNMP());
  std::vector<std::string> sent;
  const auto send = [&](int n) {
    for (int i = 0; i < n; ++i) {
      sent.push_back("record " + std::to_string(sent.size()));
      ASSERT_EQ(sendSNMPEvent(test::record(sent.back())), 1) << sent.back();
    }
  };
  ASSERT_NO_FATAL_FAILURE(send(20));
  ASSERT_EQ(unlink(ringPath().c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(send(15));
  ASSERT_EQ(unlink(ringPath().c_str()), 0);
  ASSERT_NO_FATAL_FAILURE(send(5));
  EXPECT_EQ(access(ringPath().c_str(), F_OK), 0);
  std::vector<std::string> taken;
  SNMPEvent out{};
  while (getSNMPEvent(&out) == 1) taken.push_back(out.eventText);
  EXPECT_EQ(taken, sent);
  // The removed rings are let go once empty: sends go on into the new ring.
  ASSERT_NO_FATAL_FAILURE(send(1));
  ASSERT_EQ(getSNMPEvent(&out), 1);
  EXPECT_EQ(out.eventText, sent.back());
}

// The agent switched off while it still empties a removed ring: it leaves that ring too, so that
// a producer that still has it open stores nothing more there for nobody.
TEST_F(ProcessRingTest, SwitchedOffWhileARemovedRingIsEmptiedTheAgentLeavesItToo) {
  ASSERT_TRUE(enableSNMP());
  ASSERT_EQ(sendSNMPEvent(test::record("first")), 1);
  ASSERT_EQ(sendSNMPEvent(test::record("second")), 1);
  std::string error;
  const std::unique_ptr<SharedRing> producer = SharedRing::open(ringName(), {}, error);
  ASSERT_TRUE(producer) << error;
  ASSERT_EQ(unlink(ringPath().c_str()), 0);
  SNMPEvent out{};
  ASSERT_EQ(getSNMPEvent(&out), 1);
  EXPECT_STREQ(out.eventText, "first");
  EXPECT_TRUE(producer->agentServes());
  disableSNMP();
  EXPECT_FALSE(producer->agentServes());
}

// Producers that still have a removed ring open store into it for as long as they see the agent
// there, also while the agent, having found it empty, is leaving it: every record stored is taken.
// Rounds of the race below: under ThreadSanitizer, whose every look at the ring is many times
// slower, a few rounds show any race it reports; the other builds run enough to meet the moment.
constexpr int kLeavingRounds = kovra::test::kThreadSanitizer ? 20 : 500;

TEST_F(ProcessRingTest, ARecordStoredWhileTheAgentLeavesARemovedRingIsTaken) {
  for (int round = 0; round < kLeavingRounds; ++round) {
    SCOPED_TRACE(round);
    closeProcessRing();
    unlink(ringPath().c_str());
    ASSERT_TRUE(enableSNMP());
    std::string error;
    std::unique_ptr<SharedRing> producer = SharedRing::open(ringName(), {}, error);
    ASSERT_TRUE(producer) << error;
    ASSERT_EQ(sendSNMPEvent(test::record("before")), 1);
    // Looks at the positions as often as it can, without the lock, and whenever the ring is empty
    // tries for the lock without pause and stores one record, so that it has the lock the moment
    // the agent lets go: at times just as the agent has found the ring empty.
    const int raw = open(ringPath().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(raw, 0);
    ASSERT_EQ(unlink(ringPath().c_str()), 0);
    std::atomic<int> stored{0};
    std::thread storing([&] {
      auto block = std::make_unique<SharedBlock>();
      struct flock lock {};
      lock.l_whence = SEEK_SET;
      lock.l_start = 0;
      lock.l_len = 1;
      for (int i = 0; stored < 1000; ++i) {
        std::int32_t positions[2] = {};
        if (pread(raw, positions, sizeof positions, offsetof(SharedBlock, ring)) !=
                sizeof positions ||
            positions[0] % kRingSlots != positions[1]) {
          if (!producer->agentServes()) return;
          std::this_thread::yield();
          continue;
        }
        lock.l_type = F_WRLCK;
        if (fcntl(raw, F_OFD_SETLK, &lock) != 0) continue;
        bool served = producer->agentServes();
        if (served && producer->read(*block) && ringConsistent(block->ring) &&
            block->ring.frontPosition % kRingSlots == block->ring.tailPosition &&
            queueStore(*block, test::record("r" + std::to_string(i))) == StoreResult::stored &&
            producer->write(*block, 0, sizeof *block))
          ++stored;
        lock.l_type = F_UNLCK;
        fcntl(raw, F_OFD_SETLK, &lock);
        if (!served) return;
      }
    });
    int taken = 0;
    SNMPEvent out{};
    // Until the agent has left the removed ring and found it empty.
    for (;;) {
      const int got = getSNMPEvent(&out);
      if (got == 1 && std::string(out.eventText) != "before") ++taken;
      if (got == 0 && !producer->agentServes()) break;
    }
    storing.join();
    close(raw);
    // Taken later still, when the agent was gone already at its last look.
    while (getSNMPEvent(&out) == 1) ++taken;
    EXPECT_EQ(taken, stored.load());
    if (taken != stored.load()) break;
  }
}

}  // namespace
}  // namespace kovra::snmp
