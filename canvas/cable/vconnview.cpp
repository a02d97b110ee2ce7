#include "canvas/cable/vconnview.h"

#include <algorithm>
#include <cmath>

#include "canvas/annot/annotation.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/vnetwork.h"
#include "model/drawer/slot.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kLineColor = 7;
constexpr int kMissingColor = 2;
constexpr int kHighlightColor = 15;
constexpr int kHighlightWidth = 10;
constexpr double kGrabDistance = 5.0;

Point centerOf(const part* p) { return p ? p->center() : Point{}; }

double distance(Point a, Point b) {
  return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y));
}

int snapped(int c) { return snapCoordinate(c); }

void traceDispatch(const std::string& line) { ITrace::write(line); }

// An empty slot's placeholder whose last cable went goes back into the slot its model still
// holds it in: at the slot's place, rolled up while the drawer is drawn.
void returnToSlot(part* end) {
  auto* device = static_cast<VDevice*>(end);
  if (!device || !device->drawerView() || !device->connections().empty()) return;
  if (device->partType() != PT_VEmpty) return;
  VDrawer* drawer = VDrawer::holding(*device);
  const auto* model = dynamic_cast<const PhysicalDevice*>(device->model());
  const Slot* slot = model ? model->slot() : nullptr;
  if (!drawer || !slot || &slot->drawer() != drawer->drawer()) return;
  if (drawer->deviceInSlot(slot->number()) != device) return;
  drawer->placeDevice(*device, slot->number());
}

}  // namespace

void leaveStores(Canvas& canvas, part& p) {
  // The teardown takes every part out of its store before it deletes it.
  if (canvas.tearingDown()) return;
  for (VNetwork* store : {&canvas.visibleStore(), &canvas.hiddenStore(), &canvas.rolledUpStore()}) {
    if (store->removePart(p)) return;
  }
}

VConnectionView::VConnectionView(Connection* connection, part* start, part* end, Canvas& canvas,
                                 std::vector<Point> route)
    : iCanvas(&canvas), iConnection(connection), iStart(start), iEnd(end) {
  if (iConnection) {
    iMonitor.emplace(*iConnection, [this](const INotificationId& id) {
      static const std::string name =
          "ConnectionMonitor::dispatchNotificationEvent(const INotificationEvent&)";
      ITrace::write("+" + name);
      if (id == Connection::connStateChangedId) {
        traceDispatch(
            " firing connection : Connection(connStateChangedId) to VConnection(updateState)");
        updateState();
      } else if (id == Connection::connSyncChangedId) {
        traceDispatch(
            " firing connection : Connection(connSyncChangedId) to VConnection(updateSync)");
        updateSync();
      } else if (id == Connection::connTypeChangedId) {
        traceDispatch(
            " firing connection : Connection(connTypeChangedId) to VConnection(updateType)");
        updateType();
      }
      ITrace::write("-" + name);
    });
  }
  if (auto* e = static_cast<VDevice*>(iEnd)) e->connections().push_back(this);
  if (auto* s = static_cast<VDevice*>(iStart)) s->connections().push_back(this);
  GraphicBundle line;
  line.penColor = paletteColor(kLineColor);
  iLine.setBundle(line);
  if (route.size() >= 2) {
    setRoutePoints(std::move(route));
  } else {
    setRoute({});
    if (iLine.points().size() < 2) setRoutePoints({startCenter(), endCenter()});
    bendOffCablesAlongside();
  }
  updateState();
  rebuildGraphicList();
  updatePortLabels();
  showPortInfo(portInfoPreference());
}

