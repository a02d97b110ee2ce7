// A drawer with enclosure services discovered from the simulated agent, drawn on the canvas: its
// view stands for the disks and blanks of its bays, with a marker per bay and the drawer's state
// bitmap, and follows a bay that changes in the enclosure.
// clang-format off
// The agent's wire types come before Qt's headers (see discfix.h).
#include "canvas/tests/discfix.h"
// clang-format on

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/vquad.h"
#include "core/eventlog.h"
#include "model/drawer/slot.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

constexpr int kSlots = 16;
constexpr int kRed = 2, kGreen = 4, kGrey = 8;

class SmartDrawerDrawn : public DiscoveryCanvasBase {
 protected:
  void SetUp() override { serveFile("enclosure.scn", {"127.0.0.2"}); }

  VDrawer& drawnDrawer() {
    const PartCollection& shown = canvas->visibleStore().enclosures();
    EXPECT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown.front()->partType(), PT_VDrawer);
    return *static_cast<VDrawer*>(shown.front());
  }

  // The picture of the drawing as the export writes it, read back.
  QImage exported(const std::string& stem) {
    std::string file = tempName(stem + ".BMP");
    canvas->exportPicture(file, 175);
    QImage picture(QString::fromStdString(file));
    EXPECT_FALSE(picture.isNull()) << file;
    std::filesystem::remove(file);
    return picture;
  }

  static Color pixel(const QImage& picture, Point p) {
    const QColor c = picture.pixelColor(p.x, p.y);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
  }

  // The colour number of each slot marker, as the drawer view chose it.
  static std::vector<int> markColours(const VDrawer& drawer) {
    std::vector<int> colours;
    for (int slot = 1; slot <= kSlots; ++slot) colours.push_back(drawer.slotMarkColor(slot, false));
    return colours;
  }
};

// What each bay of the scenario holds: a disk in 1 to 6 and 9 to 12, a blank elsewhere.
bool holdsDisk(int slot) { return (slot >= 1 && slot <= 6) || (slot >= 9 && slot <= 12); }

TEST_F(SmartDrawerDrawn, StandsForTheDisksAndBlanksOfItsBaysWithMarkersAndStateBitmap) {
  discoverAndDraw();
  VDrawer& drawer = drawnDrawer();
  ASSERT_NE(drawer.drawer(), nullptr);
  EXPECT_EQ(drawer.drawer()->whatClassAmI(), CT_SmartDrawer);
  EXPECT_TRUE(drawer.showDrawer());
  EXPECT_FALSE(drawer.isSplitIntoQuads());
  ASSERT_EQ(drawer.devices().size(), static_cast<std::size_t>(kSlots));

  const QImage picture = exported("drawer");
  for (int slot = 1; slot <= kSlots; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    VDevice* device = drawer.deviceInSlot(slot);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->partType(), holdsDisk(slot) ? PT_VDisk : PT_VBlank);
    // The view is the one of the device the model holds in that slot, rolled up into the drawer
    // and standing on the slot's marker.
    const auto* model = static_cast<VModelDevice*>(device)->physicalDevice();
    ASSERT_NE(model->slot(), nullptr);
    EXPECT_EQ(model->slot()->number(), slot);
    EXPECT_EQ(&model->slot()->drawer(), drawer.drawer());
    EXPECT_TRUE(device->isRolledUp());
    EXPECT_EQ(device->center(), drawer.slotCentre(slot));
    // The marker: a round green one for a working disk, a square grey one for a blank; the
    // exported picture shows that colour at the slot.
    const int colour = holdsDisk(slot) ? kGreen : kGrey;
    EXPECT_EQ(drawer.slotMarkColor(slot, false), colour);
    EXPECT_EQ(pixel(picture, drawer.slotCentre(slot)), paletteColor(colour == kGreen ? 5 : 8));
  }
  // One marker per bay and the indicator of the enclosure services on the exported drawing; the
  // enclosure reports itself online, which wants no state sign.
  EXPECT_EQ(drawer.markers().elements().size(), static_cast<std::size_t>(kSlots) + 1);
  ASSERT_NE(drawer.indicatorBitmap(), nullptr);
  EXPECT_EQ(drawer.stateBitmapId(), drawer.chooseStateBitmap());
  EXPECT_EQ(drawer.stateBitmapId(), 0);
  EXPECT_EQ(drawer.stateBitmap(), nullptr);
  const Rect indicator = drawer.indicatorBitmap()->boundingRect(canvas->graphicContext());
  EXPECT_NE(pixel(picture, indicator.center()), canvas->backgroundColor());
  // The cables between bays run on the backplane and are rolled up with the drawer; the two
  // from the adapter are drawn to the first and the last disk's slots.
  std::vector<Point> drawnEnds;
  for (part* p : canvas->visibleStore().connections()) {
    auto* cable = static_cast<VConnectionView*>(p);
    if (cable->start()->partType() == PT_VAdapter) drawnEnds.push_back(cable->route().back());
    if (cable->end()->partType() == PT_VAdapter) drawnEnds.push_back(cable->route().front());
  }
  EXPECT_EQ(drawnEnds, (std::vector<Point>{drawer.slotCentre(1), drawer.slotCentre(12)}));
  EXPECT_EQ(drawingFault(), "");
}

