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
#include "model/blank.h"
#include "model/bus.h"
#include "model/connect.h"
#include "model/empty.h"
#include "model/intcont.h"
#include "model/network.h"
#include "model/physdisk.h"
#include "model/unknown.h"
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

// What a laid-out network must show: every device view placed, none on another, every cable
// routed between the views of its own two devices. Answers the first fault ("" when none).
inline std::string layoutFault(const PlainViews& v) {
  std::vector<const PlainDevice*> devices;
  for (const auto& d : v.iDevices) {
    if (d->iMoves == 0) return "not placed: " + d->iDevice->uniqueId();
    devices.push_back(d.get());
  }
  const std::string crowded = firstOverlap(devices);
  if (!crowded.empty()) return "overlap: " + crowded;
  for (const auto& c : v.iCables) {
    if (c->iRoutings == 0)
      return "not routed: " + (c->iConnection ? c->iConnection->uniqueId() : std::string());
    if (c->iConnection != nullptr && (c->iStart->iDevice != c->iConnection->leftDevice() ||
                                      c->iEnd->iDevice != c->iConnection->rightDevice()))
      return "cable between other views: " + c->iConnection->uniqueId();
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
