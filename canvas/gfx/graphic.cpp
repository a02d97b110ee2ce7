#include "canvas/gfx/graphic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>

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

// --- Graphic

Graphic& Graphic::operator=(const Graphic& other) {
  iId = other.iId;
  iBundle = other.iBundle;
  changed();
  return *this;
}

Graphic::~Graphic() {
  if (iList) iList->release(*this);
}

void Graphic::changed() {
  if (iList) iList->elementChanged(*this);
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
  changed();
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
  changed();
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
  if (text == iText) return;
  iMeasured.reset();
  iText = text;
  changed();
}

void GText::setFont(const Font& font) {
  if (font == iFont) return;
  iMeasured.reset();
  iFont = font;
  changed();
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

// The rectangles of a long list's elements, measured with one context: a grid of square cells
// lists the elements whose rectangle has area in each cell (an element over very many cells is
// kept apart, among the wide ones), and the union of them all is kept as elements come, go and
// change. An element that changed is measured again when the list is next asked.
struct GraphicList::Index {
  static constexpr int kCell = 256;
  static constexpr long long kMostCells = 64;

  // An element's entry, at the slot the element keeps (iIndexSlot); a free slot names none.
  struct Entry {
    const Graphic* graphic = nullptr;
    long long order = 0;  // rises with the position in the list
    Rect rect;
    bool measured = false;
    bool pending = false;
    bool wide = false;
  };
  struct Placed {
    Graphic* graphic;
    std::uint32_t slot;
  };

  // The union of the rectangles (those without extent left out), kept as they come and go: how
  // many rectangles have an edge at each coordinate, so that one leaving the union's edge costs
  // no pass over the others.
  class Edges {
   public:
    void add(const Rect& r) {
      if (r.isNull()) return;
      ++iMinX[r.minX()];
      ++iMinY[r.minY()];
      ++iMaxX[r.maxX()];
      ++iMaxY[r.maxY()];
    }
    void remove(const Rect& r) {
      if (r.isNull()) return;
      drop(iMinX, r.minX());
      drop(iMinY, r.minY());
      drop(iMaxX, r.maxX());
      drop(iMaxY, r.maxY());
    }
    Rect rect() const {
      if (iMinX.empty()) return {};
      return Rect(iMinX.begin()->first, iMinY.begin()->first, iMaxX.rbegin()->first,
                  iMaxY.rbegin()->first);
    }

   private:
    using Counts = std::map<int, std::size_t>;
    static void drop(Counts& counts, int at) {
      const auto it = counts.find(at);
      if (--it->second == 0) counts.erase(it);
    }
    Counts iMinX, iMinY, iMaxX, iMaxY;
  };

  explicit Index(const GraphicContext& context) : gc(&context) {}

  static int cellOf(int v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }
  static std::uint64_t key(int cx, int cy) {
    return (std::uint64_t(std::uint32_t(cx)) << 32) | std::uint32_t(cy);
  }
  // The cells a rectangle covers run from the one of its top-left corner to the one of its last
  // pixel; one without area has the cell of its corner, as it may still meet an area (two
  // rectangles meet when each one's edges lie beyond the other's opposite edges).
  static int lastX(const Rect& r) { return cellOf(std::max(r.minX(), r.maxX() - 1)); }
  static int lastY(const Rect& r) { return cellOf(std::max(r.minY(), r.maxY() - 1)); }
  static long long cellsOver(const Rect& r) {
    return (long long)(lastX(r) - cellOf(r.minX()) + 1) * (lastY(r) - cellOf(r.minY()) + 1);
  }

  // The element's entry; null when the index does not hold it.
  Entry* entryOf(const Graphic& g) {
    const std::uint32_t slot = g.iIndexSlot;
    return slot < entries.size() && entries[slot].graphic == &g ? &entries[slot] : nullptr;
  }
  void add(Graphic& g, bool first) {
    remove(g);
    std::uint32_t slot;
    if (freeSlots.empty()) {
      slot = static_cast<std::uint32_t>(entries.size());
      entries.emplace_back();
    } else {
      slot = freeSlots.back();
      freeSlots.pop_back();
    }
    g.iIndexSlot = slot;
    Entry& e = entries[slot];
    e = Entry{};
    e.graphic = &g;
    e.order = first ? --firstOrder : ++lastOrder;
    e.pending = true;
    pending.push_back(slot);
  }
  void markPending(const Graphic& g) {
    Entry* e = entryOf(g);
    if (e == nullptr || e->pending) return;
    e->pending = true;
    pending.push_back(g.iIndexSlot);
  }
  void remove(const Graphic& g) {
    Entry* e = entryOf(g);
    if (e == nullptr) return;
    unplace(&g, *e);
    *e = Entry{};
    freeSlots.push_back(g.iIndexSlot);
  }

  void place(Graphic* g, Entry& e, std::uint32_t slot) {
    e.wide = cellsOver(e.rect) > kMostCells;
    if (e.wide) {
      wide.push_back({g, slot});
      return;
    }
    for (int cy = cellOf(e.rect.minY()); cy <= lastY(e.rect); ++cy)
      for (int cx = cellOf(e.rect.minX()); cx <= lastX(e.rect); ++cx)
        cells[key(cx, cy)].push_back({g, slot});
  }
  static void drop(std::vector<Placed>& placed, const Graphic* g) {
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (placed[i].graphic != g) continue;
      placed[i] = placed.back();
      placed.pop_back();
      return;
    }
  }
  // Takes the element out of the cells and out of the union.
  void unplace(const Graphic* g, const Entry& e) {
    if (!e.measured) return;
    const Rect& r = e.rect;
    edges.remove(r);
    if (e.wide) {
      drop(wide, g);
      return;
    }
    for (int cy = cellOf(r.minY()); cy <= lastY(r); ++cy)
      for (int cx = cellOf(r.minX()); cx <= lastX(r); ++cx) {
        const auto cell = cells.find(key(cx, cy));
        drop(cell->second, g);
        if (cell->second.empty()) cells.erase(cell);
      }
  }

  // Measures the elements that changed and, if need be, the union again.
  void refresh(const std::function<void()>& measured) {
    // A slot is listed again when freed and taken anew meanwhile: the entry is measured once.
    for (std::uint32_t slot : pending) {
      Entry& e = entries[slot];
      if (e.graphic == nullptr || !e.pending) continue;
      e.pending = false;
      auto* g = const_cast<Graphic*>(e.graphic);
      const Rect r = g->boundingRect(*gc);
      if (measured) measured();
      if (e.measured && r == e.rect) continue;
      unplace(g, e);
      e.rect = r;
      e.measured = true;
      place(g, e, slot);
      edges.add(r);
    }
    pending.clear();
  }

  // The elements whose rectangles meet the area, in the list's order.
  std::vector<Graphic*> meeting(const Rect& area, const std::vector<Graphic*>& items) const {
    std::vector<Graphic*> out;
    const Rect& a = area;
    if (cellsOver(a) > (long long)cells.size()) {
      for (Graphic* g : items)
        if (entries[g->iIndexSlot].rect.intersects(a)) out.push_back(g);
      return out;
    }
    std::vector<std::pair<long long, Graphic*>> found;
    // An element over several cells is taken from one of them only: the one holding the
    // top-left corner of what it has in common with the area.
    auto take = [&](const Placed& p, int cx, int cy) {
      const Entry& e = entries[p.slot];
      const Rect& r = e.rect;
      if (!r.intersects(a)) return;
      if (cx != cellOf(std::max(r.minX(), a.minX())) || cy != cellOf(std::max(r.minY(), a.minY())))
        return;
      found.emplace_back(e.order, p.graphic);
    };
    for (int cy = cellOf(a.minY()); cy <= lastY(a); ++cy)
      for (int cx = cellOf(a.minX()); cx <= lastX(a); ++cx) {
        const auto cell = cells.find(key(cx, cy));
        if (cell == cells.end()) continue;
        for (const Placed& p : cell->second) take(p, cx, cy);
      }
    for (const Placed& p : wide)
      if (entries[p.slot].rect.intersects(a)) found.emplace_back(entries[p.slot].order, p.graphic);
    std::sort(found.begin(), found.end());
    out.reserve(found.size());
    for (const auto& f : found) out.push_back(f.second);
    return out;
  }

  const GraphicContext* gc;
  std::vector<Entry> entries;
  std::vector<std::uint32_t> freeSlots;
  std::unordered_map<std::uint64_t, std::vector<Placed>> cells;
  std::vector<Placed> wide;
  std::vector<std::uint32_t> pending;  // slots
  long long firstOrder = 0;
  long long lastOrder = -1;
  Edges edges;
};

