// The layout records and the table of patterns: structure, counts, the MBD each device description
// names, and the table built once.
#include "layout/pattern.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/trace.h"

namespace kovra {
namespace {

struct Counts {
  const char* name;
  int required;
  int total;
  int starts;
  int positions;
  int midpoints;
  int endings;
};

// Name, required and total bus patterns, placement steps by kind, in table order.
const Counts kTable[] = {
    {"Single Adapter #1", 2, 2, 2, 8, 4, 0},     {"Single Adapter #2", 2, 2, 3, 6, 4, 0},
    {"Single Adapter #3", 2, 2, 4, 4, 4, 0},     {"Single Adapter #4", 1, 1, 3, 6, 4, 0},
    {"Single Adapter #5", 1, 1, 2, 8, 4, 0},     {"Two Adapter #6", 2, 2, 4, 8, 4, 1},
    {"Two Adapter #7", 2, 2, 5, 9, 5, 1},        {"Two Adapter #8", 3, 3, 6, 8, 6, 0},
    {"Two Adapter #9", 3, 3, 7, 8, 7, 0},        {"Two Adapter #10", 3, 3, 4, 12, 6, 0},
    {"Two Adapter #11", 3, 3, 5, 10, 6, 0},      {"Two Adapter #12", 3, 3, 6, 10, 7, 0},
    {"Two Adapter #13", 3, 3, 5, 12, 7, 0},      {"2-way #1", 2, 12, 29, 48, 29, 12},
    {"2-way #2", 2, 12, 30, 48, 30, 12},         {"2-way #3", 1, 15, 33, 56, 35, 11},
    {"2-way #4", 2, 12, 31, 48, 31, 12},         {"2-way #5", 1, 15, 34, 56, 36, 11},
    {"Quillmoor 3-way #1", 1, 2, 6, 16, 6, 6},   {"Quillmoor 3-way #2", 2, 2, 7, 16, 7, 5},
    {"Quillmoor 3-way #3", 1, 4, 9, 21, 9, 4},   {"Quillmoor 3-way #4", 1, 7, 12, 28, 12, 3},
    {"Quillmoor 3-way #5", 1, 7, 13, 24, 13, 2}, {"Quillmoor 3-way #6", 1, 4, 10, 21, 10, 3},
    {"Quillmoor 3-way #7", 2, 2, 8, 16, 8, 4},   {"Quillmoor 3-way #8", 2, 2, 8, 16, 8, 4},
    {"Quillmoor 3-way #9", 2, 4, 10, 16, 10, 3}, {"Tarrock 3-way #1", 2, 4, 8, 13, 9, 5},
    {"Tarrock 3-way #2", 2, 4, 9, 13, 10, 5},    {"Tarrock 3-way #3", 2, 4, 9, 13, 10, 4},
    {"Tarrock 4-way #1", 1, 13, 26, 44, 30, 8},  {"Tarrock 4-way #2", 1, 13, 27, 44, 31, 7},
    {"Tarrock 4-way #3", 1, 13, 27, 44, 31, 7},  {"Tarrock 4-way #4", 2, 14, 28, 44, 32, 6},
    {"Tarrock 4-way #5", 1, 14, 28, 44, 32, 6},  {"Quillmoor 4-way #1", 1, 2, 8, 20, 8, 8},
};

Counts countsOf(const NetworkLayoutPattern& p) {
  Counts c{p.iName.c_str(), p.iRequiredCount, p.iTotalCount, 0, 0, 0, 0};
  for (const auto& bus : p.iBusPatterns)
    for (const auto& entry : bus->iEntries)
      for (const auto& step : entry->iPlacements) {
        int* counter[] = {&c.starts, &c.positions, &c.midpoints, &c.endings};
        ++*counter[step->kind()];
      }
  return c;
}

TEST(PatternTable, HoldsTheThirtySixPatternsInOrderWithTheirCounts) {
  const auto& table = NetworkLayoutPattern::networkPatterns();
  ASSERT_EQ(table.size(), std::size(kTable));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Counts got = countsOf(*table[i]);
    const Counts& want = kTable[i];
    EXPECT_EQ(table[i]->iName, want.name) << i;
    EXPECT_EQ(got.required, want.required) << want.name;
    EXPECT_EQ(got.total, want.total) << want.name;
    EXPECT_EQ(got.starts, want.starts) << want.name;
    EXPECT_EQ(got.positions, want.positions) << want.name;
    EXPECT_EQ(got.midpoints, want.midpoints) << want.name;
    EXPECT_EQ(got.endings, want.endings) << want.name;
  }
}

std::uint8_t referenceOf(const PlacementEntry& step) {
  switch (step.kind()) {
    case PlacementEntry::positionKind:
      return static_cast<const DevicePositionEntry&>(step).iReference;
    case PlacementEntry::midpointKind:
      return static_cast<const MidpointEntry&>(step).iReference;
    case PlacementEntry::endingKind:
      return static_cast<const EndingDeviceEntry&>(step).iReference;
    default:
      return PR_Absolute;
  }
}

TEST(PatternTable, KeepsItsLinksBoundsAndStepOrder) {
  int busPatterns = 0, required = 0, links = 0, withEnd = 0, wide = 0;
  std::set<const PlacementEntry*> steps;
  const auto& table = NetworkLayoutPattern::networkPatterns();
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (const auto& bus : table[i]->iBusPatterns) {
      ++busPatterns;
      required += bus->iOptional == 0;
      for (const auto& entry : bus->iEntries) {
        ++links;
        withEnd += entry->iHasEnd;
        EXPECT_EQ(entry->iMinDevices, 0);
        if (entry->iMaxDevices == 48) {
          ++wide;
          EXPECT_LT(i, 3u) << table[i]->iName;
        } else {
          EXPECT_EQ(entry->iMaxDevices, 20);
        }
        ASSERT_FALSE(entry->iPlacements.empty());
        EXPECT_EQ(entry->iPlacements.front()->kind(), PlacementEntry::startKind);
        for (const auto& step : entry->iPlacements) {
          EXPECT_TRUE(steps.insert(step.get()).second) << "a step in two entries";
          if (step->kind() == PlacementEntry::midpointKind) {
            EXPECT_EQ(step->maxDevices(), entry->iMaxDevices == 48 ? 24 : 20);
          }
          // The single and two adapter patterns place by absolute positions only.
          if (i < 13) {
            EXPECT_EQ(referenceOf(*step), PR_Absolute) << table[i]->iName;
          }
        }
      }
    }
    // The first step of every pattern places its first MBD.
    const auto& first = static_cast<const StartDeviceEntry&>(
        *table[i]->iBusPatterns[0]->iEntries[0]->iPlacements[0]);
    EXPECT_EQ(first.iFloating, 0) << table[i]->iName;
  }
  EXPECT_EQ(busPatterns, 211);
  EXPECT_EQ(required, 64);
  EXPECT_EQ(links, 466);
  EXPECT_EQ(withEnd, 250);
  EXPECT_EQ(wide, 9);
  EXPECT_EQ(steps.size(), 466u + 818u + 505u + 150u);
}

