// The program-wide event log.
#include "core/eventlog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <thread>
#include <vector>

#include "core/infile.h"
#include "core/outfile.h"
#include "platform/strings.h"
#include "platform/testing/testtools.h"

namespace kovra {
namespace {

TEST(EventLog, KeepsTheNewestThousandEntriesInOrder) {
  eventLog& log = eventLog::instance();
  log.clear();
  for (int i = 1; i <= 1005; ++i) log.add(LoggedEvent(110, "event " + std::to_string(i), "id"));
  const std::vector<LoggedEvent> entries = log.entries();
  ASSERT_EQ(entries.size(), eventLog::maxEntries);
  EXPECT_EQ(entries.front().text(), "event 6");
  EXPECT_EQ(entries.back().text(), "event 1005");
  EXPECT_EQ(entries.back().type(), 110);
  EXPECT_EQ(entries.back().deviceId(), "id");
  EXPECT_EQ(entries.back().resource(), nullptr);
}

TEST(EventLog, TellsItsObserversOfEveryEntryAndMayBeReadFromThem) {
  eventLog& log = eventLog::instance();
  log.clear();
  std::vector<std::string> seen;
  std::size_t sizeSeen = 0;
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() != eventLog::eventLogged) return;
    seen.push_back(std::any_cast<LoggedEvent>(e.eventData()).text());
    sizeSeen = log.size();
  });
  log.addObserver(observer);
  log.add(LoggedEvent(12, "first", ""));
  log.add(LoggedEvent(130, "second", "dev"));
  log.removeObserver(observer);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(sizeSeen, 2u);
}

TEST(EventLog, TakesEntriesFromSeveralThreadsWithoutLosingAny) {
  eventLog& log = eventLog::instance();
  log.clear();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 100; ++i) log.add(LoggedEvent(11, std::to_string(t), ""));
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(log.size(), 400u);
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

using test::raisedText;
using test::readWhole;
using test::tempName;

// Puts the log back to empty around each test: the log is program-wide.
class SavedLog : public ::testing::Test {
 protected:
  void SetUp() override { eventLog::instance().clear(); }
  void TearDown() override { eventLog::instance().clear(); }
  eventLog& log = eventLog::instance();
};

TEST(EventLogCategories, FollowTheTypeTable) {
  const std::vector<std::pair<int, int>> cases = {
      {10, 10},  {11, 10},  {12, 10},  {13, 10},  {30, 12},  {40, 13}, {43, 13}, {110, 20},
      {112, 20}, {120, 21}, {122, 21}, {130, 22}, {0, 11},   {14, 11}, {29, 11}, {44, 11},
      {109, 11}, {113, 11}, {131, 11}, {255, 11}, {121, 21}, {41, 13}, {31, 11}, {123, 11}};
  for (const auto& [type, category] : cases) {
    EXPECT_EQ(eventCategoryOf(static_cast<std::uint8_t>(type)), category) << type;
    EXPECT_EQ(LoggedEvent(static_cast<std::uint8_t>(type), "t", "").category(), category);
  }
}

TEST_F(SavedLog, StoresTheTimeStampedTextAndTheDeviceId) {
  log.add(LoggedEvent(110, "Disk missing", "dev1"));
  const EventEntry entry = log.lastEntry();
  EXPECT_EQ(entry.deviceId, "dev1");
  EXPECT_TRUE(entry.hasDeviceId());
  // "1999 Fri May 28 13:45:10 - Disk missing"
  EXPECT_TRUE(::testing::Matches(::testing::MatchesRegex(
      "[0-9]{4} [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} - Disk missing"))(
      entry.text))
      << entry.text;
  EXPECT_EQ(log.entryAt(1), entry);
  EXPECT_EQ(raisedText([&] { log.entryAt(2); }), "No event log entry at position 2");
}

TEST_F(SavedLog, TheCurrentEventIsReadableOnlyWhileItIsAnnounced) {
  std::vector<std::string> seen;
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() != eventLog::eventLogged) return;
    const LoggedEvent current = log.currentEvent();
    seen.push_back(std::to_string(current.category()) + " " + current.text() + " " +
                   log.lastEntry().deviceId);
  });
  log.addObserver(observer);
  log.add(LoggedEvent(121, "changed", "rid"));
  log.removeObserver(observer);
  EXPECT_EQ(seen, std::vector<std::string>{"21 changed rid"});
  try {
    log.currentEvent();
    FAIL() << "no assertion";
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), test::kAssert + "iCurrentEvent!=NULL");
    EXPECT_EQ(e.function(), "eventLog::currentEvent() const");
  }
}

