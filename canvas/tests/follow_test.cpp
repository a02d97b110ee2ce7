// What a device view tells the cable views that end at it and the annotations that follow it when
// it moves, is dragged, is selected and goes away.
#include <gtest/gtest.h>

#include "canvas/tests/canvastest.h"
#include "canvas/tests/fakes.h"

namespace kovra::test {
namespace {

class FollowTest : public CanvasFixture {
 protected:
  void SetUp() override {
    openSet();
    view = shownView({0, 0});
    view->connections().push_back(&cable);
    note.setMaster(view);
    note.calls.clear();
  }
  // The fakes go before the canvas does: the view must let go of them first.
  void TearDown() override {
    if (!view) return;
    view->connections().clear();
    note.setMaster(nullptr);
  }

  using Calls = std::vector<std::string>;
  TestView* view = nullptr;
  FakeConnection cable;
  FakeAnnotation note;
};

TEST_F(FollowTest, TranslateFinishesTheCableEndAndMovesTheAnnotation) {
  view->translate({5, -5}, 7, false);
  EXPECT_EQ(cable.calls, Calls{"endMoved 1"});
  EXPECT_EQ(note.calls, Calls{"followMasterMove (5, -5) 7 1"});
  cable.calls.clear();
  view->translate({0, 0}, 0, false);  // even a move by nothing tells them
  EXPECT_EQ(cable.calls, Calls{"endMoved 1"});
}

TEST_F(FollowTest, MoveCenterToEndsTheCableAndHandsOnTheMovement) {
  view->moveCenterTo({116, 20}, true, false);  // the centre was (16, 20)
  EXPECT_EQ(cable.calls, (Calls{"dragEnd 0", "endMoved 0"}));
  EXPECT_EQ(note.calls, (Calls{"followMaster 1", "followMasterMove (100, 0) 1 1"}));
}

TEST_F(FollowTest, DragStepsReachTheCableAndTheAnnotation) {
  view->beginDrag(false);
  view->dragBy({3, 4});
  view->release();
  EXPECT_EQ(cable.calls, (Calls{"dragEnd 0", "dragEndBy (3, 4)", "release"}));
  EXPECT_EQ(note.calls, (Calls{"followMaster 0", "followMasterDrag (3, 4)", "release"}));
}

TEST_F(FollowTest, ARolledUpViewStillTellsButDrawsNothing) {
  view->setRolledUp(true);
  canvas->overlay().clear();
  view->snapToGrid();
  EXPECT_TRUE(cable.calls.empty());  // a rolled-up view does not snap
  view->beginDrag(true);
  view->dragBy({1, 1});
  EXPECT_EQ(cable.calls, (Calls{"dragEnd 1", "dragEndBy (1, 1)"}));
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

TEST_F(FollowTest, SelectionIsPassedToTheAnnotation) {
  view->select(false);
  view->deselect(true);
  EXPECT_EQ(note.calls, (Calls{"masterSelected 0", "masterDeselected 1"}));
}

TEST_F(FollowTest, ADeletedViewSetsItsAnnotationsFree) {
  canvas->visibleStore().removePart(*view);
  view->connections().clear();
  delete view;
  view = nullptr;
  EXPECT_EQ(note.calls, Calls{"setMaster none"});
  EXPECT_EQ(note.master(), nullptr);
}

}  // namespace
}  // namespace kovra::test
