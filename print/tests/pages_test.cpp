// The cut of a picture into page tiles and the page boundaries the canvas draws for them: the
// same grid, a last narrow tile, and a page size of 0 that stops rather than divides.
#include <gtest/gtest.h>

#include "canvas/tests/canvastest.h"
#include "print/printdoc.h"
#include "print/tests/printfix.h"

namespace kovra::test {
namespace {

struct TileCase {
  Size extent;
  Size page;
  int down;
  int across;
  Rect last;
};

class Tiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(Tiles, CoverThePictureRowByRowWithTheLastOnesNarrower) {
  const TileCase& c = GetParam();
  const std::vector<Rect> tiles = PrintDocument::tiles(c.extent, c.page, c.down, c.across);
  ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.down * c.across));
  if (tiles.empty()) return;
  EXPECT_EQ(tiles.front().minPoint(), Point(0, 0));
  EXPECT_EQ(tiles.back(), c.last);
  long area = 0;
  for (const Rect& t : tiles) area += static_cast<long>(t.width()) * t.height();
  EXPECT_EQ(area, static_cast<long>(c.extent.width) * c.extent.height);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Tiles,
    ::testing::Values(
        // 2000 x 2500 on 958 x 1246 pages: 3 x 3, the last column 84 wide, the last row 8 high.
        TileCase{{2000, 2500}, {958, 1246}, 3, 3, Rect(1916, 2492, 2000, 2500)},
        // One unit wider than a page: a last tile one unit wide.
        TileCase{{959, 1246}, {958, 1246}, 1, 2, Rect(958, 0, 959, 1246)},
        // Exactly one page.
        TileCase{{958, 1246}, {958, 1246}, 1, 1, Rect(0, 0, 958, 1246)},
        // Three pages of labels side by side, the last one unit short.
        TileCase{{2873, 1246}, {958, 1246}, 1, 3, Rect(1916, 0, 2873, 1246)}));

TEST(TilesOfNoPage, APageSizeOfZeroGivesNoTiles) {
  EXPECT_TRUE(PrintDocument::tiles({2000, 2500}, {0, 1246}, 3, 3).empty());
  EXPECT_TRUE(PrintDocument::tiles({2000, 2500}, {958, 0}, 3, 3).empty());
}

// --- Page boundaries on the canvas

class Boundaries : public CanvasFixture {
 protected:
  void SetUp() override {
    openSet(400, 300);
    canvas->setMessageHandler([this](int title, const std::string& text) {
      messages.push_back({title, text});
    });
  }
  std::vector<int> lineAt(bool horizontal) const {
    std::vector<int> at;
    for (Graphic* g : canvas->printGraphic().elements()) {
      auto* line = dynamic_cast<GLine*>(g);
      if (!line) continue;
      const bool h = line->startingPoint().y == line->endingPoint().y;
      if (h == horizontal) at.push_back(h ? line->startingPoint().y : line->startingPoint().x);
    }
    return at;
  }
  std::vector<std::pair<std::string, Point>> labels() const {
    std::vector<std::pair<std::string, Point>> result;
    for (Graphic* g : canvas->printGraphic().elements())
      if (auto* text = dynamic_cast<GText*>(g)) result.push_back({text->text(), text->position()});
    return result;
  }
  std::vector<std::pair<int, std::string>> messages;
};