TEST_F(SmartDrawerDrawn, ABayChangedInTheEnclosureChangesItsMarkerOnceRediscovered) {
  discoverAndDraw();
  VDrawer& drawer = drawnDrawer();
  std::vector<int> expected;
  for (int slot = 1; slot <= kSlots; ++slot) expected.push_back(holdsDisk(slot) ? kGreen : kGrey);
  EXPECT_EQ(markColours(drawer), expected);
  EXPECT_EQ(pixel(exported("before"), drawer.slotCentre(16)), paletteColor(8));

  // The filler of bay 16 is pulled: the enclosure reports the bay empty, and the blank that was
  // there is missing.
  server->update([](agentsim::Scenario& s) {
    const std::size_t enclosure = *s.resourceByName("enc0");
    std::erase_if(s.bays,
                  [&](const agentsim::Bay& b) { return b.enclosure == enclosure && b.slot == 16; });
    s.resources[enclosure].ses.bays[15].contents = 0;
  });
  discoverAndDraw();
  QApplication::processEvents();

  expected[15] = kRed;
  EXPECT_EQ(markColours(drawnDrawer()), expected);
  EXPECT_EQ(pixel(exported("after"), drawer.slotCentre(16)), paletteColor(3));
  EXPECT_EQ(drawingFault(), "");
}

// A disk whose bay a blank filler took (the loop now runs past it) is missing and in no slot: its
// view is drawn beside the drawer, not over its slots, and the blank is drawn in the bay.
TEST_F(SmartDrawerDrawn, ADiskReplacedByABlankIsDrawnBesideTheDrawerOnceRediscovered) {
  discoverAndDraw();
  server->update([](agentsim::Scenario& s) {
    const std::size_t enclosure = *s.resourceByName("enc0");
    const std::size_t d2 = *s.resourceByName("d2"), d3 = *s.resourceByName("d3"),
                      d4 = *s.resourceByName("d4");
    std::erase_if(s.bays, [&](const agentsim::Bay& b) { return b.slot == 3; });
    s.bays.push_back(agentsim::Bay{enclosure, 3, std::nullopt});
    s.resources[enclosure].ses.bays[2].contents = 1;
    std::erase_if(s.cables, [&](const agentsim::Cable& c) { return c.end1 == d3 || c.end2 == d3; });
    s.cables.push_back({d2, 2, 0, d4, 1, 0});
  });
  discoverAndDraw();
  QApplication::processEvents();

  VDrawer& drawer = drawnDrawer();
  const VDevice* inBay = drawer.deviceInSlot(3);
  ASSERT_NE(inBay, nullptr);
  EXPECT_EQ(inBay->partType(), PT_VBlank);
  const VModelDevice* gone = nullptr;
  for (part* p : canvas->visibleStore().bitmaps()) {
    auto* view = static_cast<VModelDevice*>(p);
    if (view->physicalDevice()->resourceId().Rid == "d3") gone = view;
  }
  ASSERT_NE(gone, nullptr) << "the missing disk is drawn";
  EXPECT_TRUE(gone->physicalDevice()->isMissing());
  EXPECT_EQ(gone->drawerView(), nullptr);
  const Rect drawn = drawer.picture().boundingRect(canvas->graphicContext());
  EXPECT_FALSE(overlap(gone->boundingRect(), drawn))
      << gone->boundingRect().minPoint().asString() << " over " << drawn.minPoint().asString();
  EXPECT_EQ(drawingFault(), "");
}

