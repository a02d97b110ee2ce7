#include "canvas/gfx/detour.h"

#include <cstdlib>
#include <limits>

namespace kovra {

bool segmentCrosses(Point a, Point b, const Rect& r) {
  if (r.isEmpty()) return false;
  // Clip the segment's parameter range against the open rectangle (Liang-Barsky).
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {static_cast<double>(a.x - r.minX()), static_cast<double>(r.maxX() - a.x),
                      static_cast<double>(a.y - r.minY()), static_cast<double>(r.maxY() - a.y)};
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 >= t1) return false;
  }
  return true;
}

namespace {

bool clear(const std::vector<Point>& route, const std::vector<Rect>& obstacles) {
  for (std::size_t i = 1; i < route.size(); ++i)
    for (const Rect& r : obstacles)
      if (segmentCrosses(route[i - 1], route[i], r)) return false;
  return true;
}

long length(const std::vector<Point>& route) {
  long total = 0;
  for (std::size_t i = 1; i < route.size(); ++i)
    total += std::labs(route[i].x - route[i - 1].x) + std::labs(route[i].y - route[i - 1].y);
  return total;
}

}  // namespace

std::vector<Point> detourAround(Point from, Point to, const std::vector<Rect>& obstacles,
                                int clearance) {
  if (clear({from, to}, obstacles)) return {};
  // Every route tried runs out along one axis, across along the other and back: the level it
  // runs across at is an end's own or one just beyond an obstacle's edge.
  std::vector<int> rows{from.y, to.y}, columns{from.x, to.x};
  for (const Rect& r : obstacles) {
    rows.push_back(r.minY() - clearance);
    rows.push_back(r.maxY() + clearance);
    columns.push_back(r.minX() - clearance);
    columns.push_back(r.maxX() + clearance);
  }
  std::vector<Point> best;
  long bestLength = std::numeric_limits<long>::max();
  auto consider = [&](Point p1, Point p2) {
    std::vector<Point> route{from};
    for (Point p : {p1, p2})
      if (p != route.back()) route.push_back(p);
    if (to != route.back()) route.push_back(to);
    if (route.size() < 3 || !clear(route, obstacles)) return;
    const long l = length(route);
    if (l >= bestLength) return;
    bestLength = l;
    best.assign(route.begin() + 1, route.end() - 1);
  };
  for (int y : rows) consider({from.x, y}, {to.x, y});
  for (int x : columns) consider({x, from.y}, {x, to.y});
  return best;
}

}  // namespace kovra
