#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "platform/notifier.h"
#include "platform/readahead.h"
#include "platform/restext.h"
#include "platform/shortlist.h"
#include "platform/strings.h"
#include "platform/trace.h"

using namespace kovra;

TEST(Assertion, RaisesTheFixedTextWithItsLocation) {
  ITrace::Capture capture;
  try {
    int rc = 0;
    IASSERT(rc == 1);
    FAIL() << "no exception";
  } catch (const IException& e) {
    EXPECT_STREQ(e.name(), "IAssertionFailure");
    EXPECT_EQ(e.text(),
              "The following expression must be true, but evaluated to false: rc == 1");
    EXPECT_NE(e.function().find("TestBody"), std::string::npos);
    EXPECT_NE(e.file().find("platform_test.cpp"), std::string::npos);
    EXPECT_GT(e.line(), 0);
  }
  EXPECT_TRUE(capture.contains("evaluated to false: rc == 1"));
}

TEST(Exception, KeepsAStackOfTextsAndAnId) {
  IAccessError e("Cannot open file.", 7);
  e.appendText("while opening x");
  EXPECT_EQ(e.text(), "Cannot open file.");
  EXPECT_EQ(e.text(1), "while opening x");
  EXPECT_EQ(e.text(5), "");
  EXPECT_EQ(e.textCount(), 2u);
  EXPECT_EQ(e.errorId(), 7u);
  EXPECT_STREQ(e.what(), "Cannot open file.");
  const IException& base = e;
  EXPECT_STREQ(base.name(), "IAccessError");
}

TEST(Notifier, DeliversInAttachOrderOnlyWhenEnabled) {
  INotifier n;
  std::vector<std::string> seen;
  IFunctionObserver a([&](const INotificationEvent& e) { seen.push_back("a:" + e.notificationId()); });
  IFunctionObserver b([&](const INotificationEvent& e) { seen.push_back("b:" + e.notificationId()); });
  n.addObserver(a).addObserver(b).addObserver(a);
  n.notifyObservers("x");
  EXPECT_TRUE(seen.empty()) << "a notifier starts switched off";
  n.enableNotification();
  n.notifyObservers("y");
  EXPECT_EQ(seen, (std::vector<std::string>{"a:y", "b:y"}));
  n.removeObserver(a);
  n.notifyObservers("z", 5);
  EXPECT_EQ(seen.back(), "b:z");
  EXPECT_EQ(seen.size(), 3u);
}

// However many observers come and go, the ones attached are told in the order they came.
TEST(Notifier, KeepsAttachOrderAsObserversComeAndGo) {
  INotifier n;
  n.enableNotification();
  std::string seen;
  std::vector<std::unique_ptr<IFunctionObserver>> o;
  for (char name : std::string("abcde")) {
    o.push_back(std::make_unique<IFunctionObserver>([&seen, name](const INotificationEvent&) {
      seen += name;
    }));
  }
  const auto told = [&] {
    seen.clear();
    n.notifyObservers("x");
    return seen;
  };
  const struct {
    std::function<void()> change;
    std::string told;
  } steps[] = {
      {[&] { n.addObserver(*o[0]).addObserver(*o[1]); }, "ab"},
      {[&] { n.addObserver(*o[2]).addObserver(*o[3]); }, "abcd"},
      {[&] { n.removeObserver(*o[1]); }, "acd"},
      {[&] { n.removeObserver(*o[0]).removeObserver(*o[3]); }, "c"},
      {[&] { n.addObserver(*o[4]).addObserver(*o[0]).addObserver(*o[4]); }, "cea"},
      {[&] { n.removeAllObservers().addObserver(*o[1]).addObserver(*o[2]); }, "bc"},
      {[&] { n.addObserver(*o[3]).removeObserver(*o[2]); }, "bd"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i].change();
    EXPECT_EQ(told(), steps[i].told) << "step " << i;
  }
}

