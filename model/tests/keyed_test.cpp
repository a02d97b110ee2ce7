// Keyed collections: members marked leaving go at once as removing them one by one would, and
// the index answers as a plain list of keys.
#include "model/keyed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kovra {
namespace {

struct Member {
  ResourceId id;
  const ResourceId& resourceId() const { return id; }
};

ResourceId key(const std::string& rid) { return ResourceId(1, 7, 0, rid); }

TEST(KeyedColl, MembersMarkedLeavingGoAtOnceAsRemovingThemOneByOneWould) {
  std::vector<Member> members;
  for (int i = 0; i < 8; ++i) members.push_back({key("D" + std::to_string(i))});
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"D0"},
      {"D2", "D3", "D4"},
      {"D6", "D1", "D4"},  // out of order, found again from the front
      {"D7", "D0", "D7"},  // a key twice: the second finds nothing
      {"D3", "X1", "D5"},  // a key nobody holds
      {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"},
  };
  for (const std::vector<std::string>& rids : cases) {
    KeyedColl<Member> once, oneByOne;
    for (Member& m : members) {
      once.add(&m);
      oneByOne.add(&m);
    }
    std::size_t expected = 0;
    for (const std::string& rid : rids) {
      if (oneByOne.removeKey(key(rid))) ++expected;
      const bool held = once.containsKey(key(rid));
      EXPECT_EQ(once.markLeaving(key(rid)), held) << rid;
      // Marked, it is still held until the list closes up.
      EXPECT_EQ(once.containsKey(key(rid)), held) << rid;
    }
    const std::string label = ::testing::PrintToString(rids);
    EXPECT_EQ(once.size(), members.size()) << label;
    EXPECT_EQ(once.removeLeaving(), expected) << label;
    EXPECT_EQ(once.removeLeaving(), 0u) << label;
    EXPECT_EQ(once.elements(), oneByOne.elements()) << label;
    for (Member& m : members) EXPECT_EQ(once.find(m.id), oneByOne.find(m.id)) << label;
    // The keys gone can be taken again, at the end.
    for (Member& m : members) {
      if (!once.containsKey(m.id)) {
        EXPECT_TRUE(once.add(&m)) << label;
      }
    }
    EXPECT_EQ(once.size(), members.size()) << label;
    EXPECT_EQ(once.removeLeaving(), 0u) << label;
  }
}

// A marked member that leaves by another way before the list closes up is not counted again, one
// taken out and put back stays, and one keyed again stays marked under its new key.
TEST(KeyedColl, AMarkGoesWithItsMemberWhereverTheListMovesIt) {
  std::vector<Member> members;
  for (int i = 0; i < 40; ++i) members.push_back({key("M" + std::to_string(i))});
  KeyedColl<Member> coll;
  for (Member& m : members) coll.add(&m);
  for (int i = 0; i < 40; i += 2) EXPECT_TRUE(coll.markLeaving(members[i].id));
  // Removing a member moves the last one into its place: marks must travel with the members.
  EXPECT_TRUE(coll.removeKey(members[0].id));
  EXPECT_TRUE(coll.removeKey(members[3].id));
  EXPECT_TRUE(coll.removeElement(&members[38]));
  // Taken out and put back, as a move does when the target refuses a member.
  EXPECT_TRUE(coll.removeKey(members[10].id));
  EXPECT_TRUE(coll.add(&members[10]));
  const ResourceId former = members[20].id;
  members[20].id = key("N20");
  EXPECT_TRUE(coll.rekey(&members[20], former));
  const ResourceId formerKept = members[21].id;
  members[21].id = key("N21");
  EXPECT_TRUE(coll.rekey(&members[21], formerKept));

  // Marked: 2..36 even but 10 (put back) and 38 (removed); 0 removed.
  EXPECT_EQ(coll.removeLeaving(), 17u);
  std::vector<Member*> expected;
  for (int i = 1; i < 40; i += 2)
    if (i != 3) expected.push_back(&members[i]);
  expected.push_back(&members[10]);
  EXPECT_EQ(coll.elements(), expected);
  for (Member* m : expected) EXPECT_EQ(coll.find(m->id), m) << m->id.Rid;
  EXPECT_EQ(coll.find(key("N20")), nullptr);
  EXPECT_EQ(coll.find(formerKept), nullptr);
  for (int i = 2; i < 40; i += 2) {
    if (i != 10) {
      EXPECT_EQ(coll.find(members[i].id), nullptr) << i;
    }
  }

  // The only member marked, keyed again, still goes.
  KeyedColl<Member> one;
  Member lone{key("L1")};
  one.add(&lone);
  EXPECT_TRUE(one.markLeaving(lone.id));
  lone.id = key("L2");
  EXPECT_TRUE(one.rekey(&lone, key("L1")));
  EXPECT_EQ(one.removeLeaving(), 1u);
  EXPECT_TRUE(one.empty());
  EXPECT_EQ(one.find(lone.id), nullptr);
}

// A plain list of (key, element) pairs: what a keyed collection answers, looked up one by one.
struct Plain {
  std::vector<std::pair<ResourceId, Member*>> entries;
  Member* find(const ResourceId& k) const {
    for (const auto& [held, member] : entries)
      if (sameKey(held, k)) return member;
    return nullptr;
  }
};

TEST(KeyedColl, AnswersAsAListOfKeysThroughGrowthRemovalsAndChangedIdentifiers) {
  // Enough members to grow the index several times; removals in an order that leaves gaps among
  // keys that share their places, and identifiers that change while the member is held (the member
  // stays under the key it was added with).
  std::vector<Member> members(200);
  for (std::size_t i = 0; i < members.size(); ++i) members[i].id = key("R" + std::to_string(i));
  KeyedColl<Member> coll;
  Plain plain;
  auto check = [&](const std::string& step) {
    ASSERT_EQ(coll.size(), plain.entries.size()) << step;
    for (std::size_t i = 0; i < members.size() + 20; ++i) {
      const ResourceId k = key("R" + std::to_string(i));
      EXPECT_EQ(coll.find(k), plain.find(k)) << step << " R" << i;
    }
  };
  for (Member& m : members) {
    EXPECT_TRUE(coll.add(&m));
    EXPECT_FALSE(coll.add(&m));
    plain.entries.emplace_back(m.id, &m);
  }
  check("added");
  for (std::size_t i = 0; i < members.size(); i += 3) {
    EXPECT_TRUE(coll.removeKey(members[i].id));
    EXPECT_FALSE(coll.removeKey(members[i].id));
    std::erase_if(plain.entries, [&](const auto& e) { return e.second == &members[i]; });
  }
  check("every third removed");
  for (std::size_t i = 1; i < members.size(); i += 3) {
    members[i].id = key("R" + std::to_string(i + 1000));
  }
  check("identifiers changed");
  for (std::size_t i = 1; i < members.size(); i += 6) {
    EXPECT_TRUE(coll.removeElement(&members[i]));
    std::erase_if(plain.entries, [&](const auto& e) { return e.second == &members[i]; });
  }
  check("changed members removed as objects");
  coll.refreshKeys();
  plain.entries.clear();
  for (Member* m : coll.elements()) plain.entries.emplace_back(m->id, m);
  check("keys refreshed");
  for (std::size_t i = 1; i < members.size(); i += 3) {
    EXPECT_EQ(coll.find(members[i].id) != nullptr, (i - 1) % 6 != 0) << "R" << i + 1000;
  }
  coll.clear();
  plain.entries.clear();
  check("cleared");
}

}  // namespace
}  // namespace kovra
