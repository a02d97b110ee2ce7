// The canvas object: its state after construction, modes, the grid, scrolling and growth of the
// drawing, names of networks, selection with the label host, hit testing, New and Close.
#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <QScrollBar>

#include "canvas/tests/canvastest.h"
#include "platform/testing/testtools.h"
#include "platform/trace.h"

// Font configuration keeps a cache for the life of the program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace kovra::test {
namespace {

using CanvasTest = CanvasFixture;

TEST_F(CanvasTest, StateAfterConstruction) {
  EXPECT_EQ(canvas->mode(), CM_Plan);
  EXPECT_EQ(canvas->toolMode(), TM_Select);
  EXPECT_EQ(canvas->snapToGrid(), 0);
  EXPECT_EQ(canvas->showGrid(), 0);
  EXPECT_EQ(canvas->showDrawers(), 1);
  EXPECT_FALSE(canvas->showPageBoundaries());
  for (const VNetwork* store :
       {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
    EXPECT_TRUE(store->isEmpty());
  }
  EXPECT_EQ(canvas->selection().count(), 0);
  EXPECT_EQ(canvas->size(), Size(0, 0));
  EXPECT_FALSE(canvas->managementSet().isOpened());
  EXPECT_EQ(canvasClosing, 0);
  // Painting order: grid, boxes, marks, cables, enclosures, devices, texts, page boundaries.
  const std::vector<Graphic*> expected{&canvas->gridGraphic(),      &canvas->boxGraphic(),
                                       &canvas->markGraphic(),      &canvas->connectionGraphic(),
                                       &canvas->enclosureGraphic(), &canvas->bitmapGraphic(),
                                       &canvas->textGraphic(),      &canvas->printGraphic()};
  EXPECT_EQ(canvas->drawingGraphic().elements(), expected);
}

TEST_F(CanvasTest, SetModeTellsTheSetOnlyOnAChange) {
  std::string status = "untouched";
  Canvas local(
      14, [&status](const std::string& text) { status = text; }, nullptr, nullptr, nullptr);
  status = "untouched";
  local.setMode(CM_Plan);
  EXPECT_EQ(status, "untouched");
  local.setMode(CM_Live);
  EXPECT_TRUE(local.managementSet().isLive());
  local.setMode(CM_Plan);
  EXPECT_FALSE(local.managementSet().isLive());
  local.setMode(CM_None);
  EXPECT_TRUE(local.managementSet().isLive());
  EXPECT_EQ(status, "");
}

TEST_F(CanvasTest, GridLinesCoverTheDrawingAndOneStepMore) {
  canvas->viewPort().resize(60, 40);
  canvas->viewPort().show();
  QApplication::processEvents();
  canvas->setSize({100, 60});
  ASSERT_EQ(canvas->size(), Size(100, 60));
  canvas->setShowGrid(1);
  std::vector<std::pair<Point, Point>> lines;
  for (Graphic* g : canvas->gridGraphic().elements()) {
    auto* line = static_cast<GLine*>(g);
    lines.emplace_back(line->startingPoint(), line->endingPoint());
  }
  const std::vector<std::pair<Point, Point>> expected{
      {{0, 0}, {120, 0}},  {{0, 20}, {120, 20}}, {{0, 40}, {120, 40}}, {{0, 60}, {120, 60}},
      {{0, 0}, {0, 80}},   {{20, 0}, {20, 80}},  {{40, 0}, {40, 80}},  {{60, 0}, {60, 80}},
      {{80, 0}, {80, 80}}, {{100, 0}, {100, 80}}};
  EXPECT_EQ(lines, expected);
  canvas->setShowGrid(0);
  EXPECT_TRUE(canvas->gridGraphic().isEmpty());
}

TEST_F(CanvasTest, SetSizeNeverGoesBelowTheVisibleArea) {
  openSet(300, 200);
  const Size area = canvas->viewArea();
  canvas->setSize({0, 0});
  EXPECT_EQ(canvas->size(), area);
  QApplication::processEvents();
  EXPECT_EQ(canvas->visibleRect().size(), area);
  canvas->setSize({1000, 50});
  EXPECT_EQ(canvas->size(), Size(1000, area.height));
}

TEST_F(CanvasTest, CenterOnScrollsThePointToTheMiddleButNotBelowZero) {
  openSet(200, 100);
  canvas->setSize({2000, 2000});
  QApplication::processEvents();
  const Rect visible = canvas->visibleRect();
  const int w = visible.width(), h = visible.height();
  struct Case {
    Point centre;
    Point scroll;
  };
  const Case cases[] = {
      {{30, 30}, {0, 0}}, {{500, 400}, {500 - w / 2, 400 - h / 2}}, {{w / 2 + 1, 10}, {1, 0}}};
  for (const Case& c : cases) {
    canvas->centerOn(c.centre);
    EXPECT_EQ(canvas->visibleRect().minPoint(), c.scroll) << c.centre.asString();
  }
}

TEST_F(CanvasTest, GrowToFitShiftsNegativeContentByWholeGridSteps) {
  openSet();
  struct Case {
    int left;
    int shift;
  };
  for (const Case& c : {Case{-3, 20}, Case{-25, 40}, Case{0, 0}}) {
    TestView* view = shownView({c.left, 100});
    canvas->growToFit();
    EXPECT_EQ(view->bitmap()->position(), Point(c.left + c.shift, 100)) << c.left;
    canvas->visibleStore().removePart(*view);
    delete view;
  }
}

TEST_F(CanvasTest, GrowToFitGrowsAgainstTheEdgesAfterTheShift) {
  openSet();
  canvas->setSize({800, 600});
  ASSERT_EQ(canvas->size().width, 800);
  shownView({-3, 100});
  shownView({1000 - 32, 100});  // the disk picture is 32 wide: it reaches 1000
  ITrace::Capture trace;
  canvas->growToFit();
  EXPECT_EQ(canvas->size().width, 1020);
  EXPECT_TRUE(trace.contains(" Increasing canvas size by (220, 0)"));
  EXPECT_TRUE(trace.contains(" -- Moving network by (20, 0)"));
  trace.clear();
  canvas->growToFit();  // nothing beyond the edges now: no change, the trace line all the same
  EXPECT_EQ(canvas->size().width, 1020);
  EXPECT_TRUE(trace.contains(" Increasing canvas size by (0, 0)"));
}

TEST_F(CanvasTest, ResizingTheViewportKeepsTheDrawingOverItsContent) {
  openSet(300, 200);
  shownView({500, 20});
  canvas->growToFit();
  EXPECT_EQ(canvas->size().width, 532);
  canvas->viewPort().resize(250, 200);  // shrinking keeps what is drawn
  QApplication::processEvents();
  EXPECT_EQ(canvas->size().width, 532);
  canvas->viewPort().resize(800, 600);  // enlarging covers the new visible area
  QApplication::processEvents();
  EXPECT_GE(canvas->size().width, canvas->visibleRect().width());
  EXPECT_GE(canvas->size().height, canvas->visibleRect().height());
}

TEST_F(CanvasTest, SelectionSetsTheLabelHostOfAnAdapterSelectedAlone) {
  openSet();
  TestView* adapter = shownView({0, 0}, PT_VAdapter);
  adapter->hostName = "alpha.example";
  TestView* disk = shownView({100, 0});
  TestView* hidden = newView({200, 0});
  canvas->hiddenStore().addBitmap(*hidden);

  canvas->select(adapter);
  EXPECT_EQ(disk->labelAdapter, "alpha.example");
  EXPECT_EQ(hidden->labelAdapter, "alpha.example");
  EXPECT_TRUE(adapter->isSelected());
  canvas->addToSelection(disk);
  EXPECT_EQ(disk->labelAdapter, "");
  EXPECT_EQ(canvas->selection().count(), 2);
  canvas->deselect(disk);
  EXPECT_EQ(disk->labelAdapter, "alpha.example");
  EXPECT_FALSE(disk->isSelected());
  canvas->select(disk);
  EXPECT_EQ(adapter->labelAdapter, "");
  EXPECT_FALSE(adapter->isSelected());
  canvas->select(nullptr);
  EXPECT_EQ(canvas->selection().count(), 0);
  EXPECT_FALSE(disk->isSelected());
}

TEST_F(CanvasTest, ChangingTheToolClearsTheSelectionKeepingItOtherwise) {
  openSet();
  TestView* view = shownView({0, 0});
  canvas->select(view);
  canvas->setToolMode(TM_Select);
  EXPECT_EQ(canvas->selection().count(), 1);
  canvas->setToolMode(TM_Connect);
  EXPECT_EQ(canvas->selection().count(), 0);
}

TEST_F(CanvasTest, HitWhereTwoViewsOverlapFindsThePaintedLast) {
  openSet();
  TestView* first = shownView({100, 100});
  TestView* second = shownView({110, 110});
  EXPECT_EQ(canvas->partAt({120, 120}), second);
  EXPECT_EQ(canvas->partAt({105, 105}), first);
  second->sendToBack({120, 120});
  EXPECT_EQ(canvas->partAt({120, 120}), first);
  EXPECT_EQ(canvas->selection().partType(), PT_VGroup);
  canvas->selection().bringToFront({120, 120});  // the part under the point: first
  second->bringToFront({0, 0});
  EXPECT_EQ(canvas->partAt({120, 120}), second);
  EXPECT_EQ(canvas->partAt({5, 5}), nullptr);
}

TEST_F(CanvasTest, TextsLieOverDevicesAndGridLinesAreNeverFound) {
  openSet();
  canvas->setShowGrid(1);
  shownView({100, 100});
  GText text("note", {105, 105});
  canvas->textGraphic().addAsLast(text);
  EXPECT_EQ(canvas->graphicAt({107, 107}), &text);
  EXPECT_EQ(canvas->graphicAt({40, 40}), nullptr);  // on grid lines only
  canvas->textGraphic().remove(text);
}

TEST_F(CanvasTest, NamesOfVisibleAndHiddenNetworks) {
  openSet();
  shownView({0, 0});
  EXPECT_EQ(canvas->visibleNetworkNames(), StringColl{"<Default>"});
  EXPECT_TRUE(canvas->hiddenNetworkNames().empty());
  canvas->hideNetwork(*canvas->managementSet().network("<Default>"));
  EXPECT_TRUE(canvas->visibleNetworkNames().empty());
  EXPECT_EQ(canvas->hiddenNetworkNames(), StringColl{"<Default>"});
  EXPECT_TRUE(canvas->bitmapGraphic().isEmpty());
  EXPECT_EQ(canvas->hiddenStore().bitmaps().size(), 1u);
}

TEST_F(CanvasTest, NewThenCloseLeavesNoViewAndNoGraphic) {
  openSet();
  TestView* a = shownView({0, 0});
  shownView({100, 0});
  canvas->hiddenStore().addBitmap(*newView({200, 0}));
  canvas->select(a);
  ASSERT_EQ(canvas->bitmapGraphic().numberOfElements(), 2u);
  canvas->close(false);
  for (const VNetwork* store :
       {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
    EXPECT_TRUE(store->isEmpty());
  }
  for (GraphicList* layer :
       {&canvas->bitmapGraphic(), &canvas->connectionGraphic(), &canvas->enclosureGraphic(),
        &canvas->textGraphic(), &canvas->boxGraphic(), &canvas->markGraphic()}) {
    EXPECT_TRUE(layer->isEmpty());
  }
  EXPECT_EQ(canvas->selection().count(), 0);
  EXPECT_FALSE(canvas->managementSet().isOpened());
  EXPECT_EQ(canvas->size(), canvas->visibleRect().size());
  EXPECT_EQ(canvasClosing, 0);
  canvas->close(true);  // nothing open: no question, no failure
}

TEST_F(CanvasTest, DecliningTheCloseQuestionKeepsEverything) {
  openSet();
  shownView({0, 0});
  answer = false;
  EXPECT_EQ(raisedText([this] { canvas->close(true); }), "cancel on network close");
  EXPECT_TRUE(canvas->managementSet().isOpened());
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), 1u);
  EXPECT_EQ(raisedText([this] { canvas->newManagementSet(); }), "cancel on network close");
  answer = true;
  canvas->newManagementSet();
  EXPECT_TRUE(canvas->visibleStore().isEmpty());
  EXPECT_EQ(canvas->managementSet().allNetworks().size(), 1u);
}

TEST_F(CanvasTest, DestroyingACanvasWithViewsTearsThemDown) {
  openSet();
  shownView({0, 0});
  canvas->rolledUpStore().addBitmap(*newView({50, 50}));
  canvas.reset();  // checked by the sanitizers: nothing leaks, nothing is used after deletion
  EXPECT_EQ(canvasClosing, 0);
}

}  // namespace
}  // namespace kovra::test
