// The extent of the drawing: it always covers everything drawn and is never smaller than the
// visible part of the viewport.
#include <QScrollBar>

#include "canvas/canvas.h"
#include "canvas/base/drawarea.h"
#include "platform/trace.h"

namespace kovra {

Rect Canvas::drawingExtent(bool withMargins) const {
  // Cable lines and boxes get a margin for their pens and port labels.
  struct Layer {
    const GraphicList* list;
    int margin;
  };
  const int m = withMargins ? 5 : 0;
  const Layer layers[] = {{&iTextGraphic, 0},
                          {&iBitmapGraphic, 0},
                          {&iEnclosureGraphic, 0},
                          {&iConnectionGraphic, m},
                          {&iBoxGraphic, m}};
  RectUnion u;
  for (const Layer& layer : layers) {
    if (layer.list->isEmpty()) continue;
    u.add(layer.list->boundingRect(iGraphicContext).grownBy(layer.margin));
  }
  return u.rect();
}

bool Canvas::handleResize(Size oldSize, Size newSize) {
  // The frame has its new size already; the view area follows from it.
  const Size area = viewArea();
  int w = area.width;
  int h = area.height;
  const Size current = size();
  if (!(w >= current.width && h == current.height)) {
    const Rect extent = drawingExtent(true);
    if (!extent.isNull()) {
      w = std::max(w, extent.maxX());
      h = std::max(h, extent.maxY());
    }
  }
  ITrace::write("  MINIMUM SIZE AFTER CHECKING GRAPHICS = " + Size{w, h}.asString());
  sizeDrawingArea({w, h});
  return false;
}

Canvas& Canvas::growToFit() {
  const Size current = size();
  const Rect u = drawingExtent(true);
  Point shift;
  Size growth;
  if (u.minX() < 0) shift.x = ((-u.minX() + kGridStep) / kGridStep) * kGridStep;
  if (current.width < shift.x + u.maxX()) growth.width = shift.x + u.maxX() - current.width;
  if (u.minY() < 0) shift.y = ((-u.minY() + kGridStep) / kGridStep) * kGridStep;
  if (current.height < shift.y + u.maxY()) growth.height = shift.y + u.maxY() - current.height;
  ITrace::write(" Increasing canvas size by (" + std::to_string(growth.width) + ", " +
                std::to_string(growth.height) + ")");
  sizeDrawingArea({current.width + growth.width, current.height + growth.height});
  if (!(shift == Point{})) {
    ITrace::write(" -- Moving network by " + shift.asString());
    iVisibleStore.moveBy(shift, 0);
    iSelection.moveBoxBy(shift);
    refresh();
  }
  // What was visible stays visible after the shift.
  if (shift.y > 0) iViewPort->verticalScrollBar()->setValue(shift.y);
  if (shift.x > 0) iViewPort->horizontalScrollBar()->setValue(shift.x);
  return *this;
}

Canvas& Canvas::resetSize() {
  const Rect u = drawingExtent(false).grownBy(10);
  iVisibleStore.moveBy({-u.minX(), -u.minY()}, 0);
  iSelection.moveBoxBy({-u.minX(), -u.minY()});
  setSize(u.size());
  return *this;
}

}  // namespace kovra
