#pragma once
// What the annotation tests share: texts and boxes placed on the canvas of the fixture.

#include <QTest>

#include "canvas/annot/box.h"
#include "canvas/tests/canvastest.h"
#include "canvas/annot/text.h"

namespace kovra::test {

class AnnotationFixture : public CanvasFixture {
 protected:
  void SetUp() override { openSet(400, 300); }

  // A text with its box's top-left corner at the point, shown in the visible store.
  Text* shownText(const std::string& text, Point topLeft) {
    auto* t = new Text(text, {topLeft.x, topLeft.y + 11}, *canvas, false, Text::Entry::none);
    canvas->visibleStore().addAnnotationShown(*t);
    return t;
  }
  // A box spanning the rectangle, drawn as the box tool draws one, shown in the visible store.
  Box* shownBox(const Rect& r) {
    const Point start = r.maxPoint() - Point{1, 1};
    auto* b = new Box(start, *canvas, false);
    b->beginDragAt(start, false);  // grabs corner 1 of the new 1-by-1 box
    b->translate(r.minPoint() - start, 0, false);
    canvas->visibleStore().addAnnotationShown(*b);
    return b;
  }

  // A drag with the left button through the drawing area, as a user makes it: press, two steps,
  // release. The toggle key is Control, the extend key Shift.
  QWidget* area() { return &canvas->drawingArea(); }
  void press(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mousePress(area(), Qt::LeftButton, mods, QPoint(p.x, p.y));
  }
  void moveTo(Point p) { QTest::mouseMove(area(), QPoint(p.x, p.y)); }
  void releaseAt(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseRelease(area(), Qt::LeftButton, mods, QPoint(p.x, p.y));
  }
  void mouseDrag(Point from, Point to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    press(from, mods);
    moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
    moveTo(to);
    releaseAt(to, mods);
  }
  void clickAt(Point p, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(area(), button, mods, QPoint(p.x, p.y));
  }
};

}  // namespace kovra::test
