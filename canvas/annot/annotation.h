#pragma once
// Annotation: the base of the free texts and boxes. What the other views rely on is declared here:
// an annotation may follow a master part and is told when its master is selected, dragged or
// moved. The annotations themselves implement these.

#include "canvas/base/part.h"

namespace kovra {

class Annotation : public part {
 public:
  // The part followed, or none.
  virtual part* master() const = 0;
  // Attaches to a new master (none detaches); the old master's removeAssociation is called.
  virtual void setMaster(part* master) = 0;
  virtual void masterSelected(bool redraw) = 0;
  virtual void masterDeselected(bool redraw) = 0;
  // The master begins a drag (or an end of it moves): begin an own drag with the snap flag.
  virtual void followMaster(bool snap) = 0;
  virtual void followMasterDrag(Point offset) = 0;
  virtual void followMasterMove(Point offset, int passOn, bool redraw) = 0;
};

}  // namespace kovra
