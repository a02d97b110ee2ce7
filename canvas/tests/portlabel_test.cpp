// Port labels where several cables meet one picture, through the drawing area: each label reads
// whole, beside the picture and clear of the other labels there, and a second cable between the
// same two devices is drawn apart from the first.
#include <gtest/gtest.h>

#include "canvas/tests/discfix.h"
#include "canvas/tests/toolfix.h"

namespace kovra::test {
namespace {

struct DrawnLabel {
  std::string text;
  Rect box;
};

// Every port label the cables of the store draw.
std::vector<DrawnLabel> drawnLabels(const VNetwork& store, const GraphicContext& gc) {
  std::vector<DrawnLabel> labels;
  for (part* p : store.connections()) {
    auto* cable = static_cast<VConnectionView*>(p);
    if (!cable->showsPortInfo()) continue;
    for (const Graphic* g : cable->portLabels().elements()) {
      const auto* text = static_cast<const GText*>(g);
      labels.push_back({text->text(), text->boundingRect(gc)});
    }
  }
  return labels;
}

// What keeps a label from being read: another label over it, or a picture painted over it (the
// enclosures' and the devices' layers lie above the cables').
std::string unreadLabels(const Canvas& canvas) {
  const GraphicContext& gc = canvas.graphicContext();
  const VNetwork& shown = canvas.visibleStore();
  const std::vector<DrawnLabel> labels = drawnLabels(shown, gc);
  std::vector<std::pair<std::string, Rect>> pictures;
  for (part* e : shown.enclosures())
    for (const Graphic* g : dynamic_cast<const VEnclosureView&>(*e).picture().elements())
      pictures.emplace_back("an enclosure's picture", g->boundingRect(gc));
  for (part* p : shown.bitmaps())
    pictures.emplace_back("a device's picture", static_cast<VDevice*>(p)->bitmapRect());
  std::string faults;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      if (labels[i].box.intersects(labels[j].box))
        faults += labels[i].text + " covers " + labels[j].text + "; ";
    for (const auto& [what, r] : pictures)
      if (labels[i].box.intersects(r)) faults += labels[i].text + " lies under " + what + "; ";
  }
  return faults;
}

class PlanLabels : public ToolCanvas {
 protected:
  PlanLabels() { ViewPreferences::iShowPortInfoPlanMode = 1; }
  // A cable drawn with the connect tool from a port of one view to a port of another.
  void cable(part& from, int fromPort, part& to, int toPort) {
    canvas->setToolMode(TM_Connect);
    choices = {fromPort + 1, toPort + 1};
    click(from.center());
    click(to.center());
    canvas->cancelConnection();
  }
  static int drawerPort(VDrawer& drawer, const std::string& name) {
    for (int p = 1; p <= drawer.drawer()->numberOfPorts(); ++p)
      if (drawer.drawer()->externalPortName(p) == name) return p;
    ADD_FAILURE() << name;
    return 0;
  }
};

class FourCablesToADrawer : public PlanLabels, public testing::WithParamInterface<Point> {};

// Four cables from one adapter's ports to a drawer's: wherever the adapter stands, each label at
// either end reads whole.
TEST_P(FourCablesToADrawer, EachShowTheirPortsWhole) {
  populate = 1;
  VDrawer* drawer = placeDrawer({400, 300});
  VModelDevice* a = place(TM_AddAdapter, GetParam());
  cable(*a, 1, *drawer, drawerPort(*drawer, "J1"));
  cable(*a, 2, *drawer, drawerPort(*drawer, "J2"));
  cable(*a, 3, *drawer, drawerPort(*drawer, "J3"));
  cable(*a, 4, *drawer, drawerPort(*drawer, "J4"));
  ASSERT_EQ(a->connections().size(), 4u);
  std::vector<std::string> texts;
  for (const DrawnLabel& l : drawnLabels(canvas->visibleStore(), canvas->graphicContext()))
    texts.push_back(l.text);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"A1", "A2", "B1", "B2", "J1", "J2", "J3", "J4"}));
  EXPECT_EQ(unreadLabels(*canvas), "");
}

// The adapter beside the drawer, below it and above it to the left.
INSTANTIATE_TEST_SUITE_P(AdapterPlaces, FourCablesToADrawer,
                         testing::Values(Point{100, 280}, Point{460, 560}, Point{100, 100}));

