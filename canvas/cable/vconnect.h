#pragma once
// VConnection: the view of one cable between two device views. What the device views and the
// view stores rely on is declared here; the cable view implements it. It is also the network
// layout's view of the cable.

#include "canvas/base/part.h"
#include "layout/lview.h"

namespace kovra {

class VDevice;

class VConnection : public part, public LayoutConnectionView {
 public:
  // The model cable shown.
  Connection* connection() const override = 0;
  virtual bool isMissing() const = 0;
  // One end begins a drag: prepares the rubber band of that end.
  virtual void dragEnd(VDevice& end, bool snap) = 0;
  virtual void dragEndBy(VDevice& end, Point offset) = 0;
  // The end at that device has moved; the line follows.
  virtual void endMoved(VDevice& end, bool redraw) = 0;
  virtual void updatePortLabels() = 0;
  virtual void showPortInfo(bool show) = 0;
  // A cable type that carries a printed label, and ends that can carry one.
  virtual bool hasLabelCableType() const = 0;
  virtual bool isLabelable() const = 0;
  virtual bool isRolledUp() const = 0;
  virtual void setRolledUp(bool rolledUp) = 0;
  // Re-reads the cable type: a cable inside a drawer drawn whole is rolled up with it.
  virtual void updateType() {}
  // The layout's routing goes through a hook, so the cable view's own setRoute is not overloaded.
  void setRoute(const std::vector<LayoutPoint>& points) final { layoutRoute(points); }

 protected:
  virtual void layoutRoute(const std::vector<LayoutPoint>& points) = 0;
};

}  // namespace kovra
