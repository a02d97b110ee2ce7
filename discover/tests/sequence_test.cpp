// Pure parts of discovery: the order of the result set's collections, partner ports, and the
// comparison of loop views that recognises unknown devices.
#include <gtest/gtest.h>

#include <memory>

#include "discover/discover.h"
#include "model/keyedset.h"
#include "platform/exception.h"

namespace {

using kovra::DiscoverController;
using kovra::KeyedSet;
using kovra::ResourceId;

struct Item {
  ResourceId id;
  const ResourceId& resourceId() const { return id; }
};

TEST(KeyedSet, TheFirstElementHasTheSmallestKeyAndTheMinorTypeTakesNoPart) {
  Item disk{ResourceId(1, 7, 2, "d1")}, host{ResourceId(1, 8, 0, "h")},
      adapter{ResourceId(1, 3, 2, "a")}, older{ResourceId(0, 15, 0, "z")},
      sameKey{ResourceId(1, 7, 5, "d1")}, highByte{ResourceId(1, 7, 2, "\xF0")};
  KeyedSet<Item> set;
  for (Item* i : {&disk, &host, &adapter, &older, &highByte}) EXPECT_TRUE(set.add(i));
  EXPECT_FALSE(set.add(&sameKey));  // same key: technology, major type and bytes
  EXPECT_EQ(set.find(sameKey.id), &disk);
  std::vector<Item*> order;
  while (Item* i = set.takeFirst()) order.push_back(i);
  EXPECT_EQ(order, (std::vector<Item*>{&older, &adapter, &disk, &highByte, &host}));
  EXPECT_THROW(set.elementWithKey(disk.id), INotContainsKeyException);
}

// Identifiers too long to sit inside a key's own bytes: found by their whole bytes, and a
// collection still holding them goes without leaving any behind (the leak checker's builds).
TEST(KeyedSet, LongIdentifiersAreFoundByAllTheirBytesAndGoWithTheCollection) {
  const std::string stem(40, 'x');
  std::vector<Item> items;
  for (char last : {'b', 'a', 'c'}) items.push_back(Item{ResourceId(1, 7, 2, stem + last)});
  auto set = std::make_unique<KeyedSet<Item>>();
  for (Item& i : items) EXPECT_TRUE(set->add(&i));
  EXPECT_EQ(set->find(ResourceId(1, 7, 0, stem + 'a')), &items[1]);
  EXPECT_EQ(set->find(ResourceId(1, 7, 0, stem)), nullptr);
  EXPECT_EQ(set->elements(), (std::vector<Item*>{&items[1], &items[0], &items[2]}));
  EXPECT_TRUE(set->removeKey(items[0].id));
  EXPECT_EQ(set->size(), 2u);
  set.reset();
}

TEST(CorrespondingPort, PairsOneWithTwoAndThreeWithFour) {
  EXPECT_EQ(DiscoverController::correspondingPort(1), 2);
  EXPECT_EQ(DiscoverController::correspondingPort(2), 1);
  EXPECT_EQ(DiscoverController::correspondingPort(3), 4);
  EXPECT_EQ(DiscoverController::correspondingPort(4), 3);
  for (int port : {0, 5, -1}) {
    try {
      DiscoverController::correspondingPort(port);
      ADD_FAILURE() << port;
    } catch (const IException& e) {
      EXPECT_EQ(e.function(), "DiscoverController::correspondingPort(int)");
    }
  }
}

ResourceId adapter(const char* rid) { return ResourceId(1, 3, 2, rid); }
ResourceId unidentified(const char* rid) { return ResourceId(1, 11, 2, rid); }
ResourceId disk(const char* rid) { return ResourceId(1, 7, 2, rid); }

using Path = DiscoverController::Path;
using TokenPath = DiscoverController::TokenPath;

// A path's tokens as discovery reads them from a loop's graph, whose nodes' keys are their
// resources' texts.
TokenPath tokensOf(const Path& path) {
  TokenPath tokens;
  for (const ResourceId& node : path)
    tokens.push_back(DiscoverController::nodeToken(node, node.asString()));
  return tokens;
}

// The keys of every path of every sequence, made from the paths' tokens.
std::vector<DiscoverController::KeySequence> keysOf(
    const std::vector<DiscoverController::ConnectionSequence>& sequences) {
  std::vector<DiscoverController::TokenSequence> tokens;
  for (const DiscoverController::ConnectionSequence& sequence : sequences) {
    DiscoverController::TokenSequence& t = tokens.emplace_back();
    for (const Path& path : sequence) t.push_back(tokensOf(path));
  }
  return DiscoverController::sequenceKeys(tokens);
}

// The tokens read from index `at` round to it.
TokenPath rotation(const TokenPath& tokens, std::size_t at) {
  TokenPath rotated(tokens.begin() + std::ptrdiff_t(at), tokens.end());
  rotated.insert(rotated.end(), tokens.begin(), tokens.begin() + std::ptrdiff_t(at));
  return rotated;
}

// Each match as the index of the unidentified adapter and the start it was read as.
std::vector<std::pair<std::size_t, ResourceId>> found(
    const std::vector<DiscoverController::PathMatch>& matches) {
  std::vector<std::pair<std::size_t, ResourceId>> out;
  for (const DiscoverController::PathMatch& m : matches) out.emplace_back(m.at, m.start);
  return out;
}

// Host A's path: its adapter a, d1, d2, B's adapter (unidentified), d3, d4; host B's path: its
// adapter b, d3, d4, A's adapter (unidentified), d1, d2.
struct TwoViews {
  Path a{adapter("a"), disk("d1"), disk("d2"), unidentified("b"), disk("d3"), disk("d4")};
  Path b{adapter("b"), disk("d3"), disk("d4"), unidentified("a"), disk("d1"), disk("d2")};
  std::vector<DiscoverController::ConnectionSequence> sequences{{a}, {b}};
};

TEST(SequenceMatching, ARotationAtTheUnknownDeviceReadsAsTheOtherHostsPath) {
  TwoViews v;
  const TokenPath tokens = tokensOf(v.a);
  EXPECT_EQ(tokens[0], "U");
  EXPECT_EQ(tokens[3], "U");
  EXPECT_EQ(tokens[1], disk("d1").asString());

  std::vector<int> positions;
  DiscoverController::unknownPositions(v.a, tokens, positions);
  ASSERT_EQ(positions, (std::vector<int>{4}));
  EXPECT_EQ(rotation(tokens, 3), tokensOf(v.b));
  const auto keys = keysOf(v.sequences);
  EXPECT_EQ(found(DiscoverController::matchPath(v.sequences, v.a, tokens, 0, keys)),
            (std::vector<std::pair<std::size_t, ResourceId>>{{3, adapter("b")}}));

  // The path's own sequence is never a candidate, even with a path that reads as the rotation.
  const std::vector<DiscoverController::ConnectionSequence> oneHost{{v.a, v.b}};
  EXPECT_TRUE(DiscoverController::matchPath(oneHost, v.a, tokens, 0, keysOf(oneHost)).empty());
}

TEST(SequenceMatching, OnlyUnidentifiedDevicesAfterTheStartGiveRotations) {
  std::vector<int> positions;
  for (const Path& path : {Path{adapter("a"), disk("d1")},
                           Path{adapter("a"), disk("d1"), adapter("a2"), disk("d2")}, Path{}})
    DiscoverController::unknownPositions(path, tokensOf(path), positions);
  EXPECT_TRUE(positions.empty());
}

TEST(SequenceMatching, APathThatBeginsARotationMatches) {
  TwoViews v;
  // B sees only a string: its adapter, d3, d4 and A's adapter.
  Path partial{adapter("b"), disk("d3"), disk("d4"), unidentified("a")};
  std::vector<DiscoverController::ConnectionSequence> sequences{{v.a}, {partial}};
  EXPECT_EQ(
      found(DiscoverController::matchPath(sequences, v.a, tokensOf(v.a), 0, keysOf(sequences))),
      (std::vector<std::pair<std::size_t, ResourceId>>{{3, adapter("b")}}));
  EXPECT_EQ(DiscoverController::sequenceKey({"U", "x", "y"}), "UUxy");
}

TEST(SequenceMatching, ARotationsKeyIsTheKeyOfTheRotation) {
  // Two unidentified adapters after the start, one at the very end, and a path without any.
  const struct {
    Path path;
    std::vector<int> positions;
  } cases[] = {
      {{adapter("a"), disk("d1"), unidentified("b"), disk("d2"), unidentified("c")}, {3, 5}},
      {{adapter("a"), unidentified("b"), disk("d1"), disk("d22")}, {2}},
      {{adapter("a"), disk("d1")}, {}},
  };
  for (const auto& c : cases) {
    const TokenPath tokens = tokensOf(c.path);
    std::vector<int> positions;
    DiscoverController::unknownPositions(c.path, tokens, positions);
    EXPECT_EQ(positions, c.positions);
    for (int position : positions) {
      const auto at = std::size_t(position - 1);
      EXPECT_EQ(DiscoverController::rotationKey(tokens, at),
                DiscoverController::sequenceKey(rotation(tokens, at)))
          << position;
    }
  }
}

}  // namespace
