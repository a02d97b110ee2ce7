#include "model/drawer.h"

#include <algorithm>
#include <string>

#include "model/physdev.h"
#include "model/resil.h"
#include "model/slot.h"

namespace kovra {

Drawer::~Drawer() {
  for (Slot* slot : iSlots) delete slot;
  for (Resiliency* element : iResiliency) delete element;
}

DrawerPort Drawer::connectionTo(const DrawerPort& port) const {
  throw IException("No 'ConnectionTo' information for Port : " +
                   std::string(port.iPortType == DrawerPort::drawerSlot ? "Slot" : "Port") + " " +
                   std::to_string(port.iID) + " " + std::to_string(port.iPort));
}

bool Drawer::isResiliencyPair(const DrawerPort&, const DrawerPort&) const { return false; }

Resiliency* Drawer::getResiliency(int slotNumber) const {
  for (Resiliency* element : iResiliency)
    if (element->holdsSlot(slotNumber)) return element;
  return nullptr;
}

Slot* Drawer::addSlot(Slot* slot) {
  iSlots.push_back(slot);
  return slot;
}

Resiliency* Drawer::addResiliency(Resiliency* element) {
  iResiliency.push_back(element);
  return element;
}

DumbDrawer::DumbDrawer(const ResourceId& id) { iResourceId = id; }

SmartDrawer::SmartDrawer(const ResourceId& id) { iResourceId = id; }

Slot::~Slot() {
  if (iPhysicalDevice) iPhysicalDevice->setSlot(nullptr);
}

void Slot::setDevice(PhysicalDevice* device) { iPhysicalDevice = device; }

Resiliency::Resiliency(Drawer* drawer, std::vector<int> slots)
    : iDrawer(drawer), iSlots(std::move(slots)) {}

bool Resiliency::holdsSlot(int slotNumber) const {
  return std::find(iSlots.begin(), iSlots.end(), slotNumber) != iSlots.end();
}

}  // namespace kovra
