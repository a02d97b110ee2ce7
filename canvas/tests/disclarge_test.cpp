// The large installation of the simulated agent (16 hosts, 64 adapters, 2,000 disks on 32 loops)
// discovered into a live canvas: every device and cable of the set drawn once, each cable between
// the views of the devices it joins, nothing on top of anything else, a second discovery moving
// nothing, and arranging all networks keeping them apart. Kept out of the table of small
// installations: one discovery of it is many thousand agent calls.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "canvas/tests/discfix.h"
#include "model/network/connect.h"
#include "model/host/controller.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"

namespace kovra::test {
namespace {

constexpr std::size_t kDevices = 2064;  // 64 adapters and 2,000 disks
constexpr std::size_t kCables = 2064;
constexpr std::size_t kNetworks = 32;

std::vector<std::string> largeHosts() {
  std::vector<std::string> hosts;
  for (int i = 2; i <= 17; ++i) hosts.push_back("127.0.0." + std::to_string(i));
  return hosts;
}

class LargeDiscoveredCanvas : public DiscoveryCanvasBase {
 protected:
  void SetUp() override { serveFile("large.scn", largeHosts()); }

  // The agent's registration is shared by every test program: it is given up as soon as the
  // last discovery has been drawn rather than after the checks.
  void letTheAgentGo() { server.reset(); }

  // What of the set's devices and cables the drawing does not show exactly once, or a cable view
  // that does not run between the views of the two devices its cable joins.
  std::string modelFault() const {
    const VNetwork& shown = canvas->visibleStore();
    std::map<const PhysicalDevice*, int> deviceViews;
    for (part* p : shown.bitmaps()) ++deviceViews[static_cast<VModelDevice*>(p)->physicalDevice()];
    std::map<const Connection*, const VConnectionView*> cableViews;
    for (part* p : shown.connections()) {
      auto* view = static_cast<VConnectionView*>(p);
      if (!cableViews.emplace(view->connection(), view).second)
        return "two views of cable " + view->connection()->uniqueId();
    }
    std::size_t networks = 0, devices = 0, cables = 0;
    for (Network* net : canvas->managementSet().allNetworks()) {
      std::vector<const PhysicalDevice*> members;
      for (Controller* c : net->controllers().elements()) members.push_back(c);
      for (PhysicalDisk* d : net->physicalDisks().elements()) members.push_back(d);
      if (members.empty()) continue;
      ++networks;
      for (const PhysicalDevice* d : members) {
        ++devices;
        if (deviceViews[d] != 1)
          return std::to_string(deviceViews[d]) + " views of device " + d->uniqueId();
      }
      for (Connection* c : net->connections()) {
        ++cables;
        auto found = cableViews.find(c);
        if (found == cableViews.end()) return "no view of cable " + c->uniqueId();
        const VConnectionView& view = *found->second;
        const std::set<const PhysicalDevice*> ends{c->leftDevice(), c->rightDevice()};
        const std::set<const PhysicalDevice*> drawn{
            static_cast<VModelDevice*>(view.start())->physicalDevice(),
            static_cast<VModelDevice*>(view.end())->physicalDevice()};
        if (ends != drawn) return "cable " + c->uniqueId() + " drawn between other devices";
      }
    }
    if (networks != kNetworks || devices != kDevices || cables != kCables)
      return std::to_string(networks) + " networks, " + std::to_string(devices) + " devices, " +
             std::to_string(cables) + " cables in the set";
    if (deviceViews.size() != devices || cableViews.size() != cables)
      return "views of devices or cables the set does not hold";
    return {};
  }

  // A device picture that scrolling cannot reach: outside the drawing's extent.
  std::string offTheDrawing() const {
    const Size drawing = canvas->size();
    for (part* p : canvas->visibleStore().bitmaps()) {
      const Rect r = static_cast<VDevice*>(p)->bitmapRect();
      if (r.minX() < 0 || r.minY() < 0 || r.maxX() > drawing.width || r.maxY() > drawing.height)
        return "a device at " + r.minPoint().asString() + " off the drawing";
    }
    return {};
  }
};

TEST_F(LargeDiscoveredCanvas, DrawsEveryDeviceAndCableApartAndASecondDiscoveryMovesNothing) {
  discoverAndDraw();
  EXPECT_EQ(canvas->visibleStore().bitmaps().size(), kDevices);
  EXPECT_EQ(canvas->visibleStore().connections().size(), kCables);
  EXPECT_EQ(modelFault(), "");
  EXPECT_EQ(drawingFault(), "");
  EXPECT_EQ(offTheDrawing(), "");
  const auto first = centres();

  discoverAndDraw();
  letTheAgentGo();
  EXPECT_EQ(modelFault(), "");
  EXPECT_EQ(centres(), first);
}

TEST_F(LargeDiscoveredCanvas, ArrangingAllNetworksKeepsThemApartAndOnTheDrawing) {
  discoverAndDraw();
  letTheAgentGo();
  // The user moves every device onto one spot; the arrangement must undo that.
  for (part* p : canvas->visibleStore().bitmaps())
    static_cast<VDevice*>(p)->moveCenterTo({300, 300}, false, false);
  canvas->layoutAllNetworks();
  EXPECT_EQ(modelFault(), "");
  EXPECT_EQ(drawingFault(), "");
  EXPECT_EQ(offTheDrawing(), "");
}

}  // namespace
}  // namespace kovra::test
