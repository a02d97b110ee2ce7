#pragma once
// The network layout patterns: one shape of network each (its buses, the links of every bus,
// the adapters at the ends of each link) and the steps that place the devices of each link on
// the canvas grid. The table of patterns is built once and never destroyed; its match state is
// scratch that each match overwrites, so one network is matched and laid out at a time, on the
// thread that lays out networks. Failures are IExceptions with the texts the layout defines.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layout/layoutbus.h"
#include "layout/lview.h"
#include "model/network/bus.h"

namespace kovra {

// One ordering of the adapters of a network that take part in it (MBDs).
using MbdSequence = std::vector<PhysicalDevice*>;

// Names the MBD at 1-based position trunc(iCountFactor * N + iIndexFactor * a + iBase) of a
// sequence of N, a being the bus index.
struct DeviceSpecification {
  double iCountFactor = 0.0;
  double iIndexFactor = 0.0;
  int iBase = 0;
  int position(int count, int busIndex) const;
  // The MBD selected, or null when the position lies outside 1..N.
  PhysicalDevice* select(const MbdSequence& sequence, int busIndex) const;
};

enum PlacementReference : std::uint8_t { PR_Absolute = 0, PR_StartDevice = 1, PR_EndDevice = 2 };

class PlacementEntry {
 public:
  enum Kind : std::uint8_t { startKind = 0, positionKind = 1, midpointKind = 2, endingKind = 3 };
  PlacementEntry(int column, int row) : iColumn(column), iRow(row) {}
  virtual ~PlacementEntry() = default;
  virtual std::uint8_t kind() const = 0;
  virtual int maxDevices() const { return 1; }
  virtual LayoutPoint gridOffset() const { return {0, 0}; }
  // Gives the view its grid members; n is the ordinal of the device within a midpoint run.
  virtual void place(LayoutDeviceView* view, LayoutDeviceView* start, LayoutDeviceView* end,
                     int n) const = 0;

  const int iColumn;
  const int iRow;
};

class StartDeviceEntry : public PlacementEntry {
 public:
  StartDeviceEntry(int column, int row, int floating)
      : PlacementEntry(column, row), iFloating(floating) {}
  std::uint8_t kind() const override { return startKind; }
  void place(LayoutDeviceView* view, LayoutDeviceView* start, LayoutDeviceView* end,
             int n) const override;
  const int iFloating;
};

// A bend point of the link's cable; places no device.
class DevicePositionEntry : public PlacementEntry {
 public:
  DevicePositionEntry(int column, int row, LayoutPoint offset, std::uint8_t reference)
      : PlacementEntry(column, row), iOffset(offset), iReference(reference) {}
  std::uint8_t kind() const override { return positionKind; }
  LayoutPoint gridOffset() const override { return iOffset; }
  void place(LayoutDeviceView*, LayoutDeviceView*, LayoutDeviceView*, int) const override {}
  GridRoutePoint routePoint(LayoutDeviceView* start, LayoutDeviceView* end) const;
  const LayoutPoint iOffset;
  const std::uint8_t iReference;
};

// A run of at most iCapacity devices, the n-th at grid offset n * iStep.
class MidpointEntry : public PlacementEntry {
 public:
  MidpointEntry(int capacity, int column, int row, LayoutPoint step, std::uint8_t reference)
      : PlacementEntry(column, row), iCapacity(capacity), iStep(step), iReference(reference) {}
  std::uint8_t kind() const override { return midpointKind; }
  int maxDevices() const override { return iCapacity; }
  LayoutPoint gridOffset() const override { return iStep; }
  void place(LayoutDeviceView* view, LayoutDeviceView* start, LayoutDeviceView* end,
             int n) const override;
  const int iCapacity;
  const LayoutPoint iStep;
  const std::uint8_t iReference;
};

class EndingDeviceEntry : public PlacementEntry {
 public:
  EndingDeviceEntry(int column, int row, std::uint8_t reference, int floating)
      : PlacementEntry(column, row), iReference(reference), iFloating(floating) {}
  std::uint8_t kind() const override { return endingKind; }
  void place(LayoutDeviceView* view, LayoutDeviceView* start, LayoutDeviceView* end,
             int n) const override;
  const std::uint8_t iReference;
  const int iFloating;
};

using PlacementList = std::vector<std::unique_ptr<PlacementEntry>>;

// One link of a bus pattern: the MBDs at its ends, its device-count bounds, its placement steps.
class BusLayoutEntry {
 public:
  BusLayoutEntry(const DeviceSpecification& start, const DeviceSpecification& end,
                 std::pair<int, int> devices, PlacementList placements);
  // An entry whose link ends open.
  BusLayoutEntry(const DeviceSpecification& start, PlacementList placements,
                 std::pair<int, int> devices);