TEST_F(Boundaries, FallOnEveryPageEdgeWithTheirNumbersInTheCorners) {
  canvas->setPageSizeSource([] { return std::optional<Size>(Size{958, 1246}); });
  canvas->setSize({2000, 2500});
  ASSERT_TRUE(canvas->drawPageBoundaries(true, false));
  EXPECT_EQ(lineAt(true), (std::vector<int>{0, 1246, 2492}));
  EXPECT_EQ(lineAt(false), (std::vector<int>{0, 958, 1916}));
  const auto l = labels();
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[0], (std::pair<std::string, Point>{"Page 1", {5, 5}}));
  EXPECT_EQ(l[1], (std::pair<std::string, Point>{"Page 2", {963, 5}}));
  EXPECT_EQ(l[3], (std::pair<std::string, Point>{"Page 4", {5, 1251}}));
  EXPECT_EQ(l[8], (std::pair<std::string, Point>{"Page 9", {1921, 2497}}));
  // Again: one set, not two.
  ASSERT_TRUE(canvas->drawPageBoundaries(true, false));
  EXPECT_EQ(labels().size(), 9u);
  // Styled: every line twice, the band first.
  const std::size_t plain = canvas->printGraphic().numberOfElements();
  ASSERT_TRUE(canvas->drawPageBoundaries(true, true));
  EXPECT_EQ(canvas->printGraphic().numberOfElements(), plain + 6);
  // Off: nothing left, no printer asked.
  canvas->setPageSizeSource([]() -> std::optional<Size> {
    ADD_FAILURE() << "the printer was asked";
    return std::nullopt;
  });
  ASSERT_TRUE(canvas->drawPageBoundaries(false, false));
  EXPECT_TRUE(canvas->printGraphic().isEmpty());
  EXPECT_TRUE(messages.empty());
}

TEST_F(Boundaries, APageSizeOfZeroDrawsNoLinesAndEnds) {
  canvas->setPageSizeSource([] { return std::optional<Size>(Size{0, 0}); });
  canvas->setSize({2000, 2500});
  EXPECT_TRUE(canvas->drawPageBoundaries(true, false));
  EXPECT_TRUE(canvas->printGraphic().isEmpty());
}

TEST_F(Boundaries, WithoutAPrinterTheMessageShowsAndTheSwitchGoesOff) {
  canvas->setPageSizeSource([] { return std::optional<Size>(Size{958, 1246}); });
  ASSERT_TRUE(canvas->drawPageBoundaries(true, false));
  const std::size_t before = canvas->printGraphic().numberOfElements();
  canvas->setPageSizeSource([] { return std::nullopt; });
  EXPECT_FALSE(canvas->drawPageBoundaries(true, false));
  EXPECT_FALSE(canvas->showPageBoundaries());
  EXPECT_EQ(canvas->printGraphic().numberOfElements(), before);  // the old ones stay
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, 14952);
  EXPECT_EQ(messages[0].second, resourceText(14954));
}

// The boundaries the printer gives are the edges of the tiles a print of the drawing cuts.
class PrinterBoundaries : public PrintFixture {};

TEST_F(PrinterBoundaries, MatchTheTilesOfAPrint) {
  drawScenario("two-loops-drawer.scn");
  canvas->setSize({2500, 1900});
  ASSERT_TRUE(canvas->drawPageBoundaries(true, false));
  ASSERT_EQ(printer->printCanvas("", 187), 1);
  const PrintState& state = PrintEngine::state();
  // The boundaries cover the whole drawing area, the print only as far as the drawing reaches:
  // the area tiled with the printer's page.
  const Size area = canvas->size();
  const int down = (area.height + state.pageSize.height - 1) / state.pageSize.height;
  const int across = (area.width + state.pageSize.width - 1) / state.pageSize.width;
  const std::vector<Rect> tiles = PrintDocument::tiles(area, state.pageSize, down, across);
  std::set<int> xs;
  std::set<int> ys;
  for (const Rect& t : tiles) {
    xs.insert(t.minX());
    ys.insert(t.minY());
  }
  std::vector<int> columns;
  std::vector<int> rows;
  for (Graphic* g : canvas->printGraphic().elements()) {
    auto* line = dynamic_cast<GLine*>(g);
    if (!line) continue;
    if (line->startingPoint().y == line->endingPoint().y)
      rows.push_back(line->startingPoint().y);
    else
      columns.push_back(line->startingPoint().x);
  }
  EXPECT_EQ(std::set<int>(columns.begin(), columns.end()), xs);
  EXPECT_EQ(std::set<int>(rows.begin(), rows.end()), ys);
  EXPECT_TRUE(messages.empty());
}

TEST_F(PrinterBoundaries, WithNoPrinterListedTheMessageShowsAndTheFlagIsCleared) {
  PrinterSettings::instance().setPrinterSource([] { return QStringList(); });
  EXPECT_FALSE(canvas->drawPageBoundaries(true, false));
  EXPECT_FALSE(canvas->showPageBoundaries());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, 14952);
}

}  // namespace
}  // namespace kovra::test
