// The program's forwarding (the proxy observing the event log, the queue thread) over a real ring
// of this process, with this test taking the records as the agent would.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/eventlog.h"
#include "core/version.h"
#include "events/forward/queuethr.h"
#include "events/forward/savedq.h"
#include "events/forward/snmpprox.h"
#include "snmpagent/sharedmem.h"
#include "snmpagent/tests/records.h"
#include "snmpagent/tests/snmpsvc.h"

namespace kovra {
namespace {

using snmp::closeProcessRing;
using snmp::ringName;

const char* const kNotResponding =
    "SNMP service is not responding - SNMP traps are not being forwarded.";
const char* const kResponding = "SNMP service is now responding - SNMP traps are being forwarded.";

class Forwarding : public ::testing::Test {
 protected:
  void SetUp() override {
    closeProcessRing();
    unlink(snmp::ringPath().c_str());
    eventLog::instance().clear();
    std::filesystem::remove_all(savedQueueFolder());
    proxy = &SNMPproxy::instance();
  }
  void TearDown() override {
    SNMPproxy::deleteInstance();
    snmp::disableSNMP();
    closeProcessRing();
    unlink(snmp::ringPath().c_str());
    eventLog::instance().clear();
    std::filesystem::remove_all(savedQueueFolder());
  }

  // The texts of the records the ring holds, without the report that the service is back.
  std::vector<std::string> drainedTexts() {
    std::vector<std::string> texts;
    for (const SNMPEvent& r : drain())
      if (r.eventText != std::string(kResponding)) texts.emplace_back(r.eventText);
    return texts;
  }

  // The log's entries that contain `part`.
  std::vector<std::string> logLines(const std::string& part) {
    std::vector<std::string> found;
    for (const LoggedEvent& e : eventLog::instance().entries())
      if (e.text().find(part) != std::string::npos) found.push_back(e.text());
    return found;
  }

  // Every record the ring holds, oldest first.
  std::vector<SNMPEvent> drain() {
    if (QueueThread::exists()) QueueThread::instance().waitUntilIdle();
    std::vector<SNMPEvent> records;
    SNMPEvent out{};
    while (snmp::getSNMPEvent(&out) == 1) records.push_back(out);
    return records;
  }

  std::size_t countInLog(const std::string& text) {
    std::size_t n = 0;
    for (const LoggedEvent& e : eventLog::instance().entries()) n += e.text() == text;
    return n;
  }

  SNMPproxy* proxy = nullptr;
};

TEST_F(Forwarding, WhileSwitchedOffNothingIsQueuedAndNoThreadMade) {
  snmp::enableSNMP();
  eventLog::instance().add(LoggedEvent(110, "missing", "id"));
  EXPECT_FALSE(QueueThread::exists());
  EXPECT_TRUE(drain().empty());
}

TEST_F(Forwarding, EachEventBecomesOneRecordWithTheProgramsFacts) {
  snmp::enableSNMP();
  proxy->setEnabled(1);
  proxy->setManagementSetName("/sets/loop.kls");
  const std::string longText(250, 't');
  eventLog::instance().add(LoggedEvent(121, longText, "dev"));
  eventLog::instance().add(LoggedEvent(110, "Disk 7 is missing", "id7"));
  const std::vector<SNMPEvent> records = drain();
  ASSERT_EQ(records.size(), 2u);
  const SNMPEvent& first = records[0];
  EXPECT_EQ(std::string(first.eventText), longText.substr(0, 199));
  EXPECT_EQ(first.eventCategoryIndex, 21);
  EXPECT_STREQ(first.eventCategory, "Attribute change");
  EXPECT_STREQ(first.eventType, "Agent change report");
  EXPECT_EQ(std::string(first.kovraHostName), proxy->hostName().substr(0, 49));
  EXPECT_FALSE(proxy->hostName().empty());
  EXPECT_EQ(std::string(first.kovraProcessID), std::to_string(getpid()));
  EXPECT_STREQ(first.kovraVersion, kVersionSuffix);  // the build code, which the whole line hides
  EXPECT_STREQ(first.kovraManagementSetName, "/sets/loop.kls");
  EXPECT_EQ(std::string(records[1].eventText), "Disk 7 is missing");
  EXPECT_EQ(records[1].eventCategoryIndex, 20);
  EXPECT_EQ(std::string(records[1].eventTimeStamp).size(), 24u);  // "2026 Tue Dec 15 01:02:03"
}

TEST_F(Forwarding, StatusNotesAndTheFailureReportNeverLeave) {
  snmp::enableSNMP();
  proxy->setEnabled(1);
  for (int type : {13, 42, 43, 30, 40}) eventLog::instance().add(LoggedEvent(type, "t", ""));
  std::vector<int> categories;
  for (const SNMPEvent& r : drain()) categories.push_back(r.eventCategoryIndex);
  EXPECT_EQ(categories, (std::vector<int>{12, 13}));  // types 30 and 40
}

TEST_F(Forwarding, AnEmptySetNameAfterTheSetIsClosed) {
  snmp::enableSNMP();
  proxy->setEnabled(1);
  proxy->setManagementSetName("/sets/loop.kls");
  proxy->setManagementSetName("");
  eventLog::instance().add(LoggedEvent(110, "t", ""));
  const std::vector<SNMPEvent> records = drain();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].kovraManagementSetName, "");
}

