// Showing networks: the views of a network wait in the hidden store until the show list brings
// them onto the drawing, where they lie when that area is free, else in the next free row.
#include <QMessageBox>
#include <QScrollBar>
#include <algorithm>
#include <unordered_map>

#include "canvas/base/viewprefs.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/enclosure/vencview.h"
#include "canvas/enclosure/vquad.h"
#include "model/network/network.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

constexpr int kLabelAllowance = 20;
constexpr int kMargin = 20;

bool overlapsStrictly(const Rect& r, const Rect& e) {
  return r.maxX() > e.minX() && r.maxY() > e.minY() && e.maxX() > r.minX() && e.maxY() > r.minY();
}

// Whether a graphic of the layer lies within the area around the network.
bool layerHits(const GraphicList& layer, const Rect& area, const GraphicContext& gc) {
  return !layer.elementsMeeting(area, gc).empty();
}

// How far beyond its rectangle a cable's graphic can be hit: the aperture and half a pen, which
// is far narrower than this.
int cableReach(const GraphicContext& gc) { return gc.aperture() + 32; }

// Whether the cable ends at a device held by an enclosure that holds a device of the network:
// such a cable moves with the network's enclosure and is no obstacle.
bool endsInNetworkEnclosure(const part& cable, const Network& network) {
  const auto& view = static_cast<const VConnectionView&>(cable);
  for (part* end : {view.start(), view.end()}) {
    if (!end || !isDeviceViewType(end->partType())) continue;
    const VEnclosure* drawer = static_cast<VDevice*>(end)->drawerView();
    if (drawer && drawer->belongsToNetwork(network)) return true;
  }
  return false;
}

// Whether the enclosure comes along with the network: a quadrant holding only fillers goes with
// its drawer's networks, so it is no obstacle to them.
bool goesWith(const part& e, const Network& network) {
  if (const auto* view = dynamic_cast<const VEnclosureView*>(&e))
    return view->goesWithNetwork(network);
  return static_cast<const VEnclosure&>(e).belongsToNetwork(network);
}

int nextRow(int maxY, int allowance) { return ((maxY + 30) / 20) * 20 + allowance; }

// Scrolls so that the network's top-left corner, with the margin and the room of the labels
// above it, is the visible area's: each placement centres the network it placed, and a run of
// them would otherwise end on the last network with the first ones above the view.
void showFromTopLeft(Canvas& canvas, const Rect& network, int allowance) {
  if (network.isNull()) return;
  const Rect seen = canvas.visibleRect();
  canvas.centerOn({network.minX() - kMargin + seen.width() / 2,
                   network.minY() - kMargin - allowance + seen.height() / 2});
}

}  // namespace

int Canvas::labelAllowance() const {
  const StringColl& types = iManagementSet.isLive() ? ViewPreferences::iDiskViewPreferencesLiveMode
                                                    : ViewPreferences::iDiskViewPreferencesPlanMode;
  for (const std::uint32_t id : {15583U, 15586U}) {
    if (std::find(types.begin(), types.end(), resourceText(id)) != types.end()) {
      return kLabelAllowance;
    }
  }
  return 0;
}

void Canvas::showMessage(int title, const std::string& text) {
  if (iMessageHandler) {
    iMessageHandler(title, text);
    return;
  }
  QWidget* owner = iViewPort ? iViewPort->window() : nullptr;
  QMessageBox::warning(owner, QString::fromStdString(resourceText(title)),
                       QString::fromStdString(text));
}

Canvas& Canvas::addToShowList(const StringColl& names) {
  iShowList.insert(iShowList.end(), names.begin(), names.end());
  startShowing(true);
  return *this;
}

void Canvas::startShowing(bool automatic) {
  if (iShowList.empty()) return;
  iSavedToolMode = iToolMode;
  automatic = automatic || (iBitmapGraphic.isEmpty() && iEnclosureGraphic.isEmpty() &&
                            iTextGraphic.isEmpty() && iBoxGraphic.isEmpty());
  showNextNetwork(automatic);
}