// The observers' record is made by the first attach: threads attaching the first observers of a
// notifier at once all stay attached; a notifier that never had one can be told, detached from
// and destroyed.
TEST(Notifier, ObserversAttachedAtOnceByManyThreadsAreAllTold) {
  INotifier fresh;
  IFunctionObserver nobody([](const INotificationEvent&) {});
  fresh.enableNotification();
  fresh.notifyObservers("nothing");
  fresh.removeObserver(nobody);
  fresh.removeAllObservers();
  EXPECT_EQ(fresh.observerCount(), 0u);

  for (int round = 0; round < 20; ++round) {
    INotifier notifier;
    notifier.enableNotification();
    constexpr int kThreads = 6;
    std::vector<int> told(kThreads, 0);
    std::vector<std::unique_ptr<IFunctionObserver>> observers;
    for (int i = 0; i < kThreads; ++i)
      observers.push_back(std::make_unique<IFunctionObserver>(
          [&told, i](const INotificationEvent&) { ++told[static_cast<std::size_t>(i)]; }));
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&notifier, &observers, i] {
        notifier.addObserver(*observers[static_cast<std::size_t>(i)]);
      });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(notifier.observerCount(), std::size_t(kThreads));
    notifier.notifyObservers("event");
    EXPECT_EQ(told, std::vector<int>(kThreads, 1)) << "round " << round;
    notifier.removeAllObservers();
  }
}

TEST(Notifier, ObserverRemovedDuringDeliveryIsNotCalled) {
  INotifier n;
  n.enableNotification();
  int bCalls = 0;
  IFunctionObserver* bp = nullptr;
  IFunctionObserver a([&](const INotificationEvent&) { n.removeObserver(*bp); });
  IFunctionObserver b([&](const INotificationEvent&) { ++bCalls; });
  bp = &b;
  n.addObserver(a).addObserver(b);
  n.notifyObservers("x");
  EXPECT_EQ(bCalls, 0);
}

// An observer is told on one thread while another detaches it: once removeObserver returns the
// observer may be destroyed, so it must not be in its call any more. The call waits a while for
// the detach to return; a notifier that does not wait for calls in progress lets it return then.
TEST(Notifier, ADetachFromAnotherThreadWaitsForTheCallInProgress) {
  INotifier n;
  n.enableNotification();
  std::mutex m;
  std::condition_variable cv;
  bool entered = false;
  bool detached = false;
  bool detachedDuringTheCall = false;
  IFunctionObserver o([&](const INotificationEvent&) {
    std::unique_lock<std::mutex> lock(m);
    entered = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::milliseconds(500), [&] { return detached; });
    detachedDuringTheCall = detached;
  });
  n.addObserver(o);
  std::thread teller([&] { n.notifyObservers("x"); });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  n.removeObserver(o);
  {
    std::lock_guard<std::mutex> lock(m);
    detached = true;
    cv.notify_all();
  }
  teller.join();
  EXPECT_FALSE(detachedDuringTheCall);
  EXPECT_EQ(n.observerCount(), 0u);
}

// The same thread may detach during a call, itself or the observer being told, without waiting.
TEST(Notifier, AnObserverDetachesItselfOrAllDuringItsCall) {
  for (bool all : {false, true}) {
    INotifier n;
    n.enableNotification();
    int calls = 0;
    IFunctionObserver* self = nullptr;
    IFunctionObserver o([&](const INotificationEvent&) {
      ++calls;
      if (all)
        n.removeAllObservers();
      else
        n.removeObserver(*self);
    });
    self = &o;
    n.addObserver(o);
    n.notifyObservers("x");
    n.notifyObservers("y");
    EXPECT_EQ(calls, 1) << all;
  }
}

// An observer that destroys the notifier it is told by ends the walk: the others are not told.
TEST(Notifier, AnObserverMayDestroyTheNotifierThatTellsIt) {
  auto n = std::make_unique<INotifier>();
  n->enableNotification();
  int laterCalls = 0;
  IFunctionObserver first([&](const INotificationEvent&) { n.reset(); });
  IFunctionObserver later([&](const INotificationEvent&) { ++laterCalls; });
  n->addObserver(first).addObserver(later);
  n->notifyObservers("x");
  EXPECT_EQ(n, nullptr);
  EXPECT_EQ(laterCalls, 0);
}

