// Events logged in the program leave as traps through a real snmpd, which runs the built module,
// to a real snmptrapd; forwarding survives snmpd being killed or reloaded, producers dying, and
// whatever another process writes into the ring; nobody else's ring is taken; and the set-up the
// README gives for snmpd as Debian packages it works.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/eventlog.h"
#include "core/version.h"
#include "events/forward/queuethr.h"
#include "events/forward/savedq.h"
#include "events/forward/snmpprox.h"
#include "platform/restext.h"
#include "snmpagent/kovrasnmp.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/tests/records.h"
#include "snmpagent/tests/snmpsvc.h"

namespace kovra {
namespace {

using snmp::test::fileText;
using snmp::test::occurrences;
using snmp::test::ReceivedTrap;
using snmp::test::SnmpServices;
using snmp::test::waitUntil;

const char* const kNotResponding =
    "SNMP service is not responding - SNMP traps are not being forwarded.";
const char* const kResponding = "SNMP service is now responding - SNMP traps are being forwarded.";

// The traps are read from snmptrapd's log while it writes it: a line not yet ended is not a trap
// yet.
TEST(TrapLog, ALineSnmptrapdIsStillWritingIsNotReadYet) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("traplog." + std::to_string(getpid()));
  SnmpServices services(folder);
  const std::string whole =
      "TRAP .1.3.6.1.4.1.39533|6|1|127.0.0.1|.1.3.6.1.4.1.39533.2.1.7 = STRING: \"whole\"\n";
  std::ofstream(folder / "traps.log") << whole << "TRAP .1.3.6.1.4.1.39533|6|1|127.0.0.1|.1.3.6.1";
  const std::vector<ReceivedTrap> traps = services.traps();
  ASSERT_EQ(traps.size(), 1u);
  EXPECT_EQ(traps[0].bindings.at(0).second, "whole");
  std::filesystem::remove_all(folder);
}

class ThroughSnmpd : public ::testing::Test {
 protected:
  void SetUp() override {
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
    eventLog::instance().clear();
    std::filesystem::remove_all(savedQueueFolder());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    services = std::make_unique<SnmpServices>(std::filesystem::path(::testing::TempDir()) /
                                              (std::string("snmpd.") + info->name()));
    ASSERT_TRUE(services->startTrapReceiver());
    ASSERT_TRUE(services->startAgent());
    proxy = &SNMPproxy::instance();
    proxy->setEnabled(1);
    proxy->setManagementSetName("/sets/loop.kls");
  }
  void TearDown() override {
    SNMPproxy::deleteInstance();
    services.reset();
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
    eventLog::instance().clear();
    std::filesystem::remove_all(savedQueueFolder());
  }

  std::size_t countInLog(const std::string& text) {
    std::size_t n = 0;
    for (const LoggedEvent& e : eventLog::instance().entries()) n += e.text() == text;
    return n;
  }

  std::unique_ptr<SnmpServices> services;
  SNMPproxy* proxy = nullptr;
};

TEST_F(ThroughSnmpd, LoggedEventsArriveAsTrapsWithTheirTextsInOrder) {
  const std::vector<std::pair<int, std::string>> events = {
      {110, "Disk 7 is missing"},     {121, "Topology change reported"},   {30, "back"},
      {11, "Agent on host b failed"}, {120, "Attribute \"size\" changed"}, {130, "Disk 7 is back"}};
  std::vector<LoggedEvent> logged;
  for (const auto& [type, text] : events) {
    logged.emplace_back(type, text, "dev");
    eventLog::instance().add(logged.back());
  }
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() >= events.size(); }));
  const std::vector<ReceivedTrap> traps = services->traps();
  ASSERT_EQ(traps.size(), events.size());
  const std::string base = ".1.3.6.1.4.1.39533.6.161.2.";
  const std::vector<std::string> names = {"1.1", "1.2", "1.3", "1.4", "2.1",
                                          "2.2", "2.3", "2.4", "2.5"};
  for (std::size_t i = 0; i < traps.size(); ++i) {
    SCOPED_TRACE(events[i].second);
    const LoggedEvent& event = logged[i];
    EXPECT_EQ(traps[i].generic, 6);
    EXPECT_EQ(traps[i].specific, event.category());
    ASSERT_EQ(traps[i].bindings.size(), 9u);
    for (std::size_t b = 0; b < 9; ++b) EXPECT_EQ(traps[i].bindings[b].first, base + names[b]);
    const std::vector<std::string> values = {proxy->hostName().substr(0, 49),
                                             proxy->processId(),
                                             kVersionSuffix,
                                             "/sets/loop.kls",
                                             event.timeStamp(),
                                             resourceText(13150 + event.category()),
                                             resourceText(13100 + event.type()),
                                             "",
                                             ""};
    for (std::size_t b = 0; b < 7; ++b) EXPECT_EQ(traps[i].bindings[b].second, values[b]) << b;
    std::string text = traps[i].bindings[7].second;
    // snmptrapd escapes a quote inside a string.
    for (std::size_t at = text.find("\\\""); at != std::string::npos; at = text.find("\\\"", at))
      text.erase(at, 1);
    EXPECT_EQ(text, events[i].second);
  }
}

// The ring holds no record (the agent has taken all, and dropped the last one handed on).
bool ringEmpty() {
  auto ring = snmp::processRing();
  if (ring == nullptr) return false;
  bool empty = false;
  return ring->update(std::chrono::milliseconds(1000), [&](snmp::SharedBlock& block) {
    empty = block.ring.frontPosition % snmp::kRingSlots == block.ring.tailPosition;
  }) && empty;
}

std::vector<std::string> texts(const std::vector<ReceivedTrap>& traps) {
  std::vector<std::string> found;
  for (const ReceivedTrap& trap : traps) found.push_back(trap.bindings.at(7).second);
  return found;
}

