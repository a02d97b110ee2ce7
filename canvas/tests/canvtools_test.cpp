// The canvas's tools driven by real mouse events on the drawing area (offscreen): planned
// adapters and disks placed, cables drawn port to port through the port menus (a chain from a
// disk among them), tools cancelled half-way, refusals, highlighting and deleting networks.
#include <gtest/gtest.h>

#include <QTest>
#include <deque>

#include "canvas/tests/toolfix.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "model/network/connect.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "platform/restext.h"
#include "rules/ruleset.h"

namespace kovra::test {
namespace {

TEST_F(ToolCanvas, PlacesDevicesAndDrawsAChainOfCablesPortToPort) {
  VModelDevice* a1 = place(TM_AddAdapter, {100, 100});
  VModelDevice* a2 = place(TM_AddAdapter, {500, 100});
  VModelDevice* d1 = place(TM_AddDisk, {100, 300});
  VModelDevice* d2 = place(TM_AddDisk, {250, 300});
  VModelDevice* d3 = place(TM_AddDisk, {400, 300});
  ASSERT_EQ(canvas->visibleStore().bitmaps().size(), 5u);
  EXPECT_EQ(a1->partType(), PT_VAdapter);
  EXPECT_EQ(d1->partType(), PT_VDisk);
  EXPECT_TRUE(canvas->selection().includes(d3));

  canvas->setToolMode(TM_Connect);
  choices = {2};  // the adapter's port 1
  click(a1->center());
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].windowId, 4300);
  ASSERT_EQ(menus[0].items.size(), 4u);
  EXPECT_EQ(menus[0].items[0].id, 2);
  EXPECT_EQ(menus[0].items[0].text, resourceText(1002));
  EXPECT_EQ(canvas->toolMode(), TM_Connecting);
  EXPECT_EQ(canvas->connectionStart(), a1);
  EXPECT_EQ(canvas->connectionStartPort(), 1);
  EXPECT_EQ(canvas->rubberLineState(), 1);

  // Each disk ends one cable and starts the next from its other port.
  for (VModelDevice* disk : {d1, d2, d3}) {
    click(disk->center());
    EXPECT_EQ(canvas->toolMode(), TM_Connecting);
    EXPECT_EQ(canvas->connectionStart(), disk);
  }
  click(a2->center());
  EXPECT_EQ(canvas->toolMode(), TM_Connect);
  EXPECT_EQ(canvas->rubberLineState(), 0);
  EXPECT_TRUE(canvas->overlay().isEmpty());

  EXPECT_EQ(modelCables(), 4u);
  ASSERT_EQ(cables().size(), 4u);
  for (const std::string& c : cables()) EXPECT_NE(c.find(" Copper2m5"), std::string::npos) << c;
  // One network holds every device drawn, each of the default type.
  Network* net = a1->network();
  ASSERT_NE(net, nullptr);
  for (VModelDevice* v : {a2, d1, d2, d3}) EXPECT_EQ(v->network(), net);
  EXPECT_EQ(static_cast<IntController*>(a2->physicalDevice())->ruleName(), "SkerryLA4");
  EXPECT_EQ(static_cast<PhysicalDisk*>(d2->physicalDevice())->ruleName(), "Fjell9100");
  for (VModelDevice* v : {d1, d2, d3}) EXPECT_TRUE(v->availablePorts().empty());
}

TEST_F(ToolCanvas, DragMovesTheSelectionAndAShortDragMovesNothing) {
  VModelDevice* d = place(TM_AddDisk, {100, 100});
  canvas->setToolMode(TM_Select);
  const Point start = d->center();
  drag(start, start + Point({60, 40}));
  EXPECT_EQ(d->center(), start + Point({60, 40}));
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_EQ(canvas->toolMode(), TM_Select);
  drag(d->center(), d->center() + Point{3, 2});
  EXPECT_EQ(d->center(), start + Point({60, 40}));
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

TEST_F(ToolCanvas, RubberBandSelectsThePartsInsideIt) {
  VModelDevice* d1 = place(TM_AddDisk, {100, 100});
  VModelDevice* d2 = place(TM_AddDisk, {300, 100});
  place(TM_AddDisk, {600, 400});
  canvas->setToolMode(TM_Select);
  click({700, 50});
  EXPECT_EQ(canvas->selection().count(), 0);
  drag({20, 20}, {400, 200});
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{d1, d2}));
  EXPECT_TRUE(canvas->overlay().isEmpty());
}

