// The port labels of a cable view: the short name of the port at each end, placed just outside
// the end device's icon where the cable leaves it, and the cable's port number at an end.
#include <cstdio>

#include "canvas/canvas.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/venclos.h"
#include "canvas/base/viewprefs.h"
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
  const VDevice* s = deviceView(iStart);
  const VDevice* e = deviceView(iEnd);
  if (iConnection == nullptr || s == nullptr || e == nullptr) return look;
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
  look.startText = endLabelText(s, startPort, startValid);
  look.endText = endLabelText(e, endPort, endValid);
  // Positions are asked only for labels that exist, so an empty label costs no measuring.
  if (!look.startText.empty()) look.startAt = startingLabelPosition();
  if (!look.endText.empty()) look.endAt = endingLabelPosition();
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
}

void VConnectionView::placePortLabels() {
  if (!iPortLabels) return;
  const GraphicContext& gc = iCanvas->graphicContext();
  for (Graphic* text : iPortLabels->texts.elements()) {
    auto* label = static_cast<GText*>(text);
    const Point at = label->id() == kStartLabelId ? startingLabelPosition() : endingLabelPosition();
    centreTextOn(*label, at, gc);
    if (label->id() == kStartLabelId) {
      iPortLabels->look.startAt = at;
    } else {
      iPortLabels->look.endAt = at;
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
