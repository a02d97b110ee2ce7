// The view store: adding and removing by part type, taking a network out, bounds, and selecting
// by rectangle.
#include "canvas/vnetwork.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "canvas/tests/canvastest.h"

namespace kovra::test {
namespace {

using VNetworkTest = CanvasFixture;

TEST_F(VNetworkTest, RemovePartAnswersWhetherItWasThere) {
  openSet();
  VNetwork store;
  TestView* view = newView({0, 0});
  store.addBitmap(*view);
  EXPECT_TRUE(store.removePart(*view));
  EXPECT_FALSE(store.removePart(*view));
  EXPECT_TRUE(store.isEmpty());
  delete view;
}

TEST_F(VNetworkTest, AddAllPlacesEachPartByItsType) {
  openSet();
  VNetwork store;
  TestView* disk = newView({0, 0});
  TestView* adapter = newView({50, 0}, PT_VAdapter);
  store.addAll({disk, &canvas->selection(), adapter});  // the selection's type is skipped
  EXPECT_EQ(store.bitmaps(), (PartCollection{disk, adapter}));
  EXPECT_TRUE(store.connections().empty());
  EXPECT_TRUE(store.annotations().empty());
}

TEST_F(VNetworkTest, TakingANetworkLeavesThePartsAliveAndExtractingHidesThem) {
  openSet();
  TestView* a = shownView({0, 0});
  TestView* b = shownView({50, 0});
  Network* net = canvas->managementSet().network("<Default>");
  const PartCollection taken = canvas->visibleStore().takeNetwork(net);
  EXPECT_EQ(taken, (PartCollection{a, b}));  // every element examined once as the list shrinks
  EXPECT_TRUE(canvas->visibleStore().isEmpty());
  EXPECT_FALSE(a->isHidden());  // graphics untouched
  canvas->visibleStore().addAll(taken);
  EXPECT_EQ(canvas->visibleStore().extractNetwork(net).size(), 2u);
  EXPECT_TRUE(a->isHidden());
  EXPECT_TRUE(b->isHidden());
  canvas->hiddenStore().addAllShown({a, b}, {10, 0});
  EXPECT_FALSE(a->isHidden());
  EXPECT_EQ(a->bitmap()->position(), Point(10, 0));  // moved by the offset on the way back
  EXPECT_EQ(canvas->hiddenStore().networkNames(), StringColl{"<Default>"});
}

TEST_F(VNetworkTest, BoundsAreTheUnionOfTheNetworksParts) {
  openSet();
  EXPECT_EQ(canvas->visibleStore().boundingRect(), Rect());
  Network* net = canvas->managementSet().network("<Default>");
  EXPECT_EQ(canvas->visibleStore().bounds(net), Rect());
  shownView({10, 20});
  shownView({100, 200});
  EXPECT_EQ(canvas->visibleStore().bounds(net), Rect(10, 20, 132, 240));
  EXPECT_EQ(canvas->visibleStore().boundingRect(), Rect(10, 20, 132, 240));
  EXPECT_EQ(canvas->networkBounds("<Default>"), Rect(10, 20, 132, 240));
}

TEST_F(VNetworkTest, SelectInRectangleNeedsAStrictOverlap) {
  openSet();
  TestView* view = shownView({100, 100});  // (100, 100, 132, 140)
  TestView* adapter = shownView({300, 100}, PT_VAdapter);
  adapter->hostName = "alpha.example";
  struct Case {
    Rect r;
    int selected;
  };
  const Case cases[] = {{Rect(0, 0, 100, 300), 0},    // touches the left edge only
                        {Rect(0, 0, 101, 300), 1},    // one pixel in
                        {Rect(132, 0, 200, 300), 0},  // touches the right edge only
                        {Rect(110, 110, 120, 120), 1}};
  for (const Case& c : cases) {
    canvas->visibleStore().selectInRectangle(c.r, canvas->selection(), true);
    EXPECT_EQ(canvas->selection().count(), c.selected) << c.r.asString();
  }
  canvas->visibleStore().selectInRectangle(Rect(290, 90, 310, 110), canvas->selection(), true);
  EXPECT_EQ(canvas->selection().first(), adapter);
  EXPECT_EQ(view->labelAdapter, "alpha.example");  // one adapter alone: its host labels the rest
  canvas->visibleStore().selectInRectangle(Rect(0, 0, 400, 400), canvas->selection(), false);
  EXPECT_EQ(canvas->selection().count(), 2);
  EXPECT_EQ(view->labelAdapter, "");
}

TEST_F(VNetworkTest, PartOwningFindsTheViewOfAGraphicList) {
  openSet();
  TestView* view = shownView({0, 0});
  EXPECT_EQ(canvas->visibleStore().partOwning(view->graphics()), view);
  EXPECT_EQ(canvas->visibleStore().partOwning(*view->bitmap()), nullptr);
  EXPECT_EQ(canvas->visibleStore().findDeviceView(view->model()), view);
  EXPECT_EQ(canvas->hiddenStore().findDeviceView(view->model()), nullptr);
}

// A look-up files the views by the network they show when it is first asked: while it lives, a
// view that moved to another network is answered under its old one (taking that network takes
// it), and a view added meanwhile under its network then. Once the look-ups end, and under the
// next one, every view is found under the network it shows now.
TEST_F(VNetworkTest, ALookUpAfterAViewChangedNetworkFindsItUnderItsNewOne) {
  openSet();
  Network* first = canvas->managementSet().network("<Default>");
  Network second(canvas->managementSet());
  VNetwork store;
  TestView* stays = newView({0, 0});
  TestView* moves = newView({100, 0});
  store.addAll({stays, moves});
  auto* disk = static_cast<PhysicalDisk*>(moves->model());
  {
    const VNetwork::Lookup lookup(store);
    EXPECT_EQ(store.viewsOfNetwork(first), (PartCollection{stays, moves}));
    disk->setNetwork(&second);
    EXPECT_EQ(store.viewsOfNetwork(first), (PartCollection{stays, moves}));
    EXPECT_TRUE(store.viewsOfNetwork(&second).empty());
    EXPECT_EQ(store.findDeviceView(disk), moves);
    EXPECT_EQ(store.takeNetwork(first), (PartCollection{stays, moves}));
    EXPECT_TRUE(store.isEmpty());
    store.addAll({stays, moves});
    EXPECT_EQ(store.viewsOfNetwork(first), PartCollection{stays});
    EXPECT_EQ(store.viewsOfNetwork(&second), PartCollection{moves});
    disk->setNetwork(first);  // back while the look-up lives
  }
  EXPECT_EQ(store.viewsOfNetwork(first), (PartCollection{stays, moves}));
  {
    const VNetwork::Lookup outer(store);
    EXPECT_EQ(store.viewsOfNetwork(first), (PartCollection{stays, moves}));
    EXPECT_TRUE(store.viewsOfNetwork(&second).empty());
    const VNetwork::Lookup inner(store);
    EXPECT_EQ(store.bounds(first), stays->boundingRect().unionWith(moves->boundingRect()));
    EXPECT_EQ(store.takeNetwork(first), (PartCollection{stays, moves}));
    EXPECT_TRUE(store.isEmpty());
  }
  store.addAll({stays, moves});  // the store deletes its views
}

// While a look-up lives, the store answers what it holds at each moment: a view taken out is found
// no more, one put back in front is listed first, a network taken leaves nothing to find by its
// devices, and a view taken out after it moved to another network leaves its old network's list.
TEST_F(VNetworkTest, ALookUpFollowsTheViewsTakenOutAndPutBackWhileItLives) {
  openSet();
  Network* first = canvas->managementSet().network("<Default>");
  Network second(canvas->managementSet());
  VNetwork store;
  TestView* a = newView({0, 0});
  TestView* b = newView({100, 0});
  store.addAll({a, b});
  auto* diskB = static_cast<PhysicalDisk*>(b->model());
  {
    const VNetwork::Lookup lookup(store);
    EXPECT_EQ(store.viewsOfNetwork(first), (PartCollection{a, b}));
    EXPECT_TRUE(store.removePart(*b));
    EXPECT_EQ(store.findDeviceView(diskB), nullptr);
    store.addBitmapFirst(*b);
    EXPECT_EQ(store.viewsOfNetwork(first), (PartCollection{b, a}));
    const PartCollection taken = store.takeNetwork(first);
    EXPECT_EQ(store.findDeviceView(a->model()), nullptr);
    EXPECT_EQ(store.findDeviceView(diskB), nullptr);
    store.addAll(taken);
    EXPECT_EQ(store.findDeviceView(diskB), b);
    diskB->setNetwork(&second);
    EXPECT_TRUE(store.removePart(*b));
    EXPECT_EQ(store.viewsOfNetwork(first), PartCollection{a});
    EXPECT_EQ(store.findDeviceView(diskB), nullptr);
    diskB->setNetwork(first);
  }
  delete b;
}

// Several networks leave a store in one pass as they would one after another: each network's
// views in store order, hidden, and the other views stay in theirs. The networks lie interleaved
// in the store; with no look-up, with one, and with one that had already filed the device views.
TEST_F(VNetworkTest, NetworksExtractedTogetherLeaveAsOneAfterAnother) {
  openSet();
  Network* a = canvas->managementSet().network("<Default>");
  Network b(canvas->managementSet());
  Network c(canvas->managementSet());
  for (const int asked : {0, 1, 2}) {
    SCOPED_TRACE(asked);
    VNetwork store;
    std::vector<TestView*> v;
    for (Network* network : {a, &b, &c, a, &b}) {
      TestView* view = newView({static_cast<int>(v.size()) * 50, 0});
      static_cast<PhysicalDisk*>(view->model())->setNetwork(network);
      store.addBitmapShown(*view);
      v.push_back(view);
    }
    std::optional<VNetwork::Lookup> lookup;
    if (asked > 0) lookup.emplace(store);
    if (asked > 1) {
      EXPECT_EQ(store.findDeviceView(v[3]->model()), v[3]);
    }
    const PartCollection taken = store.extractNetworks({a, &c});
    EXPECT_EQ(taken, (PartCollection{v[0], v[3], v[2]}));
    for (const TestView* view : v) EXPECT_EQ(view->isHidden(), view->network() != &b);
    EXPECT_EQ(store.bitmaps(), (PartCollection{v[1], v[4]}));
    EXPECT_TRUE(store.viewsOfNetwork(a).empty());
    EXPECT_EQ(store.viewsOfNetwork(&b), (PartCollection{v[1], v[4]}));
    EXPECT_EQ(store.findDeviceView(v[3]->model()), nullptr);
    EXPECT_EQ(store.findDeviceView(v[4]->model()), v[4]);
    lookup.reset();
    for (TestView* view : v) static_cast<PhysicalDisk*>(view->model())->setNetwork(a);
    for (part* p : taken) delete p;  // the store deletes the others
  }
}

// Networks taken one at a time under a look-up, as placing them does, leave the others in store
// order once the look-up ends; a view taken and put back into the same store meanwhile stays,
// listed once, at the end.
TEST_F(VNetworkTest, NetworksTakenOneByOneUnderALookUpLeaveTheRestInOrder) {
  openSet();
  Network* a = canvas->managementSet().network("<Default>");
  Network b(canvas->managementSet());
  Network c(canvas->managementSet());
  VNetwork store;
  std::vector<TestView*> v;
  for (Network* network : {a, &b, &c, a, &b}) {
    TestView* view = newView({static_cast<int>(v.size()) * 50, 0});
    static_cast<PhysicalDisk*>(view->model())->setNetwork(network);
    store.addBitmap(*view);
    v.push_back(view);
  }
  PartCollection gone;
  {
    const VNetwork::Lookup lookup(store);
    EXPECT_EQ(store.takeNetwork(a), (PartCollection{v[0], v[3]}));
    gone = store.takeNetwork(&c);
    EXPECT_EQ(gone, PartCollection{v[2]});
    store.addAll({v[3]});
    EXPECT_EQ(store.viewsOfNetwork(a), PartCollection{v[3]});
  }
  EXPECT_EQ(store.bitmaps(), (PartCollection{v[1], v[4], v[3]}));
  for (TestView* view : v) static_cast<PhysicalDisk*>(view->model())->setNetwork(a);
  delete v[0];
  delete v[2];
}

}  // namespace
}  // namespace kovra::test
