// The enclosure model's discovery operations are not built yet: each raises IInvalidRequest
// naming itself, so an enclosure shows as a failed step of discovery.
#include "discover/encldisc.h"

#include "core/resid.h"
#include "model/drawer.h"
#include "model/unbuilt.h"

namespace kovra {

SmartDrawer* makeSmartDrawer(const ResourceId& id, NetworkImages& netImage) {
  return new SmartDrawer(id, netImage);
}

void placeInEnclosureSlot(SmartDrawer&, PhysicalDevice&, int) {
  unbuiltOperation("placeInEnclosureSlot");
}

void storeEnclosureHostAttributes(SmartDrawer&, AttributeColl&, Host&) {
  unbuiltOperation("storeEnclosureHostAttributes");
}

void storeEnclosureAttributes(SmartDrawer&, AttributeColl&) {
  unbuiltOperation("storeEnclosureAttributes");
}

void identifyEnclosureRule(SmartDrawer&) { unbuiltOperation("identifyEnclosureRule"); }

void applyEnclosureBays(SmartDrawer&, ResourceAttrs&) { unbuiltOperation("applyEnclosureBays"); }

}  // namespace kovra