// The enclosure's bay elements stand for its bays 1 to 16 in order: a change of a bay's contents
// code or of its fault flag is logged under the number of that bay, the codes named for what the
// drawing shows (1 a blank filler, 2 a device the enclosure reports).
TEST_F(SmartDrawerDrawn, ABaysChangesAreLoggedUnderItsNumberWithItsCodesNamedAsDrawn) {
  discoverAndDraw();
  struct Case {
    int bay, contents;
    std::string was, now;
  };
  const Case cases[] = {{1, 1, "Device reported", "Blank"},
                        {4, 0, "Device reported", "Empty"},
                        {16, 2, "Blank", "Device reported"}};
  server->update([&cases](agentsim::Scenario& s) {
    const std::size_t enclosure = *s.resourceByName("enc0");
    for (const Case& c : cases) {
      s.resources[enclosure].ses.bays[c.bay - 1].contents = c.contents;
      s.resources[enclosure].ses.bays[c.bay - 1].fault = true;
    }
  });
  eventLog::instance().clear();
  discoverAndDraw();
  std::vector<std::string> logged;
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.text().find(" Bay ") != std::string::npos) logged.push_back(e.text());
  for (const Case& c : cases) {
    SCOPED_TRACE("bay " + std::to_string(c.bay));
    const std::string bay = "Bay " + std::to_string(c.bay) + " ";
    const auto about = [&](const std::string& what) {
      return std::count_if(logged.begin(), logged.end(), [&](const std::string& text) {
        return text.find(" " + bay + what + " ") != std::string::npos;
      });
    };
    EXPECT_EQ(about("contents"), 1) << testing::PrintToString(logged);
    EXPECT_EQ(about("fault"), 1) << testing::PrintToString(logged);
    const std::string values =
        resourceText(12127) + " = " + c.was + ", " + resourceText(12128) + " = " + c.now + ".";
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [&](const std::string& text) {
                              return text.find(" " + bay + "contents ") != std::string::npos &&
                                     text.ends_with(values);
                            }),
              1)
        << testing::PrintToString(logged);
  }
  // Nothing else of the bays changed.
  EXPECT_EQ(logged.size(), 2 * std::size(cases)) << testing::PrintToString(logged);
}

