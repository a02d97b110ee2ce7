// Laying networks out on the canvas: the device and cable views of a network are the layout's
// own views (lview.h); arranging lays every network out afresh and shows the networks again.
#include <QScrollBar>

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

PartCollection Canvas::layoutViewsOf(const Network& network) const {
  PartCollection views = iHiddenStore.viewsOfNetwork(&network);
  const PartCollection rolled = iRolledUpStore.viewsOfNetwork(&network);
  views.insert(views.end(), rolled.begin(), rolled.end());
  return views;
}

void Canvas::layoutNetwork(Network& network) {
  if (!network.missingConnections().empty() || !network.missingDevices().empty()) return;
  select(nullptr);
  std::vector<LayoutView*> views;
  for (part* p : layoutViewsOf(network)) {
    if (isDeviceViewType(p->partType())) {
      views.push_back(static_cast<VDevice*>(p));
    } else if (p->partType() == PT_VConnection) {
      views.push_back(static_cast<VConnection*>(p));
    }
  }
  layoutNetworkViews(network, views);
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
