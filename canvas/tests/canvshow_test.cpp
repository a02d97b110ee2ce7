// Networks brought onto the drawing through the show list, as a merged plan brings them: where
// the first goes on an empty drawing (lower when the disks' labels take the name line), that each
// next one goes lower, that a network at x = 0 or y = 0 never stays where it lay, and that one in
// a free area stays exactly there.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/tests/canvastest.h"
#include "canvas/tests/setedit.h"
#include "canvas/tests/toolfix.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "core/eventlog.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "platform/restext.h"
#include "platform/testing/testtools.h"

namespace kovra::test {
namespace {

struct ShowCase {
  std::string name;
  StringColl diskLabelsPlan, diskLabelsLive;
  std::vector<Point> saved;   // the corner of each network's area in the saved file, in turn
  std::vector<Point> placed;  // where each lies once shown, from the top of the drawing down
  int allowance = 0;          // added to each next row for the disks' labels
};

void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.name; }

class ShowingNetworks : public CanvasFixture, public testing::WithParamInterface<ShowCase> {
 protected:
  ShowingNetworks() {
    useShippedRules();
    canvas->setPreferenceSource([] {
      CanvasPreferences prefs;
      prefs.diskLabelTypes = GetParam().diskLabelsPlan;
      prefs.diskLabelTypesLiveMode = GetParam().diskLabelsLive;
      return prefs;
    });
    canvas->setMessageHandler([this](int title, const std::string&) { messages.push_back(title); });
    canvas->setAppPlanMode(1);
    canvas->setMode(CM_Plan);
    openSet(800, 600);
  }
  NetworkImages& set() { return canvas->managementSet(); }

  // An adapter cabled to a disk, drawn.
  void drawNetwork() {
    Host* host = set().addHost("host" + std::to_string(++hosts));
    auto* adapter = new IntController(set());
    adapter->setHost(host);
    auto* disk = new PhysicalDisk(set());
    const Point at{300, 100 + 120 * hosts};
    VModelDevice* a = newDeviceView(*adapter, at, *canvas, false);
    VModelDevice* d = newDeviceView(*disk, at + Point{120, 0}, *canvas, false);
    canvas->visibleStore().addBitmapShown(*a);
    canvas->visibleStore().addBitmapShown(*d);
    Connection* c = adapter->makeConnection(1, disk, 1);
    canvas->visibleStore().addConnectionShown(*new VConnectionView(c, a, d, *canvas));
  }
  // Moves the networks, in the set's order (the order a merge shows them in), so that the
  // corners of their areas lie at the points.
  void moveNetworksTo(const std::vector<Point>& corners) {
    set().resolveStorageNetworks();
    std::size_t k = 0;
    for (Network* network : set().networks()) {
      const Rect r = canvas->visibleStore().bounds(network);
      if (r.isNull()) continue;
      ASSERT_LT(k, corners.size());
      const Point by = corners[k] - r.minPoint();
      for (part* p : canvas->visibleStore().viewsOfNetwork(network)) p->translate(by, 0, false);
      ASSERT_EQ(canvas->visibleStore().bounds(network).minPoint(), corners[k]);
      ++k;
    }
    ASSERT_EQ(k, corners.size());
  }

  // The corner of every network on the drawing, from the top down, and the bottom of each.
  std::vector<Rect> shownAreas() const {
    std::vector<Rect> areas;
    for (Network* n : canvas->managementSet().allNetworks()) {
      const Rect r = canvas->visibleStore().bounds(n);
      if (!r.isNull()) areas.push_back(r);
    }
    std::sort(areas.begin(), areas.end(),
              [](const Rect& a, const Rect& b) { return a.minY() < b.minY(); });
    return areas;
  }

  int hosts = 0;
  std::vector<int> messages;
  SavedViewPreferences savedPreferences;
  KeptEventLog log;
};

TEST_P(ShowingNetworks, MergedNetworksArePlacedByTheRowsOfTheDrawing) {
  const ShowCase& c = GetParam();
  for (std::size_t k = 0; k < c.saved.size(); ++k) drawNetwork();
  moveNetworksTo(c.saved);
  const std::string file = tempName("shown.kps");
  canvas->save(file);

  canvas->newManagementSet();
  ASSERT_TRUE(canvas->visibleStore().bitmaps().empty());
  canvas->setFileName(file);
  canvas->mergeManagementSet();

  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(canvas->showList().empty());
  EXPECT_TRUE(canvas->hiddenStore().bitmaps().empty());
  const std::vector<Rect> areas = shownAreas();
  ASSERT_EQ(areas.size(), c.placed.size());
  // Each next row starts 30 below the one before, on the grid, with the labels' allowance.
  for (std::size_t k = 0; k < areas.size(); ++k) {
    Point expected = c.placed[k];
    if (expected.y < 0) expected.y = ((areas[k - 1].maxY() + 30) / 20) * 20 + c.allowance;
    EXPECT_EQ(areas[k].minPoint().asString(), expected.asString()) << "network " << k;
  }
}

const StringColl kNoLabels{};
std::string label(std::uint32_t id) { return resourceText(id); }
constexpr int kNextRow = -1;  // placed in the row below the network before

INSTANTIATE_TEST_SUITE_P(
    Rows, ShowingNetworks,
    testing::Values(
        ShowCase{"AtXZeroGoesToTheFirstRow", kNoLabels, kNoLabels, {{0, 20}}, {{20, 40}}},
        ShowCase{"AtYZeroGoesToTheFirstRow", kNoLabels, kNoLabels, {{20, 0}}, {{20, 40}}},
        ShowCase{"DiskNameLabelsLowerTheFirstRow",
                 {label(15584), label(15583)},
                 kNoLabels,
                 {{0, 20}},
                 {{20, 60}}},
        ShowCase{
            "ArrayNameLabelsLowerTheFirstRow", {label(15586)}, kNoLabels, {{0, 20}}, {{20, 60}}},
        ShowCase{"OnlyTheListOfTheSetsModeCounts",
                 {label(15584)},
                 {label(15583), label(15586)},
                 {{0, 20}},
                 {{20, 40}}},
        ShowCase{"EachNextNetworkGoesLower",
                 kNoLabels,
                 kNoLabels,
                 {{0, 20}, {20, 0}, {0, 0}},
                 {{20, 40}, {20, kNextRow}, {20, kNextRow}}},
        ShowCase{"EachNextNetworkGoesLowerWithTheAllowance",
                 {label(15583)},
                 kNoLabels,
                 {{0, 20}, {20, 0}},
                 {{20, 60}, {20, kNextRow}},
                 20},
        ShowCase{"InAFreeAreaStaysWhereItLies", kNoLabels, kNoLabels, {{400, 300}}, {{400, 300}}},
        // The rows go on below a network left where it lies.
        ShowCase{"ANetworkLeftInPlacePushesTheNextRowBelowIt",
                 kNoLabels,
                 kNoLabels,
                 {{400, 300}, {0, 20}},
                 {{400, 300}, {20, kNextRow}}},
        ShowCase{"InAFreeAreaStaysAlsoWithLabels",
                 {label(15583)},
                 kNoLabels,
                 {{380, 260}},
                 {{380, 260}}}),
    [](const testing::TestParamInfo<ShowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kovra::test