// The network is hidden, then shown again by hand: the user drags its outline with the mouse and
// drops it. The drawer comes along with the adapter, its disks stay in its slots and every cable
// still joins its ends.
TEST_F(SmartDrawerDrawn, ANetworkPlacedByHandBringsItsDrawerAlong) {
  discoverAndDraw();
  VDrawer& drawer = drawnDrawer();
  ASSERT_EQ(drawingFault(), "");
  Network* network = drawer.deviceInSlot(1)->network();
  ASSERT_NE(network, nullptr);
  const PartCollection adapters = canvas->visibleStore().bitmaps();
  ASSERT_EQ(adapters.size(), 1U);
  auto* adapter = static_cast<VDevice*>(adapters.front());
  const Point adapterWas = adapter->center();
  const Point drawerWas = drawer.center();

  // The fillers of the bays off the loop are in the default network: hidden too, the drawer
  // leaves the drawing with the loop.
  canvas->hideNetwork(*network);
  canvas->hideNetwork(*canvas->managementSet().defaultNetwork());
  ASSERT_TRUE(canvas->visibleStore().enclosures().empty());
  canvas->show(*network);
  ASSERT_EQ(canvas->toolMode(), TM_PlaceNetwork);
  const Rect outline = canvas->placementOutline();
  ASSERT_FALSE(outline.isNull());

  // Grab the outline and drop it 200 right and 100 down of where it lay.
  QWidget* area = &canvas->drawingArea();
  const Point grab = outline.minPoint() + Point{10, 10};
  const Point drop = grab + Point{200, 100};
  QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(grab.x, grab.y));
  QTest::mouseMove(area, QPoint(grab.x + 100, grab.y + 50));
  QTest::mouseMove(area, QPoint(drop.x, drop.y));
  QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(drop.x, drop.y));
  EXPECT_NE(canvas->toolMode(), TM_DragNetwork);

  ASSERT_EQ(canvas->visibleStore().enclosures().size(), 1U);
  EXPECT_EQ(canvas->visibleStore().enclosures().front(), &drawer);
  // Adapter and drawer moved by one offset, so they keep their places to each other.
  EXPECT_NE(adapter->center(), adapterWas);
  EXPECT_EQ(drawer.center() - drawerWas, adapter->center() - adapterWas);
  for (int slot = 1; slot <= kSlots; ++slot) {
    VDevice* device = drawer.deviceInSlot(slot);
    ASSERT_NE(device, nullptr) << slot;
    EXPECT_EQ(device->center(), drawer.slotCentre(slot)) << slot;
  }
  // A cable rolled up inside the drawer runs between its slots' new places.
  for (part* p : canvas->rolledUpStore().connections()) {
    auto* cable = static_cast<VConnectionView*>(p);
    EXPECT_EQ(cable->route().front(), cable->start()->center());
    EXPECT_EQ(cable->route().back(), cable->end()->center());
  }
  EXPECT_EQ(drawingFault(), "");
}

// The bays off the loop hold blanks of the set's default network; they do not keep the drawer on
// the drawing when its loop is hidden, and showing the loop again brings it back where it was.
TEST_F(SmartDrawerDrawn, HidingItsLoopTakesTheDrawerWithItsSpareBlanksAlongAndBack) {
  discoverAndDraw();
  VDrawer& drawer = drawnDrawer();
  Network* network = drawer.deviceInSlot(1)->network();
  ASSERT_NE(network, nullptr);
  ASSERT_EQ(drawer.deviceInSlot(16)->partType(), PT_VBlank);
  ASSERT_NE(drawer.deviceInSlot(16)->network(), network);
  const auto before = centres();

  canvas->hideNetwork(*network);
  EXPECT_TRUE(canvas->visibleStore().enclosures().empty());
  EXPECT_TRUE(canvas->visibleStore().bitmaps().empty());
  EXPECT_TRUE(drawer.isHidden());
  EXPECT_TRUE(canvas->enclosureGraphic().isEmpty());

  canvas->addToShowList({network->name()});
  EXPECT_EQ(&drawnDrawer(), &drawer);
  EXPECT_FALSE(drawer.isHidden());
  EXPECT_EQ(centres(), before);
  EXPECT_EQ(drawingFault(), "");
}

// The drawer's state sign follows the state the enclosure reports, judged as every device's
// state is, after the first discovery and after a rediscovery alike; pointing at the sign puts
// its meaning on the status line, and moving off takes it away.
struct ReportedState {
  int realState;  // as the agent reports it: 0 failed, 1 offline, 2 degraded, 3 online
  int sign;       // the state bitmap
};

