#include "canvas/gfx/record.h"

#include <algorithm>
#include <set>

namespace kovra {
namespace {

Rect boxOf(const std::vector<Point>& points, int penWidth) {
  RectUnion u;
  for (Point p : points) u.add(Rect(p.x, p.y, p.x + 1, p.y + 1));
  return u.rect().grownBy(std::max(1, penWidth));
}

}  // namespace

void PaintRecord::add(Call call) {
  call.clip = iClip;
  if (iClip) {
    const Rect c = *iClip;
    const Rect b = call.box;
    if (!b.intersects(c)) return;  // wholly outside its clip: it paints nothing
    call.box = Rect(std::max(b.minX(), c.minX()), std::max(b.minY(), c.minY()),
                    std::min(b.maxX(), c.maxX()), std::min(b.maxY(), c.maxY()));
  }
  iCalls.push_back(std::move(call));
}

void PaintRecord::drawLine(Point from, Point to, const GraphicBundle& bundle) {
  Call c{Kind::line, boxOf({from, to}, bundle.penWidth), {}, {from, to}, {}, bundle, {}, {}, 0, {}};
  add(std::move(c));
}

void PaintRecord::drawPolyline(const std::vector<Point>& points, const GraphicBundle& bundle) {
  if (points.empty()) return;
  Call c{Kind::polyline, boxOf(points, bundle.penWidth), {}, points, {}, bundle, {}, {}, 0, {}};
  add(std::move(c));
}

void PaintRecord::drawRectangle(const Rect& rect, const GraphicBundle& bundle) {
  add(Call{Kind::rectangle, rect.grownBy(1), {}, {}, rect, bundle, {}, {}, 0, {}});
}

void PaintRecord::drawEllipse(const Rect& rect, const GraphicBundle& bundle) {
  add(Call{Kind::ellipse, rect.grownBy(1), {}, {}, rect, bundle, {}, {}, 0, {}});
}

void PaintRecord::drawText(const Rect& box, const std::string& text, const Font& font,
                           const GraphicBundle& bundle) {
  add(Call{Kind::text, box.grownBy(1), {}, {}, box, bundle, text, font, 0, {}});
}

void PaintRecord::drawBitmap(const Rect& box, int pictureId, std::optional<Color> transparent) {
  add(Call{Kind::bitmap, box, {}, {}, box, {}, {}, {}, pictureId, transparent});
}

void PaintRecord::replay(Painter& painter, const Rect& area) const {
  std::optional<Rect> current;
  for (const Call& c : iCalls) {
    if (!c.box.intersects(area)) continue;
    if (c.clip != current) {
      painter.clipTo(c.clip);
      current = c.clip;
    }
    switch (c.kind) {
      case Kind::line:
        painter.drawLine(c.points[0], c.points[1], c.bundle);
        break;
      case Kind::polyline:
        painter.drawPolyline(c.points, c.bundle);
        break;
      case Kind::rectangle:
        painter.drawRectangle(c.rect, c.bundle);
        break;
      case Kind::ellipse:
        painter.drawEllipse(c.rect, c.bundle);
        break;
      case Kind::text:
        painter.drawText(c.rect, c.text, c.font, c.bundle);
        break;
      case Kind::bitmap:
        painter.drawBitmap(c.rect, c.pictureId, c.transparent);
        break;
    }
  }
  if (current) painter.clipTo(std::nullopt);
}

Rect PaintRecord::bounds() const {
  RectUnion u;
  for (const Call& c : iCalls) u.add(c.box);
  return u.rect();
}

std::vector<int> PaintRecord::pictureIds() const {
  std::set<int> ids;
  for (const Call& c : iCalls) {
    if (c.kind == Kind::bitmap) ids.insert(c.pictureId);
  }
  return {ids.begin(), ids.end()};
}

std::vector<std::string> PaintRecord::texts() const {
  std::vector<std::string> result;
  for (const Call& c : iCalls) {
    if (c.kind == Kind::text) result.push_back(c.text);
  }
  return result;
}

}  // namespace kovra
