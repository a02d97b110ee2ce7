// What the drawing of a live set shows after the agents report a change, through the real main
// window against the simulated agent on the demo: a disk taken out of the loop and bypassed, a
// host whose agent stopped answering.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/apptest.h"
#include "app/tests/livewindow.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/vquad.h"
#include "canvas/gfx/detour.h"
#include "canvas/vnetwork.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/connect.h"
#include "model/network/physdev.h"

namespace kovra::livedraw {
namespace {

namespace fs = std::filesystem;

const fs::path kDemoSet = KOVRA_SOURCE_DIR "/resources/demo/demo.kls";
const std::string kDemoScenario = KOVRA_SOURCE_DIR "/resources/scenarios/shared-loop.scn";

std::string readAll(const std::string& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The demo scenario with one text replaced by another; the text must be there.
std::string demoWith(const std::string& from, const std::string& to) {
  std::string text = readAll(kDemoScenario);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class LiveDrawing : public test::LiveWindow {
 protected:
  // The demo set opened from the command line and discovered from the demo scenario's agents.
  void openDemo() {
    serve(agentsim::Scenario::load(kDemoScenario));
    start({"-L", "-F", kDemoSet.string()});
    ASSERT_TRUE(window->managementSet().isOpened());
    discover();
    ASSERT_EQ(window->canvas().visibleStore().bitmaps().size(), 10u);
  }

  VDevice* viewOf(const std::string& name) const {
    for (part* p : window->canvas().visibleStore().bitmaps()) {
      auto* view = static_cast<VDevice*>(p);
      auto* model = dynamic_cast<PhysicalDevice*>(view->model());
      if (model != nullptr && model->resourceId().Rid == name) return view;
    }
    return nullptr;
  }

  // The port labels of every cable of the drawing, by the names of its ends.
  std::multiset<std::string> portLabels() const {
    std::multiset<std::string> labels;
    for (part* p : window->canvas().visibleStore().connections()) {
      auto* cable = static_cast<VConnectionView*>(p);
      std::string text = nameOf(cable->start()) + "-" + nameOf(cable->end()) + ":";
      for (const Graphic* g : cable->portLabels().elements())
        if (const auto* label = dynamic_cast<const GText*>(g)) text += " " + label->text();
      labels.insert(text);
    }
    return labels;
  }
  static std::string nameOf(const part* end) {
    const auto* view = static_cast<const VDevice*>(end);
    const auto* model = view ? dynamic_cast<const PhysicalDevice*>(view->model()) : nullptr;
    return model ? model->resourceId().Rid : "?";
  }

  VConnectionView* cableBetween(const VDevice* a, const VDevice* b) const {
    for (part* p : window->canvas().visibleStore().connections()) {
      auto* cable = static_cast<VConnectionView*>(p);
      if ((cable->start() == a && cable->end() == b) || (cable->start() == b && cable->end() == a))
        return cable;
    }
    return nullptr;
  }
};

// d6 taken out of the loop and d5 cabled to d7 instead: the disk and its two cables are drawn
// missing, and the new cable goes round every other device, so the bypass can be seen.
TEST_F(LiveDrawing, ADiskTakenOutOfTheLoopIsDrawnWithItsCablesMissingAndItsBypassAroundIt) {
  ASSERT_NO_FATAL_FAILURE(openDemo());
  VDevice* d5 = viewOf("d5");
  VDevice* d6 = viewOf("d6");
  VDevice* d7 = viewOf("d7");
  ASSERT_TRUE(d5 && d6 && d7);
  ASSERT_EQ(cableBetween(d5, d7), nullptr);

  server->reload(agentsim::Scenario::parse(
      demoWith("cable d5.2 d6.1\ncable d6.2 d7.1\n", "cable d5.2 d7.1\n"), "d6 bypassed"));
  discover();

  ASSERT_EQ(viewOf("d6"), d6);
  EXPECT_TRUE(d6->isMissing());
  for (const VDevice* other : {d5, d7}) {
    VConnectionView* cable = cableBetween(d6, other);
    ASSERT_NE(cable, nullptr);
    EXPECT_TRUE(cable->isMissing());
    EXPECT_EQ(cable->line().bundle().penType, 2) << "a missing cable is drawn dashed";
    EXPECT_EQ(cable->line().bundle().penColor, paletteColor(2));
  }
  VConnectionView* bypass = cableBetween(d5, d7);
  ASSERT_NE(bypass, nullptr);
  EXPECT_FALSE(bypass->isMissing());
  EXPECT_EQ(bypass->line().bundle().penType, 0);
  const std::vector<Point>& route = bypass->route();
  ASSERT_GE(route.size(), 2u);
  EXPECT_EQ(route.front(), bypass->start()->center());
  EXPECT_EQ(route.back(), bypass->end()->center());
  for (part* p : window->canvas().visibleStore().bitmaps()) {
    if (p == d5 || p == d7) continue;
    const Rect box = p->boundingRect();
    for (std::size_t i = 1; i < route.size(); ++i)
      EXPECT_FALSE(segmentCrosses(route[i - 1], route[i], box))
          << "the new cable runs through " << static_cast<VDevice*>(p)->model()->displayName();
  }
}

// The agent of 127.0.0.3 refuses every call and the set is discovered again: the host is left
// out, and its adapter, which the other host still sees on the loop, is drawn out of step with
// the agents, as the host's loss drew it; the cables keep the port labels they had.
TEST_F(LiveDrawing, AHostLeftOutOfADiscoveryIsShownOnItsAdapterAndTheLabelsStay) {
  ASSERT_NO_FATAL_FAILURE(openDemo());
  VDevice* ssa1 = viewOf("ssa1.0");
  ASSERT_NE(ssa1, nullptr);
  const int inStep = ssa1->currentBitmapId();
  const std::multiset<std::string> labels = portLabels();
  std::size_t labelled = 0;
  for (const std::string& text : labels) labelled += text.find(": ") != std::string::npos ? 1 : 0;
  ASSERT_EQ(labelled, labels.size()) << "every cable of the demo has port labels";

  server->reload(agentsim::Scenario::parse(readAll(kDemoScenario) + "fault 127.0.0.3 refuse\n",
                                           "127.0.0.3 refusing"));
  discover();

  Host* lost = window->managementSet().host("127.0.0.3");
  ASSERT_NE(lost, nullptr);
  EXPECT_TRUE(lost->isMissing());
  ASSERT_EQ(viewOf("ssa1.0"), ssa1);
  EXPECT_FALSE(ssa1->model()->inSync());
  EXPECT_EQ(ssa1->currentBitmapId(), ssa1->bitmapId());
  EXPECT_NE(ssa1->currentBitmapId(), inStep);
  EXPECT_EQ(portLabels(), labels);

  // Its agent answers again: the discovery that finds it again meets that change as an event
  // and leaves the drawing out of step; the next draws its adapter in step.
  server->reload(agentsim::Scenario::load(kDemoScenario));
  discover();
  discover();
  EXPECT_FALSE(lost->isMissing());
  EXPECT_TRUE(ssa1->model()->inSync());
  EXPECT_EQ(ssa1->currentBitmapId(), inStep);
  EXPECT_EQ(portLabels(), labels);
}

// The rows of the sections of a report whose titles begin so, between header and end line.
std::vector<std::string> sectionRows(const std::string& report, const std::string& title) {
  std::vector<std::string> rows;
  std::istringstream in(report);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("[Begin Section: " + title, 0) == 0) {
      inside = true;
      std::getline(in, line);  // the column header
      continue;
    }
    if (line.rfind("[End Section: ", 0) == 0) inside = false;
    if (inside) rows.push_back(line);
  }
  return rows;
}

// The second loop's adapter is taken away and the set discovered again, twice: the adapter is
// missing. The sections of a network list what the network holds, its present devices; those of
// a host list the host's adapters, the missing one too, once each and marked missing.
TEST_F(LiveDrawing, AMissingAdapterIsListedOnceInTheHostsSectionsAndNotInTheNetworks) {
  serveFile("two-loops-drawer.scn");
  start({"-L"});
  newLiveSet({"127.0.0.2"});
  discover();
  serve(test::withoutSecondLoop());
  discover();
  discover();
  ASSERT_EQ(test::adaptersIn(window->managementSet()), 1u);

  const std::string topology = (folder / "topo.rpt").string();
  const std::string hosts = (folder / "hosts.rpt").string();
  picks = {topology};
  window->command(143);
  picks = {hosts};
  window->command(142);
  const std::string topologyText = readAll(topology), hostsText = readAll(hosts);
  ASSERT_FALSE(topologyText.empty());
  ASSERT_FALSE(hostsText.empty());

  EXPECT_EQ(sectionRows(topologyText, "Hosts to Adapters"),
            (std::vector<std::string>{"127.0.0.2|ssa0|0", "127.0.0.2|ssa1|0"}))
      << topologyText;
  const std::vector<std::string> inNetworks = sectionRows(topologyText, "Controllers for Network ");
  ASSERT_EQ(inNetworks.size(), 1u) << topologyText;
  EXPECT_NE(inNetworks[0].find("|127.0.0.2:ssa0|"), std::string::npos) << inNetworks[0];
  const std::vector<std::string> ofHost = sectionRows(hostsText, "Controllers for Host ");
  ASSERT_EQ(ofHost.size(), 2u) << hostsText;
  EXPECT_NE(ofHost[1].find("|127.0.0.2:ssa1|" + resourceText(12255) + "|"), std::string::npos)
      << ofHost[1];
}

// One enclosure that both loops of the scenario run through has one drawer view. Its devices
// belong to two networks, so the drawing shows it split into its quadrants: each quadrant view is
// one of that drawer view's, and each is labelled with the drawer's own texts.
TEST_F(LiveDrawing, AnEnclosureOfTwoLoopsIsOneDrawerViewShownByItsQuadrants) {
  serveFile("two-loops-drawer.scn");
  start({"-L"});
  newLiveSet({"127.0.0.2"});
  discover();
  std::vector<VDrawer*> drawers;
  for (const VNetwork* store : {&window->canvas().visibleStore(), &window->canvas().hiddenStore(),
                                &window->canvas().rolledUpStore()})
    for (part* p : store->enclosures())
      if (p->partType() == PT_VDrawer) drawers.push_back(static_cast<VDrawer*>(p));
  ASSERT_EQ(drawers.size(), 1u);
  VDrawer& drawer = *drawers.front();
  EXPECT_TRUE(drawer.showDrawer());
  std::set<const part*> quads(drawer.quads().begin(), drawer.quads().end());
  ASSERT_EQ(quads.size(), 4u);
  std::size_t shown = 0;
  for (part* p : window->canvas().visibleStore().enclosures()) {
    ASSERT_EQ(p->partType(), PT_VQuad);
    EXPECT_EQ(static_cast<VQuad*>(p)->drawerView(), &drawer);
    EXPECT_EQ(quads.count(p), 1u);
    EXPECT_EQ(static_cast<VQuad*>(p)->labelTexts(), drawer.labelTexts());
    ++shown;
  }
  EXPECT_EQ(shown, quads.size());
}

}  // namespace
}  // namespace kovra::livedraw