// Without a service the first event reports it once and the events wait in the queue; when the
// service takes records again that is reported once too, the events that waited go first, in
// order, and the report itself is forwarded.
TEST_F(Forwarding, ServiceLostAndBackAreEachReportedOnce) {
  proxy->setEnabled(1);
  eventLog::instance().add(LoggedEvent(110, "first", ""));
  eventLog::instance().add(LoggedEvent(110, "second", ""));
  QueueThread::instance().waitUntilIdle();
  EXPECT_EQ(countInLog(kNotResponding), 1u);
  EXPECT_EQ(QueueThread::instance().lastResult(), 0);

  EXPECT_EQ(QueueThread::instance().queued(), 2u);

  snmp::enableSNMP();
  eventLog::instance().add(LoggedEvent(110, "third", ""));
  const std::vector<SNMPEvent> records = drain();
  EXPECT_EQ(countInLog(kResponding), 1u);
  EXPECT_EQ(countInLog(kNotResponding), 1u);
  std::vector<std::string> texts;
  std::size_t responding = 0;
  for (const SNMPEvent& r : records) {
    if (r.eventText == std::string(kResponding))
      ++responding;
    else
      texts.emplace_back(r.eventText);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(responding, 1u);
}

// Past the queue's limit the oldest events go; once the service takes records again the log says
// how many, and the rest arrive in order.
TEST_F(Forwarding, PastTheLimitTheOldestAreDroppedAndCounted) {
  proxy->setEnabled(1);
  const std::size_t limit = QueueThread::kQueueLimit;
  for (std::size_t i = 0; i < limit + 5; ++i)
    eventLog::instance().add(LoggedEvent(110, "event " + std::to_string(i), ""));
  QueueThread::instance().waitUntilIdle();
  EXPECT_EQ(QueueThread::instance().queued(), limit);
  snmp::enableSNMP();
  std::vector<std::string> texts;
  ASSERT_TRUE(snmp::test::waitUntil(
      [&] {
        SNMPEvent out{};
        while (snmp::getSNMPEvent(&out) == 1)
          if (out.eventText != std::string(kResponding)) texts.emplace_back(out.eventText);
        return texts.size() >= limit;
      },
      std::chrono::seconds(120)));
  ASSERT_EQ(texts.size(), limit);
  EXPECT_EQ(texts.front(), "event 5");
  EXPECT_EQ(texts.back(), "event " + std::to_string(limit + 4));
  QueueThread::instance().waitUntilIdle();
  EXPECT_EQ(countInLog("SNMP forwarding dropped the 5 oldest events: more than " +
                       std::to_string(limit) + " were waiting for the SNMP service."),
            1u);
}

// A record the library can never take (no host name) does not hold up those behind it.
TEST_F(Forwarding, ARecordTheRingNeverTakesDoesNotHoldUpTheRest) {
  snmp::enableSNMP();
  SNMPEvent nameless{};
  QueueThread::instance().add(nameless);
  proxy->setEnabled(1);
  eventLog::instance().add(LoggedEvent(110, "behind it", ""));
  const std::vector<SNMPEvent> records = drain();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(records[0].eventText, "behind it");
  EXPECT_EQ(countInLog(kNotResponding), 0u);
}

TEST_F(Forwarding, CheckingNamesWhyForwardingCannotWork) {
  const auto reason = [&] {
    try {
      proxy->checkForwarding();
    } catch (const SNMPException& e) {
      EXPECT_EQ(std::string(e.text()), "SNMP Exception");
      return int(e.iReason);
    }
    return -1;
  };
  EXPECT_EQ(reason(), 0);  // no agent, forwarding off: the agent comes first
  proxy->setEnabled(1);
  EXPECT_EQ(reason(), 0);
  snmp::enableSNMP();
  EXPECT_EQ(reason(), -1);
  proxy->setEnabled(0);
  EXPECT_EQ(reason(), 1);
}

// kovra closed (File > Exit ends the proxy) while no service takes events: the events queued are
// kept, and the next kovra of the user, once forwarding is on, forwards them before its own, and
// says so.
TEST_F(Forwarding, EventsQueuedAtExitAreForwardedFirstByTheNextStart) {
  proxy->setEnabled(1);
  for (int i = 0; i < 3; ++i)
    eventLog::instance().add(LoggedEvent(110, "kept " + std::to_string(i), ""));
  QueueThread::instance().waitUntilIdle();
  ASSERT_EQ(QueueThread::instance().queued(), 3u);
  SNMPproxy::deleteInstance();
  EXPECT_FALSE(QueueThread::exists());

  proxy = &SNMPproxy::instance();
  EXPECT_FALSE(QueueThread::exists());  // kept while forwarding is off
  snmp::enableSNMP();
  proxy->setEnabled(1);
  eventLog::instance().add(LoggedEvent(110, "new", ""));
  EXPECT_EQ(drainedTexts(), (std::vector<std::string>{"kept 0", "kept 1", "kept 2", "new"}));
  EXPECT_EQ(logLines("took over").size(), 1u);
  EXPECT_NE(logLines("took over the 3 events").size(), 0u);
  // Taken once: a third start finds nothing more.
  SNMPproxy::deleteInstance();
  proxy = &SNMPproxy::instance();
  proxy->setEnabled(1);
  EXPECT_FALSE(QueueThread::exists());
  EXPECT_TRUE(std::filesystem::is_empty(savedQueueFolder()));
}

// A kept file that is not one (cut short, or another content) is left under another name and
// named in the log; the good files beside it are taken over, oldest first.
TEST_F(Forwarding, AKeptFileThatIsNotOneIsLeftAndNamed) {
  SNMPproxy::deleteInstance();
  std::string first, error;
  ASSERT_TRUE(saveQueue({snmp::test::record("older")}, first, error)) << error;
  std::string second;
  ASSERT_TRUE(saveQueue({snmp::test::record("newer")}, second, error)) << error;
  const std::string folder = savedQueueFolder();
  const std::string cut = folder + "/snmp-queue-1-cut.events";
  const std::string other = folder + "/snmp-queue-2-other.events";
  {
    std::ofstream(cut) << std::string("KOVRAQ1\n") + std::string(sizeof(SNMPEvent) - 1, 'x');
    std::ofstream(other) << "not a queue";
  }
  snmp::enableSNMP();
  proxy = &SNMPproxy::instance();
  proxy->setEnabled(1);
  EXPECT_EQ(drainedTexts(), (std::vector<std::string>{"older", "newer"}));
  EXPECT_EQ(
      logLines(cut + ": its last record is cut short; it is left as " + cut + ".damaged").size(),
      1u);
  EXPECT_EQ(logLines(other + ": it is not a file of kept SNMP events").size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(cut + ".damaged"));
  EXPECT_TRUE(std::filesystem::exists(other + ".damaged"));
  EXPECT_FALSE(std::filesystem::exists(first));
}

// Why the ring cannot be opened reaches the program whole, whatever the text's length against the
// buffer it is first read into.
TEST_F(Forwarding, TheRingsFailureIsToldWholeAtAnyLength) {
  const std::string saved = std::getenv("KOVRASNMP_DIR");
  const std::string base = ::testing::TempDir() + "nowhere-";
  const std::string fixed = "cannot open the folder : No such file or directory";
  for (const std::size_t length : {255u, 256u, 257u, 300u}) {
    SCOPED_TRACE(length);
    const std::string parent = base + std::string(length - fixed.size() - base.size(), 'p');
    setenv("KOVRASNMP_DIR", (parent + "/rings").c_str(), 1);
    closeProcessRing();
    std::string told;
    try {
      proxy->checkForwarding();
    } catch (const SNMPException& e) {
      told = e.iRingError;
    }
    EXPECT_EQ(told, "cannot open the folder " + parent + ": No such file or directory");
    EXPECT_EQ(told.size(), length);
  }
  setenv("KOVRASNMP_DIR", saved.c_str(), 1);
  closeProcessRing();
}

}  // namespace
}  // namespace kovra
