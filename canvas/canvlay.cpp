// Laying networks out on the canvas: the views of a network are handed to the layout through
// small adapters that live for one layout, so the layout reaches the views only through its own
// interface and keeps nothing of them afterwards.
#include <QScrollBar>
#include <map>
#include <memory>

#include "canvas/canvas.h"
#include "canvas/vconnview.h"
#include "canvas/vdevice.h"
#include "canvas/venclos.h"
#include "layout/lview.h"
#include "layout/netlay.h"
#include "model/network.h"
#include "model/physdev.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {
namespace {

LayoutPoint toLayout(Point p) { return {p.x, p.y}; }
Point fromLayout(const LayoutPoint& p) { return {p.x, p.y}; }

class LayoutAdapters;

class EnclosureAdapter final : public LayoutEnclosureView {
 public:
  explicit EnclosureAdapter(VEnclosure& view) : iView(view) {}
  bool showDrawer() const override { return iView.showDrawer(); }
  LayoutPoint layoutExtent() const override {
    const Rect r = iView.boundingRect();
    return {r.width(), r.height()};
  }

 private:
  VEnclosure& iView;
};

class DeviceAdapter final : public LayoutDeviceView {
 public:
  DeviceAdapter(VDevice& view, LayoutAdapters& all) : iView(view), iAll(all) {}
  LayoutViewKind layoutKind() const override;
  PhysicalDevice* physicalDevice() const override {
    return static_cast<PhysicalDevice*>(iView.model());
  }
  LayoutPoint extent() const override {
    const Rect r = iView.boundingRect();
    return {r.width(), r.height()};
  }
  LayoutPoint layoutPosition() const override { return toLayout(iView.layoutPosition()); }
  void moveTo(const LayoutPoint& point) override { iView.moveTo(fromLayout(point)); }
  void moveCenterTo(const LayoutPoint& centre, bool follow, bool refresh) override {
    iView.moveCenterTo(fromLayout(centre), follow, refresh);
  }
  int portCount() const override { return physicalDevice()->numberOfPorts(); }
  std::vector<int> freePorts() const override { return physicalDevice()->availablePorts(true); }
  std::vector<LayoutConnectionView*> connectionViews() const override;
  LayoutEnclosureView* enclosureView() const override;

 private:
  VDevice& iView;
  LayoutAdapters& iAll;
};

class CableAdapter final : public LayoutConnectionView {
 public:
  CableAdapter(VConnectionView& view, LayoutAdapters& all) : iView(view), iAll(all) {}
  Connection* connection() const override { return iView.connection(); }
  LayoutDeviceView* startView() const override;
  LayoutDeviceView* endView() const override;
  void setRoute(const std::vector<LayoutPoint>& points) override {
    std::vector<Point> bends;
    bends.reserve(points.size());
    for (const LayoutPoint& p : points) bends.push_back(fromLayout(p));
    iView.setRoute(bends);
  }

 private:
  VConnectionView& iView;
  LayoutAdapters& iAll;
};

// The adapters of one network's views, made before the layout and dropped after it.
class LayoutAdapters {
 public:
  explicit LayoutAdapters(const PartCollection& views) {
    for (part* p : views) {
      if (isDeviceViewType(p->partType())) {
        auto adapter = std::make_unique<DeviceAdapter>(static_cast<VDevice&>(*p), *this);
        iDevices[p] = adapter.get();
        iViews.push_back(adapter.get());
        iOwned.push_back(std::move(adapter));
      } else if (p->partType() == PT_VConnection) {
        auto adapter = std::make_unique<CableAdapter>(static_cast<VConnectionView&>(*p), *this);
        iCables[p] = adapter.get();
        iViews.push_back(adapter.get());
        iOwned.push_back(std::move(adapter));
      }
    }
  }
  const std::vector<LayoutView*>& views() const { return iViews; }
  DeviceAdapter* device(const part* p) const {
    auto it = iDevices.find(p);
    return it == iDevices.end() ? nullptr : it->second;
  }
  CableAdapter* cable(const part* p) const {
    auto it = iCables.find(p);
    return it == iCables.end() ? nullptr : it->second;
  }
  EnclosureAdapter* enclosure(VEnclosure& view) {
    auto& adapter = iEnclosures[&view];
    if (!adapter) adapter = std::make_unique<EnclosureAdapter>(view);
    return adapter.get();
  }