VConnectionView::~VConnectionView() {
  if (iStart) static_cast<VDevice*>(iStart)->removeConnection(*this);
  if (iEnd) static_cast<VDevice*>(iEnd)->removeConnection(*this);
  while (!iAssociations.empty()) {
    Annotation* first = iAssociations.front();
    first->setMaster(nullptr);
    if (!iAssociations.empty() && iAssociations.front() == first) {
      iAssociations.erase(iAssociations.begin());
    }
  }
  eraseBand(iBand1.get());
  eraseBand(iBand2.get());
  iCanvas->selection().forget(this);
  hide();
  leaveStores(*iCanvas, *this);
  iMonitor.reset();
  try {
    if (iConnection && iConnection->network() && !iCanvas->tearingDown()) {
      iConnection->network()->removeConnection(iConnection);
    }
  } catch (const IException& e) {
    ITrace::write("VConnection: removing the cable failed: " + e.text());
  }
  // While views are torn down, the slots go with their drawers.
  if (iCanvas->tearingDown() || canvasClosing) return;
  try {
    returnToSlot(iStart);
    if (iEnd != iStart) returnToSlot(iEnd);
  } catch (const IException& e) {
    ITrace::write("VConnection: returning a slot placeholder failed: " + e.text());
  }
}

// --- Route

namespace {
LayoutDeviceView* deviceViewOf(part* p) {
  return p != nullptr && isDeviceViewType(p->partType()) ? static_cast<VDevice*>(p) : nullptr;
}
}  // namespace

LayoutDeviceView* VConnectionView::startView() const { return deviceViewOf(iStart); }
LayoutDeviceView* VConnectionView::endView() const { return deviceViewOf(iEnd); }

void VConnectionView::layoutRoute(const std::vector<LayoutPoint>& points) {
  std::vector<Point> bends;
  bends.reserve(points.size());
  for (const LayoutPoint& p : points) bends.push_back({p.x, p.y});
  setRoute(bends);
}

Point VConnectionView::startCenter() const { return centerOf(iStart); }
Point VConnectionView::endCenter() const { return centerOf(iEnd); }

void VConnectionView::setRoutePoints(std::vector<Point> points) {
  iLine.setPoints(std::move(points));
  if (iMarks) rebuildSelectionMarks();
}

void VConnectionView::rebuildSelectionMarks() {
  const bool made = iMarks != nullptr;
  if (!made) iMarks = std::make_unique<SelectionMarks>();
  GPolyline& highlight = iMarks->highlight;
  highlight.setPoints(iLine.points());
  GraphicBundle wide = iLine.bundle();
  wide.penColor = paletteColor(kHighlightColor);
  wide.penWidth = kHighlightWidth;
  highlight.setBundle(wide);
  GraphicList& handles = iMarks->handles;
  handles.removeAll();
  // Drawn in the line's colour, filled pale.
  GraphicBundle look;
  look.penColor = iLine.bundle().penColor;
  look.fillColor = paletteColor(kHighlightColor);
  look.drawFill = true;
  const std::vector<Point>& pts = iLine.points();
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
    const Point corner{pts[i].x - kHandleSize / 2, pts[i].y - kHandleSize / 2};
    auto handle = std::make_unique<GRectangle>(Rect(corner, Size{kHandleSize, kHandleSize}));
    handle->setBundle(look);
    handles.adopt(std::move(handle));
  }
  if (!made) rebuildGraphicList();
}

void VConnectionView::rebuildGraphicList() {
  iGraphics.removeAll();
  if (iMarks) iGraphics.addAsLast(iMarks->highlight);
  iGraphics.addAsLast(iLine);
  if (iMarks) iGraphics.addAsLast(iMarks->handles);
  if (iShowPortInfo && iPortLabels) iGraphics.addAsLast(iPortLabels->texts);
}

const GraphicList& VConnectionView::bendHandles() const {
  static const GraphicList none;
  return iMarks ? iMarks->handles : none;
}

void VConnectionView::setStart(part* view) {
  iStart = view;
  if (iStart && iEnd) endsChanged();
}

void VConnectionView::setEnd(part* view) {
  iEnd = view;
  if (iStart && iEnd) endsChanged();
}

// New ends name other ports: the labels are made for them and shown as the mode's preference
// says (a view read from a file gets its ends only now).
void VConnectionView::endsChanged() {
  updateEnds();
  updatePortLabels();
  showPortInfo(portInfoPreference());
}

