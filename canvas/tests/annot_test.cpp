// The annotations on the canvas: following a master through drags and drops (and the followers'
// followers), connectors while the master is selected, refused loops, deletion, front and back
// order, and what texts and boxes do on their own.
#include <gtest/gtest.h>

#include <functional>

#include "canvas/gfx/stdcolor.h"
#include "canvas/tests/annotfix.h"
#include "dialogs/testing/modaldriver.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

class Following : public AnnotationFixture {
 protected:
  void SetUp() override {
    AnnotationFixture::SetUp();
    view = shownView({0, 0});
    text = shownText("note", {100, 100});
    box = shownBox(Rect(200, 200, 240, 240));  // on the grid: a layout move snaps
    text->setMaster(view);
    box->setMaster(text);
  }
  bool outlineOn(const AnnotationBase& a) const {
    return canvas->overlay().isShown(OverlayItem::rectangle(a.outline()));
  }

  TestView* view = nullptr;
  Text* text = nullptr;
  Box* box = nullptr;
};

TEST_F(Following, AnnotationsAndTheirFollowersFollowADraggedDeviceView) {
  const Point textAt = text->position();
  const Rect boxAt = box->rect();
  const Rect textBox = text->boundingRect();
  view->beginDrag(false);
  view->dragBy({10, 5});
  view->dragBy({10, 5});
  // Each outline moved once per step and only its last place is on the overlay.
  EXPECT_EQ(text->outline(), textBox.movedBy({20, 10}));
  EXPECT_EQ(box->outline(), boxAt.movedBy({20, 10}));
  EXPECT_TRUE(outlineOn(*text));
  EXPECT_TRUE(outlineOn(*box));
  EXPECT_FALSE(canvas->overlay().isShown(OverlayItem::rectangle(textBox.movedBy({10, 5}))));
  view->translate({20, 10}, 0, true);
  view->release();
  EXPECT_EQ(text->position(), textAt + Point(20, 10));
  EXPECT_EQ(box->rect(), boxAt.movedBy({20, 10}));
  EXPECT_FALSE(text->isFollowing());
  EXPECT_FALSE(box->isFollowing());
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

TEST_F(Following, ADeviceViewMovedByLayoutCarriesItsFollowers) {
  const Point textAt = text->position();
  view->moveCenterTo(view->center() + Point{100, 40}, true, false);
  EXPECT_EQ(text->position(), textAt + Point(100, 40));
  EXPECT_EQ(box->rect(), Rect(300, 240, 340, 280));
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

// Whatever the order of the selection, the follower moves once per step and once at the drop.
TEST_F(Following, ASelectedFollowerOfASelectedMasterMovesOnce) {
  for (bool masterFirst : {true, false}) {
    SCOPED_TRACE(masterFirst);
    const Point textAt = text->position();
    const Rect textBox = text->boundingRect();
    VGroup& selection = canvas->selection();
    selection.deselect(false);
    if (masterFirst) selection.add(view);
    selection.add(text);
    if (!masterFirst) selection.add(view);
    selection.beginDrag(false);
    selection.dragBy({7, 3});
    EXPECT_EQ(text->outline(), textBox.movedBy({7, 3}));
    EXPECT_TRUE(outlineOn(*text));
    selection.translate({7, 3}, 0, true);
    selection.release();
    EXPECT_EQ(text->position(), textAt + Point(7, 3));
    EXPECT_TRUE(canvas->overlay().isEmpty());
  }
}

TEST_F(Following, ConnectorsShowWhileTheMasterIsSelected) {
  VGroup& selection = canvas->selection();
  selection.add(view);
  ASSERT_TRUE(text->isConnectorShown());
  ASSERT_NE(text->connector(), nullptr);
  EXPECT_EQ(text->connector()->startingPoint(), view->anchorPoint());
  EXPECT_EQ(text->connector()->endingPoint(), text->center());
  EXPECT_EQ(text->connector()->bundle().penColor, standardColor(5));
  EXPECT_TRUE(box->isConnectorShown());  // the whole chain shows its connectors
  EXPECT_EQ(box->connector()->startingPoint(), text->center());
  EXPECT_EQ(canvas->markGraphic().boundingRect(canvas->graphicContext()).isNull(), false);

  // Moving the selected master keeps the connectors on both ends.
  selection.beginDrag(false);
  selection.translate({0, 30}, 0, true);
  selection.release();
  EXPECT_EQ(text->connector()->startingPoint(), view->anchorPoint());
  EXPECT_EQ(text->connector()->endingPoint(), text->center());

  // A selected annotation loses its connector with its master, its followers keep theirs.
  selection.add(text);
  selection.remove(view);
  EXPECT_FALSE(text->isConnectorShown());
  EXPECT_TRUE(box->isConnectorShown());
  selection.remove(text);
  EXPECT_FALSE(box->isConnectorShown());
  EXPECT_EQ(box->connector(), nullptr);
}

TEST_F(Following, SettingTheSameMasterChangesNothing) {
  canvas->selection().add(view);
  text->setMaster(view);
  EXPECT_TRUE(text->isConnectorShown());
  EXPECT_EQ(view->associations(), AnnotationColl{text});
}

TEST_F(Following, AMasterThatFollowsTheAnnotationIsRefusedWithTheMessage) {
  ModalDriver driver;
  const std::string message = resourceText(14101) + resourceText(14102);
  struct Case {
    const char* name;
    std::function<void()> attach;
  };
  const Case cases[] = {
      {"directly", [&] { text->setMaster(box); }},
      {"through a chain",
       [&] {
         Text* third = shownText("third", {300, 10});
         third->setMaster(box);
         text->setMaster(third);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = driver.opened().size();
    c.attach();
    ASSERT_EQ(driver.opened().size(), before + 1);
    EXPECT_EQ(driver.opened().back().title, resourceText(14100));
    EXPECT_EQ(driver.opened().back().text, message);
    EXPECT_EQ(text->master(), view);
  }
  // A device view is never part of a loop.
  box->setMaster(view);
  EXPECT_EQ(box->master(), view);
}

TEST_F(Following, DeletingAMasterLeavesItsFollowersWithoutOne) {
  delete box;
  EXPECT_TRUE(text->associations().empty());
  Box* other = shownBox(Rect(10, 200, 20, 210));
  other->setMaster(text);
  delete text;
  EXPECT_EQ(other->master(), nullptr);
  EXPECT_TRUE(view->associations().empty());
  EXPECT_EQ(canvas->visibleStore().annotations(), PartCollection{other});
  other->setMaster(view);
  canvas->visibleStore().removePart(*view);  // the test view does not leave its store itself
  delete view;
  view = nullptr;
  EXPECT_EQ(other->master(), nullptr);
}

TEST_F(Following, FrontAndBackMoveTheGraphicsAndTheStoreOrder) {
  auto layerIndex = [this](const part& p) {
    const auto& items = canvas->textGraphic().elements();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (p.ownsGraphic(*items[i])) return static_cast<int>(i);
    }
    return -1;
  };
  Text* second = shownText("second", {100, 140});
  ASSERT_EQ(layerIndex(*second), 1);
  text->bringToFront({});
  EXPECT_EQ(layerIndex(*second), 0);
  EXPECT_EQ(canvas->visibleStore().annotations().back(), text);
  text->sendToBack({});
  EXPECT_EQ(layerIndex(*second), 1);
  EXPECT_EQ(canvas->visibleStore().annotations().front(), text);
  // Showing a shown one and hiding a hidden one do nothing.
  text->show({50, 50});
  EXPECT_EQ(canvas->textGraphic().numberOfElements(), 2u);
  text->hide();
  text->hide();
  EXPECT_EQ(canvas->textGraphic().numberOfElements(), 1u);
  EXPECT_EQ(canvas->partAt(second->center()), second);
}

TEST_F(Following, PortOperationsAreNotImplemented) {
  part& p = *text;
  const std::function<void()> calls[] = {
      [&] { p.ports(); },
      [&] { p.availablePorts(); },
      [&] { p.availablePorts(1); },
      [&] { p.portLabel(1); },
      [&] { p.shortPortLabel(1); },
      [&] { p.connectablePorts(*view, 1); },
      [&] { p.connectTo(1, *view, 1); },
      [&] { p.connectionDevice(1); },
      [&] { p.connectionPort(1); },
  };
  for (const auto& call : calls) EXPECT_EQ(raisedText(call), "not implemented");
  EXPECT_FALSE(p.isConnectable());
}

using TextAnnotation = AnnotationFixture;

TEST_F(TextAnnotation, IsPlacedAboveTheClickAndSnapsToTheGrid) {
  struct Case {
    Point click;
    bool snap;
    Point expected;
  };
  const Case cases[] = {
      {{100, 200}, false, {100, 189}},
      {{100, 200}, true, {100, 180}},
      {{-15, 18}, true, {0, 0}},  // (-15 + 10) / 20 truncates to 0
  };
  for (const Case& c : cases) {
    Text text("t", c.click, *canvas, c.snap, Text::Entry::none);
    EXPECT_EQ(text.position(), c.expected) << c.click.asString() << " " << c.snap;
  }
}

TEST_F(TextAnnotation, SetTextNotifiesOnlyAChange) {
  Text* text = shownText("same", {10, 10});
  EXPECT_EQ(countNotifications(*text, Text::textId, [&] { text->setText("same"); }), 0);
  EXPECT_EQ(countNotifications(*text, Text::textId, [&] { text->setText("other"); }), 1);
  EXPECT_EQ(text->text(), "other");
}

TEST_F(TextAnnotation, SelectionChangesTheBackground) {
  Text* text = shownText("t", {10, 10});
  text->select(true);
  EXPECT_EQ(text->textGraphic().bundle().backColor, standardColor(15));
  text->deselect(true);
  EXPECT_EQ(text->textGraphic().bundle().backColor, canvas->backgroundColor());
  EXPECT_EQ(text->textGraphic().bundle().penColor, standardColor(7));
}

using BoxAnnotation = AnnotationFixture;

TEST_F(BoxAnnotation, ANewBoxIsOneByOne) {
  for (bool snap : {false, true}) {
    Box box({40, 60}, *canvas, snap);
    EXPECT_EQ(box.rect(), Rect(40, 60, 41, 61)) << snap;
    EXPECT_EQ(box.fillColor(), standardColor(0));
    EXPECT_EQ(box.handle(), Box::kIdle);
  }
}

// Snapping can close one side of a box; it opens to 1 again and the other side stays.
TEST_F(BoxAnnotation, SnappingKeepsEverySideAtLeastOne) {
  struct Case {
    Rect start;
    Rect snapped;
  };
  const Case cases[] = {
      {{100, 100, 105, 160}, {100, 100, 101, 160}},
      {{100, 100, 160, 104}, {100, 100, 160, 101}},
      {{100, 100, 104, 104}, {100, 100, 101, 101}},
      {{95, 95, 151, 172}, {100, 100, 160, 180}},
  };
  for (const Case& c : cases) {
    Box* box = shownBox(c.start);
    box->snapToGrid();
    EXPECT_EQ(box->rect(), c.snapped) << c.start.asString();
    delete box;
  }
}

TEST_F(BoxAnnotation, APressNearACornerResizesElsewhereMoves) {
  struct Case {
    Rect start;
    Point press;
    int handle;
    Point drag;
    Rect result;
  };
  const Case cases[] = {
      {{100, 100, 200, 150}, {110, 110}, 1, {20, 20}, {120, 120, 200, 150}},
      {{100, 100, 200, 150}, {111, 110}, 0, {20, 20}, {120, 120, 220, 170}},
      {{100, 100, 200, 150}, {195, 145}, 3, {-5, 10}, {100, 100, 195, 160}},
      {{100, 100, 200, 150}, {101, 149}, 2, {0, -10}, {100, 100, 200, 140}},
      {{100, 100, 200, 150}, {199, 101}, 4, {6, 1}, {100, 101, 206, 150}},
      // Past the fixed corner the rectangle comes out the right way round.
      {{100, 100, 200, 150}, {100, 100}, 1, {150, 100}, {200, 150, 250, 200}},
      // Two corners near enough: the lower-numbered one is grabbed.
      {{50, 50, 60, 60}, {59, 59}, 1, {-10, 0}, {40, 50, 60, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press.asString());
    Box* box = shownBox(c.start);
    ASSERT_EQ(box->rect(), c.start);
    press(c.press);
    EXPECT_EQ(box->handle(), c.handle);
    moveTo(c.press + c.drag);
    EXPECT_EQ(box->outline(), c.result);
    releaseAt(c.press + c.drag);
    EXPECT_EQ(box->rect(), c.result);
    EXPECT_EQ(box->handle(), Box::kIdle);
    EXPECT_TRUE(canvas->overlay().isEmpty());
    delete box;
  }
}

TEST_F(BoxAnnotation, AResizedBoxDoesNotCarryItsFollowers) {
  Box* box = shownBox(Rect(100, 100, 200, 150));
  Text* text = shownText("t", {300, 300});
  text->setMaster(box);
  mouseDrag({199, 149}, {229, 179});
  EXPECT_EQ(box->rect(), Rect(100, 100, 230, 180));
  EXPECT_EQ(text->position(), Point(300, 300));
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

TEST_F(BoxAnnotation, ColoursGoByNameAndUnknownOnesGiveColourZero) {
  const std::vector<std::string> names = Box::colorNames();
  ASSERT_EQ(names.size(), 16u);
  EXPECT_EQ(names.front(), resourceText(14103));
  EXPECT_EQ(names.back(), resourceText(14118));
  EXPECT_EQ(Box::colorForName(resourceText(14108)), standardColor(5));
  EXPECT_EQ(Box::colorForName(""), standardColor(0));
  EXPECT_EQ(Box::nameForColor(Color{1, 2, 3}), resourceText(14103));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Box::nameForColor(standardColor(k)), names[k]);

  Box* box = shownBox(Rect(0, 0, 10, 10));
  box->setColor(names[3]);
  EXPECT_EQ(box->fillColor(), standardColor(3));
  EXPECT_EQ(box->color(), names[3]);
  EXPECT_EQ(countNotifications(*static_cast<BoxPropertiesInterface*>(box), Box::readyId,
                               [&] { box->setColor(names[3]); }),
            0);
  box->setColor("no such colour");
  EXPECT_EQ(box->fillColor(), standardColor(0));
}

TEST_F(BoxAnnotation, SelectionDrawsAFrameAroundTheBox) {
  Box* box = shownBox(Rect(20, 20, 60, 50));
  box->select(true);
  box->select(true);
  ASSERT_TRUE(box->hasSelectionMarks());
  EXPECT_EQ(box->boundingRect(), Rect(17, 17, 64, 54));  // the frame 3 outside, one pixel wide
  EXPECT_EQ(canvas->partAt({40, 35}), box);
  box->deselect(true);
  EXPECT_FALSE(box->hasSelectionMarks());
  EXPECT_EQ(box->boundingRect(), Rect(20, 20, 60, 50));
}

}  // namespace
}  // namespace kovra::test
