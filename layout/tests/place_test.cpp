// Placing a matched network on the grid, the walks of the entries, and the default layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "layout/netlay.h"
#include "layout/pattern.h"
#include "layout/tests/plainviews.h"
#include "platform/exception.h"
#include "platform/testing/testtools.h"
#include "platform/trace.h"

namespace kovra {
namespace {

using test::Cabling;
using test::PlainCable;
using test::PlainDevice;
using test::PlainViews;

std::vector<LayoutDeviceView*> adaptersOf(const PlainViews& v) {
  std::vector<LayoutDeviceView*> adapters;
  for (const auto& d : v.iDevices)
    if (d->iKind == LayoutViewKind::adapter) adapters.push_back(d.get());
  return adapters;
}

// The devices of the string from adapter a's port, in order along it.
std::vector<PhysicalDevice*> stringFrom(PhysicalDevice* a, int port) {
  std::vector<PhysicalDevice*> devices;
  PhysicalDevice* at = a->deviceConnectedToPort(port);
  Connection* via = a->getConnection(port);
  while (at != nullptr && at != a) {
    devices.push_back(at);
    const int out = at->correspondingPort(via->portNumber(at));
    via = at->getConnection(out);
    at = via ? at->deviceConnectedToPort(out) : nullptr;
  }
  return devices;
}

PlainCable* cableOf(const PlainViews& v, Connection* c) {
  for (const auto& cable : v.iCables)
    if (cable->iConnection == c) return cable.get();
  return nullptr;
}

// The route of a cable read from `from`'s end.
std::vector<LayoutPoint> routeFrom(const PlainCable& c, const PlainDevice* from) {
  std::vector<LayoutPoint> r = c.iRoute;
  if (c.iStart != from) std::reverse(r.begin(), r.end());
  return r;
}

class Placing : public testing::Test {
 protected:
  Placing() { set.open(); }
  NetworkImages set{NetworkImages::planMode};
};

TEST_F(Placing, GridLinesSizeCellsAndRunsAndPutBendsHalfACellBeforeTheNextLine) {
  // One adapter, a loop of five disks on ports 1-2 and one of three on 3-4.
  Cabling c(set, 1);
  c.link(0, 1, 5, 0, 2).link(0, 3, 3, 0, 4);
  PlainViews v(c.network());
  ASSERT_EQ(layoutNetworkViews(c.network(), v.views()), "Single Adapter #1");
  PhysicalDevice* a = c.iAdapters[0];
  EXPECT_EQ(v.viewOf(a)->iCentre, (LayoutPoint{0, 40}));
  const std::vector<PhysicalDevice*> five = stringFrom(a, 1);
  ASSERT_EQ(five.size(), 5u);
  const int y5 = v.viewOf(five[0])->iCentre.y;
  EXPECT_TRUE(y5 == 0 || y5 == 80) << y5;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v.viewOf(five[i])->iCentre, (LayoutPoint{40 + 40 * i, y5}));
  for (PhysicalDevice* d : stringFrom(a, 3)) EXPECT_EQ(v.viewOf(d)->iCentre.y, 80 - y5);
  // Out of the adapter to the bend column, and back round the far bend column.
  EXPECT_EQ(routeFrom(*cableOf(v, a->getConnection(1)), v.viewOf(a)),
            (std::vector<LayoutPoint>{{20, y5}}));
  const int back = y5 == 80 ? 60 : 20;
  EXPECT_EQ(routeFrom(*cableOf(v, a->getConnection(2)), v.viewOf(five[4])),
            (std::vector<LayoutPoint>{{220, y5}, {220, back}, {20, back}}));
  EXPECT_EQ(test::layoutFault(v), "");
}

TEST_F(Placing, ALargerViewMakesLargerCells) {
  Cabling c(set, 1);
  c.link(0, 1, 2, 0, 2).link(0, 3, 1, 0, 4);
  PlainViews v(c.network());
  v.viewOf(c.iAdapters[0])->iSize = {40, 39};
  layoutNetworkViews(c.network(), v.views());
  const std::vector<PhysicalDevice*> two = stringFrom(c.iAdapters[0], 1);
  EXPECT_EQ(v.viewOf(two[1])->iCentre.x - v.viewOf(two[0])->iCentre.x, 80);
  EXPECT_EQ(v.viewOf(c.iAdapters[0])->iCentre.y, 40);
}

// A pattern of one adapter: a loop placed by one run of twenty and an ending, and the free pair.
NetworkLayoutPattern shortRun() {
  NetworkLayoutPattern p("short run");
  auto loop = std::make_unique<BusLayoutPattern>(0);
  PlacementList steps;
  steps.push_back(std::make_unique<StartDeviceEntry>(0, 2, 0));
  steps.push_back(std::make_unique<MidpointEntry>(20, 1, 0, LayoutPoint{1, 0}, PR_Absolute));
  steps.push_back(std::make_unique<EndingDeviceEntry>(5, 2, PR_Absolute, 0));
  loop->append(std::make_unique<BusLayoutEntry>(DeviceSpecification{0, 0, 1},
                                                DeviceSpecification{0, 0, 1}, std::pair{0, 48},
                                                std::move(steps)));
  p.append(std::move(loop));
  auto free = std::make_unique<BusLayoutPattern>(0);
  for (int i = 0; i < 2; ++i) {
    PlacementList start;
    start.push_back(std::make_unique<StartDeviceEntry>(0, 2, 0));
    free->append(std::make_unique<BusLayoutEntry>(DeviceSpecification{0, 0, 1}, std::move(start),
                                                  std::pair{0, 20}));
  }
  p.append(std::move(free));
  return p;
}

TEST_F(Placing, ARunStopsAtItsCapacityAndTheDevicesLeftOverFailTheLayout) {
  Cabling c(set, 1);
  c.link(0, 1, 25, 0, 2);
  PlainViews v(c.network());
  NetworkLayoutPattern pattern = shortRun();
  ASSERT_EQ(pattern.matchNetwork(c.network()), 1);
  ITrace::Capture capture;
  EXPECT_EQ(test::raisedText([&] { pattern.layoutOnGrid(v.views(), adaptersOf(v)); }),
            "gridPosition has not been set");
  EXPECT_TRUE(capture.contains("Error with the Pattern Entry, MBD is not at end of pattern"));
  const std::vector<PhysicalDevice*> disks = stringFrom(c.iAdapters[0], 1);
  ASSERT_EQ(disks.size(), 25u);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(v.viewOf(disks[i])->iGridPositionSet, i < 20) << i;
    if (i < 20) {
      EXPECT_EQ(v.viewOf(disks[i])->gridOffset, (LayoutPoint{i + 1, 0}));
    }
  }
  // Nothing moved before the failure.
  for (const auto& d : v.iDevices) EXPECT_EQ(d->iMoves, 0);
}

