#pragma once
// VConnection: the view of one cable between two device views. What the device views and the
// view stores rely on is declared here; the cable view implements it.

#include "canvas/part.h"

namespace kovra {

class VDevice;

class VConnection : public part {
 public:
  // The model cable shown.
  virtual Connection* connection() const = 0;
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
};

}  // namespace kovra
