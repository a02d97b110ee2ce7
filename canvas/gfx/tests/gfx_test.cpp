// Geometry, graphic lists, hit testing and the feedback overlay.
#include <gtest/gtest.h>

#include "canvas/gfx/geom.h"
#include "canvas/gfx/graphic.h"
#include "canvas/gfx/overlay.h"
#include "platform/trace.h"

namespace kovra {
namespace {

TEST(Rect, InvertedCornersGiveTheNullRectangle) {
  EXPECT_TRUE(Rect(10, 10, 5, 20).isNull());
  EXPECT_TRUE(Rect(0, 0, 0, 0).isNull());
  EXPECT_EQ(Rect(1, 2, 3, 4).grownBy(-2), Rect());
  EXPECT_EQ(Rect(1, 2, 3, 4).grownBy(1), Rect(0, 1, 4, 5));
}

TEST(Rect, CentreTruncatesTowardZero) {
  struct Case {
    Rect r;
    Point centre;
  };
  const Case cases[] = {{Rect(100, 0, 133, 7), {116, 3}},
                        {Rect(-5, -5, 0, 0), {-2, -2}},
                        {Rect(-7, 2, -2, 4), {-4, 3}}};
  for (const Case& c : cases) EXPECT_EQ(c.r.center(), c.centre) << c.r.asString();
}

TEST(Rect, UnionTakesTheOuterCorners) {
  EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(-5, 5, 3, 20)), Rect(-5, 0, 10, 20));
  RectUnion u;
  EXPECT_EQ(u.rect(), Rect());
  u.add(Rect(50, 50, 60, 60));
  EXPECT_EQ(u.rect(), Rect(50, 50, 60, 60));  // the first one replaces the start
}

TEST(Snap, RoundsToTheTwentyPixelGridTruncatingTowardZero) {
  const int cases[][2] = {{29, 20}, {30, 40}, {-15, 0}, {-25, 0}, {-35, -20},
                          {10, 20}, {-10, 0}, {9, 0},   {0, 0},   {40, 40}};
  for (const auto& c : cases) EXPECT_EQ(snapCoordinate(c[0]), c[1]) << c[0];
}

TEST(GraphicList, HitFindsTheElementPaintedLast) {
  GraphicContext gc;
  GraphicList list;
  GRectangle under(Rect(0, 0, 50, 50));
  GRectangle over(Rect(20, 20, 70, 70));
  GraphicBundle filled;
  filled.drawFill = true;
  under.setBundle(filled);
  over.setBundle(filled);
  list.addAsLast(under);
  list.addAsLast(over);
  EXPECT_EQ(list.topGraphicUnder({30, 30}, gc), &over);
  EXPECT_EQ(list.topGraphicUnder({10, 10}, gc), &under);
  EXPECT_EQ(list.topGraphicUnder({80, 80}, gc), nullptr);
  list.remove(over);
  list.addAsFirst(over);
  EXPECT_EQ(list.topGraphicUnder({30, 30}, gc), &under);
}

TEST(GraphicList, AnswersTheNestedListNotItsMember) {
  GraphicContext gc;
  GraphicList layer;
  GraphicList view;
  GBitmap bitmap(9001, {32, 40});
  bitmap.moveTo({100, 100});
  view.addAsLast(bitmap);
  layer.addAsLast(view);
  EXPECT_EQ(layer.topGraphicUnder({110, 110}, gc), &view);
  EXPECT_EQ(layer.boundingRect(gc), Rect(100, 100, 132, 140));
}

TEST(GraphicList, AnEmptyNestedListAddsNothingToTheBounds) {
  GraphicContext gc;
  GraphicList layer;
  GraphicList cable;
  GraphicList marks;  // nothing selected: no marks
  GLine line({100, 100}, {200, 100});
  cable.addAsLast(marks);
  cable.addAsLast(line);
  layer.addAsLast(cable);
  EXPECT_EQ(cable.boundingRect(gc), line.boundingRect(gc));
  EXPECT_EQ(layer.boundingRect(gc), line.boundingRect(gc));
  EXPECT_GT(layer.boundingRect(gc).minX(), 0);
}