// Stores the records directly, as the program's queue thread does; true when all were stored.
// Stops snmpd at a moment it does not hold the ring's lock: stopped while it held it, every
// producer would wait its bounded time for the lock and give up.
void pauseAgent(SnmpServices& services) {
  for (;;) {
    services.signalAgent(SIGSTOP);
    auto ring = snmp::processRing();
    if (ring == nullptr) return;
    if (snmp::RingLock(*ring, std::chrono::milliseconds(0)).locked()) return;
    services.signalAgent(SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool store(const std::vector<std::string>& texts) {
  for (const std::string& text : texts)
    if (sendSNMPEvent(snmp::test::record(text)) != 1) return false;
  return true;
}

// snmpd stopped with records waiting, then killed: a kovra started now sees at once that no agent
// serves the ring, and the loss is reported once; the event logged meanwhile waits in kovra's
// queue; once snmpd is back, the records that waited leave first, in order, and that is reported
// once.
TEST_F(ThroughSnmpd, ForwardingSurvivesSnmpdBeingKilled) {
  eventLog::instance().add(LoggedEvent(110, "before", ""));
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 1 && ringEmpty(); }));
  pauseAgent(*services);
  for (int i = 0; i < 3; ++i)
    eventLog::instance().add(LoggedEvent(110, "queued " + std::to_string(i), ""));
  QueueThread::instance().waitUntilIdle();
  EXPECT_EQ(QueueThread::instance().lastResult(), 1);
  services->killAgent(SIGKILL);
  snmp::closeProcessRing();  // as a kovra started now opens it
  EXPECT_EQ(isSNMPEnabled(), 0);
  EXPECT_THROW(proxy->checkForwarding(), SNMPException);
  eventLog::instance().add(LoggedEvent(110, "while none runs", ""));
  QueueThread::instance().waitUntilIdle();
  EXPECT_EQ(countInLog(kNotResponding), 1u);
  EXPECT_EQ(QueueThread::instance().lastResult(), 0);

  ASSERT_TRUE(services->startAgent());
  ASSERT_TRUE(waitUntil([&] {
    eventLog::instance().add(LoggedEvent(110, "after", ""));
    QueueThread::instance().waitUntilIdle();
    return countInLog(kResponding) == 1;
  }));
  EXPECT_EQ(countInLog(kNotResponding), 1u);
  // The report that the service is back travels too, wherever it fell among the others.
  std::vector<std::string> arrived;
  ASSERT_TRUE(waitUntil([&] {
    arrived.clear();
    for (const std::string& text : texts(services->traps()))
      if (text != kResponding) arrived.push_back(text);
    return arrived.size() >= 6;
  }));
  EXPECT_EQ(std::vector<std::string>(arrived.begin(), arrived.begin() + 6),
            (std::vector<std::string>{"before", "queued 0", "queued 1", "queued 2",
                                      "while none runs", "after"}));
}

// Events logged while no snmpd runs wait in kovra's queue, and arrive in order once one runs.
TEST_F(ThroughSnmpd, EventsLoggedWhileNoSnmpdRunsArriveOnceItDoes) {
  services->stopAgent();
  for (int i = 0; i < 5; ++i)
    eventLog::instance().add(LoggedEvent(110, "while stopped " + std::to_string(i), ""));
  QueueThread::instance().waitUntilIdle();
  EXPECT_EQ(countInLog(kNotResponding), 1u);
  EXPECT_EQ(QueueThread::instance().queued(), 5u);
  ASSERT_TRUE(services->startAgent());
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() >= 6; }));
  const std::vector<std::string> arrived = texts(services->traps());
  EXPECT_EQ(arrived,
            (std::vector<std::string>{"while stopped 0", "while stopped 1", "while stopped 2",
                                      "while stopped 3", "while stopped 4", kResponding}));
}

// 500 events logged at once while snmpd is reloaded five times, then killed and started again:
// every one arrives at snmptrapd, in order; the kill may send the trap that was out once more.
TEST_F(ThroughSnmpd, FiveHundredEventsSurviveFiveReloadsAndAKill) {
  constexpr int kEvents = 500;
  ASSERT_TRUE(waitUntil([&] { return !services->traps(".1.3.6.1.4.1.8072.3.2.10").empty(); }));
  for (int i = 0; i < kEvents; ++i)
    eventLog::instance().add(LoggedEvent(110, "event " + std::to_string(i), ""));
  const auto events = [&] {
    std::vector<std::string> found;
    for (const std::string& text : texts(services->traps()))
      if (text.rfind("event ", 0) == 0) found.push_back(text);
    return found;
  };
  const auto upTo = [&](std::size_t n) {
    return waitUntil([&] { return events().size() >= n; }, std::chrono::seconds(300));
  };
  for (std::size_t reload = 1; reload <= 5; ++reload) {
    ASSERT_TRUE(upTo(reload * 40)) << events().size();
    services->signalAgent(SIGHUP);
    ASSERT_TRUE(
        waitUntil([&] { return occurrences(services->snmpdLog(), "restarted") >= reload; }));
  }
  ASSERT_TRUE(upTo(250));
  services->killAgent(SIGKILL);
  ASSERT_TRUE(services->startAgent());
  ASSERT_TRUE(upTo(kEvents)) << events().size();
  ASSERT_TRUE(QueueThread::exists());
  QueueThread::instance().waitUntilIdle();
  ASSERT_TRUE(waitUntil([&] { return ringEmpty(); }));
  const std::vector<std::string> arrived = events();
  int next = 0;
  int duplicates = 0;
  for (std::size_t i = 0; i < arrived.size(); ++i) {
    if (i > 0 && arrived[i] == arrived[i - 1]) {
      ++duplicates;
      continue;
    }
    ASSERT_EQ(arrived[i], "event " + std::to_string(next)) << i;
    ++next;
  }
  EXPECT_EQ(next, kEvents);
  EXPECT_LE(duplicates, 1);
}

