// The extension agent in this process, driven as the SNMP service drives it: initialise, wait for
// the trap event, take the traps, close.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "snmpagent/kovrasnmp.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/snmpext.h"
#include "snmpagent/tests/records.h"
#include "snmpagent/tests/snmpsvc.h"

namespace kovra::snmp {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Trap {
  std::vector<std::uint32_t> enterprise;
  int generic = 0;
  int specific = 0;
  std::uint32_t timeStamp = 0;
  std::vector<std::vector<std::uint32_t>> names;
  std::vector<std::string> values;
  std::vector<bool> hasStream;
};

class Agent : public ::testing::Test {
 protected:
  void SetUp() override {
    closeProcessRing();
    unlink(snmp::ringPath().c_str());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(::testing::TempDir()) / info->name();
    std::filesystem::create_directories(folder);
    setLogFolder(folder.string());
  }
  void TearDown() override {
    SnmpExtensionClose();
    setLogFolder("");
    closeProcessRing();
    unlink(snmp::ringPath().c_str());
  }

  void start(std::uint32_t zero = tickCount()) {
    AsnObjectIdentifier view{};
    ASSERT_EQ(SnmpExtensionInit(zero, &event, &view), 1);
    ASSERT_GE(event, 0);
  }

  // Waits (bounded) for the trap event and takes the one trap.
  bool nextTrap(Trap& trap) {
    pollfd watch{event, POLLIN, 0};
    if (poll(&watch, 1, 10000) != 1) return false;
    std::uint64_t signals = 0;
    EXPECT_EQ(read(event, &signals, sizeof signals), 8);
    AsnObjectIdentifier enterprise{};
    RFC1157VarBindList bindings{};
    if (!SnmpExtensionTrap(&enterprise, &trap.generic, &trap.specific, &trap.timeStamp, &bindings))
      return false;
    trap.enterprise.assign(enterprise.ids, enterprise.ids + enterprise.idLength);
    for (std::uint32_t i = 0; i < bindings.len; ++i) {
      const RFC1157VarBind& b = bindings.list[i];
      trap.names.emplace_back(b.name.ids, b.name.ids + b.name.idLength);
      EXPECT_EQ(b.value.asnType, ASN_OCTETSTRING);
      trap.values.emplace_back(reinterpret_cast<const char*>(b.value.string.stream),
                               b.value.string.length);
      trap.hasStream.push_back(b.value.string.stream != nullptr);
    }
    SnmpUtilVarBindListFree(&bindings);
    return true;
  }

  std::filesystem::path folder;
  int event = -1;
};

TEST_F(Agent, ARecordBecomesTheTrapWithItsNineTextsInOrder) {
  start();
  EXPECT_EQ(isSNMPEnabled(), 1);
  SNMPEvent record = test::record("Disk 7 is missing", 12);
  test::put(record.kovraManagementSetName, "");
  ASSERT_EQ(sendSNMPEvent(record), 1);
  Trap trap;
  ASSERT_TRUE(nextTrap(trap));
  EXPECT_EQ(trap.enterprise, (std::vector<std::uint32_t>{1, 3, 6, 1, 4, 1, 39533}));
  EXPECT_EQ(trap.generic, 6);
  EXPECT_EQ(trap.specific, 12);
  const std::vector<std::string> expected = {
      "host.example", "4242",           "Version 5.190",     "",      "2026 Tue Dec 15 01:02:03",
      "Model change", "Device missing", "Disk 7 is missing", "disk 7"};
  EXPECT_EQ(trap.values, expected);
  const std::pair<std::uint32_t, std::uint32_t> arcs[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1},
                                                          {2, 2}, {2, 3}, {2, 4}, {2, 5}};
  ASSERT_EQ(trap.names.size(), 9u);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(trap.names[i], (std::vector<std::uint32_t>{1, 3, 6, 1, 4, 1, 39533, 6, 161, 2,
                                                         arcs[i].first, arcs[i].second}));
  EXPECT_FALSE(trap.hasStream[3]);  // the empty set name: length 0, no stream

