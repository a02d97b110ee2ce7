// Laying networks out on the canvas: the device and cable views of a network are the layout's
// own views (lview.h); arranging lays every network out afresh and shows the networks again.
#include <QScrollBar>

#include "canvas/cable/vconnect.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/enclosure/vquad.h"
#include "layout/lview.h"
#include "layout/netlay.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {
namespace {

// How the devices in a drawer's slots spread: over which networks, and how many cable ends
// leave the drawer.
struct DrawerSpread {
  bool several = false;  // the devices belong to more than one network
  int outsideEnds = 0;   // ends of their cables at views outside the drawer
  std::vector<const Network*> networks;
};

DrawerSpread spreadOf(const VDrawer& drawer) {
  DrawerSpread spread;
  bool first = true;
  const Network* reference = nullptr;
  for (int slot : drawer.slotNumbers()) {
    VDevice* device = drawer.deviceInSlot(slot);
    if (!device) continue;
    const Network* network = device->network();
    spread.networks.push_back(network);
    // A filler or an empty slot joins no storage network of its own (a spare one sits in the
    // set's default network): it never makes the drawer span two networks.
    if (device->partType() != PT_VBlank && device->partType() != PT_VEmpty) {
      if (first) reference = network;
      if (!first && network != reference) spread.several = true;
      first = false;
    }
    for (VConnection* cable : device->connections()) {
      for (const LayoutDeviceView* end : {cable->startView(), cable->endView()}) {
        if (!end || end->enclosureView() != static_cast<const LayoutEnclosureView*>(&drawer))
          ++spread.outsideEnds;
      }
    }
  }
  return spread;
}

// A drawer drawn whole shows its devices' cables clearly only when they all belong to one
// network and no more than two cable ends leave it; otherwise its quadrants are drawn apart.
void splitOrJoin(VDrawer& drawer, const DrawerSpread& spread) {
  if (spread.outsideEnds > 2 || spread.several) {
    drawer.splitIntoQuads();
  } else {
    drawer.joinQuads();
  }
}

PartCollection enclosuresOfAllStores(const Canvas& canvas) {
  PartCollection enclosures;
  for (const VNetwork* store :
       {&canvas.visibleStore(), &canvas.hiddenStore(), &canvas.rolledUpStore()}) {
    enclosures.insert(enclosures.end(), store->enclosures().begin(), store->enclosures().end());
  }
  return enclosures;
}

bool holdsName(const StringColl& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Before a layout every quadrant view and every drawer drawn as a drawer forgets where the last
// one put it, and such a drawer is split or drawn whole; with names, only the drawers holding a
// device of one of those networks.
void prepareEnclosures(const Canvas& canvas, const StringColl* names) {
  for (part* e : enclosuresOfAllStores(canvas)) {
    if (e->partType() == PT_VQuad) {
      e->clearLayout();
      continue;
    }
    auto* drawer = dynamic_cast<VDrawer*>(e);
    if (!drawer || !drawer->showDrawer()) continue;
    const DrawerSpread spread = spreadOf(*drawer);
    const bool touched =
        !names || std::any_of(spread.networks.begin(), spread.networks.end(),
                              [&](const Network* n) { return n && holdsName(*names, n->name()); });
    if (!touched) continue;
    splitOrJoin(*drawer, spread);
    e->clearLayout();
  }
}

}  // namespace

Canvas& Canvas::layoutNetworks(const StringColl& names) {
  // Laying out moves views and changes no view's network.
  const VNetwork::Lookup hiddenLookup(iHiddenStore), rolledUpLookup(iRolledUpStore);
  prepareEnclosures(*this, &names);
  layoutEachNetwork(names);
  return *this;
}

PartCollection Canvas::layoutViewsOf(const Network& network) const {
  PartCollection views = iHiddenStore.viewsOfNetwork(&network);
  const PartCollection rolled = iRolledUpStore.viewsOfNetwork(&network);
  views.insert(views.end(), rolled.begin(), rolled.end());
  return views;
}

void Canvas::layoutEachNetwork(const StringColl& names) {
  bool deselected = false;
  std::size_t done = 0;
  for (const std::string& name : names) {
    reportProgress(done++, names.size());
    Network& network = *iManagementSet.network(name);
    if (!network.missingConnections().empty() || !network.missingDevices().empty()) continue;
    // Clearing the selection relabels every view of every store.
    if (!deselected) select(nullptr);
    deselected = true;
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
  reportProgress(names.size(), names.size());
}

void Canvas::resetPatternMatches() { kovra::resetPatternMatches(); }

Canvas& Canvas::enforceDrawerInvariant(const PhysicalDeviceRefColl& devices) {
  for (PhysicalDevice* device : iManagementSet.unreachableDumbDrawerDevices(devices)) {
    VDevice* view = requiredDeviceView(device);
    if (VDrawer* holder = VDrawer::holding(*view)) holder->removeDevice(*view);
  }
  return *this;
}

Canvas& Canvas::layoutAllNetworks() {
  // Hiding, laying out and showing networks moves views and changes no view's network.
  const VNetwork::Lookup visibleLookup(iVisibleStore), hiddenLookup(iHiddenStore),
      rolledUpLookup(iRolledUpStore);
  const StringColl names = iManagementSet.networksAsString();
  // Hiding the networks, laying each out and showing them again: the window shows how far the
  // whole is.
  WorkSteps steps(*this, 3);
  prepareEnclosures(*this, nullptr);

  const StringColl visible = visibleNetworkNames();
  hideNetworks(visible);
  steps.next();

  PartCollection empty;
  for (part* e : iVisibleStore.enclosures()) {
    auto* enclosure = dynamic_cast<VEnclosureView*>(e);
    if (!enclosure || !enclosure->isEmpty()) continue;
    e->hide();
    empty.push_back(e);
  }

  layoutEachNetwork(names);
  steps.next();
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
  // By name: the event loop runs while the user drags, and a merge or rebuild may delete the
  // network meanwhile.
  iPlacementNetworkName = network.name();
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