// A host whose own name the resolver does not know (missing from /etc/hosts, no name service):
// kovra names the host as the system does, and forwards.
TEST_F(ThroughSnmpd, AHostNameTheResolverDoesNotKnowStillForwards) {
  if (geteuid() != 0) GTEST_SKIP() << "a host name of its own needs root";
  const std::string name = "kovra-unresolved.invalid";
  const std::filesystem::path files = std::filesystem::path(::testing::TempDir()) / "resolver";
  std::filesystem::create_directories(files);
  std::ofstream(files / "nsswitch.conf") << "hosts: files\n";
  std::ofstream(files / "resolv.conf") << "nameserver 127.0.0.1\n";
  std::ofstream(files / "hosts") << "127.0.0.1 localhost\n";
  const pid_t child = fork();
  if (child == 0) {
    // The host's name and the resolver's files changed for this process alone; no query leaves
    // the machine.
    if (unshare(CLONE_NEWNS | CLONE_NEWUTS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(77);
    for (const char* file : {"nsswitch.conf", "resolv.conf", "hosts"})
      if (mount((files / file).c_str(), (std::string("/etc/") + file).c_str(), nullptr, MS_BIND,
                nullptr) != 0)
        _exit(77);
    if (sethostname(name.c_str(), name.size()) != 0) _exit(77);
    const std::string host = SNMPproxy::resolveHostName();
    if (host != name) _exit(1);
    SNMPEvent event = snmp::test::record("from an unknown host");
    snmp::test::put(event.kovraHostName, host);
    snmp::closeProcessRing();
    _exit(sendSNMPEvent(event) == 1 ? 0 : 2);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no namespaces of its own here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 1; }));
  EXPECT_EQ(services->traps()[0].bindings.at(0).second, name);
}

// A record written into the ring with a category index no kovra stores never becomes a trap;
// the records after it do.
TEST_F(ThroughSnmpd, ACategoryIndexOutOfRangeIsNotSent) {
  pauseAgent(*services);
  auto ring = snmp::processRing();
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->update(std::chrono::milliseconds(1000), [](snmp::SharedBlock& block) {
    snmp::RingData& data = block.ring;
    snmp::eventCopy(&data.list[data.tailPosition], snmp::test::record("bad", -5));
    data.tailPosition = (data.tailPosition + 1) % snmp::kRingSlots;
  }));
  ASSERT_TRUE(store({"good"}));
  services->signalAgent(SIGCONT);
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() >= 1 && ringEmpty(); }));
  const std::vector<ReceivedTrap> traps = services->traps();
  ASSERT_EQ(traps.size(), 1u);
  EXPECT_EQ(traps[0].bindings.at(7).second, "good");
  EXPECT_EQ(traps[0].specific, 20);
  EXPECT_NE(fileText(services->agentLog()).find("category index -5"), std::string::npos);
}

// A ring left inconsistent by another process is reset by snmpd's agent without harm.
TEST_F(ThroughSnmpd, AnInconsistentRingIsResetAndForwardingGoesOn) {
  auto ring = snmp::processRing();
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->update(std::chrono::milliseconds(1000), [](snmp::SharedBlock& block) {
    block.ring.frontPosition = 9999;
    block.ring.tailPosition = -3;
  }));
  eventLog::instance().add(LoggedEvent(110, "after the damage", ""));
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 1; }));
  EXPECT_EQ(services->traps()[0].bindings[7].second, "after the damage");
}

// Random bytes over the whole shared block, again and again while snmpd serves it and this
// process produces: neither side crashes, and each record stored after the damage arrives.
TEST_F(ThroughSnmpd, RandomBytesInTheRingHarmNeitherSide) {
  std::mt19937 random(55);
  for (int seed = 0; seed < 20; ++seed) {
    SCOPED_TRACE(seed);
    auto ring = snmp::processRing();
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(ring->update(std::chrono::milliseconds(1000), [&](snmp::SharedBlock& block) {
      auto* bytes = reinterpret_cast<unsigned char*>(&block);
      for (std::size_t i = 0; i < sizeof block; ++i)
        bytes[i] = static_cast<unsigned char>(random());
    }));
    if (seed % 2 == 1) snmp::closeProcessRing();  // a producer that opens the damaged ring
    const std::string text = "after damage " + std::to_string(seed);
    ASSERT_EQ(sendSNMPEvent(snmp::test::record(text)), 1);
    ASSERT_TRUE(waitUntil([&] {
      const std::vector<std::string> arrived = texts(services->traps());
      return !arrived.empty() && arrived.back() == text;
    })) << fileText(services->folder() / "traps.log")
        << fileText(services->agentLog()) << services->snmpdLog();
    ASSERT_TRUE(services->agentRunning());
  }
}

// The shared object cut short (to nothing, to half, to one byte less) or grown by a process that
// may write it, while snmpd serves it and this process produces: neither side crashes, and once
// the ring is whole again each record stored arrives.
TEST_F(ThroughSnmpd, ARingCutShortOrGrownHarmsNeitherSide) {
  const std::size_t whole = sizeof(snmp::SharedBlock);
  for (const std::size_t size : {std::size_t{0}, whole / 2, whole - 1, whole * 2}) {
    SCOPED_TRACE(size);
    ASSERT_NE(snmp::processRing(), nullptr);
    const int fd = open(snmp::ringPath().c_str(), O_RDWR | O_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);
    const std::string text = "after resizing to " + std::to_string(size);
    ASSERT_EQ(sendSNMPEvent(snmp::test::record(text)), 1);
    ASSERT_TRUE(waitUntil([&] {
      const std::vector<std::string> arrived = texts(services->traps());
      return !arrived.empty() && arrived.back() == text;
    })) << fileText(services->agentLog())
        << services->snmpdLog();
    ASSERT_TRUE(services->agentRunning());
  }
}

