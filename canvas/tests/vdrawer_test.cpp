// The drawer and quadrant views over a planned 16-slot drawer: geometry, slot contents and their
// markers, showing, splitting, hiding, moving and snapping.
#include <gtest/gtest.h>

#include "canvas/tests/enclosure.h"
#include "model/drawer/slot.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

using DrawerView = EnclosureFixture;

const GBoxed* markerOf(const VEnclosureView& view, int slot) {
  for (const Graphic* g : view.markers().elements()) {
    if (g->id() == slot) return dynamic_cast<const GBoxed*>(g);
  }
  return nullptr;
}

bool isEllipse(const Graphic* g) { return dynamic_cast<const GEllipse*>(g) != nullptr; }

TEST_F(DrawerView, ANewDrawerHasItsOutlineMarkersLabelAndQuadrantsAroundTheCentre) {
  VDrawer* view = shownDrawer({200, 200});
  // Slot boxes from (0,-105) to (0,105)+(10,10), grown by 5, centred on (200, 200).
  EXPECT_EQ(view->outline(), Rect(190, 85, 210, 315));
  EXPECT_EQ(view->center(), Point(200, 200));
  ASSERT_EQ(view->markers().numberOfElements(), 16u);
  for (int s = 1; s <= 16; ++s) {
    const GBoxed* marker = markerOf(*view, s);
    ASSERT_NE(marker, nullptr) << s;
    const IPoint o = view->drawer()->slotOffset(s);
    EXPECT_EQ(marker->enclosingRect().center(), Point(200 + o.x, 200 + o.y)) << s;
    EXPECT_FALSE(isEllipse(marker)) << s;  // an empty slot is a square
  }
  EXPECT_EQ(view->indicatorBitmap(), nullptr);
  EXPECT_EQ(view->labelTexts(), std::vector<std::string>{view->drawer()->uniqueId()});
  const GraphicContext& gc = canvas->graphicContext();
  EXPECT_EQ(view->labelLine(1).boundingRect(gc).center().y, view->outline().maxY() + 15);
  ASSERT_EQ(view->quads().size(), 4u);
  for (VQuad* quad : view->quads()) {
    EXPECT_EQ(quad->center(), Point(200, 200));
    EXPECT_TRUE(inStore(canvas->rolledUpStore(), quad));
  }
  EXPECT_EQ(view->quads()[2]->slotNumbers(), (std::vector<int>{9, 10, 11, 12}));
  EXPECT_EQ(view->quads()[2]->labelTexts(),
            std::vector<std::string>{view->drawer()->uniqueId() + ":3"});
  EXPECT_EQ(view->devices().size(), 16u);
}

TEST_F(DrawerView, ADrawerWithoutARuleHasNoQuadrants) {
  VDrawer* view = shownDrawer({100, 300}, "");
  EXPECT_TRUE(view->quads().empty());
  EXPECT_EQ(view->center(), Point(100, 300));
  EXPECT_EQ(view->markers().numberOfElements(), 16u);
}

TEST_F(DrawerView, SlotDevicesAreRolledUpAtTheirSlotsAndMarkedByKind) {
  VDrawer* view = shownDrawer();
  VDisk* disk = shownDisk();
  VBlank* blank = shownBlank();
  ASSERT_TRUE(view->addDevice(*disk, 3));
  ASSERT_TRUE(view->addDevice(*blank, 4));
  EXPECT_EQ(view->deviceInSlot(3), disk);
  EXPECT_EQ(view->deviceInSlot(4), blank);
  EXPECT_EQ(disk->drawerView(), view);
  EXPECT_TRUE(disk->isRolledUp());
  EXPECT_TRUE(inStore(canvas->rolledUpStore(), disk));
  EXPECT_FALSE(inStore(canvas->visibleStore(), disk));
  EXPECT_EQ(disk->center(), view->slotCentre(3));
  struct Case {
    int slot;
    bool ellipse;
    int colour;
  };
  for (const Case& c : {Case{3, true, 4}, Case{4, false, 8}, Case{5, false, 0}}) {
    EXPECT_EQ(isEllipse(markerOf(*view, c.slot)), c.ellipse) << c.slot;
    EXPECT_EQ(view->slotMarkColor(c.slot, true), c.colour) << c.slot;
  }
  EXPECT_FALSE(view->isEmpty());
  EXPECT_FALSE(view->isSlotEmpty(3));
  EXPECT_TRUE(view->isSlotEmpty(5));
  EXPECT_TRUE(view->quads()[3]->isEmpty());
  EXPECT_FALSE(view->quads()[0]->isEmpty());

  ASSERT_TRUE(view->removeDevice(*disk));
  EXPECT_EQ(view->deviceInSlot(3), nullptr);
  EXPECT_EQ(disk->drawerView(), nullptr);
  EXPECT_FALSE(disk->isRolledUp());
  EXPECT_TRUE(inStore(canvas->visibleStore(), disk));
  EXPECT_FALSE(isEllipse(markerOf(*view, 3)));
  EXPECT_EQ(view->devices().size(), 16u);
}

