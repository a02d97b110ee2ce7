// Where a properties window goes beside the part it belongs to.

#include <gtest/gtest.h>

#include "dialogs/base/modal.h"

namespace kovra {
namespace {

TEST(PropertiesWindowPlace, BesideThePartInsideTheDesktop) {
  const QRect desktop(0, 0, 1600, 1000);
  struct Case {
    const char* name;
    QPoint anchor;
    QSize window;
    QPoint topLeft;
  } cases[] = {
      {"right of the part, centred on it", {400, 500}, {300, 200}, {420, 400}},
      {"left near the right edge", {1400, 500}, {300, 200}, {1080, 400}},
      {"exactly fits on the right", {1280, 500}, {300, 200}, {1300, 400}},
      {"rests on the lower edge", {400, 950}, {300, 200}, {420, 800}},
      {"rests on the upper edge", {400, 30}, {300, 200}, {420, 0}},
      {"neither side fits: the left edge", {700, 500}, {1500, 200}, {0, 400}},
      {"taller than the desktop: the top", {400, 500}, {300, 1200}, {420, 0}},
      {"odd height truncates", {400, 500}, {300, 201}, {420, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(besideAnchor(desktop, c.window, c.anchor, 20), c.topLeft);
  }
  // A desktop that does not start at the origin.
  EXPECT_EQ(besideAnchor(QRect(100, 50, 800, 600), {200, 100}, {850, 60}, 20), QPoint(630, 50));
}

}  // namespace
}  // namespace kovra