// How a half-made cable is abandoned.
enum class Cancel { escape, clickOutside, otherTool, rightButton };

class CancelledCable : public ToolCanvas, public testing::WithParamInterface<Cancel> {};

TEST_P(CancelledCable, LeavesNoRubberLineAndNoCable) {
  VModelDevice* a = place(TM_AddAdapter, {100, 100});
  VModelDevice* d = place(TM_AddDisk, {300, 300});
  canvas->setToolMode(TM_Connect);
  click(a->center());
  ASSERT_EQ(canvas->toolMode(), TM_Connecting);
  QTest::mouseMove(area(), QPoint(200, 200));
  EXPECT_FALSE(canvas->overlay().isEmpty());
  switch (GetParam()) {
    case Cancel::escape:
      QTest::keyClick(area(), Qt::Key_Escape);
      break;
    case Cancel::clickOutside:
      click({700, 500});
      break;
    case Cancel::otherTool:
      canvas->setToolMode(TM_AddDisk);
      break;
    case Cancel::rightButton:
      QTest::mousePress(area(), Qt::RightButton, Qt::NoModifier, QPoint(700, 500));
      QTest::mouseRelease(area(), Qt::RightButton, Qt::NoModifier, QPoint(700, 500));
      break;
  }
  EXPECT_NE(canvas->toolMode(), TM_Connecting);
  EXPECT_EQ(canvas->rubberLineState(), 0);
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_EQ(canvas->connectionStart(), nullptr);
  EXPECT_FALSE(canvas->drawingArea().hasPointerCapture());
  EXPECT_EQ(modelCables(), 0u);
  EXPECT_TRUE(canvas->visibleStore().connections().empty());
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), 2u);
  // Clicking the disk afterwards starts nothing half-made either.
  if (canvas->toolMode() == TM_Connect) {
    click(d->center());
    EXPECT_EQ(canvas->connectionStart(), d);
  }
}

INSTANTIATE_TEST_SUITE_P(EachWay, CancelledCable,
                         testing::Values(Cancel::escape, Cancel::clickOutside, Cancel::otherTool,
                                         Cancel::rightButton));

