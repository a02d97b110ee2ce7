#include "canvas/gfx/graphic.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/trace.h"

namespace kovra {
namespace {

// Squared distance from p to the segment a-b, which must have a length.
double distanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  const double cx = a.x + t * dx - p.x;
  const double cy = a.y + t * dy - p.y;
  return std::sqrt(cx * cx + cy * cy);
}

double hitReach(const GraphicContext& gc, const GraphicBundle& bundle) {
  return gc.aperture() / 2.0 + bundle.penWidth / 2.0;
}

// The pixels the points cover, widened by half the pen on every side.
Rect pointsRect(const std::vector<Point>& points, int penWidth) {
  if (points.empty()) return {};
  int minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
  for (Point p : points) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  const int half = penWidth / 2;
  return Rect(minX - half, minY - half, maxX + 1 + half, maxY + 1 + half);
}

}  // namespace

Color paletteColor(int index) {
  static constexpr std::array<Color, 16> kColors{{{255, 255, 255},
                                                  {0, 0, 0},
                                                  {0, 0, 255},
                                                  {255, 0, 0},
                                                  {255, 0, 255},
                                                  {0, 255, 0},
                                                  {0, 255, 255},
                                                  {176, 144, 0},
                                                  {128, 128, 128},
                                                  {0, 0, 128},
                                                  {128, 0, 0},
                                                  {128, 0, 128},
                                                  {0, 128, 0},
                                                  {0, 128, 128},
                                                  {128, 64, 0},
                                                  {204, 204, 204}}};
  if (index < 0 || index >= static_cast<int>(kColors.size())) return {0, 0, 0};
  return kColors[static_cast<std::size_t>(index)];
}

Size GraphicContext::measureText(const Font& font, const std::string& text) const {
  return {static_cast<int>(text.size()) * 6, font.pixelSize + 3};
}

// --- GLine

Rect GLine::boundingRect(const GraphicContext&) const {
  return pointsRect({iFrom, iTo}, bundle().penWidth);
}

bool GLine::hits(Point p, const GraphicContext& gc) const {
  if (iFrom == iTo) {
    const double dx = p.x - iFrom.x, dy = p.y - iFrom.y;
    return std::sqrt(dx * dx + dy * dy) <= hitReach(gc, bundle());
  }
  return distanceToSegment(p, iFrom, iTo) <= hitReach(gc, bundle());
}

void GLine::drawOn(Painter& painter, const GraphicContext&) const {
  painter.drawLine(iFrom, iTo, bundle());
}

void GLine::translateBy(Point offset) {
  iFrom += offset;
  iTo += offset;
}

// --- GPolyline

Rect GPolyline::boundingRect(const GraphicContext&) const {
  return pointsRect(iPoints, bundle().penWidth);
}

bool GPolyline::hits(Point p, const GraphicContext& gc) const {
  const double reach = hitReach(gc, bundle());
  for (std::size_t i = 1; i < iPoints.size(); ++i) {
    if (iPoints[i - 1] == iPoints[i]) {
      ITrace::write("Detected 'point' line segment in IGPolylineFIX::drawOn test - ignoring");
      continue;
    }
    if (distanceToSegment(p, iPoints[i - 1], iPoints[i]) <= reach) return true;
  }
  return false;
}

void GPolyline::drawOn(Painter& painter, const GraphicContext&) const {
  painter.drawPolyline(iPoints, bundle());
}

void GPolyline::translateBy(Point offset) {
  for (Point& p : iPoints) p += offset;
}

// --- GRectangle, GEllipse

bool GRectangle::hits(Point p, const GraphicContext& gc) const {
  const Rect& r = enclosingRect();
  if (bundle().drawFill) return r.contains(p);
  const int reach = static_cast<int>(hitReach(gc, bundle()));
  const Rect outer = r.grownBy(reach + 1);
  const Rect inner = r.grownBy(-(reach + 1));
  return outer.contains(p) && (inner.isNull() || !inner.contains(p));
}

void GRectangle::drawOn(Painter& painter, const GraphicContext&) const {
  painter.drawRectangle(enclosingRect(), bundle());
}