  // 1 when the link fits for bus index a; then the link and its two MBDs are recorded.
  int matchLink(const BusLink& link, const MbdSequence& sequence, int busIndex);
  // Walks the matched link, giving its devices grid members and its cables bend points.
  BusLayoutEntry& layout(const std::vector<LayoutDeviceView*>& adapterViews);

  DeviceSpecification iStartSpec;
  int iStartPort = 0;
  int iStartPortRequired = 0;
  DeviceSpecification iEndSpec;
  int iHasEnd = 0;
  int iEndPort = 0;
  int iEndPortRequired = 0;
  int iMinDevices = 0;
  int iMaxDevices = 0;
  PlacementList iPlacements;
  int iIndexDependent = 0;
  BusLink iMatchedLink;
  PhysicalDevice* iMatchedStart = nullptr;
  PhysicalDevice* iMatchedEnd = nullptr;
};

// A bus of a network as the matcher sees it: its links, read once per network.
struct MatchBus {
  const void* iIdentity = nullptr;
  std::vector<BusLink> iLinks;
};

// A network as the patterns see it, read once for every pattern tried: its adapters with a
// connected port (the MBDs) and its buses with their links, the open port pairs of its adapters
// among them. The buses point into the held port pairs: a shape is neither copied nor moved.
struct NetworkShape {
  explicit NetworkShape(const Network& net);
  NetworkShape(const NetworkShape&) = delete;
  NetworkShape& operator=(const NetworkShape&) = delete;

  std::string iName;
  MbdSequence iMbds;
  std::vector<LayoutBus> iOpenPairs;
  std::vector<MatchBus> iBuses;
};

class BusLayoutPattern {
 public:
  explicit BusLayoutPattern(int optional) : iOptional(optional) {}
  void append(std::unique_ptr<BusLayoutEntry> entry) { iEntries.push_back(std::move(entry)); }
  // 1 when the entries take every link of the bus; the same value goes into iMatched.
  int matchBus(const MatchBus& bus, const MbdSequence& sequence);
  // Lays out every entry of a matched bus pattern; an unmatched required one throws.
  BusLayoutPattern& layout(const std::vector<LayoutDeviceView*>& adapterViews);

  std::vector<std::unique_ptr<BusLayoutEntry>> iEntries;
  int iOptional = 0;
  int iMatched = 0;
};

class NetworkLayoutPattern {
 public:
  explicit NetworkLayoutPattern(std::string name) : iName(std::move(name)) {}
  // Takes the bus pattern and keeps the two counts in step with the list.
  void append(std::unique_ptr<BusLayoutPattern> bus);
  NetworkLayoutPattern& clearMatches();

  // 1 when the network fits the pattern; the match state then holds what layoutOnGrid reads.
  int matchNetwork(const NetworkShape& shape);
  int matchNetwork(const Network& net) { return matchNetwork(NetworkShape(net)); }
  // Places the views of the network that just matched; throws IException on a failure, with
  // the views moved so far left where they are.
  void layoutOnGrid(const std::vector<LayoutView*>& views,
                    const std::vector<LayoutDeviceView*>& adapterViews);

  // The table of patterns in the order they are tried; built on the first call.
  static const std::vector<NetworkLayoutPattern*>& networkPatterns();
  // The layout for a network that no pattern fits; throws nothing of its own.
  static void defaultLayout(const std::vector<LayoutView*>& views);

  std::string iName;
  std::vector<std::unique_ptr<BusLayoutPattern>> iBusPatterns;
  int iRequiredCount = 0;
  int iTotalCount = 0;
};

// Every ordering of the MBDs, the first element varying slowest.
std::vector<MbdSequence> mbdSequences(const MbdSequence& mbds);

// The links of a real bus, a stretch found from both of its ends counting once.
std::vector<BusLink> busLinksOnce(const Bus& bus);

// The absolute grid position of a view, adding its anchors'; "gridPosition has not been set"
// when the view or an anchor on the way has none.
LayoutPoint resolvedGridPosition(const LayoutDeviceView* view);

// Cell size from the largest view: always larger than it, in steps of 40.
int cellSize(int largest);

}  // namespace kovra
