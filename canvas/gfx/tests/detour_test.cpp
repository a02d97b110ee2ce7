// The detour a cable takes round other views' rectangles.
#include "canvas/gfx/detour.h"

#include <gtest/gtest.h>

namespace kovra {
namespace {

TEST(SegmentCrosses, OnlyThroughTheInside) {
  const Rect r(0, 0, 10, 10);
  struct Case {
    Point a, b;
    bool crosses;
  };
  const Case cases[] = {{{-5, 5}, {15, 5}, true},    {{5, 5}, {5, 6}, true},
                        {{-5, 0}, {15, 0}, false},   {{-5, 10}, {15, 10}, false},
                        {{-5, -5}, {15, -5}, false}, {{-5, 25}, {25, -5}, false},
                        {{-5, 14}, {14, -5}, true}};
  for (const Case& c : cases)
    EXPECT_EQ(segmentCrosses(c.a, c.b, r), c.crosses) << c.a.asString() << c.b.asString();
  EXPECT_FALSE(segmentCrosses({-5, 5}, {15, 5}, Rect()));
}

TEST(DetourAround, GoesRoundWhatLiesBetweenAndStaysStraightOtherwise) {
  // Three views in a row, the middle one between the ends; a fourth below the row.
  const Rect middle(40, -10, 60, 10), below(0, 40, 100, 60);
  EXPECT_TRUE(detourAround({0, 0}, {100, 0}, {below}).empty());
  // Round the middle one on the shorter side, between it and the one below.
  const std::vector<Point> round = detourAround({0, 0}, {100, 0}, {middle, below});
  EXPECT_EQ(round, (std::vector<Point>{{0, 20}, {100, 20}}));
  EXPECT_EQ(detourAround({0, 0}, {100, 0}, {middle, Rect(0, 15, 100, 60)}),
            (std::vector<Point>{{0, -30}, {100, -30}}));
  // An end at another height: one bend, at a corner clear of the view between them.
  EXPECT_EQ(detourAround({0, 0}, {100, 100}, {Rect(40, 40, 60, 60)}),
            (std::vector<Point>{{100, 0}}));
  // Walled in: no route, the cable stays straight.
  EXPECT_TRUE(
      detourAround({0, 0}, {100, 0}, {Rect(-500, -500, 500, -5), Rect(-500, 5, 500, 500), middle})
          .empty());
}

}  // namespace
}  // namespace kovra