namespace {
// A list this long keeps an index; a shorter one is measured element by element.
constexpr std::size_t kIndexedLength = 48;
}  // namespace

GraphicList::GraphicList() = default;

GraphicList::~GraphicList() {
  // The elements still listed are alive: one that goes first leaves the list.
  for (Graphic* g : iItems)
    if (g && g->iList == this) g->iList = nullptr;
}

void GraphicList::closeHoles() const {
  if (iHoles == 0 && !iPositionsStale) return;
  std::erase(iItems, nullptr);
  for (std::size_t i = 0; i < iItems.size(); ++i) iItems[i]->iListPosition = i;
  iHoles = 0;
  iPositionsStale = false;
}

void GraphicList::take(Graphic& g) {
  if (g.iList) g.iList->release(g);
  g.iList = this;
}

void GraphicList::release(Graphic& g) {
  if (iPositionsStale) closeHoles();
  const std::size_t at = g.iListPosition;
  if (at < iItems.size() && iItems[at] == &g) {
    iItems[at] = nullptr;
    ++iHoles;
  } else if (const auto it = std::find(iItems.begin(), iItems.end(), &g); it != iItems.end()) {
    iItems.erase(it);
    iPositionsStale = true;
  }
  g.iList = nullptr;
  if (iIndex) iIndex->remove(g);
  iBounds.reset();
  changed();
}

