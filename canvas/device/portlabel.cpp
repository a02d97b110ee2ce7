// The port labels of a cable view: the short name of the port at each end, placed just outside
// the end device's icon where the cable leaves it, and the cable's port number at an end.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "canvas/base/viewprefs.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/venclos.h"
#include "model/network/connect.h"
#include "model/network/port.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr int kStartLabelId = 1;
constexpr int kEndLabelId = 2;
// Black on the drawing's background: a port number must stay readable beside a coloured icon,
// over a cable and in a picture.
constexpr int kLabelColor = 1;

// One font for every port label of the program: small, yet large enough to read on screen and
// in a picture.
const Font& portLabelFont() {
  static const Font font{"Sans", 10, false};
  return font;
}

int truncated(double v) { return static_cast<int>(v); }

// Where a label stands at the device view `near` for a route walked away from it; `far` is the
// device at the other end.
Point labelPosition(const VDevice& near, const VDevice* far, const std::vector<Point>& walk,
                    const char* traceText) {
  const Rect r = near.displayRect();
  const Rect b = near.iconRect();
  const int yHigh = r.maxY() + 17;
  const int yLow = r.minY() - 34;
  const int xLeft = b.minX() - 14;
  const int xRight = b.maxX() + 14;
  const int yLimit = b.maxY() - 1;
  for (std::size_t i = 1; i < walk.size(); ++i) {
    const Point p0 = walk[i - 1];
    const Point p1 = walk[i];
    const int x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    if (p0 == p1) {
      ITrace::write(traceText);
      continue;
    }
    if (y0 == y1) return x0 < x1 ? Point{xRight, y1} : Point{xLeft, y1};
    if (x0 == x1) {
      const Point c = far ? far->center() : Point{};
      if (y0 < y1) {
        return c.x == x0 && c.y <= y0 + 90 ? Point{x0 + 10, y0 + 45} : Point{x0, y0 + 45};
      }
      return c.x == x0 && c.y >= y0 - 90 ? Point{x0 - 10, y0 - 25} : Point{x0, y0 - 25};
    }
    const double m = static_cast<double>(y1 - y0) / static_cast<double>(x1 - x0);
    const int side = x1 > x0 ? xRight : xLeft;
    const int y = truncated(y0 + (side - x0) * m);
    if (y >= yLow && y <= yHigh) {
      const bool beyondIcon = x1 > x0 ? r.maxX() > xRight : r.minX() < xLeft;
      if (y > yLimit && beyondIcon) return {truncated(x0 + (yHigh - y0) / m), yHigh};
      return {side, y};
    }
    const int edge = y1 > y0 ? yHigh : yLow;
    const int x = truncated(x0 + (edge - y0) / m);
    if (x >= xLeft && x <= xRight) return {x, edge};
  }
  return walk.empty() ? Point{} : walk.front() + Point{30, 0};
}

const VDevice* deviceView(const part* p) {
  return p != nullptr && isDeviceViewType(p->partType()) ? static_cast<const VDevice*>(p) : nullptr;
}

// The box of a label of that size centred on the point, as centreTextOn places it.
Rect labelBoxOn(Point at, Size s) {
  const Rect r(Point{at.x - s.width / 2, at.y - s.height / 2}, s);
  return r.movedBy(at - r.center());
}

// The device views whose cables' labels stand beside the same picture as those of the view: the
// devices in the slots of a drawer shown as one icon share its picture.
std::vector<VDevice*> viewsSharingThePicture(const VDevice& near) {
  const VEnclosure* holder = near.drawerView();
  if (holder == nullptr || !holder->showDrawer() || holder->partType() != PT_VDrawer) {
    return {const_cast<VDevice*>(&near)};
  }
  std::vector<VDevice*> views;
  const Rect icon = near.iconRect();
  for (VDevice* device : static_cast<const VDrawer*>(holder)->slotViews()) {
    // A drawer split into quadrants gives each quadrant a picture of its own.
    if (device != nullptr && device->drawerView() == holder && device->iconRect() == icon) {
      views.push_back(device);
    }
  }
  return views;
}

// A drawer shown as one icon paints its body over the cables: a label the rule puts over it (a
// cable between two of the drawer's own ports runs inside the body) goes beside the icon on the
// nearer side, as far out as a cable leaving by that side puts it. A device's own bitmap is
// mostly see-through round its picture, and its labels stay where the rule puts them.
Rect besideADrawer(const Rect& box, const VDevice& near) {
  const VEnclosure* holder = near.drawerView();
  if (holder == nullptr || !holder->showDrawer()) return box;
  const Rect icon = near.iconRect();
  if (!box.intersects(icon)) return box;
  const Point c = box.center();
  const int x = c.x >= icon.center().x ? icon.maxX() + 14 : icon.minX() - 14;
  return box.movedBy({x - c.x, 0});
}

