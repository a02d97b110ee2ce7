// The cable view: its route between the device views' centres, how the route is dragged whole,
// by a bend and by an end, straightened and hit, and the model's state reaching it.
#include "canvas/cable/vconnview.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>
#include <thread>

#include "canvas/base/viewprefs.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdevkind.h"
#include "canvas/device/vdisk.h"
#include "canvas/tests/canvastest.h"
#include "canvas/tests/fakes.h"
#include "model/host/intcont.h"
#include "model/network/connect.h"
#include "model/network/port.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra::test {
namespace {

using Route = std::vector<Point>;

class CableViews : public CanvasFixture {
 protected:
  CableViews() {
    openSet(600, 400);
    left = diskView({100, 100});
    right = diskView({300, 100});
  }
  // The visible store owns every view here.
  VModelDevice* diskView(Point centre) {
    auto* view = newDeviceView(*new PhysicalDisk(canvas->managementSet()), centre, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    views.push_back(view);
    return view;
  }
  VModelDevice* adapterView(Point centre) {
    auto* view = newDeviceView(*new IntController(canvas->managementSet()), centre, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    views.push_back(view);
    return view;
  }
  // A planned cable from a's port to b's port and its view, shown.
  VConnectionView* cable(VModelDevice* a, int pa, VModelDevice* b, int pb) {
    Connection* c = a->physicalDevice()->makeConnection(pa, b->physicalDevice(), pb);
    auto* view = new VConnectionView(c, a, b, *canvas);
    canvas->visibleStore().addConnectionShown(*view);
    cables.push_back(view);
    return view;
  }
  VConnectionView* straight() { return cable(left, 2, right, 1); }
  VConnectionView* bent(Route bends) {
    VConnectionView* view = straight();
    view->setRoute(bends);
    return view;
  }

  VModelDevice* left = nullptr;
  VModelDevice* right = nullptr;
  std::vector<VModelDevice*> views;
  std::vector<VConnectionView*> cables;
};

TEST_F(CableViews, ARouteRunsBetweenTheEndViewsCentres) {
  VConnectionView* view = straight();
  EXPECT_EQ(view->route(), (Route{{100, 100}, {300, 100}}));
  EXPECT_FALSE(view->isBent());
  EXPECT_EQ(view->center(), (Point{200, 100}));
  EXPECT_EQ(left->connections(), std::vector<VConnection*>{view});
  EXPECT_EQ(view->otherEnd(left), right);
  ASSERT_EQ(canvas->connectionGraphic().numberOfElements(), 1u);
  EXPECT_TRUE(view->ownsGraphic(*canvas->connectionGraphic().elementAt(0)));
  EXPECT_THROW(view->ports(), IException);
  EXPECT_FALSE(view->isConnectable());
}

TEST_F(CableViews, ASelfConnectionIsASquareLoopHeldTwice) {
  VConnectionView* view = cable(left, 1, left, 2);
  EXPECT_EQ(view->route(), (Route{{100, 100}, {140, 100}, {140, 140}, {100, 140}, {100, 100}}));
  EXPECT_TRUE(view->isBent());
  EXPECT_EQ(view->center(), (Point{140, 140}));
  EXPECT_EQ(left->connections().size(), 2u);
  EXPECT_EQ(view->otherEnd(left), left);
}

TEST_F(CableViews, SetRouteAndTheCentreOfARoute) {
  struct Case {
    const char* what;
    Route before;
    Route bends;
    Route route;
    Point centre;
  };
  const Case cases[] = {
      {"nothing leaves a straight route alone", {}, {}, {{100, 100}, {300, 100}}, {200, 100}},
      {"one bend", {}, {{200, 40}}, {{100, 100}, {200, 40}, {300, 100}}, {200, 40}},
      {"two bends: the middle of points 1 and 2",
       {},
       {{150, 40}, {251, 61}},
       {{100, 100}, {150, 40}, {251, 61}, {300, 100}},
       {200, 50}},
      {"nothing straightens a bent route", {{200, 40}}, {}, {{100, 100}, {300, 100}}, {200, 100}},
  };
  for (const Case& c : cases) {
    VConnectionView* view = bent(c.before);
    view->setRoute(c.bends);
    EXPECT_EQ(view->route(), c.route) << c.what;
    EXPECT_EQ(view->center(), c.centre) << c.what;
    delete view;
    cables.pop_back();
  }
}

TEST_F(CableViews, HitTestingFollowsTheRouteOnly) {
  VConnectionView* view = bent({{200, 40}});
  struct Case {
    Point p;
    bool hit;
  };
  const Case cases[] = {
      {{150, 70}, true},    // on the first leg
      {{151, 71}, true},    // within the aperture
      {{150, 78}, false},   // well off it
      {{250, 70}, true},    // on the second leg
      {{200, 100}, false},  // where the straight line would be
      {{200, 40}, true},    // the bend
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view->contains(c.p), c.hit) << c.p.x << "," << c.p.y;
  }
}

TEST_F(CableViews, GrabbingTheLine) {
  struct Case {
    const char* what;
    Route bends;
    Point at;
    bool grabbed;
    Route route;
    Route band;
  };
  const Case cases[] = {
      {"the middle of a straight line makes a bend",
       {},
       {200, 100},
       true,
       {{100, 100}, {200, 100}, {300, 100}},
       {{100, 100}, {200, 100}, {300, 100}}},
      {"near the start grabs nothing", {}, {103, 100}, false, {{100, 100}, {300, 100}}, {}},
      {"near the end grabs nothing", {}, {297, 101}, false, {{100, 100}, {300, 100}}, {}},
      {"near a bend grabs it",
       {{200, 40}},
       {198, 42},
       true,
       {{100, 100}, {200, 40}, {300, 100}},
       {{100, 100}, {200, 40}, {300, 100}}},
      {"off the line grabs nothing", {}, {200, 130}, false, {{100, 100}, {300, 100}}, {}},
  };
  for (const Case& c : cases) {
    VConnectionView* view = bent(c.bends);
    EXPECT_EQ(view->beginDragAt(c.at, false), c.grabbed) << c.what;
    EXPECT_EQ(view->route(), c.route) << c.what;
    EXPECT_EQ(view->firstBand() ? view->firstBand()->points() : Route{}, c.band) << c.what;
    view->release();
    EXPECT_TRUE(canvas->overlay().isEmpty()) << c.what;
    delete view;
    cables.pop_back();
  }
}

TEST_F(CableViews, DraggingABendAndStraighteningIt) {
  struct Case {
    const char* what;
    Point offset;
    Route route;
  };
  const Case cases[] = {
      {"a new bend dragged away stays", {0, -60}, {{100, 100}, {200, 40}, {300, 100}}},
      {"dragged by nothing it lies on the line and goes", {0, 0}, {{100, 100}, {300, 100}}},
      {"dragged within the band of the line it goes", {20, 4}, {{100, 100}, {300, 100}}},
  };
  for (const Case& c : cases) {
    VConnectionView* view = straight();
    ASSERT_TRUE(view->beginDragAt({200, 100}, false));
    view->dragBy(c.offset);
    EXPECT_EQ(view->firstBand()->points()[1], (Point{200, 100} + c.offset)) << c.what;
    view->translate(c.offset, 0, true);
    EXPECT_EQ(view->route(), c.route) << c.what;
    EXPECT_EQ(view->firstBand(), nullptr) << c.what;
    EXPECT_TRUE(canvas->overlay().isEmpty()) << c.what;
    delete view;
    cables.pop_back();
  }
}

TEST_F(CableViews, DraggingTheWholeRouteMovesItsBendsOnly) {
  VConnectionView* view = bent({{200, 40}, {240, 40}});
  view->select(false);
  ASSERT_TRUE(view->beginDrag(false));
  view->dragBy({10, 10});
  EXPECT_EQ(view->firstBand()->points(), (Route{{100, 100}, {210, 50}, {250, 50}, {300, 100}}));
  view->translate({10, 10}, 0, true);
  EXPECT_EQ(view->route(), (Route{{100, 100}, {210, 50}, {250, 50}, {300, 100}}));
  EXPECT_EQ(view->highlightLine()->points(), view->route()) << "the highlight follows";
  EXPECT_EQ(view->bendHandles().numberOfElements(), 2u);
  EXPECT_TRUE(canvas->overlay().isEmpty());
  // Without a drag, translate moves every point.
  view->translate({5, 0}, 0, false);
  EXPECT_EQ(view->route(), (Route{{105, 100}, {215, 50}, {255, 50}, {305, 100}}));
}

TEST_F(CableViews, SnappingADraggedRouteSnapsItsBendsOnly) {
  VConnectionView* view = bent({{191, 49}});
  ASSERT_TRUE(view->beginDrag(true));
  EXPECT_EQ(view->route(), (Route{{100, 100}, {200, 40}, {300, 100}}));
  view->release();
}

TEST_F(CableViews, AMovedEndViewTakesTheRouteEndAlong) {
  VConnectionView* view = bent({{200, 40}});
  // The disk view moves through its own drag, which tells its cables.
  right->beginDrag(false);
  right->dragBy({0, 60});
  right->translate({0, 60}, 0, true);
  EXPECT_EQ(view->route(), (Route{{100, 100}, {200, 40}, {300, 160}}));
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

// A selected cable whose end view moves: the end of the route moves along in place, and the
// selection marks (the wide line under the route, a handle on each bend) follow the new route.
TEST_F(CableViews, ASelectedCablesMarksFollowAMovedEnd) {
  struct Case {
    const char* what;
    bool startEnd;
    Point offset;
    Route route;
  };
  const Case cases[] = {
      {"the end view", false, {0, 60}, {{100, 100}, {200, 40}, {300, 160}}},
      {"the start view", true, {-40, 20}, {{60, 120}, {200, 40}, {300, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VConnectionView* view = bent({{200, 40}});
    view->select(false);
    ASSERT_NE(view->highlightLine(), nullptr);
    VModelDevice* moved = c.startEnd ? left : right;
    moved->beginDrag(false);
    moved->dragBy(c.offset);
    moved->translate(c.offset, 0, true);
    ASSERT_EQ(view->route(), c.route);
    ASSERT_NE(view->highlightLine(), nullptr);
    EXPECT_EQ(view->highlightLine()->points(), view->route());
    EXPECT_EQ(view->bendHandles().numberOfElements(), 1u);
    EXPECT_TRUE(canvas->overlay().isEmpty());
    moved->translate(Point{} - c.offset, 0, false);
    delete view;
    cables.pop_back();
  }
}

// The same when the end moves in place, as a cable's ends are brought up to date after its end
// view was moved or changed under it (a slot change, a network shown, a repair): the marks are
// made again on the new route.
TEST_F(CableViews, ASelectedCablesMarksFollowAnEndMovedInPlace) {
  VConnectionView* view = bent({{200, 40}});
  view->select(false);
  VModelDevice* other = diskView({300, 220});
  // As a drawer's change of devices hands the cable's end over.
  right->removeConnection(*view);
  view->setEnd(other);
  other->connections().push_back(view);
  ASSERT_EQ(view->route(), (Route{{100, 100}, {200, 40}, {300, 220}}));
  ASSERT_NE(view->highlightLine(), nullptr);
  EXPECT_EQ(view->highlightLine()->points(), view->route());
  EXPECT_EQ(view->bendHandles().numberOfElements(), 1u);
}

TEST_F(CableViews, TheLineShowsAMissingCableAlsoWhenItGoesMissingOnAWorker) {
  VConnectionView* view = straight();
  EXPECT_EQ(view->line().bundle().penType, 0);
  Connection* c = view->connection();
  std::thread worker([c] { c->setState(static_cast<ConnStateEvent>(0)); });
  worker.join();
  EXPECT_EQ(view->line().bundle().penType, 0) << "nothing changes off the GUI thread";
  QCoreApplication::processEvents();
  EXPECT_TRUE(view->isMissing());
  EXPECT_EQ(view->line().bundle().penType, 2);
  EXPECT_NE(view->line().bundle().penColor, paletteColor(7));
  std::thread back([c] { c->setState(static_cast<ConnStateEvent>(2)); });
  back.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(view->line().bundle().penType, 0);
}

TEST_F(CableViews, DeletingACableViewRemovesTheCableAndLeavesTheEnds) {
  VConnectionView* view = straight();
  Network* net = view->network();
  ASSERT_NE(net, nullptr);
  const std::size_t before = net->connections().size();
  delete view;
  cables.clear();
  EXPECT_TRUE(left->connections().empty());
  EXPECT_TRUE(right->connections().empty());
  EXPECT_EQ(net->connections().size(), before - 1);
}

// The texts of a cable view's port labels with their graphic ids and centres.
struct ShownLabel {
  std::string text;
  int id;
  Point centre;
  friend bool operator==(const ShownLabel&, const ShownLabel&) = default;
};
std::vector<ShownLabel> labelsOf(VConnectionView& view, const GraphicContext& gc) {
  std::vector<ShownLabel> shown;
  for (const Graphic* g : view.portLabels().elements()) {
    const auto* text = static_cast<const GText*>(g);
    shown.push_back({text->text(), text->id(), text->boundingRect(gc).center()});
  }
  return shown;
}

TEST_F(CableViews, APortLabelStandsWhereTheCableLeavesTheIcon) {
  // The adapter at (100, 100); the disk and the bends decide which way the cable leaves it.
  VModelDevice* adapter = adapterView({100, 100});
  const Rect b = adapter->iconRect();
  const Rect r = adapter->displayRect();
  struct Case {
    const char* what;
    Point disk;
    Route bends;
    Point label;
  };
  const int right = b.maxX() + 14;
  const Case cases[] = {
      {"to the right", {300, 100}, {}, {right, 100}},
      {"to the left", {300, 100}, {{40, 100}, {40, 300}, {300, 300}}, {b.minX() - 14, 100}},
      {"down onto a device straight ahead within 90", {100, 180}, {}, {110, 145}},
      {"down, the far device elsewhere", {300, 300}, {{100, 300}}, {100, 145}},
      {"up onto a device straight ahead within 90", {100, 20}, {}, {90, 75}},
      {"up, the far device elsewhere", {300, -100}, {{100, -100}}, {100, 75}},
      {"sloped, leaving by the side", {300, 150}, {}, {right, 100 + (right - 100) / 4}},
      {"sloped steeply, leaving below",
       {120, 400},
       {},
       {100 + (r.maxY() + 17 - 100) / 15, r.maxY() + 17}},
      {"a zero-length first segment is passed over", {300, 100}, {{100, 100}}, {right, 100}},
  };
  for (const Case& c : cases) {
    VModelDevice* disk = diskView(c.disk);
    VConnectionView* view = cable(adapter, 1, disk, 1);
    if (!c.bends.empty()) view->setRoute(c.bends);
    ITrace::Capture trace;
    EXPECT_EQ(view->startingLabelPosition(), c.label) << c.what;
    EXPECT_EQ(trace.contains("Detected 'point' line segment in startingLabelPosition - ignoring"),
              (c.bends.size() == 1 && c.bends[0] == Point{100, 100}))
        << c.what;
    delete view;
    cables.pop_back();
  }
}

TEST_F(CableViews, TheEndLabelIsTheSameRuleSeenFromTheEnd) {
  VModelDevice* adapter = adapterView({300, 100});
  VConnectionView* view = cable(left, 1, adapter, 2);
  const Rect b = adapter->iconRect();
  EXPECT_EQ(view->endingLabelPosition(), (Point{b.minX() - 14, 100}));
  view->setRoute(Route{{300, 100}});
  ITrace::Capture trace;
  EXPECT_EQ(view->endingLabelPosition(), (Point{b.minX() - 14, 100}));
  EXPECT_TRUE(trace.contains("Detected 'point' line segment in endingLabelPosition - ignoring"));
}

TEST_F(CableViews, PortLabelsShowValidPortsShortNamesOnlyWhileAskedTo) {
  VModelDevice* adapter = adapterView({100, 100});
  VModelDevice* disk = diskView({300, 100});
  VConnectionView* view = cable(adapter, 3, disk, 2);
  const GraphicContext& gc = canvas->graphicContext();
  // A planned disk does not know its port numbers yet: only the adapter's end is labelled.
  EXPECT_EQ(labelsOf(*view, gc),
            (std::vector<ShownLabel>{{"B1", 1, view->startingLabelPosition()}}));
  EXPECT_FALSE(view->showsPortInfo()) << "the plan-mode preference is off";
  const Rect line = view->boundingRect();
  disk->physicalDevice()->ports()[1]->iValidPortNumber = 1;
  view->updatePortLabels();
  EXPECT_EQ(labelsOf(*view, gc), (std::vector<ShownLabel>{{"B1", 1, view->startingLabelPosition()},
                                                          {"2", 2, view->endingLabelPosition()}}));
  view->showPortInfo(true);
  view->showPortInfo(true);
  EXPECT_GT(view->boundingRect().height(), line.height()) << "the labels are drawn";
  view->showPortInfo(false);
  EXPECT_EQ(view->boundingRect(), line);
  // Moving an end moves its label with it.
  disk->moveCenterTo({300, 200}, false, false);
  EXPECT_EQ(labelsOf(*view, gc), (std::vector<ShownLabel>{{"B1", 1, view->startingLabelPosition()},
                                                          {"2", 2, view->endingLabelPosition()}}));
}

// A port number is read beside coloured icons, over cables and in pictures: dark on the
// drawing's background, and no smaller than the text a user reads elsewhere on the drawing.
TEST_F(CableViews, PortLabelsAreDarkOnTheBackgroundAndLargeEnoughToRead) {
  VModelDevice* adapter = adapterView({100, 100});
  VModelDevice* disk = diskView({300, 100});
  VConnectionView* view = cable(adapter, 3, disk, 2);
  ASSERT_FALSE(view->portLabels().elements().empty());
  const auto* label = static_cast<const GText*>(view->portLabels().elements().front());
  auto luminance = [](Color c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; };
  const Color pen = label->bundle().penColor;
  const Color back = canvas->backgroundColor();
  EXPECT_GT(std::abs(luminance(back) - luminance(pen)), 160.0);
  EXPECT_GE(label->font().pixelSize, 10);
}

// Labels not shown are not made until they are needed: showing them draws them made for the
// cable's ends as they are then.
TEST_F(CableViews, PortLabelsNeverAskedForAreDrawnWhenShown) {
  VModelDevice* adapter = adapterView({100, 100});
  VModelDevice* disk = diskView({300, 100});
  VConnectionView* view = cable(adapter, 3, disk, 2);
  ASSERT_FALSE(view->showsPortInfo());
  EXPECT_EQ(view->portLabelBuilds(), 0);
  const Rect line = view->boundingRect();
  disk->physicalDevice()->ports()[1]->iValidPortNumber = 1;
  view->updatePortLabels();
  view->showPortInfo(true);
  EXPECT_EQ(view->portLabelBuilds(), 1);
  const Rect drawn = view->boundingRect();
  EXPECT_GT(drawn.height(), line.height()) << "the labels are drawn";
  const GraphicContext& gc = canvas->graphicContext();
  EXPECT_EQ(labelsOf(*view, gc), (std::vector<ShownLabel>{{"B1", 1, view->startingLabelPosition()},
                                                          {"2", 2, view->endingLabelPosition()}}));
  EXPECT_EQ(view->portLabelBuilds(), 1);
}

TEST_F(CableViews, ANewCableShowsPortLabelsByTheModesPreference) {
  struct Restore {
    int plan = ViewPreferences::iShowPortInfoPlanMode;
    ~Restore() { ViewPreferences::iShowPortInfoPlanMode = plan; }
  } restore;
  ViewPreferences::iShowPortInfoPlanMode = 1;
  VConnectionView* view = cable(adapterView({100, 300}), 1, right, 2);
  EXPECT_TRUE(view->showsPortInfo());
}

TEST_F(CableViews, RelabellingEveryViewRebuildsOnlyPortLabelsThatChanged) {
  VModelDevice* adapter = adapterView({100, 300});
  VConnectionView* view = cable(adapter, 1, right, 2);
  const GraphicContext& gc = canvas->graphicContext();
  const std::vector<ShownLabel> before = labelsOf(*view, gc);
  const int builds = view->portLabelBuilds();
  canvas->applyViewPreferences();
  EXPECT_EQ(view->portLabelBuilds(), builds);
  EXPECT_EQ(labelsOf(*view, gc), before);
  // A port that becomes valid is something the labels show: labels not shown are made again
  // once they are asked for, not before.
  right->physicalDevice()->ports()[1]->iValidPortNumber = 1;
  canvas->applyViewPreferences();
  ASSERT_FALSE(view->showsPortInfo());
  EXPECT_EQ(view->portLabelBuilds(), builds);
  EXPECT_EQ(labelsOf(*view, gc).size(), 2u);
  EXPECT_EQ(view->portLabelBuilds(), builds + 1);
}

TEST_F(CableViews, PortNumberIsTheCablesPortAtThatEnd) {
  VModelDevice* adapter = adapterView({100, 300});
  VConnectionView* view = cable(adapter, 4, right, 2);
  EXPECT_EQ(view->portNumber(adapter), 4);
  EXPECT_EQ(view->portNumber(right), 2);
}

TEST_F(CableViews, AResilientCableInsideADrawerIconRollsUpUnlessTheDrawerIsSplit) {
  struct Case {
    const char* what;
    bool shown, split, endInside;
    bool rolledUp;
    Route route;
  };
  // Both disks left of and above the drawer's centre (400, 400): the bends go 20 further out.
  const Case cases[] = {
      {"drawn as a drawer", true, false, true, true, {{100, 100}, {300, 100}}},
      {"split into quadrants",
       true,
       true,
       true,
       false,
       {{100, 100}, {80, 80}, {280, 80}, {300, 100}}},
      {"split, the other end outside", true, true, false, false, {{100, 100}, {300, 100}}},
      {"not drawn as a drawer", false, false, true, false, {{100, 100}, {300, 100}}},
  };
  for (const Case& c : cases) {
    FakeEnclosure drawer;
    drawer.shown = c.shown;
    drawer.split = c.split;
    drawer.centre = {400, 400};
    left->setDrawer(&drawer);
    if (c.endInside) right->setDrawer(&drawer);
    VConnectionView* view = straight();
    view->connection()->setType(resourceText(12241));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->isRolledUp(), c.rolledUp) << c.what;
    EXPECT_EQ(canvas->rolledUpStore().removePart(*view), c.rolledUp) << c.what;
    EXPECT_EQ(view->route(), c.route) << c.what;
    left->leaveDrawer();
    right->leaveDrawer();
    delete view;
    cables.pop_back();
  }
}

}  // namespace
}  // namespace kovra::test