TEST_F(SavedLog, ObserversHearEveryThreadsEntriesInTheOrderTheyAreKept) {
  std::vector<std::string> heard;  // guarded by the log's lock: observers run under it
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() == eventLog::eventLogged) heard.push_back(log.lastEntry().text);
  });
  log.addObserver(observer);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < 50; ++i) log.add(LoggedEvent(11, std::to_string(t * 100 + i), ""));
    });
  for (std::thread& thread : threads) thread.join();
  log.removeObserver(observer);
  std::vector<std::string> kept;
  for (const EventEntry& entry : log.eventEntries()) kept.push_back(entry.text);
  EXPECT_EQ(heard, kept);
}

// What a held thread adds waits, with its time, while other threads add at once; kept, it is
// added in its order, dropped, neither the log nor an observer ever has it. A hold made while
// another lives holds nothing of its own.
TEST_F(SavedLog, AHoldKeepsItsThreadsEntriesBackUntilKeptOrDropsThem) {
  std::vector<std::string> heard;
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() == eventLog::eventLogged) heard.push_back(log.lastEntry().text);
  });
  struct Watching {
    eventLog& log;
    IObserver& observer;
    ~Watching() { log.removeObserver(observer); }
  } watching{log, observer};
  log.addObserver(observer);
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept" : "dropped");
    log.clear();
    heard.clear();
    const LoggedEvent before(110, "before", "d0"), first(110, "first", "d1"),
        second(130, "second", "d2"), other(11, "other thread", ""), atOnce(12, "at once", ""),
        after(12, "after", "");
    auto line = [](const LoggedEvent& e) { return e.timeStamp() + " - " + e.text(); };
    log.add(before);
    {
      eventLog::Hold hold;
      log.add(first);
      std::thread([&] { log.add(other); }).join();
      {
        eventLog::Hold inner;
        log.add(second);
      }
      std::vector<std::string> meanwhile;
      for (const EventEntry& entry : log.eventEntries()) meanwhile.push_back(entry.text);
      EXPECT_EQ(meanwhile, (std::vector<std::string>{line(before), line(other)}));
      if (kept) {
        hold.keep();
        log.add(atOnce);
      }
    }
    log.add(after);
    std::vector<std::string> expected = {line(before), line(other)};
    if (kept) expected.insert(expected.end(), {line(first), line(second), line(atOnce)});
    expected.push_back(line(after));
    std::vector<std::string> stored;
    for (const EventEntry& entry : log.eventEntries()) stored.push_back(entry.text);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(heard, expected);
    const std::vector<LoggedEvent> events = log.entries();
    if (kept && events.size() == expected.size()) {
      EXPECT_EQ(events[2].deviceId(), "d1");
      EXPECT_EQ(events[3].type(), 130);
    }
  }
}

TEST_F(SavedLog, AnEmptyLogIsSavedAsItsBareBlock) {
  const std::string file = tempName("empty.kls");
  {
    OutFile out(file);
    log.save(out);
  }
  EXPECT_EQ(readWhole(file), "{\r\nobject_type: EventLog\r\n}\r\n\r\n");
}