void Canvas::showNextNetwork(bool automatic) {
  ITrace::write("Canvas::showNextNetwork() entry");
  // Networks only move from the hidden store onto the drawing here.
  const VNetwork::Lookup visibleLookup(iVisibleStore), hiddenLookup(iHiddenStore),
      rolledUpLookup(iRolledUpStore);
  // The cables on the drawing by their graphics in the cable layer, so that the ones near a
  // point are found through the layer's index.
  std::unordered_map<const Graphic*, part*> cableOf;
  for (part* c : iVisibleStore.connections())
    cableOf.emplace(&static_cast<VConnectionView*>(c)->graphics(), c);
  const int allowance = labelAllowance();
  Point next{kMargin, ((drawingExtent(false).maxY() + 40) / 20) * 20 + allowance};
  // By name: a failure's message box turns the event loop, which may merge networks away.
  std::string firstPlaced;
  for (std::size_t shown = 0;; ++shown) {
    reportProgress(shown, shown + iShowList.size());
    if (iShowList.empty()) {
      if (!firstPlaced.empty()) {
        try {
          showFromTopLeft(*this, iVisibleStore.bounds(iManagementSet.network(firstPlaced)),
                          allowance);
        } catch (const IException&) {
          // Gone meanwhile: the view stays where the last placement put it.
        }
      }
      cancelShow();
      return;
    }
    const std::string name = iShowList.front();
    iShowList.erase(iShowList.begin());
    try {
      Network* network = iManagementSet.network(name);
      setStatusText(resourceText(14182) + name + resourceText(14183));
      const Rect r = iHiddenStore.bounds(network);
      const Rect around = r.grownBy(kMargin);
      bool collision = layerHits(iTextGraphic, around, iGraphicContext) ||
                       layerHits(iBitmapGraphic, around, iGraphicContext);
      for (part* e : iVisibleStore.enclosures()) {
        if (collision) break;
        collision = !goesWith(*e, *network) && overlapsStrictly(r, e->boundingRect());
      }
      if (!collision) {
        const Point centre = r.center();
        const Rect near = Rect(centre, Size{1, 1}).grownBy(cableReach(iGraphicContext));
        for (const Graphic* g : iConnectionGraphic.elementsMeeting(near, iGraphicContext)) {
          const auto cable = cableOf.find(g);
          if (cable == cableOf.end()) continue;
          collision =
              !endsInNetworkEnclosure(*cable->second, *network) && cable->second->contains(centre);
          if (collision) break;
        }
      }
      collision = collision || layerHits(iBoxGraphic, around, iGraphicContext);

      const auto noteCables = [&] {
        for (part* p : iVisibleStore.viewsOfNetwork(network))
          if (p->partType() == PT_VConnection)
            cableOf.emplace(&static_cast<VConnectionView*>(p)->graphics(), p);
      };
      if (!collision && r.minY() > 0 && r.minX() > 0) {
        if (firstPlaced.empty()) firstPlaced = name;
        placeNetwork(*network, r.minPoint());
        noteCables();
        const Rect v = iVisibleStore.bounds(network);
        if (next.y < v.maxY() + 20) next.y = nextRow(v.maxY(), allowance);
      } else if (automatic) {
        if (firstPlaced.empty()) firstPlaced = name;
        placeNetwork(*network, next);
        noteCables();
        next.y = nextRow(iVisibleStore.bounds(network).maxY(), allowance);
      } else {
        show(*network);
        return;
      }
    } catch (const IException&) {
      showMessage(14150, resourceText(14151) + name + resourceText(14152));
    }
  }
}

// Whether the enclosure view holds the view in one of its slots.
static bool holdsView(const VEnclosureView& enclosure, const part* view) {
  for (int slot : enclosure.slotNumbers())
    if (view && enclosure.deviceInSlot(slot) == view) return true;
  return false;
}

void Canvas::placeNetwork(Network& network, Point q) {
  iSelection.deselect(false);
  const Rect r = iHiddenStore.bounds(&network);
  if (r.isNull()) return;
  // Placed at once: an outline the user may be dragging keeps its own network and origin.
  const Point offset{((q.x - r.minX()) + 10) / 20 * 20, ((q.y - r.minY()) + 10) / 20 * 20};
  iSelection.select(moveNetworkOn(network, offset));
  growToFit();
  centerOn({q.x + visibleRect().width() / 2, q.y + r.height() / 2});
  refresh();
}

// The move of a placement in place, in the next row or by hand: the network's views leave the
// hidden store moved by the offset and its enclosures follow; answers the views taken.
PartCollection Canvas::moveNetworkOn(Network& network, Point offset) {
  const PartCollection taken = iHiddenStore.takeNetwork(&network);
  iVisibleStore.addAllShown(taken, offset);
  // The cables just shown end at devices of enclosures already on the drawing.
  for (part* e : iVisibleStore.enclosures()) {
    auto* enclosure = dynamic_cast<VEnclosureView*>(e);
    if (enclosure && enclosure->belongsToNetwork(network)) enclosure->updateConnectionEnds();
  }
  // A copy: an enclosure that follows the network leaves the hidden store.
  const PartCollection hiddenEnclosures = iHiddenStore.enclosures();
  std::vector<const VEnclosureView*> followed;
  for (part* e : hiddenEnclosures) {
    auto* enclosure = static_cast<VEnclosure*>(e);
    // A quadrant view a merge brought follows the first network placed, devices or not.
    bool merged = false;
    if (e->partType() == PT_VQuad) {
      merged = static_cast<VQuad*>(e)->merged();
      static_cast<VQuad*>(e)->setMerged(false);
    }
    // A quadrant holding only fillers goes with the first network placed of its drawer.
    if (!merged && !goesWith(*e, network)) continue;
    auto* view = dynamic_cast<const VEnclosureView*>(e);
    enclosure->followNetwork(network, true, offset);
    if (view && !view->isHidden()) followed.push_back(view);
  }
  // A cable rolled up inside an enclosure that moved along ends at its devices again.
  for (part* c : iRolledUpStore.viewsOfNetwork(&network)) {
    if (c->partType() != PT_VConnection) continue;
    auto* cable = static_cast<VConnectionView*>(c);
    for (const VEnclosureView* view : followed) {
      if (holdsView(*view, cable->start()) || holdsView(*view, cable->end())) {
        cable->updateEnds();
        break;
      }
    }
  }
  return taken;
}

Network* Canvas::placementNetwork() const {
  if (iPlacementNetworkName.empty()) return nullptr;
  for (Network* network : iManagementSet.allNetworks())
    if (network->name() == iPlacementNetworkName) return network;
  return nullptr;
}

bool Canvas::cancelShow() {
  ITrace::write("Canvas::cancelShow()");
  setStatusText({});
  if (iToolMode != TM_PlaceNetwork && iToolMode != TM_DragNetwork) return false;
  setPlacementOutline({});
  iPlacementOutline.reset();
  iPlacementNetworkName.clear();
  iDragPart = nullptr;
  setToolMode(iSavedToolMode);
  if (iDrawingArea->hasPointerCapture()) iDrawingArea->capturePointer(false);
  if (iScrolledDuringDrag) refresh();
  iScrolledDuringDrag = false;
  ITrace::write("Canvas::cancelShow()");
  return true;
}

}  // namespace kovra