  // The trap was taken: no second one.
  AsnObjectIdentifier enterprise{};
  RFC1157VarBindList bindings{};
  int generic = -1, specific = -1;
  std::uint32_t stamp = 0;
  EXPECT_EQ(SnmpExtensionTrap(&enterprise, &generic, &specific, &stamp, &bindings), 0);
  EXPECT_EQ(generic, -1);
  EXPECT_EQ(bindings.list, nullptr);
}

TEST_F(Agent, BytesThatCannotBePrintedArriveAsBlanks) {
  start();
  ASSERT_EQ(sendSNMPEvent(test::record("a\tb\nc\xff"
                                       "d\x7f")),
            1);
  Trap trap;
  ASSERT_TRUE(nextTrap(trap));
  EXPECT_EQ(trap.values[7], "a b c d ");
}

TEST_F(Agent, RecordsLeaveInTheirOrder) {
  start();
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(sendSNMPEvent(test::record("event " + std::to_string(i))), 1);
  for (int i = 0; i < 3; ++i) {
    Trap trap;
    ASSERT_TRUE(nextTrap(trap));
    EXPECT_EQ(trap.values[7], "event " + std::to_string(i));
  }
}

// The time stamp counts hundredths of a second from the time zero the service gave.
TEST_F(Agent, TheTimeStampIsInHundredthsSinceTimeZero) {
  const std::uint32_t before = tickCount();
  start(before - 5000);
  ASSERT_EQ(sendSNMPEvent(test::record("x")), 1);
  Trap trap;
  ASSERT_TRUE(nextTrap(trap));
  const std::uint32_t after = tickCount();
  EXPECT_GE(trap.timeStamp, 500u);
  EXPECT_LE(trap.timeStamp, (after - before + 5000) / 10);
}

TEST_F(Agent, AQueryChangesNothing) {
  RFC1157VarBindList bindings{};
  int status = 7, index = 9;
  EXPECT_EQ(SnmpExtensionQuery(0xa0, &bindings, &status, &index), 1);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(index, 9);
  EXPECT_EQ(bindings.list, nullptr);
  AsnObjectIdentifier view{};
  EXPECT_EQ(SnmpExtensionInitEx(&view), 0);
}

TEST_F(Agent, TheLogTellsTheStartAndTheDetach) {
  start();
  EXPECT_EQ(readFile(folder / "kovrasnmp.log"),
            ">> =================================================\n"
            ">> INFO  -  SnmpExtensionInit() function is called by SNMP service.\n");
  SnmpExtensionClose();
  EXPECT_EQ(isSNMPEnabled(), 0);
  EXPECT_NE(readFile(folder / "kovrasnmp.log")
                .find(">> INFO  -  Kovra extension agent is detached by SNMP Service.\n"),
            std::string::npos);
  SnmpExtensionClose();  // a second detach does nothing
}

// The log is never written through a link someone put in its place.
TEST_F(Agent, TheLogDoesNotFollowALink) {
  const std::filesystem::path target = folder / "elsewhere";
  { std::ofstream(target) << "untouched\n"; }
  std::filesystem::create_symlink(target, folder / "kovrasnmp.log");
  start();
  EXPECT_EQ(readFile(target), "untouched\n");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "kovrasnmp.log"));
}

// A second initialisation (a module loaded twice) hands back the running agent's trap event.
TEST_F(Agent, ASecondInitialisationHandsBackTheSameEvent) {
  start();
  int again = -1;
  AsnObjectIdentifier view{};
  EXPECT_EQ(SnmpExtensionInit(tickCount(), &again, &view), 1);
  EXPECT_EQ(again, event);
  ASSERT_EQ(sendSNMPEvent(test::record("once")), 1);
  Trap trap;
  ASSERT_TRUE(nextTrap(trap));
  EXPECT_EQ(trap.values[7], "once");
}