class DrawerStateSign : public SmartDrawerDrawn,
                        public testing::WithParamInterface<ReportedState> {};

TEST_P(DrawerStateSign, FollowsTheReportedStateAndSaysWhatItMeans) {
  const ReportedState c = GetParam();
  server->update([&c](agentsim::Scenario& s) {
    s.resources[*s.resourceByName("enc0")].ses.realState = c.realState;
  });
  discoverAndDraw();
  EXPECT_EQ(drawnDrawer().stateBitmapId(), c.sign);
  discoverAndDraw();
  QApplication::processEvents();
  VDrawer& drawer = drawnDrawer();
  EXPECT_EQ(drawer.stateBitmapId(), c.sign);
  if (c.sign == 0) return;
  ASSERT_NE(drawer.stateBitmap(), nullptr);
  // The pointer reaches only what the view shows of the drawing: the sign is scrolled into it.
  const Rect signRect = drawer.stateBitmap()->boundingRect(canvas->graphicContext());
  const Point sign = signRect.center();
  canvas->centerOn(sign);
  ASSERT_TRUE(canvas->visibleRect().contains(sign)) << sign.asString();
  QTest::mouseMove(&canvas->drawingArea(), QPoint(sign.x, sign.y));
  EXPECT_EQ(canvas->statusText(), resourceText(static_cast<std::uint32_t>(7070 + c.sign - 9400)));
  EXPECT_FALSE(canvas->statusText().empty());
  const Point off{signRect.minX() - 40, sign.y};
  ASSERT_TRUE(canvas->visibleRect().contains(off)) << off.asString();
  QTest::mouseMove(&canvas->drawingArea(), QPoint(off.x, off.y));
  EXPECT_EQ(canvas->statusText(), "");
}

INSTANTIATE_TEST_SUITE_P(OnlineDegradedFailedOffline, DrawerStateSign,
                         testing::Values(ReportedState{3, 0}, ReportedState{2, 9403},
                                         ReportedState{0, 9401}, ReportedState{1, 9406}));

// One drawer, two loops: the disks of the first loop in quadrant 1, of the second in quadrant 2,
// blanks in quadrants 3 and 4. The drawer is drawn split, whole.
class SplitDrawerDrawn : public DiscoveryCanvasBase {
 protected:
  void SetUp() override { serveFile("two-loops-drawer.scn", {"127.0.0.2"}); }

  VDrawer& splitDrawer() {
    const PartCollection& rolled = canvas->rolledUpStore().enclosures();
    EXPECT_EQ(rolled.size(), 1U);
    auto& drawer = dynamic_cast<VDrawer&>(*rolled.front());
    EXPECT_TRUE(drawer.isSplitIntoQuads());
    EXPECT_EQ(drawer.quads().size(), 4U);
    return drawer;
  }
  bool drawn(const VQuad& quad) const {
    const PartCollection& shown = canvas->visibleStore().enclosures();
    return !quad.isHidden() && std::find(shown.begin(), shown.end(), &quad) != shown.end();
  }
  // Where each of the other quadrants lies from quadrant 1.
  static std::vector<Point> fromFirst(const VDrawer& drawer) {
    std::vector<Point> offsets;
    for (const VQuad* quad : drawer.quads())
      offsets.push_back(quad->center() - drawer.quads().front()->center());
    return offsets;
  }
};