TEST_F(DrawerView, RemovingBySlotNumberChecksTheNumber) {
  VDrawer* view = shownDrawer();
  for (int slot : {0, -1, 17}) {
    EXPECT_EQ(raisedText([&] { view->remove(slot); }),
              kAssert + "slot > 0 && slot <= iDevices.numberOfElements()")
        << slot;
  }
  VDisk* disk = shownDisk();
  view->addDevice(*disk, 7);
  view->remove(7);
  EXPECT_EQ(view->deviceInSlot(7), nullptr);
}

TEST_F(DrawerView, AModelThatMovesADeviceBetweenSlotsMovesItsView) {
  VDrawer* view = shownDrawer();
  VDisk* disk = shownDisk();
  view->addDevice(*disk, 3);
  // The model moves the disk on its own; the view follows the notification.
  view->drawer()->slot(5)->replaceDevice(disk->physicalDevice(), true);
  EXPECT_EQ(view->deviceInSlot(3), nullptr);
  EXPECT_EQ(view->deviceInSlot(5), disk);
  EXPECT_TRUE(disk->isRolledUp());
  EXPECT_EQ(disk->center(), view->slotCentre(5));
}

// Split quadrants keep the rule's arrangement but lie far enough apart that every label line sits
// under its own outline, clear of the neighbouring quadrants, however many lines are shown.
TEST_F(DrawerView, SplitQuadrantsLeaveRoomForTheirLabels) {
  struct Case {
    std::string type;
    StringColl labels;
  };
  const StringColl one = {resourceText(15577)};
  const StringColl three = {resourceText(15577), resourceText(15579), resourceText(15578)};
  const GraphicContext& gc = canvas->graphicContext();
  for (const Case& c : {Case{kDrawerType, one}, Case{kDrawerType, three},
                        Case{"Vexil 16-Bay Tower", one}, Case{"Vexil 16-Bay Tower", three}}) {
    SCOPED_TRACE(c.type + ", " + std::to_string(c.labels.size()) + " label lines");
    ViewPreferences::iDrawerViewPreferencesPlanMode = c.labels;
    VDrawer* view = shownDrawer({300, 300}, c.type);
    view->splitIntoQuads();
    ASSERT_TRUE(view->isSplitIntoQuads());
    const std::vector<VQuad*>& quads = view->quads();
    ASSERT_EQ(quads.size(), 4u);
    for (std::size_t k = 0; k < quads.size(); ++k) {
      const VQuad& quad = *quads[k];
      const std::vector<std::string> texts = quad.labelTexts();
      ASSERT_EQ(texts.size(), c.labels.size()) << k;
      for (int line = 1; line <= static_cast<int>(texts.size()); ++line) {
        const Point at = quad.labelLine(line).boundingRect(gc).center();
        EXPECT_EQ(at.y, quad.outline().maxY() + 15 * line) << k << " line " << line;
        EXPECT_LE(std::abs(at.x - quad.outline().center().x), 1) << k << " line " << line;
      }
      const IPoint ok = view->drawer()->quadrantOffset(static_cast<int>(k + 1));
      for (std::size_t j = 0; j < k; ++j) {
        EXPECT_FALSE(quad.boundingRect().intersects(quads[j]->boundingRect()))
            << "quadrants " << j + 1 << " and " << k + 1 << " overlap";
        // Left of, above and in line with each other as the rule places them.
        const IPoint oj = view->drawer()->quadrantOffset(static_cast<int>(j + 1));
        const Point d = quad.center() - quads[j]->center();
        EXPECT_EQ((ok.x > oj.x) - (ok.x < oj.x), (d.x > 0) - (d.x < 0)) << j + 1 << "/" << k + 1;
        EXPECT_EQ((ok.y > oj.y) - (ok.y < oj.y), (d.y > 0) - (d.y < 0)) << j + 1 << "/" << k + 1;
      }
    }
    view->joinQuads();
  }
}