// A detach on one thread waits for the call in progress on another, and that call destroys the
// notifier: the detach still returns normally (AddressSanitizer watches what it touches).
TEST(Notifier, ADetachWaitingForACallOutlivesTheNotifierThatCallDestroys) {
  auto n = std::make_unique<INotifier>();
  INotifier* const notifier = n.get();
  notifier->enableNotification();
  std::mutex m;
  std::condition_variable cv;
  bool entered = false;
  IFunctionObserver o([&](const INotificationEvent&) {
    {
      std::lock_guard<std::mutex> lock(m);
      entered = true;
      cv.notify_all();
    }
    // Gone from the list: the detach has begun and now waits for this call.
    while (notifier->observerCount() != 0) std::this_thread::yield();
    n.reset();
  });
  notifier->addObserver(o);
  std::thread teller([&] { notifier->notifyObservers("x"); });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  notifier->removeObserver(o);
  teller.join();
  EXPECT_EQ(n, nullptr);
}

// Past its places in the list itself the list goes to the heap and back: every step must keep the
// elements and their order as a vector would.
TEST(ShortList, KeepsItsElementsInOrderInPlaceAndPastItsPlaces) {
  ShortList<int, 2> list;
  std::vector<int> same;
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(std::vector<int>(list), same);
    EXPECT_EQ(list.size(), same.size());
    EXPECT_EQ(list.empty(), same.empty());
    const ShortList<int, 2> copy(list);
    EXPECT_EQ(std::vector<int>(copy), same);
  };
  for (int i = 1; i <= 5; ++i) {
    list.push_back(i);
    same.push_back(i);
    check("push");
  }
  list.erase(list.begin() + 1);
  same.erase(same.begin() + 1);
  check("erase one");
  list.erase(list.begin(), list.begin() + 2);
  same.erase(same.begin(), same.begin() + 2);
  check("erase two");
  list.pop_back();
  same.pop_back();
  check("pop");
  ShortList<int, 2> assigned;
  assigned.push_back(9);
  assigned = list;
  EXPECT_EQ(std::vector<int>(assigned), same);
  list.clear();
  same.clear();
  check("clear");
  list.push_back(7);
  list.push_back(8);
  list.push_back(9);
  same = {7, 8, 9};
  check("again past its places");
  EXPECT_EQ(list.front(), 7);
  EXPECT_EQ(list.back(), 9);
  EXPECT_EQ(list[1], 8);
}

TEST(ResourceText, KnownAndUnknownNumbers) {
  EXPECT_EQ(resourceText(1), "Unknown");
  EXPECT_EQ(resourceText(999999), "<text 999999>");
  EXPECT_FALSE(hasResourceText(999999));
}

// The tables are read into one, and a number given twice would show only one of its texts: the
// first file's, whatever the other's users meant.
TEST(ResourceText, EveryNumberIsGivenOnce) {
  std::map<std::string, std::string> where;
  std::string twice;
  for (const auto& entry :
       std::filesystem::directory_iterator(KOVRA_SOURCE_DIR "/resources/texts")) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      const std::size_t tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
      const std::string number = line.substr(0, tab);
      const std::string file = entry.path().filename().string();
      const auto [at, fresh] = where.emplace(number, file);
      if (!fresh) twice += number + " in " + at->second + " and " + file + "\n";
    }
  }
  EXPECT_EQ(twice, "");
}

TEST(Strings, OneBasedPositions) {
  EXPECT_EQ(indexOf("abcabc", "c"), 3u);
  EXPECT_EQ(indexOf("abcabc", "c", 4), 6u);
  EXPECT_EQ(indexOf("abc", "x"), 0u);
  EXPECT_EQ(indexOf("abc", "a", 9), 0u);
  EXPECT_EQ(lastIndexOf("abcabc", "a"), 4u);
  EXPECT_EQ(subString("abcdef", 2, 3), "bcd");
  EXPECT_EQ(subString("abc", 5), "");
}