// The box moved along the side of the icon it stands on, past every box it would cover: down
// beside the icon's left or right edge, to the right above or below it.
Rect pastEarlierLabels(Rect box, const std::vector<Rect>& earlier, const Rect& icon) {
  const bool beside = box.center().x < icon.minX() || box.center().x >= icon.maxX();
  for (std::size_t round = 0; round <= earlier.size(); ++round) {
    const auto hit = std::find_if(earlier.begin(), earlier.end(),
                                  [&](const Rect& r) { return r.intersects(box); });
    if (hit == earlier.end()) break;
    box = beside ? box.movedBy({0, hit->maxY() + 1 - box.minY()})
                 : box.movedBy({hit->maxX() + 1 - box.minX(), 0});
  }
  return box;
}

// The end's label text: its short port name when the port number is valid or the device sits
// in an enclosure drawn as a drawer; empty otherwise.
std::string endLabelText(const VDevice* view, int port, bool valid) {
  if (view == nullptr) return {};
  const VEnclosure* drawer = view->drawerView();
  if (!valid && !(drawer && drawer->showDrawer())) return {};
  try {
    return view->shortPortLabel(port);
  } catch (const IException&) {
    return {};
  }
}

}  // namespace

std::string VConnectionView::portLabelText(int id) const {
  const VDevice* s = deviceView(iStart);
  const VDevice* e = deviceView(iEnd);
  if (iConnection == nullptr || s == nullptr || e == nullptr) return {};
  int startPort = 0, endPort = 0;
  bool startValid = false, endValid = false, startTaken = false;
  for (const Port* port : iConnection->iPorts) {
    if (port == nullptr) continue;
    if (!startTaken && port->iPhysicalDevice == s->physicalDevice()) {
      startPort = port->iIdentifier;
      startValid = port->iValidPortNumber != 0;
      startTaken = true;
    } else if (port->iPhysicalDevice == e->physicalDevice()) {
      endPort = port->iIdentifier;
      endValid = port->iValidPortNumber != 0;
    }
  }
  return id == kStartLabelId ? endLabelText(s, startPort, startValid)
                             : endLabelText(e, endPort, endValid);
}

// Labels stand where their cables leave the picture; of two that would cover each other the one
// met later (the devices in slot order, each device's cables in their order, a cable's start
// before its end) is moved along its side, so that both read. Labels taken out of a drawer's body
// come after the rest: a label beside a cable that leaves there keeps naming it.
Point VConnectionView::shownLabelPosition(int id, const std::string& text) const {
  const Point nominal = id == kStartLabelId ? startingLabelPosition() : endingLabelPosition();
  const VDevice* near = deviceView(id == kStartLabelId ? iStart : iEnd);
  if (near == nullptr || text.empty()) return nominal;
  const GraphicContext& gc = iCanvas->graphicContext();
  struct Label {
    bool own;
    Rect box;  // where the rule puts it
    Rect out;  // out of a drawer's body
  };
  std::vector<Label> labels;
  std::vector<std::pair<const VConnectionView*, const VDevice*>> seen;
  for (VDevice* device : viewsSharingThePicture(*near)) {
    for (VConnection* c : device->connections()) {
      const auto* cable = static_cast<const VConnectionView*>(c);
      // A self-connection is listed twice at its view.
      if (std::find(seen.begin(), seen.end(),
                    std::pair<const VConnectionView*, const VDevice*>{cable, device}) != seen.end())
        continue;
      seen.emplace_back(cable, device);
      if (cable->iRolledUp && cable != this) continue;
      for (int end : {kStartLabelId, kEndLabelId}) {
        if ((end == kStartLabelId ? cable->iStart : cable->iEnd) != device) continue;
        const bool own = cable == this && end == id;
        const std::string shown = own ? text : cable->portLabelText(end);
        if (shown.empty()) continue;
        const Point at = own ? nominal
                             : (end == kStartLabelId ? cable->startingLabelPosition()
                                                     : cable->endingLabelPosition());
        const Rect box = labelBoxOn(at, gc.measureText(portLabelFont(), shown));
        labels.push_back({own, box, besideADrawer(box, *device)});
      }
    }
  }
  std::stable_partition(labels.begin(), labels.end(),
                        [](const Label& l) { return l.out == l.box; });
  const Rect icon = near->iconRect();
  std::vector<Rect> earlier;
  for (const Label& label : labels) {
    const Rect placed = pastEarlierLabels(label.out, earlier, icon);
    if (label.own) return nominal + (placed.minPoint() - label.box.minPoint());
    earlier.push_back(placed);
  }
  return nominal;
}

Point VConnectionView::startingLabelPosition() const {
  const VDevice* s = deviceView(iStart);
  if (s == nullptr) return {};
  return labelPosition(*s, deviceView(iEnd), iLine.points(),
                       "Detected 'point' line segment in startingLabelPosition - ignoring");
}

Point VConnectionView::endingLabelPosition() const {
  const VDevice* e = deviceView(iEnd);
  if (e == nullptr) return {};
  const std::vector<Point> backwards(iLine.points().rbegin(), iLine.points().rend());
  return labelPosition(*e, deviceView(iStart), backwards,
                       "Detected 'point' line segment in endingLabelPosition - ignoring");
}

