// Discovery results drawn on the canvas: the simulated agent's scenarios discovered into a live
// canvas, every device and cable drawn on the drawing, networks apart from each other, and a
// second discovery of the unchanged network moving nothing.
#include "canvas/tests/discfix.h"
#include "layout/netlay.h"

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
  std::size_t devices;     // device views, on their own or in a drawer's slots
  std::size_t cables;      // cable views, drawn or rolled up inside a drawer
  std::size_t enclosures;  // enclosure views on the drawing
};

class DiscoveredCanvas : public DiscoveryCanvasBase, public testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    const std::string file = GetParam().file;
    if (file == "three-networks") {
      serve(agentsim::Scenario::parse(kThreeNetworks, file), GetParam().hosts);
    } else {
      serveFile(file, GetParam().hosts);
    }
  }

  std::size_t devicesDrawn() const {
    return canvas->visibleStore().bitmaps().size() + canvas->rolledUpStore().bitmaps().size();
  }
  std::size_t cablesDrawn() const {
    return canvas->visibleStore().connections().size() +
           canvas->rolledUpStore().connections().size();
  }
};
TEST_P(DiscoveredCanvas, DrawsEveryDeviceAndCableApartAndASecondDiscoveryMovesNothing) {
  discoverAndDraw();
  EXPECT_EQ(devicesDrawn(), GetParam().devices);
  EXPECT_EQ(cablesDrawn(), GetParam().cables);
  EXPECT_EQ(canvas->visibleStore().enclosures().size(), GetParam().enclosures);
  EXPECT_EQ(drawingFault(), "");
  const auto first = centres();

  discoverAndDraw();
  EXPECT_EQ(devicesDrawn(), GetParam().devices);
  EXPECT_EQ(cablesDrawn(), GetParam().cables);
  EXPECT_EQ(centres(), first);
}

TEST_P(DiscoveredCanvas, ArrangingAllNetworksKeepsThemApartAndOnTheDrawing) {
  discoverAndDraw();
  // The user moves every device onto one spot; the arrangement must undo that.
  for (part* p : canvas->visibleStore().bitmaps())
    static_cast<VDevice*>(p)->moveCenterTo({300, 300}, false, false);
  canvas->layoutAllNetworks();
  EXPECT_EQ(devicesDrawn(), GetParam().devices);
  EXPECT_EQ(canvas->visibleStore().enclosures().size(), GetParam().enclosures);
  EXPECT_EQ(drawingFault(), "");
}

INSTANTIATE_TEST_SUITE_P(
    EachScenario, DiscoveredCanvas,
    testing::Values(Scenario{"one-loop.scn", {"127.0.0.2"}, 9, 9, 0},
                    Scenario{"shared-loop.scn", {"127.0.0.2", "127.0.0.3"}, 10, 10, 0},
                    Scenario{"enclosure.scn", {"127.0.0.2"}, 17, 13, 1},
                    Scenario{"broken-loop.scn", {"127.0.0.2"}, 9, 8, 0},
                    Scenario{"three-networks", {"127.0.0.2"}, 10, 9, 0},
                    // Split into quadrants: those of the two loops' disks are drawn, those
                    // that hold only fillers wait with the default network.
                    Scenario{"two-loops-drawer.scn", {"127.0.0.2"}, 18, 10, 2}),
    [](const testing::TestParamInfo<Scenario>& info) {
      return discovertest::scenarioName(info.param.file);
    });

}  // namespace
}  // namespace kovra::test
