// Events logged in the program leave as traps through a real snmpd, which runs the built module,
// to a real snmptrapd; forwarding survives snmpd being killed or reloaded, producers dying, and
// whatever another process writes into the ring; nobody else's ring is taken; and the set-up the
// README gives for snmpd as Debian packages it works.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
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
#include "events/forward/snmpprox.h"
#include "platform/restext.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/tests/records.h"
#include "snmpagent/tests/snmpsvc.h"

namespace kovra {
namespace {

using snmp::test::fileText;
using snmp::test::ReceivedTrap;
using snmp::test::SnmpServices;
using snmp::test::waitUntil;

const char* const kNotResponding =
    "SNMP service is not responding - SNMP traps are not being forwarded.";
const char* const kResponding = "SNMP service is now responding - SNMP traps are being forwarded.";

class ThroughSnmpd : public ::testing::Test {
 protected:
  void SetUp() override {
    snmp::closeProcessRing();
    shm_unlink(snmp::ringName().c_str());
    eventLog::instance().clear();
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
    shm_unlink(snmp::ringName().c_str());
    eventLog::instance().clear();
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
  snmp::SharedRing* ring = snmp::processRing();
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
    snmp::SharedRing* ring = snmp::processRing();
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
// serves the ring, and the loss is reported once; once snmpd is back, the records that waited
// leave first, in order, and that is reported once.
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
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() >= 5; }));
  const std::vector<std::string> arrived = texts(services->traps());
  EXPECT_EQ(std::vector<std::string>(arrived.begin(), arrived.begin() + 5),
            (std::vector<std::string>{"before", "queued 0", "queued 1", "queued 2", "after"}));
}

// A ring left inconsistent by another process is reset by snmpd's agent without harm.
TEST_F(ThroughSnmpd, AnInconsistentRingIsResetAndForwardingGoesOn) {
  snmp::SharedRing* ring = snmp::processRing();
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
    snmp::SharedRing* ring = snmp::processRing();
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
    const int fd = shm_open(snmp::ringName().c_str(), O_RDWR | O_CLOEXEC, 0);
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

class SnmpdAsAService : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as other users needs root";
    snmp::closeProcessRing();
    shm_unlink(snmp::ringName().c_str());
  }
  void TearDown() override {
    services.reset();
    snmp::closeProcessRing();
    shm_unlink(snmp::ringName().c_str());
    setSNMPGroup("");
  }
  std::unique_ptr<SnmpServices> services;
};

// A ring another user made first, whatever its mode, is taken neither by snmpd (root) nor by
// kovra: both name the owner found, and the object stays as that user made it.
TEST_F(SnmpdAsAService, AnotherUsersRingIsNotTaken) {
  const OtherUser other = nobody();
  for (const mode_t mode : {0600, 0644}) {
    SCOPED_TRACE(mode);
    shm_unlink(snmp::ringName().c_str());
    ASSERT_EQ(runAs(other,
                    [&] {
                      umask(0);
                      const int fd = shm_open(snmp::ringName().c_str(), O_RDWR | O_CREAT, mode);
                      return fd >= 0 ? 0 : 1;
                    }),
              0);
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
    ASSERT_EQ(stat(("/dev/shm" + snmp::ringName()).c_str(), &status), 0);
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
  const passwd* service = getpwnam("Debian-snmp");
  ASSERT_NE(service, nullptr) << "snmpd as Debian packages it runs as Debian-snmp";
  const uid_t serviceUid = service->pw_uid;
  const group* serviceGroup = getgrnam("Debian-snmp");
  ASSERT_NE(serviceGroup, nullptr);
  const gid_t serviceGid = serviceGroup->gr_gid;
  const OtherUser desktop = nobody();
  // A folder snmpd's own user can reach, its persistent folder that user's, as /var/lib/snmp is.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kovra-debian-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  services = std::make_unique<SnmpServices>(folder);
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  ASSERT_EQ(chown((folder / "agent").c_str(), serviceUid, serviceGid), 0);
  // snmpd's own log, which it opens again on a reload, as Debian-snmp by then.
  std::ofstream(folder / "snmpd.log").close();
  ASSERT_EQ(chown((folder / "snmpd.log").c_str(), serviceUid, serviceGid), 0);
  ASSERT_TRUE(services->startTrapReceiver());
  ASSERT_TRUE(services->startAgent(
      "v1trapaddress 127.0.0.1\n",
      {"-u", "Debian-snmp", "-g", "Debian-snmp", "-I", "-smux,mteTrigger,mteTriggerConf"},
      {"KOVRASNMP_USER=" + desktop.name, "KOVRASNMP_GROUP=Debian-snmp"}));

  struct stat ring {};
  ASSERT_EQ(stat(("/dev/shm" + snmp::ringName()).c_str(), &ring), 0);
  EXPECT_EQ(ring.st_uid, desktop.uid);
  EXPECT_EQ(ring.st_gid, serviceGid);
  EXPECT_EQ(ring.st_mode & 0777, 0660u);
  struct stat log {};
  ASSERT_EQ(stat(services->agentLog().c_str(), &log), 0);
  EXPECT_EQ(log.st_uid, serviceUid);

  // kovra's side, with the group named in its profile as the README says.
  const auto send = [&](const std::string& text) {
    return runAs(desktop, [&] {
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
  };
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
  services.reset();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kovra