// A header damaged while records wait: a kovra opening the ring afterwards still sees the agent,
// and every record stored leaves.
TEST_F(ThroughSnmpd, ADamagedHeaderLosesNeitherTheAgentNorTheRecords) {
  pauseAgent(*services);
  ASSERT_TRUE(store({"waiting 0", "waiting 1"}));
  ASSERT_TRUE(
      snmp::processRing()->update(std::chrono::milliseconds(1000), [](snmp::SharedBlock& block) {
        std::memset(&block, 0xa5, offsetof(snmp::SharedBlock, ring));
        block.ring.SNMPEnabled = 0;
      }));
  snmp::closeProcessRing();
  EXPECT_EQ(isSNMPEnabled(), 1);
  EXPECT_TRUE(store({"after"}));
  services->signalAgent(SIGCONT);
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() >= 3; }));
  EXPECT_EQ(texts(services->traps()),
            (std::vector<std::string>{"waiting 0", "waiting 1", "after"}));
}

// A producer that dies holding the ring's lock, half way through storing a record: the records
// stored before stay, and the next producer and the agent go on.
TEST_F(ThroughSnmpd, AProducerDyingWithTheLockLosesNoStoredRecord) {
  pauseAgent(*services);
  ASSERT_TRUE(store({"stored 0", "stored 1", "stored 2"}));
  const pid_t child = fork();
  if (child == 0) {
    std::string error;
    auto ring = snmp::SharedRing::open(snmp::ringName(), {}, error);
    if (!ring) _exit(1);
    snmp::RingLock lock(*ring, std::chrono::milliseconds(1000));
    auto block = std::make_unique<snmp::SharedBlock>();
    if (!lock.locked() || !ring->read(*block)) _exit(2);
    snmp::RingData& data = block->ring;
    std::memset(&data.list[data.tailPosition], 'x', sizeof(SNMPEvent) / 2);
    const std::size_t from = reinterpret_cast<char*>(&data.list[data.tailPosition]) -
                             reinterpret_cast<char*>(block.get());
    if (!ring->write(*block, from, from + sizeof(SNMPEvent) / 2)) _exit(3);
    _exit(0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(store({"after"}));
  services->signalAgent(SIGCONT);
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() >= 4; }));
  EXPECT_EQ(texts(services->traps()),
            (std::vector<std::string>{"stored 0", "stored 1", "stored 2", "after"}));
}

// A reload of snmpd (SIGHUP, how Debian reloads it) unloads and loads the module again: the
// records waiting meanwhile stay and leave in order.
TEST_F(ThroughSnmpd, AReloadKeepsTheWaitingRecords) {
  // snmpd reloads on SIGHUP once it has started up, which its cold-start trap tells.
  ASSERT_TRUE(waitUntil([&] { return !services->traps(".1.3.6.1.4.1.8072.3.2.10").empty(); }));
  pauseAgent(*services);
  std::vector<std::string> waiting;
  for (int i = 0; i < 6; ++i) waiting.push_back("waiting " + std::to_string(i));
  ASSERT_TRUE(store(waiting));
  services->signalAgent(SIGHUP);
  services->signalAgent(SIGCONT);
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() >= waiting.size() && ringEmpty(); }));
  EXPECT_EQ(texts(services->traps()), waiting);
  EXPECT_TRUE(services->agentRunning());
  EXPECT_NE(services->snmpdLog().find("restarted"), std::string::npos);
  // The module's log still tells the first start.
  EXPECT_EQ(occurrences(fileText(services->agentLog()), "SnmpExtensionInit() function is called"),
            2u);
}

// The ring removed twice (rm, by a clean-up or an administrator) under a steady stream, while
// records wait in it: kovra makes it again, and every event arrives once, in order.
TEST_F(ThroughSnmpd, TheRingRemovedTwiceUnderAStreamLosesNothing) {
  std::vector<std::string> logged;
  const auto log = [&](int n) {
    for (int i = 0; i < n; ++i) {
      logged.push_back("stream " + std::to_string(logged.size()));
      eventLog::instance().add(LoggedEvent(110, logged.back(), ""));
    }
    QueueThread::instance().waitUntilIdle();
  };
  log(15);
  ASSERT_EQ(unlink(snmp::ringPath().c_str()), 0);
  log(15);
  ASSERT_EQ(unlink(snmp::ringPath().c_str()), 0);
  log(15);
  std::vector<std::string> arrived;
  ASSERT_TRUE(waitUntil(
      [&] {
        arrived.clear();
        for (const std::string& text : texts(services->traps()))
          if (text != kResponding) arrived.push_back(text);
        return arrived.size() >= logged.size();
      },
      std::chrono::seconds(120)))
      << arrived.size() << "\n"
      << fileText(services->agentLog());
  ASSERT_TRUE(waitUntil([&] { return ringEmpty(); }));
  EXPECT_EQ(arrived, logged);
}

// snmpd stopped (as its unit stops it) and started again while it is still emptying a removed
// ring: what was left in that ring is kept for the next start and arrives, with every event
// logged since, once and in order.
TEST_F(ThroughSnmpd, SnmpdStoppedWhileARemovedRingDrainsLosesNothing) {
  std::vector<std::string> logged;
  const auto log = [&](int n) {
    for (int i = 0; i < n; ++i) {
      logged.push_back("drained " + std::to_string(logged.size()));
      eventLog::instance().add(LoggedEvent(110, logged.back(), ""));
    }
    QueueThread::instance().waitUntilIdle();
  };
  const auto arrived = [&] {
    std::vector<std::string> found;
    for (const std::string& text : texts(services->traps()))
      if (text != kResponding) found.push_back(text);
    return found;
  };
  pauseAgent(*services);
  log(40);
  ASSERT_EQ(unlink(snmp::ringPath().c_str()), 0);
  services->signalAgent(SIGCONT);
  log(5);
  // Stopped once the drain is under way, far from its end (a trap leaves every 300 ms at most).
  ASSERT_TRUE(waitUntil([&] { return arrived().size() >= 3; }));
  services->stopAgent();
  const std::size_t before = arrived().size();
  ASSERT_LT(before, 40u);
  const std::string stopLog = fileText(services->agentLog());
  EXPECT_NE(stopLog.find("records still waiting in a removed ring are kept in the ring " +
                         snmp::ringPath() + " for the next start."),
            std::string::npos)
      << stopLog;
  EXPECT_EQ(stopLog.find("cannot be kept"), std::string::npos) << stopLog;
  log(5);
  ASSERT_TRUE(services->startAgent());
  ASSERT_TRUE(
      waitUntil([&] { return arrived().size() >= logged.size(); }, std::chrono::seconds(120)))
      << arrived().size() << "\n"
      << fileText(services->agentLog());
  ASSERT_TRUE(waitUntil([&] { return ringEmpty(); }));
  EXPECT_EQ(arrived(), logged);
}

