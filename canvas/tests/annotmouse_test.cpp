// Annotations moved and attached with the mouse through the drawing area: a box carries the
// annotations that follow it, a lone box grabbed near a corner is resized, several selected parts
// move together wherever they are grabbed, and an annotation's own menu attaches it to the part
// clicked next.
#include <gtest/gtest.h>

#include <vector>

#include "canvas/tests/annotfix.h"
#include "dialogs/testing/modaldriver.h"
#include "platform/restext.h"

namespace kovra::test {
namespace {

class AnnotationMouse : public AnnotationFixture {
 protected:
  void SetUp() override {
    AnnotationFixture::SetUp();
    canvas->setMenuHandler([this](const PopupMenu& menu) {
      menus.push_back(menu);
      return menuChoice;
    });
    canvas->setMessageHandler([this](int title, const std::string&) { messages.push_back(title); });
  }
  // The selection holds exactly these parts.
  void selectByMouse(const std::vector<part*>& parts, const std::vector<Point>& at) {
    clickAt({390, 290});  // empty drawing: nothing selected
    for (std::size_t i = 0; i < parts.size(); ++i)
      clickAt(at[i], Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(canvas->selection().selectedParts(), PartCollection(parts.begin(), parts.end()));
  }

  int menuChoice = 0;
  std::vector<PopupMenu> menus;
  std::vector<int> messages;
  ModalDriver boxes;  // the refusal of a loop is a message box of its own
};

TEST_F(AnnotationMouse, ABoxDraggedByItsMiddleCarriesItsFollowersAndTheirs) {
  Box* box = shownBox(Rect(100, 100, 200, 150));
  Text* text = shownText("note", {250, 200});
  Box* far = shownBox(Rect(20, 200, 60, 240));
  text->setMaster(box);
  far->setMaster(text);
  const Point textAt = text->position();
  mouseDrag({150, 125}, {190, 145});
  EXPECT_EQ(box->rect(), Rect(140, 120, 240, 170));
  EXPECT_EQ(text->position(), textAt + Point(40, 20));
  EXPECT_EQ(far->rect(), Rect(60, 220, 100, 260));
  for (const AnnotationBase* a : std::vector<const AnnotationBase*>{box, text, far}) {
    EXPECT_FALSE(a->isFollowing());
  }
  EXPECT_EQ(box->handle(), Box::kIdle);
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_EQ(canvas->toolMode(), TM_Select);
}

TEST_F(AnnotationMouse, TheFollowersOutlinesMoveWithTheBoxWhileItIsDragged) {
  Box* box = shownBox(Rect(100, 100, 200, 150));
  Text* text = shownText("note", {250, 200});
  text->setMaster(box);
  const Rect textBox = text->boundingRect();
  press({150, 125});
  moveTo({170, 135});
  EXPECT_EQ(box->outline(), Rect(120, 110, 220, 160));
  EXPECT_EQ(text->outline(), textBox.movedBy({20, 10}));
  EXPECT_TRUE(canvas->overlay().isShown(OverlayItem::rectangle(text->outline())));
  releaseAt({152, 126});  // back near the start: nothing moves
  EXPECT_EQ(box->rect(), Rect(100, 100, 200, 150));
  EXPECT_EQ(text->boundingRect(), textBox);
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

TEST_F(AnnotationMouse, SeveralSelectedPartsMoveWholeEvenWhenGrabbedAtABoxCorner) {
  Box* box = shownBox(Rect(100, 100, 200, 150));
  TestView* view = shownView({300, 40});
  const Point viewAt = view->center();
  selectByMouse({box, view}, {{150, 125}, viewAt});
  mouseDrag({199, 149}, {229, 169});  // within reach of the box's corner 3
  EXPECT_EQ(box->rect(), Rect(130, 120, 230, 170));
  EXPECT_EQ(view->center(), viewAt + Point(30, 20));
  EXPECT_EQ(box->handle(), Box::kIdle);
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

TEST_F(AnnotationMouse, ADeviceViewDraggedWithTheMouseCarriesItsAnnotations) {
  TestView* view = shownView({40, 40});
  Box* box = shownBox(Rect(200, 100, 260, 140));
  box->setMaster(view);
  const Point at = view->center();
  mouseDrag(at, at + Point{60, 80});
  EXPECT_EQ(view->center(), at + Point(60, 80));
  EXPECT_EQ(box->rect(), Rect(260, 180, 320, 220));
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

// A follower selected with its master moves with the drag once, whichever was selected first.
TEST_F(AnnotationMouse, ASelectedFollowerOfASelectedMasterMovesOnce) {
  TestView* view = shownView({40, 40});
  Text* text = shownText("note", {250, 200});
  text->setMaster(view);
  for (bool masterFirst : {true, false}) {
    SCOPED_TRACE(masterFirst ? "master first" : "follower first");
    const Point viewAt = view->center();
    const Point textAt = text->position();
    const Point textMiddle = text->boundingRect().center();
    if (masterFirst) {
      selectByMouse({view, text}, {viewAt, textMiddle});
    } else {
      selectByMouse({text, view}, {textMiddle, viewAt});
    }
    mouseDrag(viewAt, viewAt + Point{30, 20});
    EXPECT_EQ(view->center(), viewAt + Point(30, 20));
    EXPECT_EQ(text->position(), textAt + Point(30, 20));
    EXPECT_FALSE(text->isFollowing());
    EXPECT_TRUE(canvas->overlay().isEmpty());
  }
}

TEST_F(AnnotationMouse, AnAnnotationsOwnMenuAttachesItToThePartClickedNext) {
  TestView* view = shownView({40, 40});
  Text* text = shownText("note", {250, 200});
  const Point onText = text->boundingRect().center();
  menuChoice = 735;
  clickAt(onText, Qt::RightButton);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].windowId, 703);
  std::vector<int> ids;
  for (const PopupMenuItem& item : menus[0].items) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<int>{720, 735, 740}));
  EXPECT_EQ(canvas->toolMode(), TM_Attach);
  EXPECT_EQ(canvas->statusText(), resourceText(14158));
  clickAt(view->center());
  EXPECT_EQ(text->master(), view);
  EXPECT_EQ(canvas->toolMode(), TM_Select);
  EXPECT_TRUE(boxes.opened().empty());
  // The attached text now goes where the view is dragged.
  const Point textAt = text->position();
  mouseDrag(view->center(), view->center() + Point{40, 40});
  EXPECT_EQ(text->position(), textAt + Point(40, 40));
}

TEST_F(AnnotationMouse, AttachingASelectionToOneOfItsBoxesAttachesTheOthers) {
  Box* box = shownBox(Rect(100, 100, 200, 150));
  Text* text = shownText("note", {250, 200});
  const Point onText = text->boundingRect().center();
  selectByMouse({text, box}, {onText, {150, 125}});
  menuChoice = 735;
  clickAt(onText, Qt::RightButton);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].windowId, 703);
  ASSERT_EQ(canvas->toolMode(), TM_Attach);
  clickAt({150, 125});
  EXPECT_TRUE(boxes.opened().empty()) << "refused as a loop: " << boxes.opened().front().text;
  EXPECT_EQ(text->master(), box);
  EXPECT_EQ(box->master(), nullptr);
  // Clicking the empty drawing in the same way sets them free again.
  clickAt(onText, Qt::RightButton);
  clickAt({390, 290});
  EXPECT_EQ(text->master(), nullptr);
  EXPECT_TRUE(boxes.opened().empty());
}

}  // namespace
}  // namespace kovra::test