// A painter that notes what it is asked to draw, inside a clip.
class NotingPainter : public Painter {
 public:
  explicit NotingPainter(Rect clip) : iClip(clip) {}
  void drawLine(Point, Point, const GraphicBundle&) override {}
  void drawPolyline(const std::vector<Point>&, const GraphicBundle&) override {}
  void drawRectangle(const Rect& rect, const GraphicBundle&) override { drawn.push_back(rect); }
  void drawEllipse(const Rect&, const GraphicBundle&) override {}
  void drawText(const Rect&, const std::string&, const Font&, const GraphicBundle&) override {}
  void drawBitmap(const Rect&, int, std::optional<Color>) override {}
  Rect clip() const override { return iClip; }
  std::vector<Rect> drawn;

 private:
  Rect iClip;
};

// A layer long enough to keep an index, changed in every way a drawing changes it: what it
// paints and its bounds are always what measuring every element would give.
TEST(GraphicList, ALongListPaintsAndMeasuresWhatItsElementsAreNow) {
  GraphicContext gc;
  GraphicList layer;
  std::vector<std::unique_ptr<GraphicList>> views;
  std::vector<std::unique_ptr<GRectangle>> boxes;
  for (int i = 0; i < 400; ++i) {
    boxes.push_back(std::make_unique<GRectangle>(
        Rect(Point{(i % 20) * 150, (i / 20) * 150}, Size{40 + i % 7, 30 + i % 5})));
    views.push_back(std::make_unique<GraphicList>());
    views.back()->addAsLast(*boxes.back());
    layer.addAsLast(*views.back());
  }
  // Every element measured and painted if it meets the clip.
  const auto expected = [&](const Rect& clip) {
    NotingPainter painter(clip);
    for (const Graphic* g : layer.elements())
      if (g->boundingRect(gc).intersects(clip)) g->drawOn(painter, gc);
    return painter.drawn;
  };
  const auto check = [&](const std::string& step) {
    RectUnion u;
    for (const auto& box : boxes)
      if (views[&box - &boxes[0]]->contains(*box) && layer.contains(*views[&box - &boxes[0]]))
        u.add(box->enclosingRect());
    EXPECT_EQ(layer.boundingRect(gc), u.rect()) << step;
    for (const Rect clip :
         {Rect(0, 0, 40, 40), Rect(140, 290, 460, 620), Rect(-500, -500, 9000, 9000),
          Rect(2990, 2840, 3030, 2880), Rect(151, 151, 152, 152)}) {
      NotingPainter painter(clip);
      layer.drawOn(painter, gc);
      EXPECT_EQ(painter.drawn, expected(clip)) << step << " " << clip.asString();
    }
  };
  check("made");
  boxes[0]->translateBy({3000, 3000});  // the union grows
  check("moved out");
  boxes[0]->translateBy({-3000, -3000});  // and shrinks back
  check("moved back");
  boxes[399]->setEnclosingRect(Rect(0, 0, 5, 5));  // an edge element goes inside
  check("edge moved in");
  layer.remove(*views[10]);
  layer.remove(*views[380]);
  check("removed");
  layer.addAsFirst(*views[380]);  // painted first now, under the others
  layer.addAsLast(*views[10]);
  check("added again");
  views[20]->remove(*boxes[20]);  // an empty view adds nothing
  check("emptied");
  views.erase(views.begin() + 30);  // a view that goes leaves the layer
  boxes.erase(boxes.begin() + 30);
  check("deleted");
  EXPECT_EQ(layer.numberOfElements(), 399u);
  // One taken out and changed while out, another put in before the list is read again (it takes
  // over what the first left in the index), then the first back: each as it is now.
  layer.remove(*views[40]);
  boxes[40]->translateBy({7, 7});
  boxes.push_back(std::make_unique<GRectangle>(Rect(Point{-300, -300}, Size{20, 20})));
  views.push_back(std::make_unique<GraphicList>());
  views.back()->addAsLast(*boxes.back());
  layer.addAsLast(*views.back());
  layer.addAsLast(*views[40]);
  check("replaced");
  EXPECT_EQ(layer.numberOfElements(), 400u);
}