void VConnectionView::setRoute(const std::vector<Point>& bendPoints) {
  if (bendPoints.empty() && iLine.points().size() == 2) return;
  std::vector<Point> pts;
  pts.reserve(isSelfConnection() ? 5 : bendPoints.size() + 2);
  const Point s = startCenter();
  pts.push_back(s);
  if (isSelfConnection()) {
    pts.push_back({s.x + kLoopSide, s.y});
    pts.push_back({s.x + kLoopSide, s.y + kLoopSide});
    pts.push_back({s.x, s.y + kLoopSide});
  } else {
    pts.insert(pts.end(), bendPoints.begin(), bendPoints.end());
  }
  pts.push_back(endCenter());
  setRoutePoints(std::move(pts));
}

// A second cable between the same two views would lie on the first and look like one: it bends
// at its middle, moved square to the line by 20 to one side, else the other, else further.
void VConnectionView::bendOffCablesAlongside() {
  if (isSelfConnection() || iStart == nullptr || iLine.points().size() != 2) return;
  const Point a = iLine.points().front();
  const Point b = iLine.points().back();
  const auto taken = [&](const std::vector<Point>& route) {
    for (VConnection* c : static_cast<VDevice*>(iStart)->connections()) {
      const auto* other = static_cast<const VConnectionView*>(c);
      if (other == this) continue;
      const std::vector<Point>& r = other->route();
      if (r == route || std::equal(r.rbegin(), r.rend(), route.begin(), route.end())) return true;
    }
    return false;
  };
  if (!taken({a, b})) return;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return;
  const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
  for (int step = 1; step <= 8; ++step) {
    for (int side : {1, -1}) {
      const double apart = kParallelSpacing * step * side / length;
      const Point bend = middle + Point{static_cast<int>(std::lround(-dy * apart)),
                                        static_cast<int>(std::lround(dx * apart))};
      if (!taken({a, bend, b})) {
        setRoute({bend});
        return;
      }
    }
  }
}

void VConnectionView::updateEnds() {
  if (iLine.points().size() < 2) return;
  // In place: a restore moves the ends of every cable once.
  iLine.setEnds(startCenter(), endCenter());
  if (iMarks) rebuildSelectionMarks();
  placePortLabels();
}

void VConnectionView::addRoutePoint(part* end, Point p) {
  if (end == iStart) {
    iRoutePoints.insert(iRoutePoints.begin(), p);
  } else {
    iRoutePoints.push_back(p);
  }
}

Point VConnectionView::center() const {
  const std::vector<Point>& pts = iLine.points();
  const std::size_t n = pts.size();
  if (n == 0) return {};
  const std::size_t h = n / 2;
  if (n % 2 == 1) return pts[h];
  return {(pts[h - 1].x + pts[h].x) / 2, (pts[h - 1].y + pts[h].y) / 2};
}

bool VConnectionView::straighten() {
  std::vector<Point> pts = iLine.points();
  bool removed = false;
  GraphicContext gc = iCanvas->graphicContext();
  for (std::size_t g = 1; g + 1 < pts.size();) {
    if (pts[g - 1] == pts[g + 1]) {
      ITrace::write("Detected 'point' line segment in contains test - ignoring");
      ++g;
      continue;
    }
    GLine chord(pts[g - 1], pts[g + 1]);
    GraphicBundle wide;
    wide.penWidth = kHighlightWidth;
    chord.setBundle(wide);
    if (chord.hits(pts[g], gc)) {
      pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(g));
      removed = true;
    } else {
      ++g;
    }
  }
  if (removed) setRoutePoints(std::move(pts));
  return removed;
}

std::size_t VConnectionView::routeIndexOf(Point p) const {
  const std::vector<Point>& pts = iLine.points();
  auto it = std::find(pts.begin(), pts.end(), p);
  return it == pts.end() ? 0 : static_cast<std::size_t>(it - pts.begin());
}

void VConnectionView::dragRange(std::size_t count, bool wholeDrag, std::size_t& from,
                                std::size_t& to) const {
  from = (iStartMoving && wholeDrag) ? 0 : 1;
  to = (iEndMoving && wholeDrag) ? count : count - 1;
}

