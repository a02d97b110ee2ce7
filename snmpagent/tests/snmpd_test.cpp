// Events logged in the program leave as traps through a real snmpd, which runs the built module,
// to a real snmptrapd; and forwarding survives snmpd being killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>

#include <string>
#include <vector>

#include "core/eventlog.h"
#include "events/forward/queuethr.h"
#include "events/forward/snmpprox.h"
#include "platform/restext.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/tests/snmpsvc.h"

namespace kovra {
namespace {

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
                                             proxy->version().substr(0, 19),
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

// snmpd killed while records wait: the ring fills, sends fail within the bound and are reported
// once, the program goes on; once snmpd is back, records are taken and that is reported once.
TEST_F(ThroughSnmpd, ForwardingSurvivesSnmpdBeingKilled) {
  eventLog::instance().add(LoggedEvent(110, "before", ""));
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 1; }));
  services->killAgent(SIGKILL);
  EXPECT_EQ(isSNMPEnabled(), 1);  // the dead agent could not say it went
  for (int i = 0; i < snmp::kRingSlots + 5; ++i)
    eventLog::instance().add(LoggedEvent(110, "queued " + std::to_string(i), ""));
  QueueThread::instance().waitUntilIdle();
  EXPECT_EQ(countInLog(kNotResponding), 1u);
  EXPECT_EQ(QueueThread::instance().lastResult(), 0);

  ASSERT_TRUE(services->startAgent());
  // The new agent takes what the ring still holds; events logged meanwhile get in once it moves.
  ASSERT_TRUE(waitUntil([&] {
    eventLog::instance().add(LoggedEvent(110, "after", ""));
    QueueThread::instance().waitUntilIdle();
    return countInLog(kResponding) == 1;
  }));
  EXPECT_EQ(countInLog(kNotResponding), 1u);
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() >= 3; }));
  EXPECT_EQ(services->traps()[1].bindings[7].second, "queued 0");
}

// A ring left inconsistent by another process is reset by snmpd's agent without harm.
TEST_F(ThroughSnmpd, AnInconsistentRingIsResetAndForwardingGoesOn) {
  snmp::SharedBlock* block = snmp::processRing();
  ASSERT_NE(block, nullptr);
  {
    snmp::RingLock lock(*block, std::chrono::milliseconds(1000));
    block->ring.frontPosition = 9999;
    block->ring.tailPosition = -3;
  }
  eventLog::instance().add(LoggedEvent(110, "after the damage", ""));
  ASSERT_TRUE(waitUntil([&] { return services->traps().size() == 1; }));
  EXPECT_EQ(services->traps()[0].bindings[7].second, "after the damage");
}

}  // namespace
}  // namespace kovra