// A drawing measured ahead of its paint: each element of its long layers once, then only what
// changed, and the bounds are those measuring every element gives.
TEST(GraphicList, MeasuringADrawingTellsEachElementItsLongLayersMeasure) {
  GraphicContext gc;
  GraphicList drawing, longLayer, shortLayer;
  std::vector<std::unique_ptr<GRectangle>> boxes;
  for (int i = 0; i < 403; ++i) {
    boxes.push_back(std::make_unique<GRectangle>(Rect(Point{i * 50, (i % 9) * 40}, Size{30, 20})));
    (i < 400 ? longLayer : shortLayer).addAsLast(*boxes.back());
  }
  drawing.addAsLast(shortLayer);
  drawing.addAsLast(longLayer);
  std::size_t told = 0;
  drawing.measure(gc, [&told] { ++told; });
  EXPECT_EQ(told, 400u);
  told = 0;
  drawing.measure(gc, [&told] { ++told; });
  EXPECT_EQ(told, 0u);
  boxes[7]->translateBy({0, 5000});
  drawing.measure(gc, [&told] { ++told; });
  EXPECT_EQ(told, 1u);
  RectUnion all;
  for (const auto& box : boxes) all.add(box->enclosingRect());
  EXPECT_EQ(drawing.boundingRect(gc), all.rect());
}

// Two elements of a long list share the edges of its extent: one moves in from them and the other
// then leaves, and each time the bounds are those of the elements as they are now (the one still
// on the edges keeps it where it is).
TEST(GraphicList, ALongListsBoundsKeepAnEdgeTwoElementsShareWhenOneMovesOrLeaves) {
  GraphicContext gc;
  GraphicList layer;
  std::vector<std::unique_ptr<GRectangle>> boxes;
  for (int i = 0; i < 60; ++i) {
    boxes.push_back(
        std::make_unique<GRectangle>(Rect(Point{(i % 10) * 100, (i / 10) * 100}, Size{50, 50})));
    layer.addAsLast(*boxes.back());
  }
  GRectangle first(Rect(2000, -200, 2100, 50));
  GRectangle second(Rect(1900, -200, 2100, 150));
  layer.addAsLast(first);
  layer.addAsLast(second);
  EXPECT_EQ(layer.boundingRect(gc), Rect(0, -200, 2100, 550));
  first.translateBy({-500, 300});
  EXPECT_EQ(layer.boundingRect(gc), Rect(0, -200, 2100, 550)) << "the second keeps the edges";
  layer.remove(second);
  EXPECT_EQ(layer.boundingRect(gc), Rect(0, 0, 1600, 550));
  layer.remove(first);
  EXPECT_EQ(layer.boundingRect(gc), Rect(0, 0, 950, 550));
}

