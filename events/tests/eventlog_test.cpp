// The program-wide event log.
#include "events/eventlog.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <thread>
#include <vector>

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