// kovra closed (its proxy ended, as File > Exit ends it) while snmpd was stopped: the events
// queued arrive once snmpd and the next kovra run, before that kovra's own.
TEST_F(ThroughSnmpd, EventsQueuedWhenKovraClosesArriveAfterItsNextStart) {
  services->stopAgent();
  for (int i = 0; i < 4; ++i)
    eventLog::instance().add(LoggedEvent(110, "queued " + std::to_string(i), ""));
  QueueThread::instance().waitUntilIdle();
  ASSERT_EQ(QueueThread::instance().queued(), 4u);
  SNMPproxy::deleteInstance();
  ASSERT_TRUE(services->startAgent());
  proxy = &SNMPproxy::instance();
  proxy->setEnabled(1);
  eventLog::instance().add(LoggedEvent(110, "own", ""));
  std::vector<std::string> arrived;
  ASSERT_TRUE(waitUntil([&] {
    arrived.clear();
    for (const std::string& text : texts(services->traps()))
      if (text != kResponding) arrived.push_back(text);
    return arrived.size() >= 5;
  }));
  EXPECT_EQ(arrived,
            (std::vector<std::string>{"queued 0", "queued 1", "queued 2", "queued 3", "own"}));
}

// Someone of snmpd's group writing records of no category as fast as it can: the module's log
// says so once a minute at most, and never grows past its bound.
TEST_F(ThroughSnmpd, AFloodOfBadRecordsLeavesTheLogWithinItsBound) {
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  auto ring = snmp::SharedRing::open(snmp::ringName(), {}, error);
  ASSERT_TRUE(ring) << error;
  constexpr int kBad = 1500;
  for (int written = 0; written < kBad;) {
    ASSERT_TRUE(ring->update(std::chrono::milliseconds(2000), [&](snmp::SharedBlock& block) {
      snmp::RingData& data = block.ring;
      while (written < kBad &&
             (data.tailPosition + 1) % snmp::kRingSlots != data.frontPosition % snmp::kRingSlots) {
        snmp::eventCopy(&data.list[data.tailPosition], snmp::test::record("bad", 300 + written++));
        data.tailPosition = (data.tailPosition + 1) % snmp::kRingSlots;
      }
    }));
  }
  eventLog::instance().add(LoggedEvent(110, "after the flood", ""));
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 1; }));
  const std::string log = fileText(services->agentLog());
  const auto minutes =
      std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - start)
          .count();
  EXPECT_LE(occurrences(log, "not sent"), static_cast<std::size_t>(minutes) + 1) << log;
  EXPECT_LE(static_cast<long>(log.size()), snmp::kLogLimit);
}

// A second dlmod line for the module (in a file of an included folder, as Debian's snmpd.conf.d):
// snmpd says so in its log, keeps running and forwards as before.
TEST_F(ThroughSnmpd, ASecondDlmodLineIsIgnored) {
  services->stopAgent();
  const std::filesystem::path included = services->folder() / "snmpd.conf.d";
  std::filesystem::create_directories(included);
  std::ofstream(included / "kovra.conf") << "dlmod kovrasnmp " KOVRA_SNMP_MODULE "\n";
  ASSERT_TRUE(services->startAgent("includeDir " + included.string() + "\n"));
  ASSERT_TRUE(waitUntil([&] {
    return services->snmpdLog().find("loaded already") != std::string::npos;
  })) << services->snmpdLog();
  eventLog::instance().add(LoggedEvent(110, "once", ""));
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 1; }));
  EXPECT_TRUE(services->agentRunning());
}

// A user of this machine the tests may act as; the process must be root to become it.
struct OtherUser {
  uid_t uid;
  gid_t gid;
  std::string name;
};

OtherUser nobody() {
  const passwd* entry = getpwnam("nobody");
  return entry ? OtherUser{entry->pw_uid, entry->pw_gid, entry->pw_name}
               : OtherUser{65534, 65534, "65534"};
}

// Runs `body` in a child process as `user` (its groups dropped); the child's exit status.
int runAs(const OtherUser& user, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(90);
    _exit(body());
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + status;
}

// A user outside snmpd's group who would like to switch forwarding off.
const OtherUser kHostile{54321, 54321, "54321"};