void VConnectionView::snapToGrid() {
  std::size_t k = iBand1 ? routeIndexOf(iBand1->points().front()) : 0;
  std::vector<Point> pts = iLine.points();
  std::size_t f = 0;
  std::size_t l = 0;
  dragRange(pts.size(), iWholeDrag, f, l);
  for (std::size_t i = f; i < l; ++i) pts[i] = {snapped(pts[i].x), snapped(pts[i].y)};
  setRoutePoints(pts);
  if (iRolledUp) return;
  redraw(grownBox(20));
  if (iBand1) {
    eraseBand(iBand1.get());
    std::vector<Point> band = iBand1->points();
    for (std::size_t j = 0; j < band.size() && k + j < pts.size(); ++j) band[j] = pts[k + j];
    iBand1->setPoints(band);
    drawBand(iBand1.get());
  }
}

// --- Drawing

void VConnectionView::redraw(const Rect& r) const {
  if (!iRolledUp) iCanvas->invalidate(r);
}

void VConnectionView::drawBand(const GPolyline* band) {
  if (band) iCanvas->overlay().draw(OverlayItem::polyline(band->points()));
}

// The overlay keeps what is drawn: a band is taken off only while it is shown, so a band that was
// prepared but never drawn leaves nothing behind.
void VConnectionView::eraseBand(const GPolyline* band) {
  if (band && iCanvas->overlay().isShown(OverlayItem::polyline(band->points()))) drawBand(band);
}

std::unique_ptr<GPolyline> VConnectionView::newBand(std::vector<Point> points) const {
  auto band = std::make_unique<GPolyline>(std::move(points));
  GraphicBundle rubber;
  rubber.penColor = paletteColor(kMissingColor);
  band->setBundle(rubber);
  return band;
}

void VConnectionView::clearDragFlags() {
  iStartMoving = iEndMoving = iWholeDrag = iBendDrag = false;
}

bool VConnectionView::contains(Point p) const {
  return iGraphics.hits(p, iCanvas->graphicContext());
}

Rect VConnectionView::boundingRect() const {
  return iGraphics.boundingRect(iCanvas->graphicContext());
}

void VConnectionView::hide() {
  if (iHidden) return;
  iCanvas->connectionGraphic().remove(iGraphics);
  iHidden = true;
}

void VConnectionView::show(Point offset) {
  if (!iHidden) return;
  if (offset != Point{}) translate(offset, 0, false);
  iCanvas->connectionGraphic().addAsLast(iGraphics);
  iHidden = false;
}

void VConnectionView::select(bool redrawFlag) {
  for (Annotation* a : iAssociations) a->masterSelected(redrawFlag);
  if (iMarks) return;
  rebuildSelectionMarks();
  if (redrawFlag) redraw(grownBox(1));
}

void VConnectionView::deselect(bool redrawFlag) {
  for (Annotation* a : iAssociations) a->masterDeselected(redrawFlag);
  const Rect box = grownBox(1);
  if (iMarks) {
    iMarks.reset();
    rebuildGraphicList();
  }
  if (redrawFlag) redraw(box);
}

void VConnectionView::updateState() {
  GraphicBundle line = iLine.bundle();
  const bool missing = isMissing();
  const int type = missing ? 2 : 0;
  if (line.penType == type) return;
  line.penType = type;
  line.penColor = paletteColor(missing ? kMissingColor : kLineColor);
  iLine.setBundle(line);
  if (iMarks) rebuildSelectionMarks();
  redraw(grownBox(1));
}

// --- Drags of the connection itself

bool VConnectionView::beginDrag(bool snap) {
  for (Annotation* a : iAssociations) a->followMaster(snap);
  if (!iRolledUp) {
    eraseBand(iBand1.get());
    eraseBand(iBand2.get());
    iBand1 = newBand(iLine.points());
    iBand2.reset();
    drawBand(iBand1.get());
  }
  iWholeDrag = true;
  iBendDrag = false;
  if (snap) snapToGrid();
  return true;
}

