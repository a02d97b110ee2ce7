#pragma once
// What the annotation tests share: texts and boxes placed on the canvas of the fixture.

#include "canvas/box.h"
#include "canvas/tests/canvastest.h"
#include "canvas/text.h"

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
};

}  // namespace kovra::test