// The rings of the real place (/run/kovrasnmp/<user>), as an installed snmpd and kovra use them.
class SnmpdAsAService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    // The real place is one for the whole machine: a test of another process using it (another
    // shard, another build's tests) is let finish first.
    placeLock = open("/tmp/kovra-snmpd-service.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(placeLock, 0) << std::strerror(errno);
    while (flock(placeLock, LOCK_EX) != 0) ASSERT_EQ(errno, EINTR) << std::strerror(errno);
    if (const char* folder = std::getenv("KOVRASNMP_DIR")) savedFolder = folder;
    unsetenv("KOVRASNMP_DIR");
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
    unlink(desktopRing().c_str());
    // A folder for root's rings, as snmpd started as root makes it.
    std::filesystem::create_directories(snmp::ringFolder());
  }
  void TearDown() override {
    services.reset();
    snmp::closeProcessRing();
    unlink(snmp::ringPath().c_str());
    unlink(desktopRing().c_str());
    setSNMPGroup("");
    snmp::setRingUser("");
    if (!savedFolder.empty()) setenv("KOVRASNMP_DIR", savedFolder.c_str(), 1);
    if (!debianFolder.empty()) std::filesystem::remove_all(debianFolder);
    if (placeLock >= 0) close(placeLock);
  }

  std::string desktopRing() const { return snmp::ringPath(snmp::ringName(), desktop.name); }

  // snmpd started as Debian's unit starts it (root dropping to Debian-snmp) with the README's lines
  // and settings, for the desktop user, in a folder snmpd's own user can reach, its persistent
  // folder that user's, as /var/lib/snmp is.
  void startDebianSnmpd(const std::string& user = "") {
    const std::string ringUser = user.empty() ? desktop.name : user;
    // This process looks at the desktop user's ring, as snmpd uses it.
    if (user.empty()) {
      ASSERT_TRUE(snmp::setRingUser(desktop.name));
    }
    const passwd* service = getpwnam("Debian-snmp");
    ASSERT_NE(service, nullptr) << "snmpd as Debian packages it runs as Debian-snmp";
    serviceUid = service->pw_uid;
    const group* serviceGroup = getgrnam("Debian-snmp");
    ASSERT_NE(serviceGroup, nullptr);
    serviceGid = serviceGroup->gr_gid;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    debianFolder = std::filesystem::temp_directory_path() /
                   ("kovra-debian-" + std::to_string(getpid()) + "-" + info->name());
    std::filesystem::remove_all(debianFolder);
    services = std::make_unique<SnmpServices>(debianFolder);
    std::filesystem::permissions(debianFolder, std::filesystem::perms(0755));
    ASSERT_EQ(chown((debianFolder / "agent").c_str(), serviceUid, serviceGid), 0);
    // snmpd's own log, which it opens again on a reload, as Debian-snmp by then.
    std::ofstream(debianFolder / "snmpd.log").close();
    ASSERT_EQ(chown((debianFolder / "snmpd.log").c_str(), serviceUid, serviceGid), 0);
    ASSERT_TRUE(services->startTrapReceiver());
    ASSERT_TRUE(services->startAgent(
        "v1trapaddress 127.0.0.1\n",
        {"-u", "Debian-snmp", "-g", "Debian-snmp", "-I", "-smux,mteTrigger,mteTriggerConf"},
        {"KOVRASNMP_USER=" + ringUser, "KOVRASNMP_GROUP=Debian-snmp"}));
  }

  // A kovra started now as the desktop user, with the group named in its profile as the README
  // says, stores one record: 0, or why not.
  int send(const std::string& text) const { return sendAs(desktop, text); }
  int sendAs(const OtherUser& user, const std::string& text) const {
    return runAs(user, [&] {
      snmp::closeProcessRing();
      if (setSNMPGroup("Debian-snmp") != 1) return 1;
      if (!waitUntil([] { return isSNMPEnabled() == 1; })) {
        char reason[300] = {};
        SNMPRingError(reason, sizeof reason);
        std::fprintf(stderr, "not enabled: %s\n", reason);
        return 2;
      }
      return sendSNMPEvent(snmp::test::record(text)) == 1 ? 0 : 3;
    });
  }

  bool arrived(const std::string& text) const {
    return waitUntil([&] {
      for (const ReceivedTrap& trap : services->traps())
        if (trap.bindings.at(7).second == text) return true;
      return false;
    });
  }

  int placeLock = -1;
  std::unique_ptr<SnmpServices> services;
  std::string savedFolder;
  std::filesystem::path debianFolder;
  OtherUser desktop = nobody();
  uid_t serviceUid = 0;
  gid_t serviceGid = 0;
};

// A ring of another user in the ring folder (others can create no names there, but root may have
// given one away), whatever its mode, is taken neither by snmpd (root) nor by kovra: both name the
// owner found, and the object stays as it was.
TEST_F(SnmpdAsAService, AnotherUsersRingIsNotTaken) {
  const OtherUser other = nobody();
  for (const mode_t mode : {0600, 0644}) {
    SCOPED_TRACE(mode);
    unlink(snmp::ringPath().c_str());
    {
      const int fd = open(snmp::ringPath().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(fchown(fd, other.uid, other.gid), 0);
      ASSERT_EQ(fchmod(fd, mode), 0);
      close(fd);
    }
    services = std::make_unique<SnmpServices>(std::filesystem::path(::testing::TempDir()) /
                                              ("foreign." + std::to_string(mode)));
    ASSERT_TRUE(services->startTrapReceiver());
    ASSERT_TRUE(services->startAgent());
    ASSERT_TRUE(waitUntil([&] {
      return fileText(services->agentLog()).find("belongs to " + other.name) != std::string::npos;
    })) << fileText(services->agentLog());
    snmp::closeProcessRing();
    EXPECT_EQ(isSNMPEnabled(), 0);
    char reason[200] = {};
    EXPECT_GT(SNMPRingError(reason, sizeof reason), 0);
    EXPECT_NE(std::string(reason).find("belongs to " + other.name), std::string::npos) << reason;
    struct stat status {};
    ASSERT_EQ(stat(snmp::ringPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, other.uid);
    EXPECT_EQ(status.st_mode & 0777, mode);
    EXPECT_EQ(status.st_size, 0);
    services.reset();
  }
}

// The README's set-up, literally: snmpd started as Debian's unit starts it (root dropping to
// Debian-snmp) with the README's lines and settings, kovra's side another user outside snmpd's
// group: the ring is that user's, the agent's log is written, and the trap arrives from the
// address given.
TEST_F(SnmpdAsAService, TheReadmesDebianSetUpDeliversATrap) {
  ASSERT_NO_FATAL_FAILURE(startDebianSnmpd());
  struct stat ring {};
  ASSERT_EQ(stat(desktopRing().c_str(), &ring), 0);
  EXPECT_EQ(ring.st_uid, desktop.uid);
  EXPECT_EQ(ring.st_gid, serviceGid);
  EXPECT_EQ(ring.st_mode & 0777, 0660u);
  struct stat log {};
  ASSERT_EQ(stat(services->agentLog().c_str(), &log), 0);
  EXPECT_EQ(log.st_uid, serviceUid);

  EXPECT_EQ(send("from the desktop"), 0);
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 1; }));
  const ReceivedTrap trap = services->traps()[0];
  EXPECT_EQ(trap.bindings.at(7).second, "from the desktop");
  EXPECT_EQ(trap.agentAddress, "127.0.0.1");

  // A reload (Debian's ExecReload) loads the module again as Debian-snmp: it serves on.
  ASSERT_TRUE(waitUntil([&] { return !services->traps(".1.3.6.1.4.1.8072.3.2.10").empty(); }));
  services->signalAgent(SIGHUP);
  ASSERT_TRUE(
      waitUntil([&] { return services->snmpdLog().find("restarted") != std::string::npos; }));
  EXPECT_EQ(send("after the reload"), 0);
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 2; }))
      << fileText(services->agentLog());
  EXPECT_EQ(services->traps()[1].bindings.at(7).second, "after the reload");
}

