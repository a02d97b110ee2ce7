// A set saved, opened and saved again gives the same file: a plan drawn with devices, drawers,
// bent cables, a hidden network and rolled-up views; a plan after a second file was merged into it.
#include <gtest/gtest.h>

#include <QTest>
#include <regex>

#include "canvas/tests/enclosure.h"
#include "canvas/tests/setedit.h"
#include "canvas/tests/toolfix.h"
#include "canvas/device/vadapter.h"
#include "canvas/cable/vconnview.h"
#include "canvas/base/viewprefs.h"
#include "core/eventlog.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/network/connect.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

// The program-wide things an open changes (preferences, the event log) are put back.
struct KeepOpenState {
  SavedViewPreferences preferences;
  KeptEventLog log;
};

// The file with the time of its save masked, and the event log block apart: an open logs that it
// opened the file, so the log of the second save holds one entry more.
struct SavedParts {
  std::string body;
  std::string log;
};

SavedParts partsOf(const std::string& fileName) {
  std::string text = readWhole(fileName);
  text = std::regex_replace(text, std::regex("iLastSaveTime: [^\r\n]*"), "iLastSaveTime: <time>");
  text = std::regex_replace(text, std::regex("checksum: [0-9A-Fa-f]{8}"), "checksum: <sum>");
  const std::size_t log = text.find("object_type: EventLog");
  const std::size_t end = text.find("STANZA_COUNT: ");
  return {text.substr(0, log) + text.substr(end), text.substr(log, end - log)};
}

// Opens the file in a canvas of its own, as a plan or live.
std::unique_ptr<Canvas> opened(const std::string& fileName, bool plan = true,
                                      RuleSet* rules = nullptr) {
  auto reader = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, rules);
  reader->setQuestionHandler([](int, int) { return true; });
  reader->setMessageHandler([](int, const std::string&) {});
  reader->viewPort().resize(600, 400);
  reader->setFileName(fileName);
  reader->setAppPlanMode(plan ? 1 : 0);
  reader->open();
  return reader;
}

class RoundTrip : public EnclosureFixture {
 protected:
  RoundTrip() {
    canvas->setMessageHandler([](int, const std::string&) {});
    eventLog::instance().clear();
  }

  // Two networks: the first a loop of an adapter, two loose disks and two disks in slots of a
  // drawer (one cable bent twice, one named); the second a loop of its own adapter and a disk,
  // hidden. A third drawer, shown as one icon, rolls its disk up. Without drawers the disks of the
  // slots stay loose.
  void drawPlan(bool drawers = true) {
    Host* alpha = set().addHost("alpha.example");
    Host* beta = set().addHost("beta.example");
    VModelDevice* a1 = adapter({100, 100}, alpha, "ssa0");
    VModelDevice* d1 = disk({260, 60});
    VModelDevice* d2 = disk({260, 160});
    VModelDevice* s3 = disk({420, 60});
    VModelDevice* s4 = disk({420, 160});
    if (drawers) {
      VDrawer* drawer = shownDrawer({420, 320});
      ASSERT_TRUE(drawer->addDevice(*s3, 3));
      ASSERT_TRUE(drawer->addDevice(*s4, 4));
    }
    cable(a1, 1, d1, 1, {{180, 20}, {220, 20}});
    cable(d1, 2, s3, 1)->setName("to the drawer");
    cable(s4, 2, d2, 1);
    cable(d2, 2, a1, 2, {{180, 200}});

    VModelDevice* a2 = adapter({100, 500}, beta, "ssa1");
    VModelDevice* d5 = disk({260, 500});
    cable(a2, 1, d5, 1);
    cable(d5, 2, a2, 2, {{200, 560}});

    VModelDevice* s7 = disk({600, 400});
    VDrawer* icon = drawers ? shownDrawer({600, 500}) : nullptr;
    if (icon) {
      ASSERT_TRUE(icon->addDevice(*s7, 1));
    }
    set().resolveStorageNetworks();
    canvas->hideNetwork(*a2->physicalDevice()->network());
    if (icon) icon->setShowDrawer(true);
    canvas->growToFit();
  }

  KeepOpenState keep;
};