TEST_F(Placing, AnEntryLeftWithoutALinkInAMatchedBusPatternFailsTheLayout) {
  // Two adapters with a string each. The entries: one from the MBD at the bus index, one from
  // MBD 1. In the first pass the first entry takes MBD 1's string and the second finds none; in
  // the second pass the first entry takes MBD 2's string, leaving the second without a link in a
  // bus pattern that counts as matched.
  Cabling c(set, 2);
  c.open(0, 1, 1).open(1, 1, 2).link(0, 3, 1, 1, 3);
  PhysicalDevice* a = c.iAdapters[0];
  PhysicalDevice* b = c.iAdapters[1];
  BusLayoutPattern bus(0);
  for (double index : {1.0, 0.0}) {
    PlacementList steps;
    steps.push_back(std::make_unique<StartDeviceEntry>(0, 0, 1));
    steps.push_back(std::make_unique<MidpointEntry>(20, 1, 0, LayoutPoint{1, 0}, PR_StartDevice));
    bus.append(std::make_unique<BusLayoutEntry>(
        DeviceSpecification{0.0, index, index == 0.0 ? 1 : 0}, std::move(steps), std::pair{0, 20}));
  }
  const MbdSequence ab{a, b};
  BusLayoutEntry& second = *bus.iEntries[1];
  // An earlier match left the second entry's start MBD behind.
  ASSERT_EQ(second.matchLink({a, nullptr, 3, 0, 0}, ab, 1), 1);
  const MatchBus strings{nullptr, {{b, nullptr, 1, 0, 2}, {a, nullptr, 1, 0, 1}}};
  ASSERT_EQ(bus.matchBus(strings, ab), 1);
  EXPECT_EQ(second.iMatchedLink, BusLink{});
  PlainViews v(c.network());
  EXPECT_EQ(test::raisedText([&] { bus.layout(adaptersOf(v)); }),
            "Layout error - entry has no matched link");
}

