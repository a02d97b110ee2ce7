// The layout of a network that no pattern fits: adapters in one column, every connected port a
// row to the right with its string of devices, strings that end at another adapter brought back
// through vertical channels, and devices no adapter reaches in a last row.

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "layout/pattern.h"
#include "model/network/connect.h"
#include "model/network/physdev.h"
#include "platform/trace.h"

namespace kovra {

namespace {

bool isStringDevice(const LayoutDeviceView* v) {
  if (v == nullptr) return false;
  switch (v->layoutKind()) {
    case LayoutViewKind::disk:
    case LayoutViewKind::blank:
    case LayoutViewKind::empty:
    case LayoutViewKind::unknown:
      return true;
    default:
      return false;
  }
}

bool isAdapter(const LayoutDeviceView* v) {
  return v != nullptr && v->layoutKind() == LayoutViewKind::adapter;
}

std::string idOf(const LayoutDeviceView* v) {
  PhysicalDevice* d = v->physicalDevice();
  return d ? d->uniqueId() : std::string();
}

// Ports with a plain (not resilient) connection.
int plainPorts(const LayoutDeviceView* v) {
  return v->portCount() - static_cast<int>(v->freePorts().size());
}

int half(const LayoutDeviceView* v) { return v ? plainPorts(v) / 2 : 0; }

// The next view along a string: none at an end, else the neighbour that is not `from`.
LayoutDeviceView* nextAlong(const LayoutDeviceView* v, const LayoutDeviceView* from) {
  const std::vector<LayoutDeviceView*> around = v->connectedViews();
  if (around.size() < 2) return nullptr;
  return around.front() == from ? around.back() : around.front();
}

class DefaultLayout {
 public:
  explicit DefaultLayout(const std::vector<LayoutView*>& views) : iViews(views) {}

  void run() {
    collect();
    placeAdapters();
    placeLeftovers();
  }

 private:
  void collect() {
    int width = 0;
    int height = 0;
    std::vector<LayoutEnclosureView*> drawers;
    for (LayoutView* v : iViews) {
      v->resetLayout();
      if (LayoutConnectionView* c = v->asConnection()) {
        c->setRoute({});
        continue;
      }
      LayoutDeviceView* d = v->asDevice();
      if (d == nullptr) continue;
      if (isAdapter(d))
        iAdapters.push_back(d);
      else if (isStringDevice(d))
        iDevices.push_back(d);
      else
        continue;
      width = std::max(width, d->extent().x);
      height = std::max(height, d->extent().y);
      LayoutEnclosureView* e = d->enclosureView();
      if (e != nullptr && std::find(drawers.begin(), drawers.end(), e) == drawers.end())
        drawers.push_back(e);
    }
    for (LayoutEnclosureView* e : drawers) {
      if (!e->showDrawer()) continue;
      width = std::max(width, e->layoutExtent().x);
      height = std::max(height, e->layoutExtent().y);
    }
    iCellWidth = cellSize(width);
    iCellHeight = cellSize(height);
  }

  bool placed(const void* v) const { return iPlaced.count(v) != 0; }

  // Rows of an adapter's connected ports lie one cell apart, symmetric about the adapter, which
  // uses its own row only for an odd number of them.
  int portRow(const LayoutDeviceView* a, int index) const {
    const int c = plainPorts(a);
    int y = a->layoutPosition().y - half(a) * iCellHeight + index * iCellHeight;
    if (c % 2 == 0 && c / 2 < index + 1) y += iCellHeight;
    return y;
  }

  void stackAdapter(LayoutDeviceView* a, const char* label) {
    iCursor.y += iCellHeight + half(iPreviousMbd) * iCellHeight + half(a) * iCellHeight;
    ITrace::write(std::string(label) + idOf(a) + " at " + pointText(iCursor));
    a->moveTo(iCursor);
    iPlaced.insert(a);
    iPreviousMbd = a;
  }

  void placeAdapters() {
    while (!iAdapters.empty()) {
      LayoutDeviceView* a = iAdapters.front();
      iAdapters.pop_front();
      if (!placed(a)) {
        if (plainPorts(a) == 0) {
          iDevices.push_back(a);
          continue;
        }
        stackAdapter(a, "1) Placing MBD ");
      }
      placePorts(a);
    }
  }