TEST_F(RoundTrip, ADrawnPlanSavesOpensAndSavesToTheSameBytes) {
  drawPlan();
  ASSERT_FALSE(canvas->hiddenStore().bitmaps().empty());
  ASSERT_FALSE(canvas->rolledUpStore().bitmaps().empty());
  const std::string first = tempName("first.kps");
  canvas->save(first);
  const SavedParts written = partsOf(first);

  std::unique_ptr<Canvas> reader = opened(first, true, &rules);
  const std::string second = tempName("second.kps");
  reader->save(second);
  const SavedParts again = partsOf(second);
  EXPECT_EQ(again.body, written.body);
  // The log read back, then the entry of the open.
  const std::string entries = written.log.substr(0, written.log.rfind("}\r\n"));
  EXPECT_EQ(again.log.substr(0, entries.size()), entries);
  EXPECT_NE(again.log.find("EventText:", entries.size()), std::string::npos);

  // The drawer came back with its slots, and its disks know it.
  VDrawer* drawer = nullptr;
  for (const VNetwork* store : {&reader->visibleStore(), &reader->hiddenStore()})
    for (part* p : store->enclosures())
      if (p->partType() == PT_VDrawer && static_cast<VDrawer*>(p)->deviceInSlot(3))
        drawer = static_cast<VDrawer*>(p);
  ASSERT_NE(drawer, nullptr);
  ASSERT_NE(drawer->deviceInSlot(3), nullptr);
  ASSERT_NE(drawer->deviceInSlot(4), nullptr);
  EXPECT_EQ(drawer->deviceInSlot(3)->drawerView(), drawer);
  EXPECT_EQ(drawer->deviceInSlot(2), nullptr);

  // Once more from the file the reopened set wrote.
  reader = opened(second, true, &rules);
  const std::string third = tempName("third.kps");
  reader->save(third);
  EXPECT_EQ(partsOf(third).body, written.body);
}

// A drawer split into its quadrants through the menu (and, when the parameter says so, its first
// quadrant dragged and the quadrants joined again): the cable its disks hold between them, rolled
// up, runs between the places its disks have now, as the open places it.
class SplitRoundTrip : public RoundTrip, public testing::WithParamInterface<bool> {};

TEST_P(SplitRoundTrip, APlanWithADrawerSplitOrJoinedSavesOpensAndSavesToTheSameBytes) {
  drawPlan();
  VDrawer* drawer = nullptr;
  for (part* p : canvas->visibleStore().enclosures())
    if (p->partType() == PT_VDrawer && static_cast<VDrawer*>(p)->deviceInSlot(3))
      drawer = static_cast<VDrawer*>(p);
  ASSERT_NE(drawer, nullptr);
  canvas->select(drawer);
  canvas->setMenuTarget(&canvas->selection());
  canvas->handleMenuCommand(736);  // split into quadrants
  ASSERT_TRUE(drawer->isSplitIntoQuads());
  canvas->selection().deselect(false);
  if (GetParam()) {
    VQuad* quad = drawer->quads().front();
    const Point from = quad->center();
    QWidget* area = &canvas->drawingArea();
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(from.x, from.y));
    QTest::mouseMove(area, QPoint(from.x + 50, from.y + 10));
    QTest::mouseMove(area, QPoint(from.x + 100, from.y + 20));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(from.x + 100, from.y + 20));
    ASSERT_NE(quad->center(), from) << "the drag moved the quadrant";
    canvas->selection().deselect(false);
    canvas->select(quad);
    canvas->setMenuTarget(&canvas->selection());
    canvas->handleMenuCommand(737);  // join the quadrants
    ASSERT_FALSE(drawer->isSplitIntoQuads());
    canvas->selection().deselect(false);
  }

  const std::string first = tempName("split.kps");
  canvas->save(first);
  const std::string written = partsOf(first).body;
  ASSERT_NE(written.find("iRolledUp: 1"), std::string::npos);
  std::unique_ptr<Canvas> reader = opened(first, true, &rules);
  const std::string second = tempName("split-again.kps");
  reader->save(second);
  EXPECT_EQ(partsOf(second).body, written);
}

INSTANTIATE_TEST_SUITE_P(SplitOrJoined, SplitRoundTrip, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "JoinedAfterADrag" : "Split");
                         });

// Whether the merged file holds drawers: placing its networks moves the cables rolled up into
// them along.
class MergeRoundTrip : public RoundTrip, public testing::WithParamInterface<bool> {};

TEST_P(MergeRoundTrip, APlanWithASecondFileMergedInSavesOpensAndSavesToTheSameBytes) {
  // The second file comes from a set whose planned identifiers have moved on.
  const std::string other = tempName("other.kps");
  inAnotherSet([&] {
    drawPlan(GetParam());
    canvas->save(other);
    return 0;
  });
  drawPlan();
  canvas->setFileName(other);
  canvas->setAppPlanMode(1);
  canvas->mergeManagementSet();
  EXPECT_TRUE(canvas->showList().empty()) << "the merged networks were placed";

  const std::string first = tempName("merged.kps");
  canvas->save(first);
  std::unique_ptr<Canvas> reader = opened(first, true, &rules);
  const std::string second = tempName("merged-again.kps");
  reader->save(second);
  EXPECT_EQ(partsOf(second).body, partsOf(first).body);
}

INSTANTIATE_TEST_SUITE_P(DrawersInTheMergedFile, MergeRoundTrip, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithDrawers" : "WithoutDrawers");
                         });

}  // namespace
}  // namespace kovra::test
