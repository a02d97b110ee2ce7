// Placing the devices of one matched link: the walk goes along the link from its start MBD,
// device by device, in the order of the entry's placement steps.

#include <algorithm>
#include <cstdint>

#include "layout/pattern.h"
#include "model/network/connect.h"
#include "model/network/physdev.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

std::string identifier(const void* p) {
  return std::to_string(reinterpret_cast<std::uintptr_t>(p));
}

LayoutDeviceView* viewOf(LayoutDeviceView* from, PhysicalDevice* device) {
  if (from == nullptr || device == nullptr) return nullptr;
  for (LayoutDeviceView* v : from->connectedViews())
    if (v != nullptr && v->physicalDevice() == device) return v;
  return nullptr;
}

// The walk's position on the link: the next device and view, and the cable that leads there.
struct Walk {
  PhysicalDevice* device = nullptr;
  LayoutDeviceView* view = nullptr;
  Connection* connection = nullptr;

  // Steps over the port of `from` to whatever is cabled there.
  void stepOut(PhysicalDevice* from, LayoutDeviceView* fromView, int port) {
    if (from->portIsConnected(port)) {
      device = from->deviceConnectedToPort(port);
      connection = from->getConnection(port);
    } else {
      device = nullptr;
    }
    view = viewOf(fromView, device);
  }
};

void handRoutePoints(LayoutDeviceView* view, Connection* connection,
                     std::vector<GridRoutePoint>& pending) {
  for (LayoutConnectionView* cv : view->connectionViews()) {
    if (cv->connection() != connection) continue;
    for (const GridRoutePoint& p : pending) cv->addRoutePoint(p, view);
    break;
  }
  pending.clear();
}

}  // namespace

BusLayoutPattern& BusLayoutPattern::layout(const std::vector<LayoutDeviceView*>& adapterViews) {
  ITrace::write("Laying out BusLayoutPattern " + identifier(this));
  if (iMatched == 0) {
    if (iOptional == 0)
      throw IException("Layout Error - did not match a non-optional bus layout pattern");
    return *this;
  }
  for (auto& entry : iEntries) entry->layout(adapterViews);
  return *this;
}

BusLayoutEntry& BusLayoutEntry::layout(const std::vector<LayoutDeviceView*>& adapterViews) {
  ITrace::write("Laying out BusLayoutEntry " + identifier(this));
  // A bus pattern can count as matched while this entry lost its link in a later pass; there
  // is then nothing to walk, and the pattern does not fit after all.
  if (iMatchedLink.iStart == nullptr) throw IException("Layout error - entry has no matched link");
  LayoutDeviceView* startView = nullptr;
  LayoutDeviceView* endView = nullptr;
  for (LayoutDeviceView* v : adapterViews) {
    if (v->physicalDevice() == iMatchedStart) startView = v;
    if (iMatchedEnd != nullptr && v->physicalDevice() == iMatchedEnd) endView = v;
    if (startView != nullptr && (iMatchedEnd == nullptr || endView != nullptr)) break;
  }

  Walk walk;
  LayoutDeviceView* lastPlaced = nullptr;
  std::vector<GridRoutePoint> pending;
  for (auto& step : iPlacements) {
    switch (step->kind()) {
      case PlacementEntry::startKind: {
        if (startView == nullptr) throw IException("Layout error - no starting device");
        lastPlaced = startView;
        step->place(startView, startView, endView, 0);
        const bool forward = iMatchedStart == iMatchedLink.iStart;
        walk.stepOut(forward ? iMatchedLink.iStart : iMatchedLink.iEnd, startView,
                     forward ? iMatchedLink.iStartPort : iMatchedLink.iEndPort);
        break;
      }
      case PlacementEntry::positionKind:
        pending.push_back(
            static_cast<const DevicePositionEntry&>(*step).routePoint(startView, endView));
        break;
      case PlacementEntry::midpointKind: {
        if (walk.view != nullptr && walk.view->layoutKind() != LayoutViewKind::adapter &&
            !pending.empty())
          handRoutePoints(walk.view, walk.connection, pending);
        for (int i = 1; i <= step->maxDevices(); ++i) {
          if (walk.view == nullptr || walk.view->layoutKind() == LayoutViewKind::adapter) break;
          lastPlaced = walk.view;
          step->place(walk.view, startView, endView, i);
          PhysicalDevice* device = walk.device;
          const int partner = device->correspondingPort(walk.connection->portNumber(device));
          walk.stepOut(device, lastPlaced, partner);
        }
        break;
      }
      case PlacementEntry::endingKind:
        if (walk.view == nullptr || walk.view != endView) {
          ITrace::write("Error with the Pattern Entry, MBD is not at end of pattern");
          break;
        }
        lastPlaced = walk.view;
        if (!pending.empty()) handRoutePoints(walk.view, walk.connection, pending);
        step->place(endView, startView, endView, 0);
        break;
    }
  }
  if (walk.view != nullptr && lastPlaced != nullptr && walk.connection != nullptr &&
      !pending.empty())
    handRoutePoints(walk.view, walk.connection, pending);
  return *this;
}

}  // namespace kovra