// A ring it may not use (others may reach it): the agent starts all the same, serves nothing, and
// its log says why, naming the ring's owner; once the ring may be used it serves it, and says so.
TEST_F(Agent, WithoutAUsableRingTheAgentWaitsAndTriesAgain) {
  const int fd = open(ringPath().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  AsnObjectIdentifier view{};
  EXPECT_EQ(SnmpExtensionInit(tickCount(), &event, &view), 1);
  EXPECT_EQ(isSNMPEnabled(), 0);
  const std::string me = getpwuid(geteuid())->pw_name;
  const std::string myGroup = getgrgid(getegid())->gr_name;
  const std::string refused =
      ">> =================================================\n"
      ">> INFO  -  SnmpExtensionInit() function is called by SNMP service.\n"
      ">> ERROR - the ring " +
      ringPath() + " may be reached by others; it belongs to " + me + ", group " + myGroup +
      ": not used\n";
  EXPECT_EQ(readFile(folder / "kovrasnmp.log"), refused);
  ASSERT_EQ(fchmod(fd, 0600), 0);
  close(fd);
  const std::string served =
      refused + ">> INFO  -  The ring " + ringPath() + " is served now: events are forwarded.\n";
  EXPECT_TRUE(test::waitUntil([&] { return readFile(folder / "kovrasnmp.log") == served; }))
      << readFile(folder / "kovrasnmp.log");
  EXPECT_EQ(isSNMPEnabled(), 1);
  ASSERT_EQ(sendSNMPEvent(test::record("once served")), 1);
  Trap trap;
  ASSERT_TRUE(nextTrap(trap));
  EXPECT_EQ(trap.values[7], "once served");
}

// A second initialisation (snmpd reloaded) adds to the log: what came before stays.
TEST_F(Agent, TheLogKeepsWhatCameBeforeAnInitialisation) {
  start();
  SnmpExtensionClose();
  start();
  const std::string log = readFile(folder / "kovrasnmp.log");
  const std::string init = "SnmpExtensionInit() function is called by SNMP service.";
  const std::size_t first = log.find(init);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(init, first + 1), std::string::npos) << log;
  EXPECT_NE(log.find("is detached"), std::string::npos) << log;
}

// The record whose trap is out when the service stops its agent (before it took the trap) is
// still in the ring afterwards, first, for the next agent.
TEST_F(Agent, ARecordWhoseTrapWasBeingSentStaysInTheRing) {
  start();
  ASSERT_EQ(sendSNMPEvent(test::record("being sent")), 1);
  ASSERT_EQ(sendSNMPEvent(test::record("next")), 1);
  pollfd watch{event, POLLIN, 0};
  ASSERT_EQ(poll(&watch, 1, 10000), 1);  // its trap is ready, not taken
  SnmpExtensionClose();
  SNMPEvent out{};
  ASSERT_EQ(getSNMPEvent(&out), 1);
  EXPECT_STREQ(out.eventText, "being sent");
  ASSERT_EQ(getSNMPEvent(&out), 1);
  EXPECT_STREQ(out.eventText, "next");
}

// A record someone wrote into the ring with a category index no kovra stores is not sent (its
// specific trap would be nonsense); the log says so and the records after it go.
TEST_F(Agent, ARecordWithACategoryOutOfRangeIsNotSent) {
  start();
  auto ring = processRing();
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->update(std::chrono::milliseconds(1000), [](SharedBlock& block) {
    RingData& data = block.ring;
    eventCopy(&data.list[data.tailPosition], test::record("bad", -5));
    data.tailPosition = (data.tailPosition + 1) % kRingSlots;
  }));
  EXPECT_EQ(sendSNMPEvent(test::record("bad too", 256)), 0);
  ASSERT_EQ(sendSNMPEvent(test::record("good", 12)), 1);
  Trap trap;
  ASSERT_TRUE(nextTrap(trap));
  EXPECT_EQ(trap.values[7], "good");
  EXPECT_EQ(trap.specific, 12);
  EXPECT_NE(readFile(folder / "kovrasnmp.log").find("category index -5 is not sent"),
            std::string::npos);
}