// A long list's grid of cells over negative and positive coordinates: elements straddle the
// cells' edges (every 256 pixels) on both sides of the origin, one is wide enough to be kept
// apart, and each area asked about starts inside an element. What is painted and what meets an
// area are exactly what measuring every element gives, each element once and in order.
TEST(GraphicList, ALongListFindsElementsAcrossCellEdgesOnBothSidesOfTheOrigin) {
  GraphicContext gc;
  GraphicList layer;
  std::vector<std::unique_ptr<GRectangle>> boxes;
  GraphicBundle filled;
  filled.drawFill = true;
  for (int y = -800; y <= 800; y += 85)
    for (int x = -800; x <= 800; x += 85) {
      boxes.push_back(std::make_unique<GRectangle>(Rect(x, y, x + 60, y + 50)));
      boxes.back()->setBundle(filled);
      layer.addAsLast(*boxes.back());
    }
  boxes.push_back(std::make_unique<GRectangle>(Rect(-3000, -3000, -590, -590)));  // wide
  boxes.back()->setBundle(filled);
  layer.addAsLast(*boxes.back());

  const auto measured = [&](const Rect& area) {
    std::vector<Graphic*> out;
    for (Graphic* g : layer.elements())
      if (g->boundingRect(gc).intersects(area)) out.push_back(g);
    return out;
  };
  const auto painted = [&](const std::vector<Graphic*>& graphics) {
    std::vector<Rect> out;
    for (const Graphic* g : graphics) out.push_back(g->boundingRect(gc));
    return out;
  };
  // Areas that start inside an element lying over a cell's edge, left of and above the origin
  // and right of and below it.
  const Point starts[] = {{-250, -250}, {-250, 10}, {10, -250}, {-10, -10}, {-510, -500},
                          {-600, -600}, {250, 250}, {260, -10}, {-30, 520}, {-1000, -1000}};
  const Size sizes[] = {{1, 1}, {3, 3}, {40, 40}, {300, 120}};
  for (const Point start : starts)
    for (const Size size : sizes) {
      const Rect area(start, size);
      const std::vector<Graphic*> expected = measured(area);
      ASSERT_FALSE(expected.empty()) << area.asString();  // each area starts inside an element
      EXPECT_EQ(layer.elementsMeeting(area, gc), expected) << area.asString();
      NotingPainter painter(area);
      layer.drawOn(painter, gc);
      EXPECT_EQ(painter.drawn, painted(expected)) << area.asString();
    }
  // A hit at a negative point finds the element there, through the list and through the areas
  // of one pixel that placing uses.
  for (const Point p : {Point{-250, -250}, Point{-771, -420}, Point{-1, -1}, Point{-2000, -700}}) {
    const std::vector<Graphic*> under = measured(Rect(p, Size{1, 1}));
    ASSERT_EQ(under.size(), 1u) << p.asString();
    EXPECT_EQ(layer.topGraphicUnder(p, gc), under.front()) << p.asString();
    EXPECT_EQ(layer.elementsMeeting(Rect(p, Size{1, 1}), gc), under) << p.asString();
  }
  EXPECT_EQ(layer.boundingRect(gc), Rect(-3000, -3000, 790, 780));
}

// Elements without area (a rectangle of no width or no height) that lie on a cell's edge, left of
// and above the origin and on it, still meet the areas that cross them: they are painted and
// found as measuring every element finds them.
TEST(GraphicList, ALongListFindsElementsWithoutAreaOnACellsEdge) {
  GraphicContext gc;
  GraphicList layer;
  std::vector<std::unique_ptr<GRectangle>> boxes;
  for (int i = 0; i < 60; ++i)
    boxes.push_back(std::make_unique<GRectangle>(Rect(Point{1000 + i * 50, 1000}, Size{40, 40})));
  for (const Rect flat : {Rect(-256, -600, -256, -500), Rect(-700, -512, -600, -512),
                          Rect(0, 10, 0, 60), Rect(-512, -768, -512, -700)})
    boxes.push_back(std::make_unique<GRectangle>(flat));
  for (const auto& box : boxes) layer.addAsLast(*box);

  for (const Rect area : {Rect(-300, -580, -200, -570), Rect(-650, -520, -640, -500),
                          Rect(-10, 20, 10, 30), Rect(-520, -760, -500, -750)}) {
    std::vector<Graphic*> expected;
    for (Graphic* g : layer.elements())
      if (g->boundingRect(gc).intersects(area)) expected.push_back(g);
    ASSERT_EQ(expected.size(), 1u) << area.asString();
    EXPECT_EQ(layer.elementsMeeting(area, gc), expected) << area.asString();
    NotingPainter painter(area);
    layer.drawOn(painter, gc);
    EXPECT_EQ(painter.drawn, std::vector<Rect>{expected.front()->boundingRect(gc)})
        << area.asString();
  }
}

