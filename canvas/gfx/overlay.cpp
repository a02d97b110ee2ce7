#include "canvas/gfx/overlay.h"

#include <algorithm>

namespace kovra {

Rect OverlayItem::bounds() const {
  if (points.empty()) return {};
  RectUnion u;
  for (Point p : points) u.add(Rect(p.x, p.y, p.x + 1, p.y + 1));
  return u.rect().grownBy(1);
}

void Overlay::draw(const OverlayItem& item) {
  const auto it = std::find(iItems.begin(), iItems.end(), item);
  if (it == iItems.end()) {
    iItems.push_back(item);
  } else {
    iItems.erase(it);
  }
  if (iListener) iListener(item.bounds());
}

bool Overlay::isShown(const OverlayItem& item) const {
  return std::find(iItems.begin(), iItems.end(), item) != iItems.end();
}

void Overlay::clear() {
  const std::vector<OverlayItem> old = std::move(iItems);
  iItems.clear();
  if (iListener) {
    for (const OverlayItem& item : old) iListener(item.bounds());
  }
}

void Overlay::drawOn(Painter& painter) const {
  GraphicBundle pen;
  pen.penColor = {0, 0, 0};
  pen.penType = 1;
  for (const OverlayItem& item : iItems) {
    switch (item.kind) {
      case OverlayItem::Kind::line:
        painter.drawLine(item.points[0], item.points[1], pen);
        break;
      case OverlayItem::Kind::rectangle:
        painter.drawRectangle(
            Rect(item.points[0].x, item.points[0].y, item.points[1].x, item.points[1].y), pen);
        break;
      case OverlayItem::Kind::polyline:
        painter.drawPolyline(item.points, pen);
        break;
    }
  }
}

}  // namespace kovra