// A user outside snmpd's group can plant nothing where the ring goes, before snmpd made its folder
// or after: no file, FIFO, folder or link under the ring's name or any other, whatever the
// umask; nor remove the ring. Forwarding works.
TEST_F(SnmpdAsAService, NoOtherUserCanSquatTheRing) {
  const std::filesystem::path folder = snmp::ringFolder(desktop.name);
  std::filesystem::remove_all(folder);
  const auto plant = [&](const std::string& at) {
    return runAs(kHostile, [&] {
      umask(077);
      int made = 0;
      const int fd = open(at.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      if (fd >= 0) ++made, close(fd);
      made += mkfifo((at + ".fifo").c_str(), 0600) == 0;
      made += mkdir((at + ".dir").c_str(), 0700) == 0;
      made += symlink("/etc/passwd", (at + ".link").c_str()) == 0;
      made += unlink(at.c_str()) == 0;
      return made;
    });
  };
  EXPECT_EQ(plant(folder.string()), 0);  // the folder itself, before snmpd makes it
  ASSERT_NO_FATAL_FAILURE(startDebianSnmpd());
  EXPECT_EQ(plant(desktopRing()), 0);
  EXPECT_EQ(plant((folder / "other").string()), 0);
  struct stat status {};
  ASSERT_EQ(lstat(desktopRing().c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_uid, desktop.uid);
  EXPECT_EQ(send("not switched off"), 0);
  EXPECT_TRUE(arrived("not switched off")) << fileText(services->agentLog());
}

// The ring removed while snmpd (no longer root) and kovra run, as a logout's clean-up does: the
// next kovra of the user makes it again, the agent serves it and says so, and events arrive;
// nobody did anything as root.
TEST_F(SnmpdAsAService, ARemovedRingIsMadeAgainByTheNextKovra) {
  ASSERT_NO_FATAL_FAILURE(startDebianSnmpd());
  EXPECT_EQ(send("before"), 0);
  ASSERT_TRUE(arrived("before"));
  ASSERT_EQ(runAs(desktop, [&] { return unlink(desktopRing().c_str()) == 0 ? 0 : 1; }), 0);
  EXPECT_EQ(send("after the removal"), 0);
  EXPECT_TRUE(arrived("after the removal")) << fileText(services->agentLog());
  EXPECT_NE(fileText(services->agentLog()).find("is served now"), std::string::npos);
  struct stat ring {};
  ASSERT_EQ(stat(desktopRing().c_str(), &ring), 0);
  EXPECT_EQ(ring.st_uid, desktop.uid);
  EXPECT_EQ(ring.st_gid, serviceGid);
  EXPECT_EQ(ring.st_mode & 0777, 0660u);
  // And a reload afterwards serves the new ring on.
  ASSERT_TRUE(waitUntil([&] { return !services->traps(".1.3.6.1.4.1.8072.3.2.10").empty(); }));
  services->signalAgent(SIGHUP);
  ASSERT_TRUE(
      waitUntil([&] { return services->snmpdLog().find("restarted") != std::string::npos; }));
  EXPECT_EQ(send("after the reload"), 0);
  EXPECT_TRUE(arrived("after the reload")) << fileText(services->agentLog());
}

// Under Debian's set-up the module runs as Debian-snmp and cannot look into the processes of the
// users who may hold the ring's lock: the holder is named all the same, once, however long it
// holds the lock.
TEST_F(SnmpdAsAService, AHolderOfTheRingsLockIsNamedWhateverUserItRunsAs) {
  ASSERT_NO_FATAL_FAILURE(startDebianSnmpd());
  EXPECT_EQ(send("before"), 0);
  ASSERT_TRUE(arrived("before")) << fileText(services->agentLog());
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(desktop.gid) != 0 || setuid(desktop.uid) != 0)
      _exit(90);
    snmp::closeProcessRing();
    if (setSNMPGroup("Debian-snmp") != 1) _exit(91);
    const std::shared_ptr<snmp::SharedRing> ring = snmp::processRing();
    if (!ring) _exit(92);
    snmp::RingLock lock(*ring, std::chrono::milliseconds(5000));
    char byte = lock.locked() ? 1 : 0;
    if (write(ready[1], &byte, 1) != 1) _exit(93);
    if (read(release[0], &byte, 1) < 0) _exit(94);
    _exit(0);
  }
  char locked = 0;
  ASSERT_EQ(read(ready[0], &locked, 1), 1);
  EXPECT_EQ(locked, 1);
  const std::string held = "has been held for more than 1000 ms by process " +
                           std::to_string(holder) + " of user " + desktop.name + ":";
  const bool told =
      waitUntil([&] { return fileText(services->agentLog()).find(held) != std::string::npos; });
  // Held past a few more of the agent's tries.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  ASSERT_EQ(write(release[1], &locked, 1), 1);
  int status = -1;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_EQ(status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  EXPECT_TRUE(told) << fileText(services->agentLog());
  EXPECT_EQ(occurrences(fileText(services->agentLog()), "has been held"), 1u)
      << fileText(services->agentLog());
  EXPECT_EQ(send("after"), 0);
  EXPECT_TRUE(arrived("after")) << fileText(services->agentLog());
}

// The ring served by someone else when snmpd starts (a group member's agent, for a moment): the
// module starts all the same, says why it waits, and serves the ring once it is free.
TEST_F(SnmpdAsAService, TheModuleTriesAgainAfterAFailedStart) {
  ASSERT_TRUE(snmp::setRingUser(desktop.name));
  ASSERT_EQ(setSNMPGroup("Debian-snmp"), 1);
  ASSERT_TRUE(snmp::enableSNMP()) << snmp::processRingError();
  ASSERT_NO_FATAL_FAILURE(startDebianSnmpd());
  ASSERT_TRUE(waitUntil([&] {
    return fileText(services->agentLog()).find("served by another agent already") !=
           std::string::npos;
  })) << fileText(services->agentLog());
  snmp::disableSNMP();
  EXPECT_EQ(send("once it was free"), 0);
  EXPECT_TRUE(arrived("once it was free")) << fileText(services->agentLog());
  EXPECT_NE(fileText(services->agentLog()).find("is served now"), std::string::npos);
}

// A user unknown when snmpd starts (a directory user resolved late at boot), and whose folder snmpd
// could therefore not make before it dropped root: the module says what the administrator must
// do; once the user exists and the folder is made the way the README gives (a tmpfiles.d line and
// systemd-tmpfiles --create), events forward without a restart of snmpd.
TEST_F(SnmpdAsAService, AUserWhoAppearsAfterSnmpdStartedForwardsAfterTheReadmesStep) {
  const std::string name = "kvlate" + std::to_string(getpid() % 100000);
  const std::string folder = "/run/kovrasnmp/" + name;
  struct Cleanup {
    std::string name, folder;
    ~Cleanup() {
      std::filesystem::remove_all(folder);
      const std::string command = "userdel " + name + " 2>/dev/null";
      if (std::system(command.c_str()) != 0) {
      }
    }
  } cleanup{name, folder};
  ASSERT_EQ(getpwnam(name.c_str()), nullptr);
  ASSERT_NO_FATAL_FAILURE(startDebianSnmpd(name));
  EXPECT_NE(fileText(services->agentLog()).find("unknown user " + name), std::string::npos)
      << fileText(services->agentLog());
  ASSERT_EQ(std::system(("useradd -M -N -g nogroup -s /usr/sbin/nologin " + name).c_str()), 0);
  const passwd* entry = getpwnam(name.c_str());
  ASSERT_NE(entry, nullptr);
  const OtherUser late{entry->pw_uid, entry->pw_gid, name};
  const std::string line = "d " + folder + " 2770 " + name + " Debian-snmp -";
  ASSERT_TRUE(waitUntil([&] {
    return fileText(services->agentLog()).find("add the line \"" + line + "\"") !=
           std::string::npos;
  })) << fileText(services->agentLog());
  const std::filesystem::path tmpfiles = debianFolder / "kovrasnmp-tmpfiles.conf";
  std::ofstream(tmpfiles) << line << "\n";
  ASSERT_EQ(std::system(("systemd-tmpfiles --create " + tmpfiles.string()).c_str()), 0);
  EXPECT_EQ(sendAs(late, "from the late user"), 0);
  EXPECT_TRUE(arrived("from the late user")) << fileText(services->agentLog());
}

// Failures name their reason (taken before the look-ups that make the text) and the owner of the
// very object found, a link's own rather than its target's.
TEST_F(SnmpdAsAService, MessagesKeepTheirReasonAndNameTheOwnerFound) {
  const std::string folder = snmp::ringFolder(desktop.name);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chown(folder.c_str(), desktop.uid, desktop.gid), 0);
  const std::string ring = desktopRing();
  const auto openAsDesktop = [&](const std::string& group) {
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    EXPECT_EQ(runAs(desktop,
                    [&] {
                      std::string error;
                      snmp::SharedRing::open(snmp::ringName(), {"", group}, error);
                      return write(report[1], error.data(), error.size()) ==
                                     static_cast<ssize_t>(error.size())
                                 ? 0
                                 : 1;
                    }),
              0);
    close(report[1]);
    std::string error(4096, '\0');
    const ssize_t n = read(report[0], error.data(), error.size());
    close(report[0]);
    error.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return error;
  };
  // A group the user is no member of, in a folder that does not give it.
  std::string error = openAsDesktop("Debian-snmp");
  EXPECT_NE(error.find("cannot give the ring to " + desktop.name + ", group Debian-snmp"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find(std::strerror(EPERM)), std::string::npos) << error;
  // root's ring there, which the user may not open.
  {
    const int fd = open(ring.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  error = openAsDesktop("");
  EXPECT_NE(error.find(std::string(std::strerror(EACCES)) + "; it belongs to root"),
            std::string::npos)
      << error;
  // A link of another user's to root's file.
  ASSERT_EQ(rename(ring.c_str(), (ring + ".target").c_str()), 0);
  ASSERT_EQ(symlink((ring + ".target").c_str(), ring.c_str()), 0);
  ASSERT_EQ(lchown(ring.c_str(), kHostile.uid, kHostile.gid), 0);
  error = openAsDesktop("");
  EXPECT_NE(error.find("; it belongs to " + kHostile.name), std::string::npos) << error;
  EXPECT_EQ(error.find("Success"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kovra
