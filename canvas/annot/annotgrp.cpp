// What the selection does for the annotations among its members: attaching them to a master.
#include "canvas/annot/annotation.h"
#include "canvas/select/vgroup.h"

namespace kovra {

// The master itself may be among the selected annotations: it stays as it is.
void VGroup::setMaster(part* master) {
  for (part* p : PartCollection(iSelected)) {
    if (p != master && isAnnotationType(p->partType())) {
      static_cast<Annotation*>(p)->setMaster(master);
    }
  }
}

}  // namespace kovra
