// Matching a network against one pattern: the MBDs, the layout buses of free port pairs, the
// orderings tried, the bus-count bounds and each entry's fit to a link.
#include <gtest/gtest.h>

#include <algorithm>

#include "layout/layoutbus.h"
#include "layout/pattern.h"
#include "layout/tests/plainviews.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using test::Cabling;

NetworkLayoutPattern* patternNamed(const std::string& name) {
  for (NetworkLayoutPattern* p : NetworkLayoutPattern::networkPatterns())
    if (p->iName == name) return p;
  return nullptr;
}

class Matching : public testing::Test {
 protected:
  Matching() { set.open(); }
  NetworkImages set{NetworkImages::planMode};
};

TEST_F(Matching, OrderingsVaryTheFirstMbdSlowest) {
  Cabling c(set, 3);
  MbdSequence abc(c.iAdapters.begin(), c.iAdapters.end());
  PhysicalDevice *a = abc[0], *b = abc[1], *d = abc[2];
  const std::vector<MbdSequence> want = {{a, b, d}, {a, d, b}, {b, a, d},
                                         {b, d, a}, {d, a, b}, {d, b, a}};
  EXPECT_EQ(mbdSequences(abc), want);
  EXPECT_EQ(mbdSequences({}), std::vector<MbdSequence>{MbdSequence{}});
}

TEST_F(Matching, AFreePortPairBecomesALayoutBusAndAHalfFreeOneDoesNot) {
  // Ports 1 and 2 free, port 3 cabled to a string, port 4 free.
  Cabling c(set, 1);
  c.open(0, 3, 2);
  ITrace::Capture capture;
  patternNamed("Single Adapter #1")->matchNetwork(c.network());
  const std::string id = c.iAdapters[0]->uniqueId();
  const std::vector<std::string> lines = capture.lines();
  const auto head = std::find(lines.begin(), lines.end(), "The bus patterns for network $NET1");
  ASSERT_LT(head + 8, lines.end());
  const std::vector<std::string> busLines(head + 1, head + 9);
  EXPECT_EQ(busLines, (std::vector<std::string>{"_______ Bus # 1 ________", id + ":3,NULL[2]",
                                                id + ":4,NULL[0]", "________________________",
                                                "_______ Bus # 2 ________", id + ":1,NULL[0]",
                                                id + ":2,NULL[0]", "________________________"}));
  EXPECT_EQ(LayoutBus(c.iAdapters[0], 3, 4).links(),
            (std::vector<BusLink>{{c.iAdapters[0], nullptr, 3, 0, 0},
                                  {c.iAdapters[0], nullptr, 4, 0, 0}}));
  // Matching leaves the network's own buses as they were.
  EXPECT_EQ(c.network().buses().size(), 1u);
}

TEST_F(Matching, AStretchBetweenTwoAdaptersIsOneLinkThoughTheBusReportsItTwice) {
  Cabling c(set, 2);
  c.link(0, 1, 2, 1, 1).link(1, 2, 3, 0, 2);
  Bus* bus = c.network().buses().elements().front();
  EXPECT_EQ(bus->links().size(), 4u);
  const std::vector<BusLink> once = busLinksOnce(*bus);
  ASSERT_EQ(once.size(), 2u);
  EXPECT_EQ(once[0].iCount + once[1].iCount, 5);
}

TEST_F(Matching, ABusCountOutsideThePatternsBoundsIsRejectedBeforeAnyOrdering) {
  // One adapter with a single loop on 1-2 and nothing on 3-4: a real bus and a layout bus.
  Cabling c(set, 1);
  c.link(0, 1, 2, 0, 2);
  ITrace::Capture capture;
  EXPECT_EQ(patternNamed("Single Adapter #4")->matchNetwork(c.network()), 0);  // 1 bus at most
  EXPECT_EQ(patternNamed("Two Adapter #8")->matchNetwork(c.network()), 0);     // 3 at least
  EXPECT_FALSE(capture.contains("Trying MBD sequence"));
  EXPECT_EQ(patternNamed("Single Adapter #2")->matchNetwork(c.network()), 1);
}

