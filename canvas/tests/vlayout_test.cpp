// The network layout over the real device and cable views of a planned network: every view
// placed clear of the others, every route running from the centre of the view of its connection's
// one device to that of the other past the other views, and the grid members the layout wrote
// readable through the device view.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "canvas/tests/canvastest.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "layout/netlay.h"
#include "layout/tests/plainviews.h"
#include "model/network/connect.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"

namespace kovra::test {
namespace {

class LaidOutViews : public CanvasFixture {
 protected:
  LaidOutViews() { openSet(); }
  ~LaidOutViews() override {
    for (VConnectionView* c : cables) delete c;
    for (VModelDevice* d : devices) delete d;
  }
  NetworkImages& set() { return canvas->managementSet(); }

  // A string of n new disks from the device's port, in order.
  std::vector<PhysicalDevice*> string(PhysicalDevice* from, int port, int n) {
    std::vector<PhysicalDevice*> disks;
    PhysicalDevice* last = from;
    for (int i = 0; i < n; ++i) {
      auto* disk = new PhysicalDisk(set());
      last->makeConnection(last == from ? port : 2, disk, 1);
      last = disk;
      disks.push_back(disk);
    }
    return disks;
  }
  // Views of every device and cable of the network, all at one point, as the canvas makes them.
  std::vector<LayoutView*> viewsOf(Network& net) {
    std::vector<PhysicalDevice*> all;
    for (Controller* c : net.controllers().elements()) all.push_back(c);
    for (PhysicalDisk* d : net.physicalDisks().elements()) all.push_back(d);
    for (PhysicalDevice* d : all) devices.push_back(newDeviceView(*d, {300, 300}, *canvas, false));
    for (Connection* c : net.connections())
      cables.push_back(
          new VConnectionView(c, viewOf(c->leftDevice()), viewOf(c->rightDevice()), *canvas));
    std::vector<LayoutView*> views(devices.begin(), devices.end());
    views.insert(views.end(), cables.begin(), cables.end());
    return views;
  }
  VModelDevice* viewOf(const PhysicalDevice* d) const {
    for (VModelDevice* v : devices)
      if (v->physicalDevice() == d) return v;
    return nullptr;
  }
  // What a laid-out network must show; "" when it does.
  std::string fault() const {
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (devices[i]->center() == Point{300, 300}) return "not placed: view " + std::to_string(i);
      for (std::size_t j = i + 1; j < devices.size(); ++j)
        if (devices[i]->rect().intersects(devices[j]->rect()))
          return "views " + std::to_string(i) + " and " + std::to_string(j) + " overlap";
    }
    // Each cable is drawn from the centre of the view of its connection's one device to that of
    // the other (the views found by device, not taken from the cable view), once, never over
    // itself, and past the middle of every other view.
    std::set<const Connection*> drawn;
    for (VConnectionView* c : cables) {
      const Connection* model = c->connection();
      if (!drawn.insert(model).second) return "a connection drawn twice";
      const VModelDevice* left = viewOf(model->leftDevice());
      const VModelDevice* right = viewOf(model->rightDevice());
      const std::vector<Point>& route = c->route();
      if (!left || !right || route.size() < 2 || route.front() != left->center() ||
          route.back() != right->center())
        return "a route does not join the views of its connection's devices";
      if (crossesItself(route)) return "a route runs over itself";
      for (std::size_t i = 0; i + 1 < route.size(); ++i)
        for (const VModelDevice* d : devices) {
          if (d == left || d == right) continue;
          const Rect r = d->rect();
          const LayoutPoint middle{r.width() / 2, r.height() / 2};
          if (crosses({route[i].x, route[i].y}, {route[i + 1].x, route[i + 1].y},
                      {d->center().x, d->center().y}, middle))
            return "a route runs through another device view";
        }
    }
    return "";
  }

  std::vector<VModelDevice*> devices;
  std::vector<VConnectionView*> cables;
};

TEST_F(LaidOutViews, APatternPlacesTheViewsOnTheGridAndRoutesTheCables) {
  auto* adapter = new IntController(set());
  const std::vector<PhysicalDevice*> three = string(adapter, 1, 3);
  three.back()->makeConnection(2, adapter, 2);
  const std::vector<PhysicalDevice*> two = string(adapter, 3, 2);
  two.back()->makeConnection(2, adapter, 4);
  set().resolveStorageNetworks();
  Network& net = *adapter->network();
  const std::vector<LayoutView*> views = viewsOf(net);
  ASSERT_EQ(devices.size(), 6u);
  ASSERT_EQ(cables.size(), 7u);

  EXPECT_EQ(layoutNetworkViews(net, views), "Single Adapter #1");
  EXPECT_EQ(fault(), "");
  // Each loop's disks sit in a row to the right of the adapter, one cell apart, the two loops
  // on different rows.
  for (const auto* loop : {&three, &two}) {
    const Point a = viewOf((*loop)[0])->center();
    EXPECT_GT(a.x, viewOf(adapter)->center().x);
    for (std::size_t i = 1; i < loop->size(); ++i) {
      const Point b = viewOf((*loop)[i])->center();
      EXPECT_EQ(b.y, a.y);
      EXPECT_EQ(b.x - a.x, static_cast<int>(i) * (viewOf((*loop)[1])->center().x - a.x));
    }
  }
  EXPECT_NE(viewOf(three[0])->center().y, viewOf(two[0])->center().y);
  for (VModelDevice* d : devices) {
    EXPECT_TRUE(d->hasGridPosition()) << "the layout's grid members are the view's";
    EXPECT_EQ(d->connectionViews().size(), d->connections().size());
  }
  bool bent = false;
  for (VConnectionView* c : cables) bent = bent || c->isBent();
  EXPECT_TRUE(bent) << "a loop's way back to its adapter is bent";

  for (VModelDevice* d : devices) d->clearLayout();
  for (VModelDevice* d : devices) EXPECT_FALSE(d->hasGridPosition() || d->hasGridOffset());
}

TEST_F(LaidOutViews, ANetworkWithoutAdapterViewsGetsTheDefaultLayout) {
  string(new PhysicalDisk(set()), 2, 3);
  set().resolveStorageNetworks();
  ASSERT_EQ(set().networks().size(), 1u);
  Network& net = *set().networks().front();
  const std::vector<LayoutView*> views = viewsOf(net);
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_EQ(layoutNetworkViews(net, views), "");
  EXPECT_EQ(fault(), "");
}

}  // namespace
}  // namespace kovra::test
