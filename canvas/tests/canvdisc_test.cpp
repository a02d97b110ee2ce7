// Discovery results drawn on the canvas: the simulated agent's scenarios discovered into a live
// canvas, every device and cable drawn on the drawing, networks apart from each other, and a
// second discovery of the unchanged network moving nothing.
// clang-format off
// The agent's wire types name a member "slots": they come before Qt's keyword macros.
#include "discover/tests/simfixture.h"
// clang-format on

#include <gtest/gtest.h>

#include <map>

#include "canvas/tests/canvastest.h"
#include "canvas/vconnview.h"
#include "canvas/vdevkind.h"
#include "events/eventlog.h"
#include "layout/netlay.h"
#include "model/physdev.h"

namespace kovra::test {
namespace {

// Three networks on one host: two closed loops and an open string.
constexpr const char* kThreeNetworks = R"(host 127.0.0.2
adapter ssa0 host=127.0.0.2
adapter ssa1 host=127.0.0.2
adapter ssa2 host=127.0.0.2
attr ssa0 RDE_VPD vpd "SKERRY-LA4 SN100001"
attr ssa1 RDE_VPD vpd "SKERRY-LA4 SN100002"
attr ssa2 RDE_VPD vpd "SKERRY-LA4 SN100003"
disk a1
disk a2
disk a3
disk b1
disk b2
disk c1
disk c2
attr a1 RDE_VPD vpd "FJELL-D9100 SN200001"
attr a2 RDE_VPD vpd "FJELL-D9100 SN200002"
attr a3 RDE_VPD vpd "FJELL-D9100 SN200003"
attr b1 RDE_VPD vpd "FJELL-D9100 SN200004"
attr b2 RDE_VPD vpd "FJELL-D9100 SN200005"
attr c1 RDE_VPD vpd "FJELL-D9100 SN200006"
attr c2 RDE_VPD vpd "FJELL-D9100 SN200007"
cable ssa0.1 a1.1
cable a1.2 a2.1
cable a2.2 a3.1
cable a3.2 ssa0.2
cable ssa1.1 b1.1
cable b1.2 b2.1
cable b2.2 ssa1.2
cable ssa2.3 c1.1
cable c1.2 c2.1
)";

struct Scenario {
  const char* file;  // a scenario file, or the name of kThreeNetworks
  std::vector<std::string> hosts;
  std::size_t devices;  // device views drawn (an enclosure's blanks are drawn in its view)
  std::size_t cables;
};

bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

class DiscoveredCanvas : public CanvasFixture, public testing::WithParamInterface<Scenario> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed"; }
  void SetUp() override {
    useShippedRules();
    setRpcTimeoutBase(5);
    setRpcTimeout(0);
    eventLog::instance().clear();
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    const std::string file = GetParam().file;
    server = std::make_unique<agentsim::Server>(
        file == "three-networks" ? agentsim::Scenario::parse(kThreeNetworks, file)
                                 : agentsim::Scenario::load(discovertest::scenarioPath(file)),
        options);
    server->start();
    canvas->setMode(CM_Live);
    openSet(800, 600);
    for (const std::string& host : GetParam().hosts) {
      ASSERT_NE(canvas->managementSet().addHost(host), nullptr);
    }
  }
  void TearDown() override {
    canvas->managementSet().waitForDiscovery();
    canvas.reset();
    server.reset();
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
  }

  void discoverAndDraw() {
    NetworkImages& set = canvas->managementSet();
    set.discover(true, false);
    set.waitForDiscovery();
    ASSERT_NE(set.firstPendingResults(), nullptr);
    canvas->processDiscover();
  }

  // Centre of every drawn device view by its device's unique id.
  std::map<std::string, Point> centres() const {
    std::map<std::string, Point> at;
    for (part* p : canvas->visibleStore().bitmaps()) {
      auto* view = static_cast<VModelDevice*>(p);
      at[view->physicalDevice()->uniqueId()] = view->center();
    }
    return at;
  }

  // What is wrong with the drawing: views left off it, two device views on top of each other,
  // networks whose areas meet, a cable whose line does not join its two views.
  std::string drawingFault() const {
    const VNetwork& shown = canvas->visibleStore();
    // Blanks of an enclosure wait for its view to show them in their slots.
    for (part* p : canvas->hiddenStore().bitmaps())
      if (p->partType() != PT_VBlank) return "a device view left in the hidden store";
    if (!canvas->hiddenStore().connections().empty()) return "a cable left in the hidden store";
    const PartCollection& devices = shown.bitmaps();
    for (std::size_t i = 0; i < devices.size(); ++i) {
      const Rect a = static_cast<VDevice*>(devices[i])->bitmapRect();
      for (std::size_t j = i + 1; j < devices.size(); ++j) {
        if (overlap(a, static_cast<VDevice*>(devices[j])->bitmapRect()))
          return "two device views overlap at " + a.minPoint().asString();
      }
    }
    std::vector<Network*> nets;
    for (Network* n : canvas->managementSet().allNetworks())
      if (!shown.viewsOfNetwork(n).empty()) nets.push_back(n);
    for (std::size_t i = 0; i < nets.size(); ++i)
      for (std::size_t j = i + 1; j < nets.size(); ++j)
        if (overlap(shown.bounds(nets[i]), shown.bounds(nets[j])))
          return "networks " + nets[i]->name() + " and " + nets[j]->name() + " overlap";
    for (part* p : shown.connections()) {
      auto* cable = static_cast<VConnectionView*>(p);
      if (cable->route().front() != cable->start()->center() ||
          cable->route().back() != cable->end()->center())
        return "a cable does not join its views";
    }
    return {};
  }

  std::unique_ptr<agentsim::Server> server;
};

TEST_P(DiscoveredCanvas, DrawsEveryDeviceAndCableApartAndASecondDiscoveryMovesNothing) {
  discoverAndDraw();
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), GetParam().devices);
  EXPECT_EQ(canvas->visibleStore().connections().size(), GetParam().cables);
  EXPECT_EQ(drawingFault(), "");
  const auto first = centres();

  discoverAndDraw();
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), GetParam().devices);
  EXPECT_EQ(centres(), first);
}

TEST_P(DiscoveredCanvas, ArrangingAllNetworksKeepsThemApartAndOnTheDrawing) {
  discoverAndDraw();
  // The user moves every device onto one spot; the arrangement must undo that.
  for (part* p : canvas->visibleStore().bitmaps())
    static_cast<VDevice*>(p)->moveCenterTo({300, 300}, false, false);
  canvas->layoutAllNetworks();
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), GetParam().devices);
  EXPECT_EQ(drawingFault(), "");
}

INSTANTIATE_TEST_SUITE_P(EachScenario, DiscoveredCanvas,
                         testing::Values(Scenario{"one-loop.scn", {"127.0.0.2"}, 9, 9},
                                         Scenario{
                                             "shared-loop.scn", {"127.0.0.2", "127.0.0.3"}, 10, 10},
                                         Scenario{"enclosure.scn", {"127.0.0.2"}, 13, 13},
                                         Scenario{"broken-loop.scn", {"127.0.0.2"}, 9, 8},
                                         Scenario{"three-networks", {"127.0.0.2"}, 10, 9}),
                         [](const testing::TestParamInfo<Scenario>& info) {
                           return discovertest::scenarioName(info.param.file);
                         });

}  // namespace
}  // namespace kovra::test