TEST_F(DrawerView, SplittingPlacesTheQuadrantsApartAndJoiningPutsTheDrawerBack) {
  VDrawer* view = shownDrawer({300, 300});
  VDisk* disk = shownDisk();
  view->addDevice(*disk, 5);
  view->splitIntoQuads();
  ASSERT_TRUE(view->isSplitIntoQuads());
  EXPECT_TRUE(inStore(canvas->rolledUpStore(), view));
  EXPECT_TRUE(view->isHidden());
  std::vector<Rect> boxes;
  for (VQuad* quad : view->quads()) {
    EXPECT_TRUE(inStore(canvas->visibleStore(), quad));
    EXPECT_FALSE(quad->isHidden());
    boxes.push_back(quad->outline());
  }
  // The quadrants follow each other downward without overlapping.
  for (std::size_t k = 1; k < boxes.size(); ++k) {
    EXPECT_GT(boxes[k].minY(), boxes[k - 1].minY()) << k;
    EXPECT_FALSE(boxes[k].intersects(boxes[k - 1])) << k;
  }
  VQuad* second = view->quads()[1];
  EXPECT_EQ(disk->center(), second->slotCentre(5));
  EXPECT_EQ(view->layoutPosition(*disk), second->center());

  // A device selected in slot 5 selects the second quadrant only.
  disk->select(false);
  EXPECT_TRUE(second->isSelected());
  EXPECT_FALSE(view->quads()[0]->isSelected());
  disk->deselect(false);
  EXPECT_FALSE(second->isSelected());

  view->splitIntoQuads();  // a second split changes nothing
  view->joinQuads();
  EXPECT_FALSE(view->isSplitIntoQuads());
  EXPECT_TRUE(inStore(canvas->visibleStore(), view));
  EXPECT_FALSE(view->isHidden());
  for (VQuad* quad : view->quads()) EXPECT_TRUE(inStore(canvas->rolledUpStore(), quad));
  EXPECT_EQ(disk->center(), view->slotCentre(5));
  view->joinQuads();
  EXPECT_FALSE(view->isSplitIntoQuads());
}

TEST_F(DrawerView, NotShowingTheDrawerHandsItsDevicesBackToTheDrawing) {
  VDrawer* view = shownDrawer();
  VDisk* disk = shownDisk();
  view->addDevice(*disk, 2);
  view->setShowDrawer(false);
  EXPECT_TRUE(inStore(canvas->rolledUpStore(), view));
  EXPECT_TRUE(view->isHidden());
  EXPECT_FALSE(disk->isRolledUp());
  EXPECT_TRUE(inStore(canvas->visibleStore(), disk));
  EXPECT_EQ(view->layoutPosition(*disk), disk->center());
  view->setShowDrawer(false);  // the same value: nothing happens
  view->setShowDrawer(true);
  EXPECT_TRUE(inStore(canvas->visibleStore(), view));
  EXPECT_FALSE(view->isHidden());
  EXPECT_TRUE(disk->isRolledUp());
  EXPECT_EQ(disk->center(), view->slotCentre(2));
  EXPECT_EQ(view->layoutPosition(*disk), view->center());
}

TEST_F(DrawerView, SnappingPutsTheCentreOnTheGrid) {
  struct Case {
    Point centre;
    Point snapped;
  };
  for (const Case& c : {Case{{229, 231}, {220, 240}}, Case{{230, 230}, {240, 240}},
                        Case{{-11, -9}, {0, 0}}, Case{{-31, -29}, {-20, 0}}}) {
    VDrawer* view = shownDrawer(c.centre);
    VDisk* disk = shownDisk();
    view->addDevice(*disk, 1);
    view->snapToGrid();
    EXPECT_EQ(view->center(), c.snapped) << c.centre.asString();
    EXPECT_EQ(disk->center(), view->slotCentre(1)) << c.centre.asString();
    EXPECT_EQ(markerOf(*view, 1)->enclosingRect().center(), view->slotCentre(1));
  }
}

