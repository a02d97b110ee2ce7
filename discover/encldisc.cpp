// What discovery does to the enclosures it finds, through the enclosure model.
#include "discover/encldisc.h"

#include <memory>

#include "core/resattrs.h"
#include "core/resid.h"
#include "model/check.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "mset/netimage.h"

namespace kovra {

SmartDrawer* makeSmartDrawer(const ResourceId& id, NetworkImages& netImage) {
  return new SmartDrawer(id, netImage);
}

void placeInEnclosureSlot(SmartDrawer& drawer, PhysicalDevice& disk, int slot) {
  if (drawer.slot(slot) == nullptr) {
    auto made = std::make_unique<Slot>(slot, drawer);
    made->iContents = Slot::contentsDevice;
    if (drawer.addSlot(made.get())) made.release();
  }
  drawer.add(disk, slot, false);
}

void storeEnclosureHostAttributes(SmartDrawer& drawer, AttributeColl& attributes, Host& host) {
  drawer.setHostAttributes(attributes, host);
}

void storeEnclosureAttributes(SmartDrawer& drawer, AttributeColl& attributes) {
  drawer.setAttributes(attributes);
}

void identifyEnclosureRule(SmartDrawer& drawer) { drawer.identifyRule(); }

void applyEnclosureBays(SmartDrawer& drawer, ResourceAttrs& answer) {
  auto* enclosure = dynamic_cast<GetAttrResultDrawer*>(&answer);
  KOVRA_CHECK(enclosure != nullptr, "NULL != attrResultDrawer");
  int number = 0;
  for (const BayRecord& bay : enclosure->bays()) {
    ++number;
    if (drawer.slot(number) != nullptr) continue;
    auto made = std::make_unique<Slot>(number, drawer);
    made->iContents = bay.iContents;
    if (drawer.addSlot(made.get())) made.release();
  }
  drawer.setResilStates(enclosure->resilStates());
}

}  // namespace kovra