TEST_F(Placing, BendPointsGoToTheCablesTheWalkEntersAndRunsStepBackward) {
  // Two adapters joined by a string of three disks, placed leftward from the end MBD's side.
  Cabling c(set, 2);
  c.link(0, 1, 3, 1, 1);
  PhysicalDevice* a = c.iAdapters[0];
  PhysicalDevice* b = c.iAdapters[1];
  PlacementList steps;
  steps.push_back(std::make_unique<StartDeviceEntry>(0, 0, 0));
  steps.push_back(std::make_unique<DevicePositionEntry>(1, 1, LayoutPoint{0, 0}, PR_StartDevice));
  steps.push_back(std::make_unique<MidpointEntry>(20, 5, 1, LayoutPoint{-1, 0}, PR_Absolute));
  steps.push_back(std::make_unique<DevicePositionEntry>(-1, 1, LayoutPoint{0, 0}, PR_EndDevice));
  steps.push_back(std::make_unique<EndingDeviceEntry>(6, 0, PR_Absolute, 0));
  BusLayoutEntry entry({0, 0, 1}, {0, 0, 2}, {0, 20}, std::move(steps));
  ASSERT_EQ(entry.matchLink({b, a, 1, 1, 3}, {a, b}, 1), 1);  // taken backward
  PlainViews v(c.network());
  for (LayoutView* view : v.views()) view->resetLayout();
  entry.layout(adaptersOf(v));
  const std::vector<PhysicalDevice*> disks = stringFrom(a, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v.viewOf(disks[i])->gridPosition, (LayoutPoint{5, 1}));
    EXPECT_EQ(v.viewOf(disks[i])->gridOffset, (LayoutPoint{-(i + 1), 0}));
  }
  EXPECT_EQ(v.viewOf(b)->gridPosition, (LayoutPoint{6, 0}));
  const PlainCable& in = *cableOf(v, a->getConnection(1));
  ASSERT_EQ(in.iGridRoute.size(), 1u);
  EXPECT_EQ(in.iGridRoute[0].iReference, v.viewOf(a));
  const PlainCable& out = *cableOf(v, b->getConnection(1));
  ASSERT_EQ(out.iGridRoute.size(), 1u);
  EXPECT_EQ(out.iGridRoute[0].iReference, v.viewOf(b));
  EXPECT_EQ(out.iGridRoute[0].iColumn, -1);
}

class DefaultPlacing : public Placing {
 protected:
  PlainViews& lay(Cabling& c) {
    iViews = std::make_unique<PlainViews>(c.network());
    NetworkLayoutPattern::defaultLayout(iViews->views());
    return *iViews;
  }
  std::set<int> rowsOf(const PlainViews& v, PhysicalDevice* a) {
    std::set<int> rows;
    for (int p = 1; p <= 4; ++p)
      for (PhysicalDevice* d : stringFrom(a, p)) rows.insert(v.viewOf(d)->iCentre.y);
    return rows;
  }
  std::unique_ptr<PlainViews> iViews;
};

TEST_F(DefaultPlacing, AnAdaptersPortRowsLieSymmetricallyAboutIt) {
  struct Case {
    int ports;
    int adapterY;
    std::set<int> rows;
  } cases[] = {{4, 120, {40, 80, 160, 200}}, {3, 80, {40, 80, 120}}, {2, 80, {40, 120}}};
  for (const Case& k : cases) {
    Cabling c(set, 1);
    for (int p = 1; p <= k.ports; ++p) c.open(0, p, 1);
    PlainViews& v = lay(c);
    EXPECT_EQ(v.viewOf(c.iAdapters[0])->iCentre, (LayoutPoint{0, k.adapterY})) << k.ports;
    EXPECT_EQ(rowsOf(v, c.iAdapters[0]), k.rows) << k.ports;
    EXPECT_EQ(test::layoutFault(v), "");
  }
}

TEST_F(DefaultPlacing, AdaptersReachedByStringsStackTwoHundredApart) {
  Cabling c(set, 2);
  for (int p = 1; p <= 4; ++p) c.link(0, p, 1, 1, p);
  PlainViews& v = lay(c);
  EXPECT_EQ(std::abs(v.viewOf(c.iAdapters[0])->iCentre.y - v.viewOf(c.iAdapters[1])->iCentre.y),
            200);
  EXPECT_EQ(test::layoutFault(v), "");
}

