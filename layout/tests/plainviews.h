#pragma once
// Plain views of one network of the model for the layout's tests and bench: a square view per
// device and a view per cable, placed and routed only by the layout. Also the checks a laid-out
// network must pass, and planned networks drawn from a short description of their cabling.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layout/lview.h"
#include "model/drawer/blank.h"
#include "model/network/bus.h"
#include "model/network/connect.h"
#include "model/drawer/empty.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"

namespace kovra::test {

class PlainDevice : public LayoutDeviceView {
 public:
  PlainDevice(PhysicalDevice* device, LayoutViewKind kind) : iDevice(device), iKind(kind) {}
  LayoutViewKind layoutKind() const override { return iKind; }
  PhysicalDevice* physicalDevice() const override { return iDevice; }
  LayoutPoint extent() const override { return iSize; }
  LayoutPoint layoutPosition() const override { return iCentre; }
  void moveTo(const LayoutPoint& point) override { moveCenterTo(point, false, false); }
  void moveCenterTo(const LayoutPoint& centre, bool, bool) override {
    iCentre = centre;
    ++iMoves;
  }
  int portCount() const override { return iDevice->numberOfPorts(); }
  std::vector<int> freePorts() const override { return iDevice->availablePorts(true); }
  std::vector<LayoutConnectionView*> connectionViews() const override { return iCables; }
  LayoutEnclosureView* enclosureView() const override { return iEnclosure; }

  PhysicalDevice* iDevice;
  LayoutViewKind iKind;
  LayoutPoint iSize{32, 32};
  LayoutPoint iCentre{0, 0};
  int iMoves = 0;
  std::vector<LayoutConnectionView*> iCables;
  LayoutEnclosureView* iEnclosure = nullptr;
};

class PlainCable : public LayoutConnectionView {
 public:
  PlainCable(Connection* c, PlainDevice* start, PlainDevice* end)
      : iConnection(c), iStart(start), iEnd(end) {}
  Connection* connection() const override { return iConnection; }
  LayoutDeviceView* startView() const override { return iStart; }
  LayoutDeviceView* endView() const override { return iEnd; }
  void setRoute(const std::vector<LayoutPoint>& points) override {
    iRoute = points;
    ++iRoutings;
  }
  // The drawn line: start anchor, route, end anchor.
  std::vector<LayoutPoint> line() const {
    std::vector<LayoutPoint> all{iStart->iCentre};
    all.insert(all.end(), iRoute.begin(), iRoute.end());
    all.push_back(iEnd->iCentre);
    return all;
  }

  Connection* iConnection;
  PlainDevice* iStart;
  PlainDevice* iEnd;
  std::vector<LayoutPoint> iRoute;
  int iRoutings = 0;
};

// Every device and cable of a network, as views.
class PlainViews {
 public:
  PlainViews() = default;
  explicit PlainViews(const Network& net) {
    for (Controller* c : net.controllers().elements()) add(c, LayoutViewKind::adapter);
    for (PhysicalDisk* d : net.physicalDisks().elements()) add(d, LayoutViewKind::disk);
    for (UnknownDevice* u : net.unknowns().elements()) add(u, LayoutViewKind::unknown);
    for (Blank* b : net.blanks().elements()) add(b, LayoutViewKind::blank);
    for (EmptyDevice* e : net.empties().elements()) add(e, LayoutViewKind::empty);
    for (Connection* c : net.connections()) addCable(c);
  }
  PlainDevice* add(PhysicalDevice* d, LayoutViewKind kind) {
    iDevices.push_back(std::make_unique<PlainDevice>(d, kind));
    iByDevice[d] = iDevices.back().get();
    return iDevices.back().get();
  }
  // A cable view between the views of the connection's devices (or the given views).
  PlainCable* addCable(Connection* c, PlainDevice* start = nullptr, PlainDevice* end = nullptr) {
    if (start == nullptr) start = viewOf(c->leftDevice());
    if (end == nullptr) end = viewOf(c->rightDevice());
    if (start == nullptr || end == nullptr) return nullptr;
    iCables.push_back(std::make_unique<PlainCable>(c, start, end));
    start->iCables.push_back(iCables.back().get());
    if (end != start) end->iCables.push_back(iCables.back().get());
    return iCables.back().get();
  }
  std::vector<LayoutView*> views() const {
    std::vector<LayoutView*> all;
    for (const auto& d : iDevices) all.push_back(d.get());
    for (const auto& c : iCables) all.push_back(c.get());
    return all;
  }
  PlainDevice* viewOf(const PhysicalDevice* device) const {
    auto it = iByDevice.find(device);
    return it == iByDevice.end() ? nullptr : it->second;
  }
  void forgetMoves() {
    for (auto& d : iDevices) d->iMoves = 0;
    for (auto& c : iCables) c->iRoutings = 0;
  }
  std::map<const PhysicalDevice*, LayoutPoint> positions() const {
    std::map<const PhysicalDevice*, LayoutPoint> at;
    for (const auto& d : iDevices) at[d->iDevice] = d->iCentre;
    return at;
  }

