// Keyed collections: many keys removed at once leave the collection as removing them one by one.
#include "model/keyed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovra {
namespace {

struct Member {
  ResourceId id;
  const ResourceId& resourceId() const { return id; }
};

ResourceId key(const std::string& rid) { return ResourceId(1, 7, 0, rid); }

TEST(KeyedColl, KeysRemovedAtOnceLeaveWhatRemovingThemOneByOneLeaves) {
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
    std::vector<ResourceId> keys;
    std::size_t expected = 0;
    for (const std::string& rid : rids) {
      keys.push_back(key(rid));
      if (oneByOne.removeKey(key(rid))) ++expected;
    }
    const std::string label = ::testing::PrintToString(rids);
    EXPECT_EQ(once.removeKeys(keys), expected) << label;
    EXPECT_EQ(once.elements(), oneByOne.elements()) << label;
    for (Member& m : members) EXPECT_EQ(once.find(m.id), oneByOne.find(m.id)) << label;
    // The keys gone can be taken again, at the end.
    for (const ResourceId& k : keys) {
      for (Member& m : members) {
        if (sameKey(m.id, k) && !once.containsKey(k)) {
          EXPECT_TRUE(once.add(&m)) << label;
        }
      }
    }
    EXPECT_EQ(once.size(), members.size()) << label;
  }
}

}  // namespace
}  // namespace kovra