TEST_F(ToolCanvas, EscapeEndsARubberBandAndADragWithNothingChanged) {
  VModelDevice* d = place(TM_AddDisk, {100, 100});
  canvas->setToolMode(TM_Select);
  canvas->select(nullptr);
  QTest::mousePress(area(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseMove(area(), QPoint(400, 400));
  EXPECT_FALSE(canvas->rubberBand().isNull());
  QTest::keyClick(area(), Qt::Key_Escape);
  QTest::mouseRelease(area(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_EQ(canvas->statusText(), resourceText(30053));

  const Point at = d->center();
  QTest::mousePress(area(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
  QTest::mouseMove(area(), QPoint(at.x + 50, at.y + 50));
  EXPECT_EQ(canvas->toolMode(), TM_DragSelection);
  QTest::keyClick(area(), Qt::Key_Escape);
  QTest::mouseRelease(area(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x + 50, at.y + 50));
  EXPECT_EQ(canvas->toolMode(), TM_Select);
  EXPECT_EQ(d->center(), at);
  EXPECT_TRUE(canvas->overlay().isEmpty());
  EXPECT_FALSE(canvas->drawingArea().hasPointerCapture());
}

TEST_F(ToolCanvas, RefusalsShowTheMessageAndChangeNothing) {
  VModelDevice* a = place(TM_AddAdapter, {100, 100});
  VModelDevice* d1 = place(TM_AddDisk, {300, 100});
  VModelDevice* d2 = place(TM_AddDisk, {500, 100});
  // A closed loop adapter - d1 - d2 - adapter: the disks' ports are all in use then.
  canvas->setToolMode(TM_Connect);
  choices = {2};
  click(a->center());
  click(d1->center());
  click(d2->center());
  choices = {3};
  click(a->center());
  ASSERT_EQ(modelCables(), 3u);
  const auto before = cables();

  struct Case {
    const char* what;
    std::function<void()> act;
    ToolMode after;
  };
  const std::vector<Case> cases = {
      {"start at a disk with no free port", [&] { click(d1->center()); }, TM_Connect},
      {"end at a disk with no free port",
       [&] {
         choices = {4};  // the adapter's port 3
         click(a->center());
         click(d2->center());
       },
       TM_Connecting},
  };
  for (const Case& c : cases) {
    messages.clear();
    c.act();
    ASSERT_EQ(messages.size(), 1u) << c.what;
    EXPECT_EQ(messages[0].title, 14165) << c.what;
    EXPECT_EQ(messages[0].text, resourceText(14166)) << c.what;
    EXPECT_EQ(canvas->toolMode(), c.after) << c.what;
    EXPECT_EQ(cables(), before) << c.what;
    EXPECT_EQ(modelCables(), 3u) << c.what;
  }
  // After the refusal at the end the rubber line goes on from the first end.
  EXPECT_EQ(canvas->rubberLineState(), 1);
  EXPECT_EQ(canvas->connectionStart(), a);
}

TEST_F(ToolCanvas, APortMenuItemThatIsDisabledOrUnknownDoesNothing) {
  VModelDevice* a = place(TM_AddAdapter, {100, 100});
  canvas->setToolMode(TM_Connect);
  canvas->setMenuTarget(a);
  EXPECT_FALSE(canvas->handleMenuCommand(11));
  EXPECT_EQ(canvas->toolMode(), TM_Connect);
  canvas->setToolMode(TM_Select);
  canvas->setMenuTarget(a);
  EXPECT_TRUE(canvas->handleMenuCommand(3));  // served, but outside the connect tools: nothing
  EXPECT_EQ(canvas->menuTarget(), nullptr);
  EXPECT_EQ(canvas->connectionStart(), nullptr);
}

TEST_F(ToolCanvas, HighlightingSelectsExactlyTheNamedViewsAndClearsAgain) {
  VModelDevice* a1 = place(TM_AddAdapter, {100, 100});
  VModelDevice* a2 = place(TM_AddAdapter, {400, 100});
  VModelDevice* d1 = place(TM_AddDisk, {100, 300});
  VModelDevice* d2 = place(TM_AddDisk, {400, 300});
  canvas->setToolMode(TM_Connect);
  choices = {2};
  click(a1->center());
  click(d1->center());
  canvas->cancelConnection();
  canvas->setToolMode(TM_Select);

  canvas->highlightDisks({d2->physicalDevice()->uniqueId()});
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{d2}));
  canvas->highlightAdapters({a2->physicalDevice()->uniqueId(), a1->physicalDevice()->uniqueId()});
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{a2, a1}));
  canvas->highlightAdapters({" " + a1->physicalDevice()->uniqueId()});
  EXPECT_EQ(canvas->selection().count(), 0);

  canvas->highlightNetworks({a1->network()});
  PartCollection expected = canvas->visibleStore().viewsOfNetwork(a1->network());
  EXPECT_EQ(canvas->selection().selectedParts(), expected);
  EXPECT_EQ(expected.size(), 3u);  // adapter, disk and their cable

  canvas->highlightDisks({});
  EXPECT_EQ(canvas->selection().count(), 0);
  EXPECT_TRUE(messages.empty());

  // A disk in a hidden network is selected too, and the user told once.
  canvas->hideNetwork(*d1->network());
  canvas->highlightDisks({d1->physicalDevice()->uniqueId(), d2->physicalDevice()->uniqueId()});
  EXPECT_EQ(canvas->selection().selectedParts(), (PartCollection{d1, d2}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, 14155);
}

TEST_F(ToolCanvas, DeletingANetworkAsksFirstAndNoChangesNothing) {
  VModelDevice* a = place(TM_AddAdapter, {100, 100});
  VModelDevice* d = place(TM_AddDisk, {300, 100});
  VModelDevice* other = place(TM_AddDisk, {600, 400});
  canvas->setToolMode(TM_Connect);
  choices = {2};
  click(a->center());
  click(d->center());
  canvas->cancelConnection();
  Network* net = a->network();
  const std::string name = net->name();
  ASSERT_NE(other->network(), net);

  answer = false;
  canvas->deleteNetworks({name});
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), 3u);
  EXPECT_EQ(modelCables(), 1u);

  answer = true;
  canvas->deleteNetworks({name});
  EXPECT_EQ(canvas->visibleStore().bitmaps(), (PartCollection{other}));
  EXPECT_TRUE(canvas->visibleStore().connections().empty());
  EXPECT_EQ(modelCables(), 0u);
  EXPECT_EQ(canvas->selection().count(), 0);
}

}  // namespace
}  // namespace kovra::test