  LayoutConnectionView* connectionAtPort(LayoutDeviceView* a, int port) const {
    for (LayoutConnectionView* cv : a->connectionViews())
      if (cv->connection() != nullptr && cv->connection()->portNumber(a->physicalDevice()) == port)
        return cv;
    return nullptr;
  }

  void placePorts(LayoutDeviceView* a) {
    int i = 0;
    for (int k = 1; k <= a->portCount(); ++k) {
      const int rowY = portRow(a, i);
      int x = a->layoutPosition().x;
      LayoutConnectionView* cv = connectionAtPort(a, k);
      if (cv == nullptr) continue;
      LayoutDeviceView* other = cv->otherEnd(a);
      ++i;
      if (other == a) {
        cv->setRoute({});
        iPlaced.insert(cv);
        continue;
      }
      if (isStringDevice(other) && placed(other)) continue;
      const LayoutPoint bend{x + iCellWidth / 2, rowY};
      if (a->layoutPosition().y != rowY) {
        if (isAdapter(other)) {
          cv->addRoutePoint({nullptr, bend.x, bend.y}, a);
        } else {
          cv->setRoute({bend});
          iPlaced.insert(cv);
        }
      }
      if (isAdapter(other)) x += iCellWidth;
      LayoutDeviceView* prev = a;
      // A string ends at a view placed before, so that a ring or a device with more ports than
      // two cannot keep the walk going.
      while (isStringDevice(other)) {
        if (placed(other)) {
          other = nullptr;
          break;
        }
        const LayoutPoint at{x + iCellWidth, rowY};
        ITrace::write("2) Placing SBD " + idOf(other) + " at " + pointText(at));
        other->moveTo(at);
        x = other->layoutPosition().x;
        iPlaced.insert(other);
        LayoutDeviceView* next = nextAlong(other, prev);
        prev = other;
        other = next;
      }
      if (other == nullptr) continue;
      if (!placed(other)) {
        stackAdapter(other, "3) Placing SBD ");
        iAdapters.push_front(other);
      }
      routeChannel(cv, prev, other, x, rowY);
    }
  }

  // Brings the string's last cable back to adapter b through a vertical channel that keeps
  // clear of the channels drawn before.
  void routeChannel(LayoutConnectionView* cv, LayoutDeviceView* prev, LayoutDeviceView* b, int x,
                    int rowY) {
    LayoutConnectionView* cv2 = nullptr;
    for (LayoutConnectionView* c : b->connectionViews()) {
      const bool joins = isAdapter(prev) && isAdapter(b)
                             ? c == cv
                             : (c != cv && c->startView() == prev && c->endView() == b) ||
                                   (c->startView() == b && c->endView() == prev);
      if (joins) {
        cv2 = c;
        break;
      }
    }
    if (cv2 == nullptr || placed(cv2)) return;
    const int p = cv2->connection()->portNumber(b->physicalDevice());
    const std::vector<int> free = b->freePorts();
    int n = 0;
    for (int q = 1; q < p; ++q)
      if (std::find(free.begin(), free.end(), q) == free.end()) ++n;
    const int portY = portRow(b, n);
    int routeX = x + iCellWidth / 2;
    const int low = std::min(portY, rowY);
    const int high = std::max(portY, rowY);
    for (std::size_t j = 0; j < iChannelTops.size(); ++j) {
      const LayoutPoint& a = iChannelTops[j];
      const LayoutPoint& bottom = iChannelBottoms[j];
      const bool overlaps = (a.y <= rowY && rowY <= bottom.y) ||
                            (a.y <= portY && portY <= bottom.y) || (low <= a.y && a.y <= high) ||
                            (low <= bottom.y && bottom.y < high);
      if (overlaps && routeX <= a.x) routeX = a.x + iCellWidth;
    }
    iChannelTops.push_back({routeX, low});
    iChannelBottoms.push_back({routeX, high});
    cv2->addRoutePoint({nullptr, routeX, rowY}, b);
    cv2->addRoutePoint({nullptr, routeX, portY}, b);
    const LayoutPoint bp = b->layoutPosition();
    if (bp.y != portY) cv2->addRoutePoint({nullptr, bp.x + iCellWidth / 2, portY}, b);
    std::vector<LayoutPoint> points;
    for (const GridRoutePoint& r : cv2->iGridRoute) points.push_back({r.iColumn, r.iRow});
    cv2->setRoute(points);
    iPlaced.insert(cv2);
  }