TEST_F(SavedLog, TextsWithBracesLineEndsAndEdgeBlanksComeBackUnchanged) {
  const std::vector<std::pair<std::string, std::string>> events = {
      {"plain", "dev"},
      {"braces { and } inside", ""},
      {"two\nlines\r\nand a tab\t", "id}with{brace"},
      {"  blanks at both ends  ", " "},
      {"back\\slash \\n not a line end, colons: 13:45:10", "0x1,2,3"},
      {"}", "{"},
  };
  for (const auto& [text, id] : events) log.add(LoggedEvent(11, text, id));
  const std::vector<EventEntry> before = log.eventEntries();
  const std::string file = tempName("log.kls");
  {
    OutFile out(file);
    out.endLine("first line of the file");
    log.save(out);
    out.endLine("{");
    out.endLine("object_type: NextBlock");
  }
  const std::string saved = readWhole(file);
  // One line per value: no raw line end or brace leaks into the block's values.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '}'), 1);
  log.clear();
  int restored = 0;
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() == eventLog::logRestored) ++restored;
  });
  log.addObserver(observer);
  {
    InFile in(file);
    log.restore(in);
    EXPECT_EQ(in.readLine(), "");  // the block's last line, then what follows it
    EXPECT_EQ(in.readLine(), "{");
  }
  log.removeObserver(observer);
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(log.eventEntries(), before);
  // A restored log saves to the same bytes.
  const std::string again = tempName("again.kls");
  {
    OutFile out(again);
    out.endLine("first line of the file");
    log.save(out);
    out.endLine("{");
    out.endLine("object_type: NextBlock");
  }
  EXPECT_EQ(readWhole(again), saved);
}

TEST_F(SavedLog, ARestoredLogKeepsTheNewestThousandEntries) {
  log.add(LoggedEvent(11, "already there", ""));
  const std::string file = tempName("big.kls");
  {
    OutFile out(file);
    std::string block = "{\nobject_type: EventLog\n";
    for (int i = 1; i <= 1200; ++i)
      block += "EventText:entry " + std::to_string(i) + "\nDeviceID:d" + std::to_string(i) + "\n";
    out.endLine(block + "}\n");
  }
  InFile in(file);
  log.restore(in);
  ASSERT_EQ(log.size(), eventLog::maxEntries);
  EXPECT_EQ(log.entryAt(1), (EventEntry{"entry 201", "d201"}));
  EXPECT_EQ(log.lastEntry(), (EventEntry{"entry 1200", "d1200"}));
  log.add(LoggedEvent(11, "after", ""));
  EXPECT_EQ(log.size(), eventLog::maxEntries);
  EXPECT_EQ(log.entryAt(1).text, "entry 202");
}

TEST_F(SavedLog, RestoreReadsWhatAnOlderFileHolds) {
  // Unlabelled lines are skipped, a text without a device id line gets an empty one, and a file
  // without the block adds nothing but still announces the restore.
  const std::string file = tempName("old.kls");
  {
    OutFile out(file);
    out.endLine(
        "{\nobject_type: Network\n}\n{\nobject_type: EventLog\nEventText: first \nnoise\n"
        "EventText:second\nDeviceID:  dev2  \n}\nEventText:after the block\n");
  }
  {
    InFile in(file);
    log.restore(in);
  }
  EXPECT_EQ(log.eventEntries(), (std::vector<EventEntry>{{"first", ""}, {"second", "dev2"}}));
  const std::string none = tempName("none.kls");
  {
    OutFile out(none);
    out.endLine("{\nobject_type: Network\n}");
  }
  log.clear();
  InFile in(none);
  EXPECT_EQ(test::countNotifications(log, eventLog::logRestored, [&] { log.restore(in); }), 1);
  EXPECT_EQ(log.size(), 0u);
}

TEST_F(SavedLog, TheTextFileHoldsOneLinePerEntryAndAFailedWriteKeepsTheOldFile) {
  for (const char* text : {"one", "two", "three"}) log.add(LoggedEvent(11, text, "dev"));
  const std::string file = tempName("events.log");
  {
    OutFile old(file);
    old.endLine("old contents that are longer than the new ones will be, by far, really");
  }
  log.writeTextFile(file);
  const std::string written = readWhole(file);
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4);
  EXPECT_TRUE(endsWith(written, " - three\r\n\r\n")) << written;
  EXPECT_EQ(written.find("dev"), std::string::npos);
  // A folder that is not there: nothing can be written and the error says so.
  EXPECT_EQ(raisedText([&] { log.writeTextFile(file + ".d/none/x.log"); }), "Cannot open file.");
  EXPECT_EQ(readWhole(file), written);
}

TEST_F(SavedLog, ClearingAnEmptyLogStillAnnouncesIt) {
  EXPECT_EQ(test::countNotifications(log, eventLog::logCleared, [&] { log.clear(); }), 1);
}

}  // namespace
}  // namespace kovra