bool GEllipse::hits(Point p, const GraphicContext& gc) const {
  const Rect& box = enclosingRect();
  if (box.isEmpty()) return false;
  const double rx = box.width() / 2.0, ry = box.height() / 2.0;
  const double cx = box.minX() + rx, cy = box.minY() + ry;
  const double nx = (p.x + 0.5 - cx) / rx, ny = (p.y + 0.5 - cy) / ry;
  // 1 on the outline, less inside.
  const double radius = std::sqrt(nx * nx + ny * ny);
  if (bundle().drawFill) return radius <= 1.0;
  const double band = hitReach(gc, bundle()) / std::min(rx, ry);
  return std::abs(radius - 1.0) <= band;
}

void GEllipse::drawOn(Painter& painter, const GraphicContext&) const {
  painter.drawEllipse(enclosingRect(), bundle());
}

// --- GText

void GText::setText(const std::string& text) {
  if (text != iText) iMeasured.reset();
  iText = text;
}

void GText::setFont(const Font& font) {
  if (!(font == iFont)) iMeasured.reset();
  iFont = font;
}

Size GText::measured(const GraphicContext& gc) const {
  if (!iMeasured || iMeasuredBy != &gc) {
    iMeasured = gc.measureText(iFont, iText);
    iMeasuredBy = &gc;
  }
  return *iMeasured;
}

Rect GText::boundingRect(const GraphicContext& gc) const { return Rect(iPos, measured(gc)); }

bool GText::hits(Point p, const GraphicContext& gc) const { return boundingRect(gc).contains(p); }

void GText::drawOn(Painter& painter, const GraphicContext& gc) const {
  painter.drawText(boundingRect(gc), iText, iFont, bundle());
}

// --- GBitmap

void GBitmap::drawOn(Painter& painter, const GraphicContext&) const {
  painter.drawBitmap(Rect(iPos, iSize), iPictureId, iTransparent);
}

// --- GraphicList

GraphicList::~GraphicList() = default;

Graphic& GraphicList::adopt(std::unique_ptr<Graphic> g) {
  Graphic& ref = *g;
  iOwned.push_back(std::move(g));
  iItems.push_back(&ref);
  return ref;
}

bool GraphicList::remove(const Graphic& g) {
  const auto it = std::find(iItems.begin(), iItems.end(), &g);
  if (it == iItems.end()) return false;
  iItems.erase(it);
  const auto owned =
      std::find_if(iOwned.begin(), iOwned.end(),
                   [&g](const std::unique_ptr<Graphic>& o) { return o.get() == &g; });
  if (owned != iOwned.end()) iOwned.erase(owned);
  return true;
}

void GraphicList::removeAll() {
  iItems.clear();
  iOwned.clear();
}

bool GraphicList::contains(const Graphic& g) const { return indexOf(g) >= 0; }

int GraphicList::indexOf(const Graphic& g) const {
  const auto it = std::find(iItems.begin(), iItems.end(), &g);
  return it == iItems.end() ? -1 : static_cast<int>(it - iItems.begin());
}

Graphic* GraphicList::topGraphicUnder(Point p, const GraphicContext& gc) const {
  for (auto it = iItems.rbegin(); it != iItems.rend(); ++it) {
    if ((*it)->hits(p, gc)) return *it;
  }
  return nullptr;
}

Rect GraphicList::boundingRect(const GraphicContext& gc) const {
  RectUnion u;
  // An element with no extent (an empty list: a view's unused selection marks or port labels)
  // must not pull the union toward the origin.
  const std::size_t n = iItems.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A layer's elements lie apart in memory: the ones a few places on are fetched meanwhile.
    if (i + 4 < n) __builtin_prefetch(iItems[i + 4]);
    const Rect r = iItems[i]->boundingRect(gc);
    if (!r.isNull()) u.add(r);
  }
  return u.rect();
}

void GraphicList::drawOn(Painter& painter, const GraphicContext& gc) const {
  const Rect clip = painter.clip();
  for (const Graphic* g : iItems) {
    if (g->boundingRect(gc).intersects(clip)) g->drawOn(painter, gc);
  }
}

void GraphicList::translateBy(Point offset) {
  for (Graphic* g : iItems) g->translateBy(offset);
}

}  // namespace kovra