void GraphicList::addAsLast(Graphic& g) {
  take(g);
  g.iListPosition = iItems.size();
  iItems.push_back(&g);
  if (iIndex) iIndex->add(g, false);
  iBounds.reset();
  changed();
}

void GraphicList::addAsFirst(Graphic& g) {
  take(g);
  closeHoles();
  iItems.insert(iItems.begin(), &g);
  iPositionsStale = true;
  if (iIndex) iIndex->add(g, true);
  iBounds.reset();
  changed();
}

Graphic& GraphicList::adopt(std::unique_ptr<Graphic> g) {
  Graphic& ref = *g;
  iOwned.push_back(std::move(g));
  addAsLast(ref);
  return ref;
}

bool GraphicList::remove(const Graphic& g) {
  if (g.iList != this) return false;
  release(const_cast<Graphic&>(g));
  const auto owned =
      std::find_if(iOwned.begin(), iOwned.end(),
                   [&g](const std::unique_ptr<Graphic>& o) { return o.get() == &g; });
  if (owned != iOwned.end()) iOwned.erase(owned);
  return true;
}

void GraphicList::removeAll() {
  for (Graphic* g : iItems)
    if (g && g->iList == this) g->iList = nullptr;
  iItems.clear();
  iHoles = 0;
  iPositionsStale = false;
  iIndex.reset();
  iOwned.clear();
  iBounds.reset();
  changed();
}

void GraphicList::elementChanged(const Graphic& g) {
  if (iIndex) iIndex->markPending(g);
  // Bounds already forgotten: the lists above were told then.
  if (!iBounds) return;
  iBounds.reset();
  changed();
}

GraphicList::Index* GraphicList::currentIndex(const GraphicContext& gc,
                                              const std::function<void()>& measured) const {
  if (numberOfElements() < kIndexedLength) {
    iIndex.reset();
    return nullptr;
  }
  if (!iIndex || iIndex->gc != &gc) {
    iIndex = std::make_unique<Index>(gc);
    for (Graphic* g : elements()) iIndex->add(*g, false);
  }
  iIndex->refresh(measured);
  return iIndex.get();
}

void GraphicList::measure(const GraphicContext& gc, const std::function<void()>& measured) const {
  for (const Graphic* g : elements()) {
    const auto* list = dynamic_cast<const GraphicList*>(g);
    if (list != nullptr && list->numberOfElements() >= kIndexedLength) list->measure(gc, measured);
  }
  currentIndex(gc, measured);
  boundingRect(gc);
}

int GraphicList::indexOf(const Graphic& g) const {
  if (g.iList != this) return -1;
  closeHoles();
  return static_cast<int>(g.iListPosition);
}

Graphic* GraphicList::topGraphicUnder(Point p, const GraphicContext& gc) const {
  closeHoles();
  for (auto it = iItems.rbegin(); it != iItems.rend(); ++it) {
    if ((*it)->hits(p, gc)) return *it;
  }
  return nullptr;
}

std::vector<Graphic*> GraphicList::elementsMeeting(const Rect& area,
                                                   const GraphicContext& gc) const {
  if (const Index* index = currentIndex(gc)) return index->meeting(area, elements());
  std::vector<Graphic*> out;
  for (Graphic* g : elements())
    if (g->boundingRect(gc).intersects(area)) out.push_back(g);
  return out;
}

Rect GraphicList::boundingRect(const GraphicContext& gc) const {
  if (iBounds && iBoundsBy == &gc) return *iBounds;
  Rect bounds;
  if (const Index* index = currentIndex(gc)) {
    bounds = index->edges.rect();
  } else {
    RectUnion u;
    // An element with no extent (an empty list: a view's unused selection marks or port labels)
    // must not pull the union toward the origin.
    for (const Graphic* g : elements()) {
      const Rect r = g->boundingRect(gc);
      if (!r.isNull()) u.add(r);
    }
    bounds = u.rect();
  }
  iBounds = bounds;
  iBoundsBy = &gc;
  return bounds;
}

void GraphicList::drawOn(Painter& painter, const GraphicContext& gc) const {
  const Rect clip = painter.clip();
  if (const Index* index = currentIndex(gc)) {
    for (Graphic* g : index->meeting(clip, elements())) g->drawOn(painter, gc);
    return;
  }
  for (const Graphic* g : elements()) {
    if (g->boundingRect(gc).intersects(clip)) g->drawOn(painter, gc);
  }
}

void GraphicList::translateBy(Point offset) {
  for (Graphic* g : elements()) g->translateBy(offset);
}

}  // namespace kovra