// However many bad records someone writes, the log gets one line about them (the count of the
// rest follows when the agent is detached, or a minute later): it cannot fill the service's
// folder.
TEST_F(Agent, AFloodOfBadRecordsIsToldOnceWithItsCount) {
  start();
  auto ring = processRing();
  ASSERT_NE(ring, nullptr);
  constexpr int kBad = 600;
  for (int written = 0; written < kBad;) {
    ASSERT_TRUE(ring->update(std::chrono::milliseconds(1000), [&](SharedBlock& block) {
      RingData& data = block.ring;
      while (written < kBad &&
             (data.tailPosition + 1) % kRingSlots != data.frontPosition % kRingSlots) {
        eventCopy(&data.list[data.tailPosition], test::record("bad", 1000 + written++));
        data.tailPosition = (data.tailPosition + 1) % kRingSlots;
      }
    }));
  }
  ASSERT_EQ(sendSNMPEvent(test::record("good", 12)), 1);
  Trap trap;
  ASSERT_TRUE(nextTrap(trap));
  EXPECT_EQ(trap.values[7], "good");
  SnmpExtensionClose();
  const std::string log = readFile(folder / "kovrasnmp.log");
  EXPECT_EQ(test::occurrences(log, "is not sent"), 1u) << log.substr(0, 2000);
  EXPECT_NE(log.find("category index 1000 is not sent"), std::string::npos) << log;
  EXPECT_NE(log.find(std::to_string(kBad - 1) +
                     " more records with a category index out of range were not sent."),
            std::string::npos)
      << log;
}

// The log never grows past its limit, whatever is written to it between two starts: a line that
// would take it further starts it afresh, and that line is kept.
TEST_F(Agent, TheLogStaysWithinItsLimitAsItIsWritten) {
  start();
  const std::string line(100, 'x');
  for (long written = 0; written < 2 * kLogLimit; written += static_cast<long>(line.size())) {
    logError(line.c_str());
    // At every moment, not only once the writing has stopped.
    const auto size = std::filesystem::file_size(folder / "kovrasnmp.log");
    ASSERT_LE(static_cast<long>(size), kLogLimit) << written;
  }
  logInfo("the last line");
  const std::string log = readFile(folder / "kovrasnmp.log");
  EXPECT_LE(static_cast<long>(log.size()), kLogLimit);
  EXPECT_NE(log.find("was started afresh"), std::string::npos);
  const std::string last = ">> INFO  -  the last line\n";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

// Someone holding the ring's lock (a member of the trusted group, here another process) keeps the
// agent from taking records: the log says so once, naming the holder, and once more when the lock
// is free again; the record waiting then leaves.
TEST_F(Agent, ALockHeldByAnotherProcessIsToldWithItsHolder) {
  start();
  ASSERT_EQ(sendSNMPEvent(test::record("waits")), 1);
  Trap trap;
  ASSERT_TRUE(nextTrap(trap));
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    std::string error;
    auto own = SharedRing::open(ringName(), {}, error);
    if (!own) _exit(1);
    RingLock lock(*own, std::chrono::milliseconds(5000));
    char byte = lock.locked() ? 1 : 0;
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    if (read(release[0], &byte, 1) < 0) _exit(3);
    _exit(0);
  }
  char locked = 0;
  ASSERT_EQ(read(ready[0], &locked, 1), 1);
  ASSERT_EQ(locked, 1);
  const std::string held = "has been held for more than 1000 ms by process " +
                           std::to_string(holder) + " of user " + getpwuid(geteuid())->pw_name;
  const bool told = test::waitUntil(
      [&] { return readFile(folder / "kovrasnmp.log").find(held) != std::string::npos; });
  // Held past a few more of the agent's tries, each of which finds it held.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  ASSERT_EQ(write(release[1], &locked, 1), 1);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(told) << readFile(folder / "kovrasnmp.log");
  // Only this holder's hold is counted: on a slow machine the agent's own wait may also pass its
  // bound while the test's thread stores a record, and that is told (and ended) apart.
  EXPECT_EQ(test::occurrences(readFile(folder / "kovrasnmp.log"), held), 1u);
  ASSERT_EQ(sendSNMPEvent(test::record("after")), 1);
  Trap after;
  ASSERT_TRUE(nextTrap(after));
  EXPECT_EQ(after.values[7], "after");
  EXPECT_NE(readFile(folder / "kovrasnmp.log").find("free again"), std::string::npos);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(Agent, AClosedAgentNoLongerTakesRecords) {
  start();
  SnmpExtensionClose();
  EXPECT_EQ(sendSNMPEvent(test::record("x")), 0);
}

}  // namespace
}  // namespace kovra::snmp
