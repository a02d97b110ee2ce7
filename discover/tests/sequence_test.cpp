// Pure parts of discovery: the order of the result set's collections, partner ports, and the
// comparison of loop views that recognises unknown devices.
#include <gtest/gtest.h>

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

// Host A's path: its adapter a, d1, d2, B's adapter (unidentified), d3, d4; host B's path: its
// adapter b, d3, d4, A's adapter (unidentified), d1, d2.
struct TwoViews {
  DiscoverController::Path a{adapter("a"),      disk("d1"), disk("d2"),
                             unidentified("b"), disk("d3"), disk("d4")};
  DiscoverController::Path b{adapter("b"),      disk("d3"), disk("d4"),
                             unidentified("a"), disk("d1"), disk("d2")};
  std::vector<DiscoverController::ConnectionSequence> sequences{{a}, {b}};
  std::vector<DiscoverController::TokenSequence> tokens =
      DiscoverController::sequenceTokens(sequences);
};

TEST(SequenceMatching, ARotationAtTheUnknownDeviceReadsAsTheOtherHostsPath) {
  TwoViews v;
  EXPECT_EQ(v.tokens[0][0][0], "U");
  EXPECT_EQ(v.tokens[0][0][3], "U");
  EXPECT_EQ(v.tokens[0][0][1], disk("d1").asString());

  std::vector<int> positions;
  auto rotations = DiscoverController::rotateAtUnknowns(v.a, v.tokens[0][0], positions);
  ASSERT_EQ(positions, (std::vector<int>{4}));
  EXPECT_EQ(rotations[0], v.tokens[1][0]);
  auto starts = DiscoverController::matchSequences(v.sequences, rotations, positions, 0, v.tokens);
  EXPECT_EQ(positions, (std::vector<int>{-1}));
  EXPECT_EQ(starts, (std::vector<ResourceId>{adapter("b")}));

  // The path's own sequence is never a candidate.
  positions.clear();
  rotations = DiscoverController::rotateAtUnknowns(v.a, v.tokens[0][0], positions);
  std::vector<DiscoverController::TokenSequence> onlyOwn{v.tokens[0]};
  EXPECT_TRUE(
      DiscoverController::matchSequences(v.sequences, rotations, positions, 0, onlyOwn).empty());
  EXPECT_EQ(positions, (std::vector<int>{4}));
}

TEST(SequenceMatching, OnlyUnidentifiedDevicesAfterTheStartGiveRotations) {
  std::vector<int> positions;
  DiscoverController::Path own{adapter("a"), disk("d1")};
  auto tokens = DiscoverController::sequenceTokens({{own}});
  EXPECT_TRUE(DiscoverController::rotateAtUnknowns(own, tokens[0][0], positions).empty());
  DiscoverController::Path second{adapter("a"), disk("d1"), adapter("a2"), disk("d2")};
  tokens = DiscoverController::sequenceTokens({{second}});
  EXPECT_TRUE(DiscoverController::rotateAtUnknowns(second, tokens[0][0], positions).empty());
  EXPECT_TRUE(positions.empty());
  EXPECT_TRUE(DiscoverController::rotateAtUnknowns({}, {}, positions).empty());
}

TEST(SequenceMatching, APathThatBeginsARotationMatches) {
  TwoViews v;
  // B sees only a string: its adapter, d3, d4 and A's adapter.
  DiscoverController::Path partial{adapter("b"), disk("d3"), disk("d4"), unidentified("a")};
  std::vector<DiscoverController::ConnectionSequence> sequences{{v.a}, {partial}};
  auto tokens = DiscoverController::sequenceTokens(sequences);
  std::vector<int> positions;
  auto rotations = DiscoverController::rotateAtUnknowns(v.a, tokens[0][0], positions);
  auto starts = DiscoverController::matchSequences(sequences, rotations, positions, 0, tokens);
  EXPECT_EQ(starts, (std::vector<ResourceId>{adapter("b")}));
  EXPECT_EQ(DiscoverController::sequenceKey({"U", "x", "y"}), "UUxy");
}

TEST(SequenceMatching, ARotationsKeyIsTheKeyOfTheRotation) {
  // Two unidentified adapters after the start, one at the very end, and a path without any.
  const DiscoverController::Path paths[] = {
      {adapter("a"), disk("d1"), unidentified("b"), disk("d2"), unidentified("c")},
      {adapter("a"), unidentified("b"), disk("d1"), disk("d22")},
      {adapter("a"), disk("d1")},
  };
  for (const DiscoverController::Path& path : paths) {
    const auto tokens = DiscoverController::sequenceTokens({{path}})[0][0];
    std::vector<int> positions;
    const auto rotations = DiscoverController::rotateAtUnknowns(path, tokens, positions);
    std::vector<int> alone;
    DiscoverController::unknownPositions(path, tokens, alone);
    EXPECT_EQ(alone, positions);
    ASSERT_EQ(rotations.size(), positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k)
      EXPECT_EQ(DiscoverController::rotationKey(tokens, std::size_t(positions[k] - 1)),
                DiscoverController::sequenceKey(rotations[k]))
          << positions[k];
  }
}

}  // namespace
