#include "layout/pattern.h"

#include <algorithm>
#include <numeric>

#include "model/network/physdev.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

const char* const kNullStart =
    "Invalid layout pattern - attempting to position midpoint relative to NULL starting device";
const char* const kNullEnd =
    "Invalid layout pattern - attempting to position midpoint relative to NULL ending device";

std::string idOf(const LayoutDeviceView* view) {
  PhysicalDevice* device = view ? view->physicalDevice() : nullptr;
  return device ? device->uniqueId() : std::string();
}

void setGrid(LayoutDeviceView* view, int column, int row, LayoutPoint offset,
             LayoutDeviceView* anchor) {
  view->gridPosition = {column, row};
  view->gridOffset = offset;
  view->iGridAnchor = anchor;
  view->iGridPositionSet = true;
}

}  // namespace

int DeviceSpecification::position(int count, int busIndex) const {
  return static_cast<int>(iCountFactor * count + iIndexFactor * busIndex + iBase);
}

PhysicalDevice* DeviceSpecification::select(const MbdSequence& sequence, int busIndex) const {
  const int at = position(static_cast<int>(sequence.size()), busIndex);
  if (at < 1 || at > static_cast<int>(sequence.size())) return nullptr;
  return sequence[at - 1];
}

void StartDeviceEntry::place(LayoutDeviceView* view, LayoutDeviceView*, LayoutDeviceView*,
                             int) const {
  if (iFloating || view->iGridPositionSet) {
    ITrace::write(" Placing start device (float) " + idOf(view));
    return;
  }
  ITrace::write(" Placing start device " + idOf(view));
  setGrid(view, iColumn, iRow, {0, 0}, nullptr);
}

GridRoutePoint DevicePositionEntry::routePoint(LayoutDeviceView* start,
                                               LayoutDeviceView* end) const {
  GridRoutePoint point{nullptr, iColumn, iRow};
  switch (iReference) {
    case PR_StartDevice:
      if (start == nullptr) throw IException(kNullStart);
      ITrace::write(" Placing midpoint relative to start device " + idOf(start));
      point.iReference = start;
      break;
    case PR_EndDevice:
      if (end == nullptr) throw IException(kNullEnd);
      ITrace::write(" Placing midpoint relative to ending device " + idOf(end));
      point.iReference = end;
      break;
    default:
      ITrace::write(" Placing midpoint");
  }
  return point;
}

void MidpointEntry::place(LayoutDeviceView* view, LayoutDeviceView* start, LayoutDeviceView* end,
                          int n) const {
  if (view->iGridPositionSet) return;
  LayoutDeviceView* anchor = nullptr;
  switch (iReference) {
    case PR_StartDevice:
      if (start == nullptr) throw IException(kNullStart);
      ITrace::write(" Placing SBD relative to start device " + idOf(start));
      anchor = start;
      break;
    case PR_EndDevice:
      if (end == nullptr) throw IException(kNullEnd);
      anchor = end;
      break;
    default:
      ITrace::write(" Placing SBD");
  }
  setGrid(view, iColumn, iRow, {n * iStep.x, n * iStep.y}, anchor);
}

void EndingDeviceEntry::place(LayoutDeviceView* view, LayoutDeviceView* start, LayoutDeviceView*,
                              int) const {
  if (iFloating || view->iGridPositionSet) return;
  if (iReference == PR_EndDevice)
    throw IException(
        "Invalid layout pattern - attempting to position ending device relative to ending "
        "device");
  if (iReference == PR_StartDevice) {
    if (start == nullptr) throw IException(kNullStart);
    ITrace::write(" Placing ending device " + idOf(view) + " relative to start device " +
                  idOf(start));
    setGrid(view, iColumn, iRow, {0, 0}, start);
    return;
  }
  ITrace::write(" Placing ending device " + idOf(view));
  setGrid(view, iColumn, iRow, {0, 0}, nullptr);
}

BusLayoutEntry::BusLayoutEntry(const DeviceSpecification& start, const DeviceSpecification& end,
                               std::pair<int, int> devices, PlacementList placements)
    : iStartSpec(start),
      iEndSpec(end),
      iHasEnd(1),
      iMinDevices(devices.first),
      iMaxDevices(devices.second),
      iPlacements(std::move(placements)),
      iIndexDependent(start.iIndexFactor != 0.0 || end.iIndexFactor != 0.0) {}

BusLayoutEntry::BusLayoutEntry(const DeviceSpecification& start, PlacementList placements,
                               std::pair<int, int> devices)
    : iStartSpec(start),
      iHasEnd(0),
      iMinDevices(devices.first),
      iMaxDevices(devices.second),
      iPlacements(std::move(placements)),
      iIndexDependent(start.iIndexFactor != 0.0) {}

void NetworkLayoutPattern::append(std::unique_ptr<BusLayoutPattern> bus) {
  const bool required = bus->iOptional == 0;
  iBusPatterns.push_back(std::move(bus));
  ++iTotalCount;
  if (required) ++iRequiredCount;
}

NetworkLayoutPattern& NetworkLayoutPattern::clearMatches() {
  for (auto& bus : iBusPatterns) bus->iMatched = 0;
  return *this;
}

std::vector<MbdSequence> mbdSequences(const MbdSequence& mbds) {
  // Orderings of the positions in ascending lexicographic order: the first varies slowest.
  std::vector<std::size_t> order(mbds.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<MbdSequence> sequences;
  do {
    MbdSequence s;
    for (std::size_t i : order) s.push_back(mbds[i]);
    sequences.push_back(std::move(s));
  } while (std::next_permutation(order.begin(), order.end()));
  return sequences;
}

std::vector<BusLink> busLinksOnce(const Bus& bus) {
  std::vector<BusLink> links;
  for (const auto& link : bus.links()) {
    const BusLink reversed{link->iEnd, link->iStart, link->iEndPort, link->iStartPort,
                           link->iCount};
    const bool known = std::any_of(links.begin(), links.end(), [&](const BusLink& held) {
      return held == *link || (link->iEnd != nullptr && held == reversed);
    });
    if (!known) links.push_back(*link);
  }
  return links;
}

LayoutPoint resolvedGridPosition(const LayoutDeviceView* view) {
  LayoutPoint sum{0, 0};
  // Anchors form a chain toward an absolutely placed view; a chain longer than any pattern
  // makes can only be a loop of anchors, which has no position either.
  for (int depth = 0; view != nullptr; ++depth) {
    if (!view->iGridPositionSet || depth > 1000) throw IException("gridPosition has not been set");
    sum = sum + view->gridPosition;
    view = view->iGridAnchor;
  }
  return sum;
}

int cellSize(int largest) { return ((largest + 40) / 40) * 40; }

}  // namespace kovra
