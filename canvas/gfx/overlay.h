#pragma once
// Feedback drawn over the drawing while the pointer works (rubber lines, drag outlines, rubber
// bands). Drawing an item toggles it, as drawing twice in exclusive-or mode restores the screen:
// the first draw puts it on, the same item drawn again takes it off. The overlay is painted after
// every graphic list. GUI thread only.

#include <functional>
#include <vector>

#include "canvas/gfx/graphic.h"

namespace kovra {

struct OverlayItem {
  enum class Kind { line, rectangle, polyline };
  Kind kind = Kind::line;
  std::vector<Point> points;  // line: 2 ends; rectangle: min and max corner; polyline: all

  static OverlayItem line(Point from, Point to) { return {Kind::line, {from, to}}; }
  static OverlayItem rectangle(const Rect& r) {
    return {Kind::rectangle, {r.minPoint(), r.maxPoint()}};
  }
  static OverlayItem polyline(std::vector<Point> points) {
    return {Kind::polyline, std::move(points)};
  }
  // The pixels the item covers (one wider on every side, for the pen).
  Rect bounds() const;
  friend bool operator==(const OverlayItem&, const OverlayItem&) = default;
};

class Overlay {
 public:
  // Draws the item: on when it is not shown, off when the same item is shown.
  void draw(const OverlayItem& item);
  bool isEmpty() const { return iItems.empty(); }
  bool isShown(const OverlayItem& item) const;
  const std::vector<OverlayItem>& items() const { return iItems; }
  // Takes everything off (the screen is repainted where items were).
  void clear();
  void drawOn(Painter& painter) const;
  // Told of the area that must be repainted after each change.
  void setChangeListener(std::function<void(const Rect&)> listener) {
    iListener = std::move(listener);
  }

 private:
  std::vector<OverlayItem> iItems;
  std::function<void(const Rect&)> iListener;
};

}  // namespace kovra
