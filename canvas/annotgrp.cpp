// What the selection does for the annotations among its members: attaching them to a master and
// editing several of one kind at once through a group proxy.
#include "canvas/box.h"
#include "canvas/canvas.h"
#include "canvas/text.h"
#include "canvas/vgroup.h"
#include "canvas/viewwins.h"

namespace kovra {

// The master itself may be among the selected annotations: it stays as it is.
void VGroup::setMaster(part* master) {
  for (part* p : PartCollection(iSelected)) {
    if (p != master && isAnnotationType(p->partType())) {
      static_cast<Annotation*>(p)->setMaster(master);
    }
  }
}

void VGroup::showAnnotationProperties(part& clicked) {
  const PartType kind = clicked.partType();
  for (part* p : PartCollection(iSelected)) {
    if (p->partType() != kind) remove(p);
  }
  const PartCollection parts = iSelected;
  QWidget* owner = iCanvas->viewPort().window();
  const QPoint near = besidePart(*iCanvas, clicked.boundingRect());
  const int count = static_cast<int>(parts.size());
  if (kind == PT_Text) {
    std::vector<TextPropertiesInterface*> members;
    for (part* p : parts) members.push_back(static_cast<Text*>(p));
    TextGroup group(members);
    viewWindows().showTextProperties(group, owner, near, count);
  } else if (kind == PT_Box) {
    std::vector<BoxPropertiesInterface*> members;
    for (part* p : parts) members.push_back(static_cast<Box*>(p));
    BoxGroup group(members);
    viewWindows().showBoxProperties(group, owner, near, count);
  }
}

}  // namespace kovra
