#include "core/list.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> contents(const List<std::string>& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

List<std::string> listOf(std::initializer_list<const char*> texts) {
  List<std::string> list;
  for (const char* t : texts) list.append(t);
  return list;
}

struct WithOperation {
  std::string id;
  std::string refId() const { return id; }
};
struct WithMember {
  std::string Ref_Id;
};

}  // namespace

TEST(List, FirstAppendTakesTheCursorAndLaterAppendsLeaveIt) {
  List<std::string> list;
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(list.current(), nullptr);
  EXPECT_EQ(list.next(), nullptr);
  list.append("a");
  ASSERT_NE(list.current(), nullptr);
  EXPECT_EQ(*list.current(), "a");
  list.append("b");
  EXPECT_EQ(*list.current(), "a");
  EXPECT_FALSE(list.isEmpty());
  list.append("");  // empty texts are elements too
  EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "b", ""}));
}

TEST(List, NextWalksToTheEndThenRestartsAtTheHead) {
  List<std::string> list = listOf({"1", "2", "3"});
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    std::string* e = list.next();
    seen.push_back(e ? *e : "none");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "none", "1"}));
  EXPECT_EQ(*list.current(), "2");
}

TEST(List, RemoveTakesOnlyTheHeadOrEveryLaterMatch) {
  struct Case {
    std::vector<const char*> before;
    const char* text;
    std::vector<std::string> after;
  } cases[] = {
      {{"x"}, "x", {}},
      {{"a", "x", "b", "x"}, "x", {"a", "b"}},
      {{"x", "a", "b", "x"}, "x", {"a", "b", "x"}},
      {{"a", "b", "c"}, "z", {"a", "b", "c"}},
      {{"a", "b", "c"}, "c", {"a", "b"}},
  };
  for (const auto& c : cases) {
    List<std::string> list;
    for (const char* t : c.before) list.append(t);
    list.remove(c.text);
    EXPECT_EQ(contents(list), c.after) << "removing " << c.text;
    EXPECT_EQ(list.size(), c.after.size());
    if (c.after.empty()) {
      EXPECT_TRUE(list.isEmpty());
      EXPECT_EQ(list.current(), nullptr);
    }
  }
}

TEST(List, AppendAfterRemovingTheTailLinksBehindTheNewTail) {
  List<std::string> list = listOf({"a", "b", "c"});
  list.remove("c");
  list.append("d");
  EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(*list.current(), "a");
}

TEST(List, AVeryLongListIsFreedWithoutRecursion) {
  List<std::string> list;
  for (int i = 0; i < 1000000; ++i) list.append("x");
  EXPECT_EQ(list.size(), 1000000u);
}

// Elements stay where they were made while the list grows, loses elements and is moved: a
// reference that append gave keeps naming its element.
TEST(List, AnElementStaysPutWhileTheListGrowsShrinksAndMoves) {
  List<std::string> list;
  std::vector<std::string*> made;
  for (int i = 0; i < 1000; ++i) made.push_back(&list.append("element " + std::to_string(i)));
  for (int i = 0; i < 1000; i += 3) list.remove("element " + std::to_string(i));
  List<std::string> moved(std::move(list));
  for (int i = 1000; i < 1100; ++i) made.push_back(&moved.append("element " + std::to_string(i)));
  std::vector<std::string> expected;
  for (int i = 0; i < 1100; ++i) {
    if (i < 1000 && i % 3 == 0) continue;
    expected.push_back("element " + std::to_string(i));
    EXPECT_EQ(*made[static_cast<std::size_t>(i)], expected.back());
  }
  EXPECT_EQ(contents(moved), expected);
  EXPECT_EQ(moved.size(), expected.size());
  EXPECT_EQ(*moved.current(), "element 1");  // the head took the cursor when the first went
}

TEST(List, MovingHandsOverTheNodesAndTheCursor) {
  List<std::string> list = listOf({"a", "b"});
  list.next();
  List<std::string> other(std::move(list));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(*other.current(), "b");
  list = std::move(other);
  EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "b"}));
}

TEST(RefMap, FindByNameComparesTheObjectsOwnRefIdAndRewindsTheCursor) {
  WithOperation one{"1"}, two{"2"};
  List<RefMap<WithOperation*>> list;
  List<std::string> refs;
  refs.append("17");
  list.append({&one, std::move(refs)});
  list.append({&two, {}});

  const RefMap<WithOperation*>* found = list.findByName("2");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->iObject, &two);
  EXPECT_EQ(list.current()->iObject, &one);

  list.next();
  EXPECT_EQ(list.findByName("3"), nullptr);
  EXPECT_EQ(list.current()->iObject, &one);

  const RefMap<WithOperation*>* first = list.findByName("1");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->iMemberRefs.size(), 1u);
  EXPECT_EQ(*first->iMemberRefs.current(), "17");
}

TEST(RefMap, ObjectsWithARefIdMemberAreFoundToo) {
  WithMember port{"42"};
  List<RefMap<WithMember*>> list;
  list.append({&port, {}});
  ASSERT_NE(list.findByName("42"), nullptr);
  EXPECT_EQ(list.findByName("42")->iObject, &port);
  EXPECT_EQ(list.findByName("4"), nullptr);
}

// The blocks of short lists are handed from list to list within a thread: a list made after
// others went holds only its own elements, and lists that outlive the thread that made them, or
// go while that thread ends, still free what they hold.
TEST(List, ListsMadeAfterOthersWentAndAcrossAThreadsEndHoldTheirOwnElements) {
  List<std::string> outlived;
  std::thread([&] {
    static thread_local List<std::string> endsWithTheThread;
    endsWithTheThread.append("made before the spare blocks");
    for (int round = 0; round < 3; ++round) {
      std::vector<List<std::string>> lists(600);
      for (std::size_t i = 0; i < lists.size(); ++i)
        for (std::size_t k = 0; k <= i % 6; ++k) lists[i].append(std::to_string(round * 10 + k));
      for (std::size_t i = 0; i < lists.size(); ++i) {
        std::vector<std::string> expected;
        for (std::size_t k = 0; k <= i % 6; ++k) expected.push_back(std::to_string(round * 10 + k));
        ASSERT_EQ(contents(lists[i]), expected);
      }
    }
    outlived.append("a long text that the list owns, not the thread");
  }).join();
  EXPECT_EQ(contents(outlived),
            (std::vector<std::string>{"a long text that the list owns, not the thread"}));
  List<std::string> fresh = listOf({"x", "y"});
  EXPECT_EQ(contents(fresh), (std::vector<std::string>{"x", "y"}));
}
