#pragma once
// The views of a network as the layout sees them: positions, sizes, ports, the device and
// connection topology, and the grid members the layout writes. The canvas's views implement
// these interfaces; the layout owns none of them and uses them on one thread only.

#include <string>
#include <vector>

#include "model/fwd.h"

namespace kovra {

// A grid cell (x column, y row) or a canvas point; the vertical axis grows downward.
struct LayoutPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const LayoutPoint&, const LayoutPoint&) = default;
  LayoutPoint operator+(const LayoutPoint& o) const { return {x + o.x, y + o.y}; }
};

// "(x,y)", as the layout's trace lines write a point.
std::string pointText(const LayoutPoint& p);

class LayoutDeviceView;
class LayoutConnectionView;

// The kinds of view the layout tells apart.
enum class LayoutViewKind { adapter, disk, unknown, empty, blank, connection, other };

class LayoutView {
 public:
  virtual ~LayoutView() = default;
  virtual LayoutViewKind layoutKind() const = 0;
  // Forgets what the last layout gave the view (grid members, laid-out marks).
  virtual void resetLayout() = 0;
  virtual LayoutDeviceView* asDevice() { return nullptr; }
  virtual LayoutConnectionView* asConnection() { return nullptr; }
};

// An enclosure view that holds device views in its slots.
class LayoutEnclosureView {
 public:
  virtual ~LayoutEnclosureView() = default;
  // Whether the enclosure is drawn as one icon with its slot devices inside it.
  virtual bool showDrawer() const = 0;
  // Width and height of the area the enclosure takes when laid out.
  virtual LayoutPoint layoutExtent() const = 0;
};

// One point of a connection's route: relative to a device view's grid position, or (without a
// reference) absolute grid or canvas coordinates.
struct GridRoutePoint {
  LayoutDeviceView* iReference = nullptr;
  int iColumn = 0;
  int iRow = 0;
};

class LayoutDeviceView : public LayoutView {
 public:
  LayoutDeviceView* asDevice() override { return this; }
  // Clears the set flag and the anchor; the old position and offset stay.
  void resetLayout() override;

  virtual PhysicalDevice* physicalDevice() const = 0;
  // Width and height of the view's bounding rectangle.
  virtual LayoutPoint extent() const = 0;
  // The point the layout places the view by: its centre, or its enclosure's answer for it.
  virtual LayoutPoint layoutPosition() const = 0;
  // Centre to the point (a view in an enclosure asks the enclosure to lay itself out there).
  virtual void moveTo(const LayoutPoint& point) = 0;
  virtual void moveCenterTo(const LayoutPoint& centre, bool follow, bool refresh) = 0;
  virtual int portCount() const = 0;
  // Unconnected ports and ports whose connection is resilient (not the port offers of the
  // view, which may shorten the list).
  virtual std::vector<int> freePorts() const = 0;
  // The view's connection views, in order.
  virtual std::vector<LayoutConnectionView*> connectionViews() const = 0;
  // The views at the other ends of connectionViews(), in the same order.
  virtual std::vector<LayoutDeviceView*> connectedViews() const;
  // The enclosure view whose slot holds the device; null when none.
  virtual LayoutEnclosureView* enclosureView() const = 0;

  LayoutPoint gridPosition;
  LayoutPoint gridOffset;
  LayoutDeviceView* iGridAnchor = nullptr;
  bool iGridPositionSet = false;
};

class LayoutConnectionView : public LayoutView {
 public:
  LayoutViewKind layoutKind() const override { return LayoutViewKind::connection; }
  LayoutConnectionView* asConnection() override { return this; }
  void resetLayout() override { iGridRoute.clear(); }

  virtual Connection* connection() const = 0;
  virtual LayoutDeviceView* startView() const = 0;
  virtual LayoutDeviceView* endView() const = 0;
  // Rebuilds the line: start anchor, the points in order, end anchor.
  virtual void setRoute(const std::vector<LayoutPoint>& points) = 0;

  // The view at the other end from `end`; null when `end` is neither end.
  LayoutDeviceView* otherEnd(const LayoutDeviceView* end) const;
  // Adds a route point next to `end`: at the front when it is the start view, else at the back.
  void addRoutePoint(const GridRoutePoint& point, const LayoutDeviceView* end);

  std::vector<GridRoutePoint> iGridRoute;
};

}  // namespace kovra