void VConnectionView::dragBy(Point offset) {
  if (iWholeDrag) {
    for (Annotation* a : iAssociations) a->followMasterDrag(offset);
  }
  if (iRolledUp || !iBand1) return;
  eraseBand(iBand1.get());
  std::vector<Point> band = iBand1->points();
  std::size_t f = 0;
  std::size_t l = 0;
  dragRange(band.size(), iWholeDrag, f, l);
  for (std::size_t i = f; i < l; ++i) band[i] += offset;
  iBand1->setPoints(band);
  drawBand(iBand1.get());
}

void VConnectionView::translate(Point d, int passOn, bool redrawFlag) {
  const Rect before = grownBox(1);
  const bool whole = iWholeDrag;
  std::vector<Point> pts = iLine.points();
  if (iBendDrag && iBand1) {
    const std::size_t k = routeIndexOf(iBand1->points().front());
    if (k + 1 < pts.size()) pts[k + 1] += d;
    eraseBand(iBand1.get());
    iBand1.reset();
    clearDragFlags();
  } else if (iWholeDrag && !iRolledUp && iBand1) {
    const std::size_t count = iBand1->points().size();
    const std::size_t f = iStartMoving ? 0 : 1;
    const std::size_t l = iEndMoving ? count : count - 1;
    const std::size_t k = iStartMoving ? 0 : routeIndexOf(iBand1->points().front());
    for (std::size_t i = k + f; i < k + l && i < pts.size(); ++i) pts[i] += d;
    eraseBand(iBand1.get());
    iBand1.reset();
    clearDragFlags();
  } else {
    for (Point& p : pts) p += d;
  }
  setRoutePoints(std::move(pts));
  if (!iRolledUp) straighten();
  for (Annotation* a : iAssociations) a->followMasterMove(whole ? d : Point{}, passOn, true);
  placePortLabels();
  if (redrawFlag && !iRolledUp) {
    redraw(before);
    redraw(grownBox(1));
  }
}

void VConnectionView::release() {
  for (Annotation* a : iAssociations) a->release();
  std::vector<Rect> boxes;
  for (std::unique_ptr<GPolyline>* band : {&iBand1, &iBand2}) {
    if (!*band) continue;
    boxes.push_back((*band)->boundingRect(iCanvas->graphicContext()).grownBy(1));
    eraseBand(band->get());
    band->reset();
  }
  straighten();
  clearDragFlags();
  if (iRolledUp) return;
  const Rect box = grownBox(1);
  for (const Rect& r : boxes) {
    if (r.unionWith(box) != box) redraw(r);
  }
  redraw(box);
}

bool VConnectionView::beginDragAt(Point q, bool snap) {
  if (iRolledUp) throw IException("doing capture of rolled-up connection !!!");
  iBendDrag = iWholeDrag = false;
  eraseBand(iBand1.get());
  eraseBand(iBand2.get());
  iBand1.reset();
  iBand2.reset();
  const GraphicContext& gc = iCanvas->graphicContext();
  std::vector<Point> pts = iLine.points();
  bool grabbed = false;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    if (pts[i - 1] == pts[i]) {
      ITrace::write("Detected 'point' line segment in contains test - ignoring");
      continue;
    }
    if (!GLine(pts[i - 1], pts[i]).hits(q, gc)) continue;
    if (distance(q, pts[i - 1]) < kGrabDistance) {
      if (i > 1) {
        iBand1 = newBand({pts[i - 2], pts[i - 1], pts[i]});
        grabbed = true;
      }
    } else if (distance(q, pts[i]) < kGrabDistance) {
      if (i + 1 < pts.size()) {
        iBand1 = newBand({pts[i - 1], pts[i], pts[i + 1]});
        grabbed = true;
      }
    } else {
      const Rect before = grownBox(1);
      pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(i), q);
      setRoutePoints(pts);
      iBand1 = newBand({pts[i - 1], pts[i], pts[i + 1]});
      grabbed = true;
      redraw(before);
      redraw(grownBox(1));
    }
    if (grabbed) {
      iStartMoving = iEndMoving = iWholeDrag = false;
      iBendDrag = true;
    }
    break;
  }
  if (!iBand1) return false;
  for (Annotation* a : iAssociations) a->followMaster(snap);
  drawBand(iBand1.get());
  if (snap) snapToGrid();
  return true;
}