  std::vector<std::unique_ptr<PlainDevice>> iDevices;
  std::vector<std::unique_ptr<PlainCable>> iCables;

 private:
  std::map<const PhysicalDevice*, PlainDevice*> iByDevice;
};

inline bool overlap(const PlainDevice& a, const PlainDevice& b) {
  return std::abs(a.iCentre.x - b.iCentre.x) < (a.iSize.x + b.iSize.x) / 2 &&
         std::abs(a.iCentre.y - b.iCentre.y) < (a.iSize.y + b.iSize.y) / 2;
}

// The first pair of device views that overlap ("" when none), by unique ids.
inline std::string firstOverlap(const std::vector<const PlainDevice*>& devices) {
  std::vector<const PlainDevice*> byX = devices;
  std::sort(byX.begin(), byX.end(),
            [](const PlainDevice* a, const PlainDevice* b) { return a->iCentre.x < b->iCentre.x; });
  for (std::size_t i = 0; i < byX.size(); ++i)
    for (std::size_t j = i + 1; j < byX.size(); ++j) {
      if (byX[j]->iCentre.x - byX[i]->iCentre.x >= 64) break;
      if (overlap(*byX[i], *byX[j]))
        return byX[i]->iDevice->uniqueId() + " and " + byX[j]->iDevice->uniqueId() + " at " +
               pointText(byX[i]->iCentre);
    }
  return std::string();
}

// Whether the segment from a to b runs through the inside of the box of the given centre and
// size; running along its edge or touching a corner does not.
inline bool crosses(LayoutPoint a, LayoutPoint b, LayoutPoint centre, LayoutPoint size) {
  const double x0 = centre.x - size.x / 2.0, x1 = centre.x + size.x / 2.0;
  const double y0 = centre.y - size.y / 2.0, y1 = centre.y + size.y / 2.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t0 = 0, t1 = 1;
  // Clips the segment's parameter range to one side of the box.
  const auto clip = [&](double p, double q) {
    if (p == 0) return q > 0;
    const double r = q / p;
    if (p < 0) {
      if (r >= t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r <= t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  return clip(-dx, a.x - x0) && clip(dx, x1 - a.x) && clip(-dy, a.y - y0) && clip(dy, y1 - a.y) &&
         t0 < t1;
}

// Whether the segments a-b and c-d have a point in common.
template <typename P>
bool meet(P a, P b, P c, P d) {
  const auto turn = [](P o, P p, P q) {
    const long long v = static_cast<long long>(p.x - o.x) * (q.y - o.y) -
                        static_cast<long long>(p.y - o.y) * (q.x - o.x);
    return (v > 0) - (v < 0);
  };
  const auto within = [](P o, P p, P q) {  // q, on the line o-p, lies between them
    return std::min(o.x, p.x) <= q.x && q.x <= std::max(o.x, p.x) && std::min(o.y, p.y) <= q.y &&
           q.y <= std::max(o.y, p.y);
  };
  const int t1 = turn(a, b, c), t2 = turn(a, b, d), t3 = turn(c, d, a), t4 = turn(c, d, b);
  if (t1 != t2 && t3 != t4) return true;
  return (t1 == 0 && within(a, b, c)) || (t2 == 0 && within(a, b, d)) ||
         (t3 == 0 && within(c, d, a)) || (t4 == 0 && within(c, d, b));
}

// Whether the drawn line runs over itself: two of its pieces that do not follow one another
// meet (a cable from a device back to itself closes where it began).
template <typename Line>
bool crossesItself(const Line& line) {
  const std::size_t pieces = line.size() < 2 ? 0 : line.size() - 1;
  for (std::size_t i = 0; i < pieces; ++i)
    for (std::size_t j = i + 2; j < pieces; ++j) {
      if (i == 0 && j == pieces - 1 && line.front() == line.back()) continue;
      if (meet(line[i], line[i + 1], line[j], line[j + 1])) return true;
    }
  return false;
}

// The first device view, other than its own ends, whose middle (half its width and height
// about its centre) the drawn line runs through; null when none. A bend may cut a neighbour's
// corner; a line through a view's middle reads as a cable to that device.
template <typename Device, typename Line>
const Device* viewInTheWay(const Line& line, const Device* start, const Device* end,
                           const std::vector<const Device*>& devices) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    for (const Device* d : devices) {
      if (d == start || d == end) continue;
      const LayoutPoint size = d->extent();
      if (crosses(line[i], line[i + 1], d->layoutPosition(), {size.x / 2, size.y / 2})) return d;
    }
  return nullptr;
}

// What a laid-out network must show: every device view placed, none on another, every cable
// routed, and the line of each cable of the network's model running from the view of its
// connection's one device to that of the other, never over itself, past the middle of every
// other view. Answers the first fault ("" when none).
inline std::string layoutFault(const PlainViews& v) {
  std::vector<const PlainDevice*> devices;
  for (const auto& d : v.iDevices) {
    if (d->iMoves == 0) return "not placed: " + d->iDevice->uniqueId();
    devices.push_back(d.get());
  }
  const std::string crowded = firstOverlap(devices);
  if (!crowded.empty()) return "overlap: " + crowded;
  for (const auto& c : v.iCables) {
    const Connection* model = c->iConnection;
    if (c->iRoutings == 0) return "not routed: " + (model ? model->uniqueId() : std::string());
    if (model == nullptr) continue;
    // The views of the connection's devices, found by device rather than taken from the cable.
    const PlainDevice* left = v.viewOf(model->leftDevice());
    const PlainDevice* right = v.viewOf(model->rightDevice());
    const std::vector<LayoutPoint> line = c->line();
    const std::string between =
        model->leftDevice()->uniqueId() + "-" + model->rightDevice()->uniqueId();
    if (!left || !right || line.front() != left->iCentre || line.back() != right->iCentre)
      return "cable " + between + " does not join its devices' views";
    if (crossesItself(line)) return "cable " + between + " runs over itself";
    if (const PlainDevice* d = viewInTheWay(line, left, right, devices)) {
      std::string drawn;
      for (const LayoutPoint& p : line) drawn += pointText(p);
      return "cable " + between + " " + drawn + " runs through " + d->iDevice->uniqueId() + " at " +
             pointText(d->iCentre);
    }
  }
  return std::string();
}

// A planned network drawn from its cabling: adapters by index, strings of new disks between
// their ports. Resolved into networks when `network` is first asked for.
class Cabling {
 public:
  explicit Cabling(NetworkImages& set, int adapters) : iSet(set) {
    for (int i = 0; i < adapters; ++i) iAdapters.push_back(new IntController(set));
  }
  // A string of n disks from adapter a's port pa to adapter b's port pb.
  Cabling& link(int a, int pa, int n, int b, int pb) {
    PhysicalDevice* last = string(iAdapters[a], pa, n);
    const int port = last == iAdapters[a] ? pa : 2;
    last->makeConnection(port, iAdapters[b], pb);
    return *this;
  }
  // A string of n disks from adapter a's port pa that ends open.
  Cabling& open(int a, int pa, int n) {
    string(iAdapters[a], pa, n);
    return *this;
  }
  Network& network() {
    if (!iResolved) iSet.resolveStorageNetworks();
    iResolved = true;
    return *iAdapters.front()->network();
  }
  std::vector<IntController*> iAdapters;

 private:
  PhysicalDevice* string(PhysicalDevice* from, int port, int n) {
    PhysicalDevice* last = from;
    for (int i = 0; i < n; ++i) {
      auto* disk = new PhysicalDisk(iSet);
      last->makeConnection(last == from ? port : 2, disk, 1);
      last = disk;
    }
    return last;
  }
  NetworkImages& iSet;
  bool iResolved = false;
};

}  // namespace kovra::test
