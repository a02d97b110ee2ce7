#pragma once
// What discovery does to enclosures (SmartDrawer): make one for an agent resource, place a disk
// in a slot, store a host's values, and apply the base answer (values, rule, slots, resiliency
// states). Each raises IException on failure; callers log it as their Part says.

#include "model/fwd.h"

namespace kovra {

class AttributeColl;
class ResourceAttrs;
class ResourceId;

SmartDrawer* makeSmartDrawer(const ResourceId& id, NetworkImages& netImage);
// A new slot of that number holding a device (contents 3), then the disk placed in it the way
// discovery does.
void placeInEnclosureSlot(SmartDrawer& drawer, PhysicalDevice& disk, int slot);
void storeEnclosureHostAttributes(SmartDrawer& drawer, AttributeColl& attributes, Host& host);
void storeEnclosureAttributes(SmartDrawer& drawer, AttributeColl& attributes);
void identifyEnclosureRule(SmartDrawer& drawer);
// A slot for every reported bay the drawer has none for (numbered from 1, with the bay's
// contents code), then the resiliency states. The answer must be an enclosure's.
void applyEnclosureBays(SmartDrawer& drawer, ResourceAttrs& answer);

}  // namespace kovra