TEST(PatternTable, IsBuiltOnceAndTheSameTableAfterwards) {
  const auto* first = &NetworkLayoutPattern::networkPatterns();
  ITrace::Capture capture;
  const auto* second = &NetworkLayoutPattern::networkPatterns();
  EXPECT_EQ(first, second);
  EXPECT_FALSE(capture.contains("GENERATING PATTERNS"));
  EXPECT_TRUE(capture.contains("NetworkLayoutPattern::networkPatterns() entry"));
}

TEST(PatternTable, CopiesOfABusPatternAreSeparateRecords) {
  NetworkLayoutPattern& twoWay = *NetworkLayoutPattern::networkPatterns()[13];
  ASSERT_EQ(twoWay.iName, "2-way #1");
  twoWay.clearMatches();
  twoWay.iBusPatterns[2]->iMatched = 1;
  for (int i = 3; i < 7; ++i) {
    EXPECT_NE(twoWay.iBusPatterns[i].get(), twoWay.iBusPatterns[2].get());
    EXPECT_NE(twoWay.iBusPatterns[i]->iEntries[0].get(), twoWay.iBusPatterns[2]->iEntries[0].get());
    EXPECT_EQ(twoWay.iBusPatterns[i]->iMatched, 0);
  }
  EXPECT_EQ(&twoWay.clearMatches(), &twoWay);
  EXPECT_EQ(twoWay.iBusPatterns[2]->iMatched, 0);
}