TEST(Strings, EqualIgnoringCaseAgreesWithComparingLowerCaseCopies) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Network 1", "NETWORK 1"}, {"Network 1", "Network 2"}, {"", ""}, {"a", ""},
      {"ab", "a"},                {"\xC4x", "\xE4X"},        {"\x1fZ", "\x1fz"}};
  for (const auto& [a, b] : cases) {
    SCOPED_TRACE(a + "|" + b);
    EXPECT_EQ(equalIgnoringCase(a, b), lower(a) == lower(b));
    EXPECT_EQ(equalIgnoringCase(b, a), lower(b) == lower(a));
  }
  EXPECT_TRUE(equalIgnoringCase("Network 1", "nEtWoRk 1"));
  EXPECT_FALSE(equalIgnoringCase("Network 1", "Network 12"));
}

TEST(Strings, StripAndWords) {
  EXPECT_EQ(strip(" \t a b \r\n"), "a b");
  EXPECT_EQ(stripLeading("  a "), "a ");
  EXPECT_EQ(stripTrailing("  a "), "  a");
  EXPECT_EQ(words("  one two\tthree "), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(word("one two", 2), "two");
  EXPECT_EQ(word("one two", 3), "");
  EXPECT_EQ(numWords(""), 0u);
}

TEST(Strings, DecimalReadingSaturates) {
  struct Case {
    const char* text;
    std::int32_t asInt;
    std::uint32_t asUnsigned;
  } cases[] = {
      {" 42abc", 42, 42},
      {"abc", 0, 0},
      {"-7", -7, 4294967289u},
      {"99999999999", 2147483647, 4294967295u},
      {"-99999999999", INT32_MIN, 4294967295u},
      {"4294967295", 2147483647, 4294967295u},
      {"4294967296", 2147483647, 4294967295u},
      {"-1", -1, 4294967295u},
      {"+12", 12, 12},
      {"-2147483648", INT32_MIN, 2147483648u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toInt32(c.text), c.asInt) << c.text;
    EXPECT_EQ(toUInt32(c.text), c.asUnsigned) << c.text;
  }
}

TEST(Strings, HexAndXor) {
  EXPECT_EQ(toHex(std::string("\x01\xab z", 4)), "01AB207A");
  EXPECT_EQ(fromHex("01AB207a"), std::string("\x01\xab z", 4));
  EXPECT_EQ(bitwiseXor("ab", "ab"), std::string(2, '\0'));
  EXPECT_EQ(bitwiseXor(std::string("\x0f", 1), std::string("\xf0", 1)), std::string("\xff", 1));
  EXPECT_THROW(bitwiseXor("a", "ab"), IAssertionFailure);
  EXPECT_TRUE(isDigits("0123"));
  EXPECT_FALSE(isDigits(""));
  EXPECT_FALSE(isPrintable("a\tb"));
}

// The walk visits each element once, in order, whatever the range's length against how far it
// reads ahead, and through an iterator that is not a vector's.
TEST(ReadAhead, VisitsEveryElementInOrder) {
  for (const std::size_t length : {std::size_t(0), std::size_t(1), kReadAhead - 1, kReadAhead,
                                   kReadAhead + 1, 3 * kReadAhead + 5}) {
    std::vector<int> values(length);
    std::vector<const int*> pointers;
    for (std::size_t i = 0; i < length; ++i) {
      values[i] = int(i);
      pointers.push_back(&values[i]);
    }
    const std::list<const int*> listed(pointers.begin(), pointers.end());
    std::vector<int> fromVector, fromList;
    forEachReadingAhead(pointers, [&fromVector](const int* v) { fromVector.push_back(*v); });
    forEachReadingAhead(listed, [&fromList](const int* v) { fromList.push_back(*v); });
    EXPECT_EQ(fromVector, values) << length;
    EXPECT_EQ(fromList, values) << length;
  }
}