 private:
  std::vector<std::unique_ptr<LayoutView>> iOwned;
  std::vector<LayoutView*> iViews;
  std::map<const part*, DeviceAdapter*> iDevices;
  std::map<const part*, CableAdapter*> iCables;
  std::map<const VEnclosure*, std::unique_ptr<EnclosureAdapter>> iEnclosures;
};

LayoutViewKind DeviceAdapter::layoutKind() const {
  switch (iView.partType()) {
    case PT_VAdapter:
      return LayoutViewKind::adapter;
    case PT_VDisk:
      return LayoutViewKind::disk;
    case PT_VUnknown:
      return LayoutViewKind::unknown;
    case PT_VEmpty:
      return LayoutViewKind::empty;
    case PT_VBlank:
      return LayoutViewKind::blank;
    default:
      return LayoutViewKind::other;
  }
}

std::vector<LayoutConnectionView*> DeviceAdapter::connectionViews() const {
  // Cables of other networks' views (none in a sound model) stay out of this layout.
  std::vector<LayoutConnectionView*> cables;
  for (VConnection* c : iView.connections()) {
    if (CableAdapter* adapter = iAll.cable(c)) cables.push_back(adapter);
  }
  return cables;
}

LayoutEnclosureView* DeviceAdapter::enclosureView() const {
  VEnclosure* drawer = iView.drawerView();
  return drawer ? iAll.enclosure(*drawer) : nullptr;
}

LayoutDeviceView* CableAdapter::startView() const { return iAll.device(iView.start()); }
LayoutDeviceView* CableAdapter::endView() const { return iAll.device(iView.end()); }

}  // namespace

PartCollection Canvas::layoutViewsOf(const Network& network) const {
  PartCollection views = iHiddenStore.viewsOfNetwork(&network);
  const PartCollection rolled = iRolledUpStore.viewsOfNetwork(&network);
  views.insert(views.end(), rolled.begin(), rolled.end());
  return views;
}

void Canvas::layoutNetwork(Network& network) {
  if (!network.missingConnections().empty() || !network.missingDevices().empty()) return;
  select(nullptr);
  const LayoutAdapters adapters(layoutViewsOf(network));
  layoutNetworkViews(network, adapters.views());
}

void Canvas::resetPatternMatches() { kovra::resetPatternMatches(); }

Canvas& Canvas::enforceDrawerInvariant(const PhysicalDeviceRefColl& devices) {
  // Taking the device out of its slot is the enclosure view's; a view must exist either way.
  for (PhysicalDevice* device : iManagementSet.unreachableDumbDrawerDevices(devices)) {
    requiredDeviceView(device);
  }
  return *this;
}

Canvas& Canvas::layoutAllNetworks() {
  const StringColl names = iManagementSet.networksAsString();
  PartCollection enclosures;
  for (const VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    enclosures.insert(enclosures.end(), store->enclosures().begin(), store->enclosures().end());
  }
  for (part* e : enclosures) {
    if (e->partType() == PT_VQuad || static_cast<VEnclosure*>(e)->showDrawer()) e->clearLayout();
  }

  const StringColl visible = visibleNetworkNames();
  hideNetworks(visible);

  PartCollection empty;
  for (part* e : iVisibleStore.enclosures()) {
    if (!static_cast<VEnclosure*>(e)->networksOfDevices().empty()) continue;
    e->hide();
    empty.push_back(e);
  }

  for (const std::string& name : names) layoutNetwork(*iManagementSet.network(name));
  addToShowList(visible);

  Point row{20, ((drawingExtent(false).maxY() + 40) / 20) * 20 + labelAllowance()};
  for (part* e : empty) {
    const Rect r = e->boundingRect();
    e->show({row.x - r.minX(), row.y - r.minY()});
    e->snapToGrid();
    row.x += e->boundingRect().width() + 40;
  }
  growToFit();
  return *this;
}

void Canvas::show(Network& network) {
  ITrace::write("Canvas::show() entry");
  iSelection.deselect(false);
  const Rect r = iHiddenStore.bounds(&network);
  if (r.isNull()) return;
  iPlacementNetwork = &network;
  iPlacementOrigin = r.minPoint();
  // The outline the user drags into place: a rectangle from the origin as large as the network.
  setPlacementOutline(Rect({0, 0}, r.size()));
  iViewPort->verticalScrollBar()->setValue(0);
  iViewPort->horizontalScrollBar()->setValue(0);
  setToolMode(TM_PlaceNetwork);
  if (!iDrawingArea->hasPointerCapture()) iDrawingArea->capturePointer(true);
  refresh();
}

void Canvas::setPlacementOutline(const Rect& r) {
  if (iPlacementRectShown) iOverlay.draw(OverlayItem::rectangle(iPlacementRect));
  iPlacementRect = r;
  iPlacementRectShown = !r.isNull();
  if (iPlacementRectShown) iOverlay.draw(OverlayItem::rectangle(iPlacementRect));
}

}  // namespace kovra