// --- Ends that move with their device views

void VConnectionView::dragEnd(VDevice& end, bool reanchor) { dragEndOf(&end, reanchor); }
void VConnectionView::dragEndBy(VDevice& end, Point offset) { dragEndByOf(&end, offset); }
void VConnectionView::endMoved(VDevice& end, bool redraw) { endMovedOf(&end, redraw); }

bool VConnectionView::dragEndOf(part* e, bool reanchor) {
  if (iRolledUp) return true;
  std::vector<Point> pts = iLine.points();
  if (isSelfConnection() && e == iStart) {
    iStartMoving = iEndMoving = true;
    iBendDrag = false;
    eraseBand(iBand1.get());
    eraseBand(iBand2.get());
    iBand2.reset();
    iBand1 = newBand(pts);
  } else if (e == iStart) {
    iStartMoving = true;
    iBendDrag = false;
    if (!iWholeDrag) {
      if (reanchor) {
        pts.front() = startCenter();
        setRoutePoints(pts);
      }
      if (iEndMoving && pts.size() > 2) {
        iBand2 = std::move(iBand1);
        iBand1 = newBand({pts[0], pts[1]});
      } else if (!iEndMoving) {
        eraseBand(iBand1.get());
        iBand1 = newBand({pts[0], pts[1]});
      }
    }
  } else if (e == iEnd) {
    iEndMoving = true;
    iBendDrag = false;
    if (!iWholeDrag) {
      if (reanchor) {
        pts.back() = endCenter();
        setRoutePoints(pts);
      }
      const std::size_t n = pts.size();
      if (iStartMoving && n > 2) {
        eraseBand(iBand2.get());
        iBand2 = newBand({pts[n - 2], pts[n - 1]});
      } else if (!iStartMoving) {
        eraseBand(iBand1.get());
        iBand1 = newBand({pts[n - 2], pts[n - 1]});
      }
    }
  }
  for (Annotation* a : iAssociations) a->followMaster(false);
  return true;
}

void VConnectionView::dragEndByOf(part* e, Point d) {
  if (iHidden || iWholeDrag || iRolledUp) return;
  auto moveBand = [this](GPolyline* band, auto change) {
    if (!band) return;
    eraseBand(band);
    std::vector<Point> pts = band->points();
    change(pts);
    band->setPoints(pts);
    drawBand(band);
  };
  if (isSelfConnection() && e == iStart) {
    if (iStartMoving) {
      moveBand(iBand1.get(), [d](std::vector<Point>& pts) {
        for (Point& p : pts) p += d;
      });
    }
    iStartMoving = !iStartMoving;
  } else if (e == iStart) {
    moveBand(iBand1.get(), [d](std::vector<Point>& pts) { pts.front() += d; });
    iStartMoving = true;
  } else if (e == iEnd) {
    moveBand(iBand2 ? iBand2.get() : iBand1.get(),
             [d](std::vector<Point>& pts) { pts.back() += d; });
    iEndMoving = true;
  }
}

void VConnectionView::endMovedOf(part* e, bool redrawFlag) {
  if (iWholeDrag) return;
  const Rect before = grownBox(1);
  bool changed = false;
  std::vector<Point> pts = iLine.points();
  if (isSelfConnection() && iEndMoving && iBand1) {
    pts = iBand1->points();
    setRoutePoints(pts);
    eraseBand(iBand1.get());
    iBand1.reset();
    clearDragFlags();
    changed = true;
  }
  if (e == iStart && iStartMoving) {
    pts.front() = startCenter();
    setRoutePoints(pts);
    iStartMoving = false;
    changed = true;
  }
  if (e == iEnd && iEndMoving) {
    pts.back() = endCenter();
    setRoutePoints(pts);
    iEndMoving = false;
    changed = true;
  }
  if (iStartMoving || iEndMoving) return;
  if (straighten()) changed = true;
  eraseBand(iBand1.get());
  eraseBand(iBand2.get());
  iBand1.reset();
  iBand2.reset();
  placePortLabels();
  if (redrawFlag && changed && !iRolledUp) {
    redraw(before);
    redraw(grownBox(1));
  }
}