TEST_F(PlanLabels, TwoCablesBetweenAnAdapterAndADiskAreDrawnApartAndKeptSo) {
  VModelDevice* a = place(TM_AddAdapter, {100, 100});
  VModelDevice* d = place(TM_AddDisk, {400, 300});
  cable(*a, 1, *d, 1);
  cable(*a, 2, *d, 2);
  ASSERT_EQ(a->connections().size(), 2u);
  const auto routes = [&] {
    std::vector<std::vector<Point>> all;
    for (part* p : canvas->visibleStore().connections())
      all.push_back(static_cast<VConnectionView*>(p)->route());
    return all;
  };
  const std::vector<std::vector<Point>> drawn = routes();
  ASSERT_EQ(drawn.size(), 2u);
  std::vector<Point> backwards(drawn[1].rbegin(), drawn[1].rend());
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[0], backwards);
  // The first cable runs straight as any single cable does; the second bends off it at its
  // middle, and both still join the two views.
  EXPECT_EQ(drawn[0].size(), 2u);
  EXPECT_EQ(drawn[1].size(), 3u);
  for (const std::vector<Point>& r : drawn) {
    EXPECT_TRUE((r.front() == a->center() && r.back() == d->center()) ||
                (r.front() == d->center() && r.back() == a->center()));
  }
  EXPECT_EQ(unreadLabels(*canvas), "");

  const std::string file = testing::TempDir() + "parallel-cables.kps";
  canvas->save(file);
  canvas->setFileName(file);
  canvas->setAppPlanMode(1);
  canvas->open(false);
  EXPECT_EQ(routes(), drawn);
  std::remove(file.c_str());
}

// The centre of the label with that text.
Point labelCentre(const Canvas& canvas, const std::string& text) {
  for (const DrawnLabel& l : drawnLabels(canvas.visibleStore(), canvas.graphicContext()))
    if (l.text == text) return l.box.center();
  ADD_FAILURE() << text;
  return {};
}

// A disk dragged to where its cable leaves the adapter as another's does: the other's label
// gives way, and takes its own place again when the disk is dragged back.
TEST_F(PlanLabels, ALabelGivesWayToOneMovedOntoItAndComesBackWhenItLeaves) {
  VModelDevice* a = place(TM_AddAdapter, {100, 100});
  VModelDevice* first = place(TM_AddDisk, {400, 100});
  VModelDevice* second = place(TM_AddDisk, {400, 300});
  cable(*a, 1, *first, 1);
  cable(*a, 2, *second, 1);
  ASSERT_EQ(a->connections().size(), 2u);
  const Point own = labelCentre(*canvas, "A2");
  ASSERT_EQ(unreadLabels(*canvas), "");

  canvas->setToolMode(TM_Select);
  drag(first->center(), {700, 500});  // on the line from the adapter through the second disk
  ASSERT_EQ(first->center(), (Point{700, 500}));
  EXPECT_EQ(unreadLabels(*canvas), "");
  EXPECT_NE(labelCentre(*canvas, "A2"), own);

  drag(first->center(), {400, 100});
  EXPECT_EQ(unreadLabels(*canvas), "");
  EXPECT_EQ(labelCentre(*canvas, "A2"), own);
}

class LiveDrawerLabels : public DiscoveryCanvasBase,
                         public testing::WithParamInterface<const char*> {};

// A live drawer's cables include jumpers between two of its own ports, whose line runs inside
// the drawer's picture: their labels stand beside it, whole, as every other label there does.
TEST_P(LiveDrawerLabels, AreWholeBesideTheDrawer) {
  serveFile(GetParam(), {"127.0.0.2"});
  discoverAndDraw();
  canvas->visibleStore().setShowPortInfo(true);
  const std::vector<DrawnLabel> labels =
      drawnLabels(canvas->visibleStore(), canvas->graphicContext());
  EXPECT_GE(std::count_if(labels.begin(), labels.end(),
                          [](const DrawnLabel& l) { return l.text.starts_with("J"); }),
            2);
  EXPECT_EQ(unreadLabels(*canvas), "");
  // A cable that leaves the drawer keeps its label where it leaves: the jumpers' labels taken
  // out of the drawer's body give way to it.
  const GraphicContext& gc = canvas->graphicContext();
  for (part* p : canvas->visibleStore().connections()) {
    auto* cable = static_cast<VConnectionView*>(p);
    const bool startIn = static_cast<VDevice*>(cable->start())->isRolledUp();
    const bool endIn = static_cast<VDevice*>(cable->end())->isRolledUp();
    if (startIn == endIn) continue;
    for (const Graphic* g : cable->portLabels().elements()) {
      const auto* label = static_cast<const GText*>(g);
      if ((label->id() == 1) != startIn) continue;
      EXPECT_EQ(label->boundingRect(gc).center(),
                startIn ? cable->startingLabelPosition() : cable->endingLabelPosition())
          << label->text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drawers, LiveDrawerLabels,
                         testing::Values("enclosure.scn", "two-loops-drawer.scn"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return discovertest::scenarioName(info.param);
                         });

}  // namespace
}  // namespace kovra::test
