// Discovery results drawn on the canvas: the simulated agent's scenarios discovered into a live
// canvas, every device and cable drawn on the drawing, networks apart from each other, and a
// second discovery of the unchanged network moving nothing.
#include "canvas/tests/discfix.h"
#include "layout/netlay.h"
#include "model/network/connect.h"
#include "model/network/port.h"
#include "platform/testing/testtools.h"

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
                    // Split into quadrants, all four drawn: one with each loop's disks and
                    // two holding only fillers.
                    Scenario{"two-loops-drawer.scn", {"127.0.0.2"}, 18, 10, 4}),
    [](const testing::TestParamInfo<Scenario>& info) {
      return discovertest::scenarioName(info.param.file);
    });

class DiscoveredChange : public DiscoveryCanvasBase {
 protected:
  static std::string oneLoopText() { return readWhole(discovertest::scenarioPath("one-loop.scn")); }

  // The drawn view of the disk whose serial number holds the digits (a disk that cannot tell its
  // serial number is not it).
  VModelDevice* diskView(const std::string& digits) const {
    for (part* p : canvas->visibleStore().bitmaps()) {
      if (p->partType() != PT_VDisk) continue;
      auto* view = static_cast<VModelDevice*>(p);
      try {
        if (view->physicalDevice()->VPD().find(digits) != std::string::npos) return view;
      } catch (const IException&) {
      }
    }
    return nullptr;
  }
};

// A cable whose end has no view on the canvas cannot be drawn: it is left out with an entry in
// the event log naming it, and the rest of the discovery is drawn.
TEST_F(DiscoveredChange, ACableWhoseEndHasNoViewIsLoggedAndTheRestIsDrawn) {
  serve(agentsim::Scenario::parse(oneLoopText(), "one-loop"), {"127.0.0.2"});
  discoverAndDraw();
  ASSERT_EQ(drawingFault(), "");

  // A disk is put into the loop between d4 and d5.
  std::string changed = oneLoopText();
  const std::string cable = "cable d4.2 d5.1\n";
  ASSERT_NE(changed.find(cable), std::string::npos);
  changed.replace(changed.find(cable), cable.size(),
                  "disk d9\nattr d9 RDE_VPD vpd \"FJELL-D9100 SN200009\"\n"
                  "cable d4.2 d9.1\ncable d9.2 d5.1\n");
  server->update([&](agentsim::Scenario& s) { s = agentsim::Scenario::parse(changed, "changed"); });

  // The canvas has lost d4's view (kept aside, not deleted: its device stays in the set).
  VModelDevice* lost = diskView("200004");
  ASSERT_NE(lost, nullptr);
  ASSERT_TRUE(canvas->visibleStore().removePart(*lost));
  lost->hide();
  eventLog::instance().clear();

  EXPECT_NO_THROW(discoverAndDraw());
  canvas->visibleStore().addBitmapShown(*lost);

  std::vector<LoggedEvent> logged;
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.text() == resourceText(14870)) logged.push_back(e);
  ASSERT_EQ(logged.size(), 1U);
  EXPECT_EQ(logged.front().type(), 12);
  VModelDevice* added = diskView("200009");
  ASSERT_NE(added, nullptr) << "the new disk is drawn";
  ASSERT_EQ(added->connections().size(), 1U) << "its cable to d5 is drawn, the one to d4 is not";
  const Connection* skipped = nullptr;
  for (Port* port : added->physicalDevice()->ports())
    if (port->iConnection && port->iConnection != added->connections().front()->connection())
      skipped = port->iConnection;
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(logged.front().deviceId(), skipped->uniqueId());
}

}  // namespace
}  // namespace kovra::test