// --- Part answers

Network* VConnectionView::network() const { return iConnection ? iConnection->network() : nullptr; }

bool VConnectionView::isMissing() const { return iConnection && iConnection->isMissing(); }

bool VConnectionView::isDeletable() const { return iCanvas->mode() == CM_Plan || isMissing(); }

void VConnectionView::addAssociation(Annotation& annotation) {
  iAssociations.push_back(&annotation);
}

void VConnectionView::removeAssociation(Annotation& annotation) {
  auto it = std::find(iAssociations.begin(), iAssociations.end(), &annotation);
  if (it != iAssociations.end()) iAssociations.erase(it);
}

part* VConnectionView::otherEnd(part* e) const {
  if (e == iStart) return iEnd;
  if (e == iEnd) return iStart;
  return nullptr;
}

void VConnectionView::updateType() {
  if (iConnection == nullptr) return;
  const std::string type = iConnection->typeText();
  const VDevice* s =
      iStart && isDeviceViewType(iStart->partType()) ? static_cast<VDevice*>(iStart) : nullptr;
  const VDevice* e =
      iEnd && isDeviceViewType(iEnd->partType()) ? static_cast<VDevice*>(iEnd) : nullptr;
  VEnclosure* drawer = s ? s->drawerView() : nullptr;
  const bool inShownDrawer = drawer && drawer->showDrawer();
  const bool rollUp =
      inShownDrawer &&
      (type == resourceText(12240) || (type == resourceText(12241) && !drawer->isSplitIntoQuads()));
  if (!rollUp && inShownDrawer && e && e->drawerView() == drawer) {
    // Round the drawer: each bend 20 further out on the sides both ends share.
    Point p1 = s->center();
    Point p2 = e->center();
    const Point c = drawer->center();
    auto away = [](int& a, int& b, int mid) {
      if (a < mid && b < mid) {
        a -= 20;
        b -= 20;
      } else if (a > mid && b > mid) {
        a += 20;
        b += 20;
      }
    };
    away(p1.x, p2.x, c.x);
    away(p1.y, p2.y, c.y);
    setRoute(std::vector<Point>{p1, p2});
  }
  setRolledUp(rollUp);
}

void VConnectionView::setRolledUp(bool rolledUp) {
  if (rolledUp == iRolledUp) return;
  iRolledUp = rolledUp;
  if (rolledUp) {
    if (!iCanvas->visibleStore().removePart(*this)) iCanvas->hiddenStore().removePart(*this);
    iCanvas->rolledUpStore().addConnection(*this);
    hide();
    return;
  }
  iCanvas->rolledUpStore().removePart(*this);
  const StringColl hidden = iCanvas->hiddenNetworkNames();
  Network* net = network();
  if (net && std::find(hidden.begin(), hidden.end(), net->name()) != hidden.end()) {
    iCanvas->hiddenStore().addConnection(*this);
  } else {
    iCanvas->visibleStore().addConnection(*this);
    show({});
  }
}

namespace {
[[noreturn]] void notImplemented() { throw IException("not implemented"); }
}  // namespace

PortNumberList VConnectionView::ports() const { notImplemented(); }
PortNumberList VConnectionView::availablePorts() const { notImplemented(); }
PortNumberList VConnectionView::availablePorts(int) const { notImplemented(); }
std::string VConnectionView::portLabel(int) const { notImplemented(); }
std::string VConnectionView::shortPortLabel(int) const { notImplemented(); }
PortNumberList VConnectionView::connectablePorts(part&, int) const { notImplemented(); }
VConnection* VConnectionView::connectTo(int, part&, int) { notImplemented(); }
part* VConnectionView::connectionDevice(int) { notImplemented(); }
int VConnectionView::connectionPort(int) const { notImplemented(); }

}  // namespace kovra
