// Turning the grid members the entries gave into canvas positions: grid lines are compressed
// to consecutive positions, cells are sized from the largest view.

#include <cstdlib>
#include <map>

#include "layout/pattern.h"
#include "platform/exception.h"

namespace kovra {

namespace {

struct GridLine {
  int extent = 0;
  int position = 0;
};

// Grid lines by key; a map keeps them in ascending key order.
class GridLines {
 public:
  explicit GridLines(const char* invalidText) : iInvalid(invalidText) {}
  void record(int key, int extent) {
    auto [it, added] = iLines.emplace(key, GridLine{extent, 0});
    if (!added && extent > it->second.extent) it->second.extent = extent;
  }
  // Device lines take their extent in units; of two bend-only lines in a row the second sits
  // one unit further on; only the smallest key's value counts.
  void assignPositions() {
    if (iLines.empty()) return;
    int cur = iLines.begin()->first;
    int prev = 1;
    for (auto& [key, line] : iLines) {
      if (line.extent == 0 && prev == 0) ++cur;
      line.position = cur;
      cur += line.extent;
      prev = line.extent;
    }
  }
  const GridLine& at(int key) const {
    auto it = iLines.find(key);
    if (it == iLines.end()) throw IException(iInvalid);
    return it->second;
  }
  bool empty() const { return iLines.empty(); }
  const GridLine& first() const { return iLines.begin()->second; }
  const GridLine& last() const { return iLines.rbegin()->second; }

 private:
  const char* iInvalid;
  std::map<int, GridLine> iLines;
};

LayoutPoint routePointPosition(const GridRoutePoint& r) {
  LayoutPoint p{r.iColumn, r.iRow};
  if (r.iReference != nullptr) p = p + resolvedGridPosition(r.iReference);
  return p;
}

// Offsets count units within a line: a negative one from the line's far end.
int unitInLine(int offset, const GridLine& line) {
  if (offset < 0) offset = line.extent + offset + 1;
  if (offset != 0) offset -= 1;
  return offset;
}

}  // namespace

void NetworkLayoutPattern::layoutOnGrid(const std::vector<LayoutView*>& views,
                                        const std::vector<LayoutDeviceView*>& adapterViews) {
  for (LayoutView* v : views) v->resetLayout();
  for (auto& bus : iBusPatterns) bus->layout(adapterViews);

  GridLines columns("invalid column encountered in LAYOUT");
  GridLines rows("invalid row encountered in LAYOUT");
  int largestWidth = 0;
  int largestHeight = 0;
  for (LayoutView* v : views) {
    if (LayoutDeviceView* d = v->asDevice()) {
      if (!d->iGridPositionSet) throw IException("gridPosition has not been set");
      const LayoutPoint p = resolvedGridPosition(d);
      const LayoutPoint o = d->gridOffset;
      columns.record(p.x, o.x == 0 ? 1 : std::abs(o.x));
      rows.record(p.y, o.y == 0 ? 1 : std::abs(o.y));
      const LayoutPoint size = d->extent();
      largestWidth = std::max(largestWidth, size.x);
      largestHeight = std::max(largestHeight, size.y);
    } else if (LayoutConnectionView* c = v->asConnection()) {
      for (const GridRoutePoint& r : c->iGridRoute) {
        const LayoutPoint p = routePointPosition(r);
        columns.record(p.x, 0);
        rows.record(p.y, 0);
      }
    }
  }
  const int cellWidth = cellSize(largestWidth);
  const int cellHeight = cellSize(largestHeight);
  columns.assignPositions();
  rows.assignPositions();

  // Views without cables sit in rows below the network.
  LayoutPoint spill{0, 0};
  int x0 = 0;
  int wrapWidth = 20 * cellWidth;
  if (!columns.empty() && !rows.empty()) {
    x0 = columns.first().position * cellWidth;
    spill = {x0, rows.last().position * cellHeight + cellHeight};
    if (columns.last().position * cellWidth > 5 * cellWidth)
      wrapWidth = columns.last().position * cellWidth;
  }
  spill.x = x0;

  for (LayoutView* v : views) {
    if (LayoutDeviceView* d = v->asDevice()) {
      if (d->connectionViews().empty()) {
        d->moveCenterTo(spill, false, true);
        spill.x += cellWidth;
        if (spill.x > wrapWidth) spill = {x0, spill.y + cellHeight};
        continue;
      }
      const LayoutPoint p = resolvedGridPosition(d);
      const GridLine& column = columns.at(p.x);
      const GridLine& row = rows.at(p.y);
      const int ox = unitInLine(d->gridOffset.x, column);
      const int oy = unitInLine(d->gridOffset.y, row);
      d->moveCenterTo({cellWidth * (column.position + ox), cellHeight * (row.position + oy)}, false,
                      true);
    } else if (LayoutConnectionView* c = v->asConnection()) {
      std::vector<LayoutPoint> points;
      for (const GridRoutePoint& r : c->iGridRoute) {
        const LayoutPoint p = routePointPosition(r);
        const GridLine& column = columns.at(p.x);
        const GridLine& row = rows.at(p.y);
        int x = column.position * cellWidth;
        int y = row.position * cellHeight;
        if (column.extent == 0) x -= cellWidth / 2;
        if (row.extent == 0) y -= cellHeight / 2;
        points.push_back({x, y});
      }
      c->setRoute(points);
    }
  }
}

}  // namespace kovra