TEST_F(DrawerView, MovingCarriesTheSlotDevicesLabelsAndMarkers) {
  VDrawer* view = shownDrawer({200, 200});
  VDisk* disk = shownDisk();
  view->addDevice(*disk, 9);
  const GraphicContext& gc = canvas->graphicContext();
  const Point labelBefore = view->labelLine(1).boundingRect(gc).center();
  view->select(false);
  view->translate({30, -20}, 0, true);
  EXPECT_EQ(view->center(), Point(230, 180));
  EXPECT_EQ(disk->center(), view->slotCentre(9));
  EXPECT_EQ(view->labelLine(1).boundingRect(gc).center(), labelBefore + Point(30, -20));
  EXPECT_TRUE(view->isSelected());
  view->moveCenterTo({100, 120}, false, true);
  EXPECT_EQ(view->center(), Point(100, 120));
  EXPECT_EQ(disk->center(), view->slotCentre(9));
  EXPECT_EQ(markerOf(*view, 9)->enclosingRect().center(), view->slotCentre(9));
  EXPECT_TRUE(view->isSelected());
}

TEST_F(DrawerView, ALayoutPassMovesAShownDrawerOnceForItsFirstDevice) {
  VDrawer* view = shownDrawer({200, 200});
  VDisk* first = shownDisk();
  VDisk* second = shownDisk({80, 40});
  view->addDevice(*first, 1);
  view->addDevice(*second, 2);
  first->moveTo({400, 300});
  second->moveTo({60, 60});
  EXPECT_EQ(view->center(), Point(400, 300));
  view->clearLayout();
  second->moveTo({60, 60});
  EXPECT_EQ(view->center(), Point(60, 60));
}

TEST_F(DrawerView, SelectingADrawerSelectsItsQuadrantsAndAddsTheFrameOnce) {
  VDrawer* view = shownDrawer();
  view->select(true);
  view->select(true);
  int frames = 0;
  for (const Graphic* g : view->picture().elements()) frames += g->id() == 112 ? 1 : 0;
  EXPECT_EQ(frames, 1);
  for (VQuad* quad : view->quads()) EXPECT_TRUE(quad->isSelected());
  view->deselect(true);
  for (VQuad* quad : view->quads()) EXPECT_FALSE(quad->isSelected());
  EXPECT_EQ(view->boxGraphic().enclosingRect(), view->outline());
}

TEST_F(DrawerView, HidingTheNetworkOfItsDisksHidesTheDrawerAndShowingBringsItBack) {
  VDrawer* view = shownDrawer();
  VDisk* disk = shownDisk();
  view->addDevice(*disk, 1);
  Network* network = disk->network();
  ASSERT_NE(network, nullptr);
  canvas->hideNetwork(*network);
  EXPECT_TRUE(inStore(canvas->hiddenStore(), view));
  EXPECT_TRUE(view->isHidden());
  const Point before = view->center();
  canvas->hiddenStore().removePart(*view);
  canvas->hiddenStore().addEnclosure(*view);
  view->updateVisibility(network, true, {20, 40});
  EXPECT_TRUE(inStore(canvas->visibleStore(), view));
  EXPECT_FALSE(view->isHidden());
  EXPECT_EQ(view->center(), before + Point(20, 40));
}

TEST_F(DrawerView, AnEmptyDrawerStaysVisibleWhateverIsHidden) {
  VDrawer* view = shownDrawer();
  VDisk* disk = shownDisk();
  canvas->hideNetwork(*disk->network());
  EXPECT_TRUE(inStore(canvas->visibleStore(), view));
  EXPECT_FALSE(view->isHidden());
}

TEST_F(DrawerView, DeletingTheDrawerViewEmptiesItsSlotsAndTakesTheModelAway) {
  VDrawer* view = shownDrawer();
  VDisk* disk = shownDisk();
  VBlank* blank = shownBlank();
  view->addDevice(*disk, 1);
  view->addDevice(*blank, 2);
  const PhysicalDevice* diskModel = disk->physicalDevice();
  const PhysicalDevice* blankModel = blank->physicalDevice();
  const std::size_t drawers = set().drawers().size();
  canvas->visibleStore().removePart(*view);
  delete view;
  EXPECT_EQ(set().drawers().size(), drawers - 1);
  // The disk view is deletable in plan mode and goes; the planned blank leaves with its slot.
  for (const VNetwork* store :
       {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
    EXPECT_EQ(store->findDeviceView(diskModel), nullptr);
    EXPECT_EQ(store->findDeviceView(blankModel), nullptr);
  }
}

}  // namespace
}  // namespace kovra::test