// A quadrant's name line is the drawer's name on the host of the selected adapter and its own
// number; with no adapter selected there is no host to name the drawer, and the line stays empty
// rather than showing a number after nothing.
TEST_F(SplitDrawerDrawn, AQuadrantsNameLineIsTheDrawersNameOnTheAdaptersHostAndItsNumber) {
  discoverAndDraw();
  VDrawer& drawer = splitDrawer();
  const auto nameLines = [&drawer] {
    std::vector<std::string> lines;
    for (VQuad* quad : drawer.quads())
      for (const std::string& text : quad->labelTexts())
        if (text.find(':') != std::string::npos) lines.push_back(text);
    return lines;
  };
  canvas->select(nullptr);
  EXPECT_EQ(nameLines(), std::vector<std::string>{});
  VDevice* adapter = nullptr;
  for (part* p : canvas->visibleStore().bitmaps())
    if (p->partType() == PT_VAdapter) adapter = static_cast<VDevice*>(p);
  ASSERT_NE(adapter, nullptr);
  canvas->select(adapter);
  EXPECT_EQ(nameLines(), (std::vector<std::string>{"enc0:1", "enc0:2", "enc0:3", "enc0:4"}));
  canvas->select(nullptr);
  EXPECT_EQ(nameLines(), std::vector<std::string>{});
}

TEST_F(SplitDrawerDrawn, QuadrantsOfBlanksGoWithTheFirstLoopOutAndBackBesideItsQuadrant) {
  discoverAndDraw();
  VDrawer& drawer = splitDrawer();
  const std::vector<VQuad*> quads = drawer.quads();
  ASSERT_EQ(quads.size(), 4U);
  for (VQuad* quad : quads) {
    SCOPED_TRACE("quadrant " + std::to_string(quad->quadrant()));
    EXPECT_TRUE(drawn(*quad));
    for (int slot : quad->slotNumbers()) {
      ASSERT_NE(quad->deviceInSlot(slot), nullptr);
      EXPECT_EQ(quad->deviceInSlot(slot)->center(), quad->slotCentre(slot));
    }
  }
  EXPECT_FALSE(quads[0]->holdsOnlyFillers());
  EXPECT_FALSE(quads[1]->holdsOnlyFillers());
  EXPECT_TRUE(quads[2]->holdsOnlyFillers());
  EXPECT_TRUE(quads[3]->holdsOnlyFillers());
  EXPECT_EQ(drawingFault(), "");
  Network* first = quads[0]->deviceInSlot(quads[0]->slotNumbers().front())->network();
  Network* second = quads[1]->deviceInSlot(quads[1]->slotNumbers().front())->network();
  ASSERT_NE(first, second);
  const auto before = centres();
  const std::vector<Point> arranged = fromFirst(drawer);

  // The blanks stay while either loop is on the drawing, and leave with the last.
  canvas->hideNetwork(*first);
  EXPECT_FALSE(drawn(*quads[0]));
  EXPECT_TRUE(drawn(*quads[1]));
  EXPECT_TRUE(drawn(*quads[2]));
  EXPECT_TRUE(drawn(*quads[3]));
  canvas->hideNetwork(*second);
  EXPECT_TRUE(canvas->visibleStore().enclosures().empty());
  EXPECT_TRUE(canvas->enclosureGraphic().isEmpty());

  // Shown again, the second loop first: the blanks come back with it and are no obstacle to
  // the first loop, which comes back in place around them.
  canvas->addToShowList({second->name(), first->name()});
  for (VQuad* quad : quads) EXPECT_TRUE(drawn(*quad)) << quad->quadrant();
  EXPECT_EQ(centres(), before);
  EXPECT_EQ(drawingFault(), "");

  // The blanks lie beside quadrant 1 as a split of the drawer arranges its quadrants (split
  // again with nothing selected, as the first split was; centres are truncated toward zero, so
  // a split elsewhere may differ by a unit).
  canvas->select(nullptr);
  drawer.joinQuads();
  drawer.splitIntoQuads();
  const std::vector<Point> split = fromFirst(drawer);
  for (std::size_t k : {2U, 3U}) {
    EXPECT_LE(std::abs(arranged[k].x - split[k].x), 1) << k;
    EXPECT_LE(std::abs(arranged[k].y - split[k].y), 1) << k;
  }
}

}  // namespace
}  // namespace kovra::test