VConnectionView::PortLabelLook VConnectionView::portLabelLook() const {
  PortLabelLook look;
  look.startText = portLabelText(kStartLabelId);
  look.endText = portLabelText(kEndLabelId);
  // Positions are asked only for labels that exist, so an empty label costs no measuring.
  if (!look.startText.empty()) look.startAt = shownLabelPosition(kStartLabelId, look.startText);
  if (!look.endText.empty()) look.endAt = shownLabelPosition(kEndLabelId, look.endText);
  return look;
}

// Labels that are not shown are made only when they are asked for: a drawing opened with port
// information off (the default) measures no label text.
void VConnectionView::updatePortLabels() {
  iPortLabelsStale = true;
  if (iShowPortInfo) buildPortLabels();
}

const GraphicList& VConnectionView::portLabels() {
  buildPortLabels();
  return iPortLabels->texts;
}

void VConnectionView::buildPortLabels() {
  if (!iPortLabelsStale) return;
  iPortLabelsStale = false;
  PortLabelLook look = portLabelLook();
  // Device views rebuild their cables' labels with every icon-label rebuild; most of those
  // change nothing the labels show, and making the texts anew is what costs.
  if (iPortLabels && look == iPortLabels->look) return;
  if (!iPortLabels) iPortLabels = std::make_unique<PortLabels>();
  GraphicList& texts = iPortLabels->texts;
  texts.removeAll();
  GraphicBundle bundle;
  bundle.penColor = paletteColor(kLabelColor);
  bundle.backColor = iCanvas->backgroundColor();
  bundle.opaqueBackground = true;
  const GraphicContext& gc = iCanvas->graphicContext();
  auto add = [&](const std::string& text, int id, Point at) {
    if (text.empty()) return;
    auto label = std::make_unique<GText>(text);
    label->setFont(portLabelFont());
    label->setBundle(bundle);
    label->setId(id);
    centreTextOn(*label, at, gc);
    texts.adopt(std::move(label));
  };
  add(look.startText, kStartLabelId, look.startAt);
  add(look.endText, kEndLabelId, look.endAt);
  iPortLabels->look = std::move(look);
  ++iPortLabelBuilds;
  placeLabelsSharingAPicture();
}

void VConnectionView::placePortLabels() {
  if (placeOwnPortLabels()) placeLabelsSharingAPicture();
}

bool VConnectionView::placeOwnPortLabels() {
  if (!iPortLabels) return false;
  const GraphicContext& gc = iCanvas->graphicContext();
  bool moved = false;
  for (Graphic* text : iPortLabels->texts.elements()) {
    auto* label = static_cast<GText*>(text);
    const Point at = shownLabelPosition(label->id(), label->text());
    Point& was = label->id() == kStartLabelId ? iPortLabels->look.startAt : iPortLabels->look.endAt;
    if (at != was) moved = true;
    centreTextOn(*label, at, gc);
    was = at;
  }
  return moved;
}

// A label that moved may free a place another label was moved away from, or take one: the
// labels of the other cables beside the same pictures are placed again, and redrawn where they
// move.
void VConnectionView::placeLabelsSharingAPicture() {
  std::vector<VConnectionView*> others;
  for (part* end : {iStart, iEnd}) {
    const VDevice* near = deviceView(end);
    if (near == nullptr) continue;
    for (VDevice* device : viewsSharingThePicture(*near)) {
      for (VConnection* c : device->connections()) {
        auto* cable = static_cast<VConnectionView*>(c);
        if (cable == this || !cable->iPortLabels || cable->iPortLabelsStale) continue;
        if (std::find(others.begin(), others.end(), cable) == others.end()) others.push_back(cable);
      }
    }
  }
  for (VConnectionView* cable : others) {
    const bool drawn = cable->iShowPortInfo && !cable->iHidden;
    const Rect before = drawn ? cable->grownBox(1) : Rect{};
    if (cable->placeOwnPortLabels() && drawn) {
      cable->redraw(before);
      cable->redraw(cable->grownBox(1));
    }
  }
}

void VConnectionView::showPortInfo(bool show) {
  if (show == iShowPortInfo) return;
  if (show) buildPortLabels();
  iShowPortInfo = show;
  rebuildGraphicList();
}

bool VConnectionView::portInfoPreference() const {
  return iCanvas->managementSet().isLive() ? ViewPreferences::iShowPortInfoLiveMode != 0
                                           : ViewPreferences::iShowPortInfoPlanMode != 0;
}

int VConnectionView::portNumber(const part* end) const {
  const VDevice* view = nullptr;
  if (end == iStart || end == iEnd) view = deviceView(end);
  if (view == nullptr || iConnection == nullptr) {
    std::fputs("throw exception - old is not related to this connection\n\n", stdout);
    return -1;
  }
  return iConnection->portNumber(view->physicalDevice());
}

}  // namespace kovra
