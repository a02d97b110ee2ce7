// The device view base: its graphics, snapping, label lines, drag feedback, stacking, rolling up,
// and how it looks when painted over the grid.
#include "canvas/device/vdevice.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "canvas/base/drawarea.h"
#include "canvas/tests/canvastest.h"

namespace kovra::test {
namespace {

using VDeviceTest = CanvasFixture;

// The parts owning the device layer's elements, back to front.
PartCollection paintingOrder(Canvas& canvas) {
  PartCollection order;
  for (Graphic* g : canvas.bitmapGraphic().elements()) {
    order.push_back(canvas.visibleStore().partOwning(*g));
  }
  return order;
}

TEST_F(VDeviceTest, NewViewIsHiddenWithItsBitmapAsGraphic101) {
  openSet();
  TestView* view = newView({100, 0});
  EXPECT_TRUE(view->isHidden());
  EXPECT_EQ(view->bitmap()->id(), 101);
  EXPECT_EQ(view->bitmap()->transparentColor(), kTransparentKey);
  EXPECT_EQ(view->labelLine(1).id(), 102);
  EXPECT_EQ(view->labelLine(7).id(), 108);
  // The picture is 32 wide and 40 high: centre truncated toward zero.
  EXPECT_EQ(view->center(), Point(116, 20));
  EXPECT_EQ(view->anchorPoint(), view->center());
  delete view;
  EXPECT_TRUE(canvas->bitmapGraphic().isEmpty());
}

TEST_F(VDeviceTest, SetBitmapKeepsNonEmptyLabelsThenTheBitmap) {
  openSet();
  TestView* view = shownView({0, 0});
  view->setLabelText(2, "two");
  view->setLabelText(5, "five");
  const std::vector<Graphic*> expected{&view->labelLine(2), &view->labelLine(5),
                                       const_cast<GBitmap*>(view->bitmap())};
  EXPECT_EQ(view->graphics().elements(), expected);
  EXPECT_FALSE(view->setBitmap(view->currentBitmapId()));
  EXPECT_TRUE(view->setBitmap(9004));
  EXPECT_EQ(view->graphics().numberOfElements(), 3u);
  EXPECT_EQ(view->graphics().elementAt(2), view->bitmap());
  EXPECT_EQ(view->bitmap()->position(), Point(0, 0));  // the new bitmap keeps the place
}

TEST_F(VDeviceTest, SnapsItsCentreToTheGrid) {
  openSet();
  struct Case {
    Point centre;
    Point snapped;
  };
  const Case cases[] = {{{29, 30}, {20, 40}},
                        {{-15, -25}, {0, 0}},
                        {{-35, 10}, {-20, 20}},
                        {{9, -10}, {0, 0}},
                        {{40, 60}, {40, 60}}};
  for (const Case& c : cases) {
    TestView* view = shownView({0, 0});
    view->moveCenterTo(c.centre, false, false);
    ASSERT_EQ(view->center(), c.centre);
    view->snapToGrid();
    EXPECT_EQ(view->center(), c.snapped) << c.centre.asString();
    canvas->visibleStore().removePart(*view);
    delete view;
  }
}

TEST_F(VDeviceTest, LabelLinesStandFifteenPixelsApartUnderTheBitmap) {
  openSet();
  TestView* view = shownView({100, 100});
  for (int k = 1; k <= 7; ++k) view->setLabelText(k, std::string(static_cast<std::size_t>(k), 'x'));
  view->placeLabels();
  const Rect b = view->bitmap()->boundingRect(canvas->graphicContext());
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(view->labelLine(k).boundingRect(canvas->graphicContext()).center(),
              Point((b.minX() + b.maxX()) / 2, b.maxY() + 15 * k))
        << k;
  }
  // Moving the view moves its labels along.
  view->translate({-300, 7}, 0, true);
  EXPECT_EQ(view->labelLine(3).boundingRect(canvas->graphicContext()).center(),
            Point((b.minX() + b.maxX()) / 2 - 300, b.maxY() + 45 + 7));
}

TEST_F(VDeviceTest, BringToFrontAndSendToBackKeepStoreOrderEqualToPaintingOrder) {
  openSet();
  TestView* a = shownView({0, 0});
  TestView* b = shownView({10, 10});
  TestView* c = shownView({20, 20});
  struct Step {
    TestView* view;
    bool front;
    PartCollection expected;
  };
  const Step steps[] = {
      {a, true, {b, c, a}}, {c, false, {c, b, a}}, {b, true, {c, a, b}}, {b, false, {b, c, a}}};
  for (const Step& s : steps) {
    if (s.front) {
      s.view->bringToFront({0, 0});
    } else {
      s.view->sendToBack({0, 0});
    }
    EXPECT_EQ(canvas->visibleStore().bitmaps(), s.expected);
    EXPECT_EQ(paintingOrder(*canvas), s.expected);
  }
}

TEST_F(VDeviceTest, StackingLeavesAViewOfAHiddenNetworkOffTheDrawing) {
  openSet();
  TestView* view = newView({0, 0});
  canvas->hiddenStore().addBitmap(*view);
  view->bringToFront({0, 0});
  view->sendToBack({0, 0});
  EXPECT_TRUE(canvas->bitmapGraphic().isEmpty());
  EXPECT_TRUE(canvas->visibleStore().isEmpty());
  EXPECT_EQ(canvas->hiddenStore().bitmaps().size(), 1u);
}

TEST_F(VDeviceTest, SelectedLookSurvivesAMove) {
  openSet();
  TestView* view = shownView({0, 0});
  view->setLabelText(1, "label");
  view->select(true);
  EXPECT_EQ(view->currentBitmapId(), 9000);
  view->translate({40, 0}, 0, true);
  EXPECT_TRUE(view->isSelected());
  EXPECT_EQ(view->currentBitmapId(), 9000);
  EXPECT_EQ(view->labelLine(1).bundle().backColor, paletteColor(15));
  view->deselect(true);
  EXPECT_EQ(view->currentBitmapId(), 9001);
  EXPECT_EQ(view->labelLine(7).bundle().backColor, canvas->backgroundColor());
}

TEST_F(VDeviceTest, DragFeedbackLeavesNothingBehind) {
  openSet();
  TestView* view = shownView({0, 0});
  Overlay& overlay = canvas->overlay();
  ASSERT_TRUE(view->beginDragAt({5, 5}, false));
  EXPECT_TRUE(overlay.isEmpty());  // the outline is not drawn before the first step
  view->dragBy({10, 0});
  view->dragBy({10, 5});
  ASSERT_EQ(overlay.items().size(), 1u);
  EXPECT_EQ(overlay.items()[0], OverlayItem::rectangle(Rect(20, 5, 52, 45)));
  EXPECT_EQ(view->bitmap()->position(), Point(0, 0));  // the view itself waits for the drop
  view->release();
  EXPECT_TRUE(overlay.isEmpty());

  view->beginDrag(false);
  view->dragBy({20, 20});
  view->translate({20, 20}, 0, true);  // the drop
  EXPECT_TRUE(overlay.isEmpty());
  EXPECT_EQ(view->bitmap()->position(), Point(20, 20));
}

TEST_F(VDeviceTest, DeletingASelectedViewTakesItOutOfTheSelection) {
  openSet();
  TestView* view = shownView({0, 0});
  TestView* other = shownView({50, 0});
  canvas->select(view);
  canvas->addToSelection(other);
  canvas->visibleStore().removePart(*view);
  delete view;
  EXPECT_EQ(canvas->selection().selectedParts(), PartCollection{other});
}

TEST_F(VDeviceTest, UnrollingReturnsToTheStoreOfItsNetwork) {
  openSet();
  TestView* shown = shownView({0, 0});
  TestView* other = shownView({100, 0});
  shown->setRolledUp(true);
  EXPECT_TRUE(shown->isHidden());
  EXPECT_EQ(canvas->rolledUpStore().bitmaps(), PartCollection{shown});
  EXPECT_EQ(canvas->visibleStore().bitmaps(), PartCollection{other});
  shown->setRolledUp(false);
  EXPECT_FALSE(shown->isHidden());
  EXPECT_EQ(canvas->visibleStore().bitmaps(), (PartCollection{other, shown}));

  // With the network hidden, the view goes to the hidden store and stays off the drawing.
  shown->setRolledUp(true);
  canvas->hideNetwork(*canvas->managementSet().network("<Default>"));
  shown->setRolledUp(false);
  EXPECT_TRUE(shown->isHidden());
  EXPECT_EQ(canvas->hiddenStore().bitmaps(), (PartCollection{other, shown}));
  EXPECT_TRUE(canvas->bitmapGraphic().isEmpty());
}

TEST_F(VDeviceTest, PaintedOverTheGridShowsItsPixelsAndTheGridThroughTheKeyColour) {
  openSet(200, 200);
  canvas->setShowGrid(1);
  // Top left on a grid crossing: the picture's corner pixel has the key colour.
  TestView* view = shownView({40, 40});
  const QImage& picture = canvas->pictures().image(view->currentBitmapId());
  ASSERT_EQ(picture.pixelColor(0, 0), QColor(0, 255, 255));
  QImage image(120, 120, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    canvas->drawingArea().paintArea(painter, Rect(0, 0, 120, 120));
  }
  const QColor grid = toQColor(paletteColor(15));
  const QColor background = toQColor(paletteColor(0));
  EXPECT_EQ(image.pixelColor(40, 40), grid);
  EXPECT_EQ(image.pixelColor(41, 41), background);
  int pictureShown = 0;
  int gridShown = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor drawn = image.pixelColor(40 + x, 40 + y);
      if (picture.pixelColor(x, y) != QColor(0, 255, 255)) {
        EXPECT_EQ(drawn, picture.pixelColor(x, y)) << x << "," << y;
        ++pictureShown;
      } else if ((40 + x) % 20 == 0 || (40 + y) % 20 == 0) {
        EXPECT_EQ(drawn, grid) << x << "," << y;
        ++gridShown;
      } else {
        EXPECT_EQ(drawn, background) << x << "," << y;
      }
    }
  }
  EXPECT_GT(pictureShown, 200);
  EXPECT_GT(gridShown, 10);
}

}  // namespace
}  // namespace kovra::test