TEST_F(DefaultPlacing, ALoopComesBackThroughAChannelAndOverlappingChannelsStandApart) {
  Cabling c(set, 1);
  c.link(0, 1, 5, 0, 2);
  PlainViews& v = lay(c);
  PhysicalDevice* a = c.iAdapters[0];
  const std::vector<PhysicalDevice*> five = stringFrom(a, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v.viewOf(five[i])->iCentre, (LayoutPoint{40 + 40 * i, 40}));
  EXPECT_EQ(routeFrom(*cableOf(v, a->getConnection(1)), v.viewOf(a)),
            (std::vector<LayoutPoint>{{20, 40}}));
  EXPECT_EQ(routeFrom(*cableOf(v, a->getConnection(2)), v.viewOf(five[4])),
            (std::vector<LayoutPoint>{{220, 40}, {220, 120}, {20, 120}}));

  Cabling two(set, 1);
  two.link(0, 1, 2, 0, 4).link(0, 2, 2, 0, 3);
  PlainViews& w = lay(two);
  PhysicalDevice* b = two.iAdapters[0];
  EXPECT_EQ(routeFrom(*cableOf(w, b->getConnection(4)), w.viewOf(stringFrom(b, 1)[1]))[0],
            (LayoutPoint{100, 40}));
  EXPECT_EQ(routeFrom(*cableOf(w, b->getConnection(3)), w.viewOf(stringFrom(b, 2)[1]))[0],
            (LayoutPoint{140, 80}));
  EXPECT_EQ(test::layoutFault(w), "");
}

TEST_F(DefaultPlacing, WhatNoAdapterReachesGoesToALastRow) {
  Cabling c(set, 1);
  c.open(0, 1, 1);
  PlainViews v(c.network());
  // An adapter with nothing cabled, and a ring of three disks.
  PlainDevice* loneView = v.add(new IntController(set), LayoutViewKind::adapter);
  std::vector<PhysicalDisk*> ring;
  for (int i = 0; i < 3; ++i) {
    ring.push_back(new PhysicalDisk(set));
    v.add(ring.back(), LayoutViewKind::disk);
  }
  for (int i = 0; i < 3; ++i) v.addCable(ring[i]->makeConnection(2, ring[(i + 1) % 3], 1));
  NetworkLayoutPattern::defaultLayout(v.views());
  EXPECT_EQ(v.viewOf(c.iAdapters[0])->iCentre, (LayoutPoint{0, 40}));
  // The row takes the disks first, in the order of the views, then the adapter.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.viewOf(ring[i])->iCentre, (LayoutPoint{40 * i, 80}));
  EXPECT_EQ(loneView->iCentre, (LayoutPoint{120, 80}));
  // The closing cable runs under the row, from the last disk back to the first.
  EXPECT_EQ(cableOf(v, ring[2]->getConnection(2))->iRoute,
            (std::vector<LayoutPoint>{{80, 100}, {0, 100}}));
  EXPECT_EQ(test::layoutFault(v), "");
}

TEST_F(DefaultPlacing, WalksStopAtAViewAlreadyPlaced) {
  // Devices with more than two cables, whose neighbours lead the walk round a cycle: once from
  // an adapter's port, once in the last row.
  Cabling c(set, 1);
  PhysicalDevice* a = c.iAdapters[0];
  auto* first = new PhysicalDisk(set);
  Connection* fromAdapter = a->makeConnection(1, first, 1);
  PlainViews v(c.network());
  std::vector<PlainDevice*> d{v.viewOf(first)};
  for (int i = 0; i < 7; ++i) d.push_back(v.add(new PhysicalDisk(set), LayoutViewKind::disk));
  v.addCable(fromAdapter);
  for (int base : {0, 4}) {
    auto join = [&](int x, int y) { v.addCable(nullptr, d[base + x], d[base + y]); };
    join(1, 2);
    join(0, 1);
    join(1, 3);
    join(2, 3);
  }
  NetworkLayoutPattern::defaultLayout(v.views());
  EXPECT_EQ(test::layoutFault(v), "");
}

}  // namespace
}  // namespace kovra