  void placeLeftovers() {
    iCursor.y += iCellHeight + half(iPreviousMbd) * iCellHeight;
    for (std::size_t at = 0; at < iDevices.size(); ++at) {
      LayoutDeviceView* s = iDevices[at];
      if (placed(s)) continue;
      bool ring = false;
      LayoutDeviceView* e = stringEnd(s, ring);
      LayoutDeviceView* last = placeString(s, e, ring);
      if (ring) closeRing(s, last);
    }
  }

  // The end of the string through s, or s itself for a ring.
  LayoutDeviceView* stringEnd(LayoutDeviceView* s, bool& ring) const {
    std::unordered_set<const LayoutDeviceView*> seen{s};
    LayoutDeviceView* from = nullptr;
    LayoutDeviceView* cur = s;
    for (;;) {
      const std::vector<LayoutDeviceView*> around = cur->connectedViews();
      if (around.size() < 2) return cur;
      LayoutDeviceView* next = around.front() == from ? around.back() : around.front();
      if (next == s) {
        ring = true;
        return s;
      }
      if (next == nullptr || !seen.insert(next).second) return cur;
      from = cur;
      cur = next;
    }
  }

  LayoutDeviceView* placeString(LayoutDeviceView* s, LayoutDeviceView* e, bool ring) {
    LayoutDeviceView* prev = nullptr;
    LayoutDeviceView* v = e;
    LayoutDeviceView* last = nullptr;
    while (v != nullptr && !placed(v)) {
      ITrace::write("4) Placing SBD " + idOf(v) + " at " + pointText(iCursor));
      v->moveTo(iCursor);
      iCursor = {v->layoutPosition().x + iCellWidth, iCursor.y};
      iPlaced.insert(v);
      last = v;
      const std::vector<LayoutDeviceView*> around = v->connectedViews();
      LayoutDeviceView* next = nullptr;
      if (around.size() == 1)
        next = v == e ? around.front() : nullptr;
      else if (around.size() >= 2)
        next = around.front() == prev ? around.back() : around.front();
      if (ring && next == s) break;
      prev = v;
      v = next;
    }
    return last;
  }

  void closeRing(LayoutDeviceView* s, LayoutDeviceView* last) {
    const std::vector<LayoutConnectionView*> cables = s->connectionViews();
    if (cables.empty()) return;
    if (last == s) {
      cables.front()->setRoute({});
      return;
    }
    for (LayoutConnectionView* c : cables) {
      const bool joins = (c->startView() == s && c->endView() == last) ||
                         (c->startView() == last && c->endView() == s);
      if (!joins) continue;
      const LayoutPoint a = c->startView()->layoutPosition();
      const LayoutPoint b = c->endView()->layoutPosition();
      c->setRoute({{a.x, a.y + iCellHeight / 2}, {b.x, b.y + iCellHeight / 2}});
      return;
    }
  }

  const std::vector<LayoutView*>& iViews;
  std::deque<LayoutDeviceView*> iAdapters;
  std::vector<LayoutDeviceView*> iDevices;
  std::unordered_set<const void*> iPlaced;
  int iCellWidth = 40;
  int iCellHeight = 40;
  LayoutPoint iCursor{0, 0};
  LayoutDeviceView* iPreviousMbd = nullptr;
  std::vector<LayoutPoint> iChannelTops;
  std::vector<LayoutPoint> iChannelBottoms;
};

}  // namespace

void NetworkLayoutPattern::defaultLayout(const std::vector<LayoutView*>& views) {
  DefaultLayout(views).run();
}

}  // namespace kovra
