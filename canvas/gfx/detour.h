#pragma once
// The way a straight cable takes round the rectangles of other views: the bend points of the
// shortest route with at most two right-angle bends whose segments cross none of them.

#include <vector>

#include "canvas/gfx/geom.h"

namespace kovra {

// Whether the segment from a to b passes through the inside of the rectangle (touching an edge
// or running along it does not count).
bool segmentCrosses(Point a, Point b, const Rect& r);

// The bend points between `from` and `to` (their ends not included) of a route that crosses no
// obstacle; none when the straight line crosses none, or when no such route is found (the cable
// then stays straight). Bends keep `clearance` from the obstacles they pass.
std::vector<Point> detourAround(Point from, Point to, const std::vector<Rect>& obstacles,
                                int clearance = 20);

}  // namespace kovra
