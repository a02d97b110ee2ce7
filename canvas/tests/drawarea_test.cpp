// The drawing area's mouse events in the order the canvas expects them, and its repainting.
#include "canvas/base/drawarea.h"

#include <gtest/gtest.h>

#include <QTest>

#include "canvas/tests/canvastest.h"

namespace kovra::test {
namespace {

class Recorder : public MouseHandler {
 public:
  bool handleMouseClick(const MouseClickEvent& e) override {
    static const char* const kNames[] = {"down", "up", "click", "doubleClick"};
    std::string text = std::string(kNames[e.action]) + " " + std::to_string(e.button) + " " +
                       e.position.asString();
    if (e.control) text += " control";
    if (e.shift) text += " shift";
    events.push_back(text);
    return true;
  }
  bool handleMouseMove(const MouseMoveEvent& e) override {
    moves.push_back(e.position);
    return false;
  }
  int handlePointerChange() override { return 0; }
  std::vector<std::string> events;
  std::vector<Point> moves;
};

class DrawingAreaTest : public ::testing::Test {
 protected:
  DrawingAreaTest() : area(root, overlay, pictures, context) {
    area.setDrawingSize({200, 100});
    area.setMouseHandler(&recorder);
    area.show();
  }
  QApplication& app = qtApp();  // before any widget
  GraphicList root;
  Overlay overlay;
  PictureSet pictures;
  QtGraphicContext context;
  DrawingArea area;
  Recorder recorder;
};

TEST_F(DrawingAreaTest, ClickGivesDownUpClick) {
  QTest::mouseClick(&area, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 40));
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"down 1 (30, 40) control", "up 1 (30, 40) control",
                                      "click 1 (30, 40) control"}));
  recorder.events.clear();
  QTest::mouseClick(&area, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 6));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 2 (5, 6) shift", "up 2 (5, 6) shift",
                                                       "click 2 (5, 6) shift"}));
}

TEST_F(DrawingAreaTest, DoubleClickComesAfterTheSecondUp) {
  // What the window system delivers: press, release, then the second press as a double click,
  // and its release.
  const QPoint at(10, 10);
  const auto send = [this, at](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, area.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&area, &e);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"down 1 (10, 10)", "up 1 (10, 10)",
                                                       "click 1 (10, 10)", "down 1 (10, 10)",
                                                       "up 1 (10, 10)", "doubleClick 1 (10, 10)"}));
}

TEST_F(DrawingAreaTest, PointerCaptureIsHeldUntilReleased) {
  area.capturePointer(true);
  EXPECT_TRUE(area.hasPointerCapture());
  area.capturePointer(false);
  EXPECT_FALSE(area.hasPointerCapture());
}

TEST_F(DrawingAreaTest, OverlayIsPaintedOverTheGraphics) {
  GRectangle box(Rect(0, 0, 200, 100));
  GraphicBundle filled;
  filled.drawFill = true;
  filled.drawFrame = false;
  filled.fillColor = {0, 200, 0};
  box.setBundle(filled);
  root.addAsLast(box);
  overlay.draw(OverlayItem::line({0, 50}, {199, 50}));
  QImage image(200, 100, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    area.paintArea(painter, Rect(0, 0, 200, 100));
  }
  EXPECT_EQ(image.pixelColor(100, 20), QColor(0, 200, 0));
  const auto feedbackPixels = [&image] {
    int count = 0;
    for (int x = 0; x < 200; ++x) count += image.pixelColor(x, 50) != QColor(0, 200, 0);
    return count;
  };
  EXPECT_GT(feedbackPixels(), 100);  // the feedback line (dashed) lies on top
  overlay.draw(OverlayItem::line({0, 50}, {199, 50}));
  {
    QPainter painter(&image);
    area.paintArea(painter, Rect(0, 0, 200, 100));
  }
  EXPECT_EQ(feedbackPixels(), 0);
}

}  // namespace
}  // namespace kovra::test
