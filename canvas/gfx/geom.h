#pragma once
// Integer drawing geometry. The vertical axis grows downward. A rectangle has a minimum and a
// maximum corner; a point lies in it when min <= p < max. Building a rectangle whose corners are
// inverted gives the empty rectangle (0, 0, 0, 0).

#include <algorithm>
#include <string>

namespace kovra {

struct Point {
  int x = 0;
  int y = 0;
  constexpr Point() = default;
  constexpr Point(int px, int py) : x(px), y(py) {}
  friend constexpr bool operator==(Point a, Point b) = default;
  constexpr Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  constexpr Point operator-(Point o) const { return {x - o.x, y - o.y}; }
  constexpr Point operator-() const { return {-x, -y}; }
  Point& operator+=(Point o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  // "(x, y)" for trace lines.
  std::string asString() const;
};

struct Size {
  int width = 0;
  int height = 0;
  constexpr Size() = default;
  constexpr Size(int w, int h) : width(w), height(h) {}
  friend constexpr bool operator==(Size a, Size b) = default;
  std::string asString() const;
};

class Rect {
 public:
  constexpr Rect() = default;
  // Inverted corners give (0, 0, 0, 0).
  constexpr Rect(int minX, int minY, int maxX, int maxY) {
    if (minX <= maxX && minY <= maxY) {
      iMinX = minX;
      iMinY = minY;
      iMaxX = maxX;
      iMaxY = maxY;
    }
  }
  constexpr Rect(Point origin, Size size)
      : Rect(origin.x, origin.y, origin.x + size.width, origin.y + size.height) {}

  constexpr int minX() const { return iMinX; }
  constexpr int minY() const { return iMinY; }
  constexpr int maxX() const { return iMaxX; }
  constexpr int maxY() const { return iMaxY; }
  constexpr int width() const { return iMaxX - iMinX; }
  constexpr int height() const { return iMaxY - iMinY; }
  constexpr Point minPoint() const { return {iMinX, iMinY}; }
  constexpr Point maxPoint() const { return {iMaxX, iMaxY}; }
  constexpr Size size() const { return {width(), height()}; }
  // (0, 0, 0, 0): what an inverted rectangle becomes.
  constexpr bool isNull() const { return iMinX == 0 && iMinY == 0 && iMaxX == 0 && iMaxY == 0; }
  // No area (a null rectangle, a line or a point).
  constexpr bool isEmpty() const { return iMinX >= iMaxX || iMinY >= iMaxY; }
  // Centre, each half sum truncated toward zero.
  constexpr Point center() const { return {(iMinX + iMaxX) / 2, (iMinY + iMaxY) / 2}; }
  constexpr bool contains(Point p) const {
    return p.x >= iMinX && p.x < iMaxX && p.y >= iMinY && p.y < iMaxY;
  }
  // Whether the two have area in common.
  constexpr bool intersects(const Rect& o) const {
    return iMinX < o.iMaxX && o.iMinX < iMaxX && iMinY < o.iMaxY && o.iMinY < iMaxY;
  }
  // Component-wise minimum of the minimum corners, maximum of the maximum corners.
  constexpr Rect unionWith(const Rect& o) const {
    return Rect(std::min(iMinX, o.iMinX), std::min(iMinY, o.iMinY), std::max(iMaxX, o.iMaxX),
                std::max(iMaxY, o.iMaxY));
  }
  // Every edge moved outward by n (inward for negative n); inverted comes out (0, 0, 0, 0).
  constexpr Rect grownBy(int n) const { return Rect(iMinX - n, iMinY - n, iMaxX + n, iMaxY + n); }
  constexpr Rect movedBy(Point d) const {
    return Rect(iMinX + d.x, iMinY + d.y, iMaxX + d.x, iMaxY + d.y);
  }
  friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
  // "(minX, minY, maxX, maxY)".
  std::string asString() const;

 private:
  int iMinX = 0;
  int iMinY = 0;
  int iMaxX = 0;
  int iMaxY = 0;
};

// A running union in which the first rectangle replaces the start and later ones extend it.
class RectUnion {
 public:
  void add(const Rect& r) {
    iRect = iSeen ? iRect.unionWith(r) : r;
    iSeen = true;
  }
  bool seen() const { return iSeen; }
  const Rect& rect() const { return iRect; }

 private:
  Rect iRect;
  bool iSeen = false;
};

// The grid step of the drawing, of snapping and of the grid lines.
inline constexpr int kGridStep = 20;

// Rounds a coordinate to the grid: ((c + 10) / 20) * 20 with the division truncating toward zero.
constexpr int snapCoordinate(int c) { return ((c + kGridStep / 2) / kGridStep) * kGridStep; }

}  // namespace kovra