TEST(GraphicList, AGraphicLiesInOneListAtATime) {
  GraphicList a;
  GraphicList b;
  GLine line({0, 0}, {10, 0});
  a.addAsLast(line);
  b.addAsLast(line);
  EXPECT_FALSE(a.contains(line));
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(b.indexOf(line), 0);
}

TEST(GraphicList, AdoptedGraphicsGoWithTheList) {
  GraphicList list;
  list.adopt(std::make_unique<GLine>(Point{0, 0}, Point{10, 0}));
  EXPECT_EQ(list.numberOfElements(), 1u);
  list.removeAll();
  EXPECT_TRUE(list.isEmpty());
}

TEST(Polyline, HitWithinHalfTheApertureAndPen) {
  GraphicContext gc;
  gc.setAperture(4);
  GPolyline line({{0, 0}, {100, 0}, {100, 100}});
  GraphicBundle pen;
  pen.penWidth = 2;
  line.setBundle(pen);
  struct Case {
    Point p;
    bool hit;
  };
  // reach = 4/2 + 2/2 = 3
  const Case cases[] = {{{50, 3}, true},    {{50, 4}, false}, {{103, 50}, true},
                        {{104, 50}, false}, {{-3, 0}, true},  {{-4, 0}, false}};
  for (const Case& c : cases) EXPECT_EQ(line.hits(c.p, gc), c.hit) << c.p.asString();
}

TEST(Polyline, ZeroLengthSegmentIsNeverHitAndIsTraced) {
  GraphicContext gc;
  ITrace::Capture trace;
  GPolyline line({{10, 10}, {10, 10}, {50, 10}});
  EXPECT_FALSE(line.hits({0, 40}, gc));
  EXPECT_TRUE(
      trace.contains("Detected 'point' line segment in IGPolylineFIX::drawOn test - ignoring"));
  trace.clear();
  GPolyline point({{10, 10}, {10, 10}});
  EXPECT_FALSE(point.hits({10, 10}, gc));
  EXPECT_EQ(trace.lines().size(), 1u);
}

TEST(Rectangle, FrameOnlyIsHitNearItsOutline) {
  GraphicContext gc;
  GRectangle frame(Rect(0, 0, 100, 100));
  EXPECT_TRUE(frame.hits({0, 50}, gc));
  EXPECT_TRUE(frame.hits({99, 50}, gc));
  EXPECT_FALSE(frame.hits({50, 50}, gc));
  GraphicBundle filled;
  filled.drawFill = true;
  frame.setBundle(filled);
  EXPECT_TRUE(frame.hits({50, 50}, gc));
}

TEST(Overlay, DrawingAnItemTwiceLeavesTheOverlayEmpty) {
  Overlay overlay;
  std::vector<Rect> repainted;
  overlay.setChangeListener([&repainted](const Rect& r) { repainted.push_back(r); });
  const OverlayItem line = OverlayItem::line({0, 0}, {40, 30});
  const OverlayItem box = OverlayItem::rectangle(Rect(5, 5, 20, 20));
  overlay.draw(line);
  overlay.draw(box);
  EXPECT_TRUE(overlay.isShown(line));
  overlay.draw(line);
  EXPECT_FALSE(overlay.isShown(line));
  overlay.draw(box);
  EXPECT_TRUE(overlay.isEmpty());
  ASSERT_EQ(repainted.size(), 4u);
  EXPECT_EQ(repainted[0], Rect(-1, -1, 42, 32));
}

}  // namespace
}  // namespace kovra