TEST_F(Matching, AClosedLoopOfTheSecondAdapterFitsTheFirstMbdInTheSecondOrdering) {
  // Adapter 0 strings on both pairs; adapter 1 a closed loop on 1-2 and a stretch to adapter 0.
  Cabling c(set, 2);
  c.link(1, 1, 2, 1, 2).link(1, 3, 1, 0, 3).link(0, 4, 1, 1, 4).open(0, 1, 1).open(0, 2, 1);
  ITrace::Capture capture;
  // Two Adapter #11: a loop of MBD 1, open strings of MBD 2, the stretches between them.
  NetworkLayoutPattern* pattern = patternNamed("Two Adapter #11");
  ASSERT_EQ(pattern->matchNetwork(c.network()), 1);
  EXPECT_EQ(pattern->iBusPatterns[0]->iEntries[0]->iMatchedStart, c.iAdapters[1]);
  const bool loopFirst = c.network().controllers().elements().front() == c.iAdapters[1];
  EXPECT_EQ(capture.contains("Trying MBD sequence # 2"), !loopFirst);
  EXPECT_FALSE(capture.contains("Trying MBD sequence # 3"));
}

TEST_F(Matching, ALinkFitsAnEntryWithinItsCountBoundsInEitherDirection) {
  Cabling c(set, 2);
  PhysicalDevice* a = c.iAdapters[0];
  PhysicalDevice* b = c.iAdapters[1];
  const MbdSequence ab{a, b};
  BusLayoutEntry entry({0.0, 0.0, 1}, {0.0, 0.0, 2}, {0, 20}, PlacementList{});
  struct Case {
    BusLink link;
    int fits;
  } cases[] = {
      {{a, b, 1, 2, 20}, 1}, {{a, b, 1, 2, 21}, 0},      {{b, a, 3, 4, 4}, 1},
      {{b, a, 3, 4, 21}, 0}, {{a, nullptr, 1, 0, 0}, 0}, {{b, b, 1, 2, 0}, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(entry.matchLink(k.link, ab, 1), k.fits) << k.link.iCount;
    if (k.fits) {
      // A link taken backward is kept as the bus walked it.
      EXPECT_EQ(entry.iMatchedLink, k.link);
      EXPECT_EQ(entry.iMatchedStart, a);
      EXPECT_EQ(entry.iMatchedEnd, b);
    } else {
      EXPECT_EQ(entry.iMatchedLink, BusLink{});
    }
  }
  BusLayoutEntry open({0.0, 0.0, 1}, PlacementList{}, {0, 20});
  EXPECT_EQ(open.matchLink({a, nullptr, 1, 0, 3}, ab, 1), 1);
  EXPECT_EQ(open.iMatchedEnd, nullptr);
  EXPECT_EQ(open.matchLink({a, b, 1, 1, 3}, ab, 1), 0);
}

TEST_F(Matching, ABusPatternWithMoreEntriesThanLinksTriesNone) {
  Cabling c(set, 1);
  const MatchBus two{nullptr, LayoutBus(c.iAdapters[0], 1, 2).links()};
  BusLayoutPattern three(0);
  for (int i = 0; i < 3; ++i)
    three.append(std::make_unique<BusLayoutEntry>(DeviceSpecification{0.0, 0.0, 1}, PlacementList{},
                                                  std::pair{0, 20}));
  three.iMatched = 1;
  ITrace::Capture capture;
  EXPECT_EQ(three.matchBus(two, {c.iAdapters[0]}), 0);
  EXPECT_EQ(three.iMatched, 0);
  EXPECT_FALSE(capture.contains("BusLayoutEntry"));
}

TEST_F(Matching, NoMbdMeansOneEmptyOrderingAndNoPass) {
  Cabling c(set, 1);
  c.open(0, 1, 1);
  Network& net = c.network();
  // The adapter has a cabled port, so it is an MBD; a set of adapters with nothing cabled has
  // none and takes only the empty ordering.
  BusLayoutPattern anyOpen(0);
  anyOpen.append(std::make_unique<BusLayoutEntry>(DeviceSpecification{0.0, 1.0, 0}, PlacementList{},
                                                  std::pair{0, 20}));
  EXPECT_EQ(anyOpen.matchBus(MatchBus{nullptr, {}}, {}), 0);
  EXPECT_EQ(anyOpen.matchBus(MatchBus{nullptr, {{c.iAdapters[0], nullptr, 1, 0, 1}}}, {}), 0);
  EXPECT_EQ(
      anyOpen.matchBus(MatchBus{nullptr, {{c.iAdapters[0], nullptr, 1, 0, 1}}}, {c.iAdapters[0]}),
      1);
  EXPECT_FALSE(net.buses().empty());
}

}  // namespace
}  // namespace kovra