TEST(DeviceSpecification, NamesTheMbdByCountIndexAndBase) {
  struct Case {
    DeviceSpecification devSpec;
    int count;
    int busIndex;
    int position;
  } cases[] = {
      {{0.0, 0.0, 3}, 4, 1, 3}, {{1.0, 0.0, 0}, 3, 2, 3},  {{0.0, 1.0, 0}, 3, 2, 2},
      {{0.0, 1.0, 1}, 3, 2, 3}, {{0.0, 1.0, 1}, 3, 3, 4},  {{0.0, 0.0, 0}, 3, 1, 0},
      {{0.5, 0.0, 0}, 3, 1, 1}, {{-0.5, 0.0, 0}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.devSpec.position(c.count, c.busIndex), c.position);
    MbdSequence sequence;
    for (int i = 1; i <= c.count; ++i)
      sequence.push_back(reinterpret_cast<PhysicalDevice*>(static_cast<std::uintptr_t>(i * 16)));
    PhysicalDevice* chosen = c.devSpec.select(sequence, c.busIndex);
    if (c.position < 1 || c.position > c.count)
      EXPECT_EQ(chosen, nullptr);
    else
      EXPECT_EQ(chosen, sequence[c.position - 1]);
  }
}

TEST(BusLayoutEntry, DependsOnTheBusIndexOnlyThroughItsSpecifications) {
  const DeviceSpecification first{0.0, 0.0, 1}, last{1.0, 0.0, 0}, atIndex{0.0, 1.0, 0};
  BusLayoutEntry open(atIndex, PlacementList{}, {0, 20});
  EXPECT_EQ(open.iHasEnd, 0);
  EXPECT_EQ(open.iIndexDependent, 1);
  EXPECT_EQ(open.iEndSpec.iCountFactor, 0.0);
  EXPECT_EQ(open.iEndSpec.iIndexFactor, 0.0);
  EXPECT_EQ(open.iEndSpec.iBase, 0);
  EXPECT_EQ(open.iMatchedLink, BusLink{});
  BusLayoutEntry toLast(first, last, {0, 20}, PlacementList{});
  EXPECT_EQ(toLast.iHasEnd, 1);
  EXPECT_EQ(toLast.iIndexDependent, 0);
  BusLayoutEntry toIndex(first, atIndex, {2, 5}, PlacementList{});
  EXPECT_EQ(toIndex.iIndexDependent, 1);
  EXPECT_EQ(toIndex.iMinDevices, 2);
  EXPECT_EQ(toIndex.iMaxDevices, 5);
  EXPECT_EQ(toIndex.iStartPortRequired + toIndex.iEndPortRequired, 0);
}

TEST(PlacementEntry, AnswersItsKindCapacityAndOffset) {
  const StartDeviceEntry start(0, 2, 0);
  const DevicePositionEntry bend(1, 4, {0, 0}, PR_StartDevice);
  const MidpointEntry run(24, 2, 4, {-1, 0}, PR_Absolute);
  const EndingDeviceEntry ending(4, 2, PR_Absolute, 1);
  EXPECT_EQ(start.kind(), 0);
  EXPECT_EQ(bend.kind(), 1);
  EXPECT_EQ(run.kind(), 2);
  EXPECT_EQ(ending.kind(), 3);
  EXPECT_EQ(start.maxDevices(), 1);
  EXPECT_EQ(bend.maxDevices(), 1);
  EXPECT_EQ(run.maxDevices(), 24);
  EXPECT_EQ(ending.maxDevices(), 1);
  EXPECT_EQ(start.gridOffset(), (LayoutPoint{0, 0}));
  EXPECT_EQ(run.gridOffset(), (LayoutPoint{-1, 0}));
  EXPECT_EQ(ending.gridOffset(), (LayoutPoint{0, 0}));
}

}  // namespace
}  // namespace kovra
