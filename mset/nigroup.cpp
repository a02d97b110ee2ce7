// Device-group services of the management set: devices of planned drawers that their cabling no
// longer lets stay where they are, identify lamps and diagnostics of a selection.
#include <unordered_set>

#include "agent/llaccess.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/network/physdev.h"
#include "model/drawer/slot.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

constexpr std::uint32_t kBackplaneText = 12240;

// The planned drawer the device sits in, or none.
Drawer* dumbDrawerOf(const PhysicalDevice& device) {
  Slot* slot = device.slot();
  if (slot == nullptr || slot->iDrawer == nullptr) return nullptr;
  return slot->iDrawer->whatClassAmI() == CT_DumbDrawer ? slot->iDrawer : nullptr;
}

bool reachable(const PhysicalDevice& device, Drawer& drawer) {
  return drawer.slotReachability(device, device.slot()->iNumber, false, true).available();
}

bool unreachableInDumbDrawer(const PhysicalDevice& device) {
  Drawer* drawer = dumbDrawerOf(device);
  return drawer != nullptr && !reachable(device, *drawer);
}

void sendIdentify(PhysicalDevice& device, bool on) {
  const ResourceRefColl one{&device.resourceId()};
  device.discoverHost()->agentAccess().setIdentify(one, on);
}

}  // namespace

PhysicalDeviceRefColl NetworkImages::unreachableDumbDrawerDevices(
    const PhysicalDeviceRefColl& devices) const {
  PhysicalDeviceRefColl result;
  for (PhysicalDevice* device : devices)
    if (unreachableInDumbDrawer(*device)) result.push_back(device);
  return result;
}

PhysicalDeviceRefColl NetworkImages::dumbDrawerDevicesOnConnections(
    const ConnectionRefColl& connections) const {
  KeyedColl<PhysicalDevice> result;
  bool found = false;
  auto missingBackplane = [](const Connection* c) {
    return c->isMissing() && c->typeText() == resourceText(kBackplaneText);
  };
  for (Connection* c : connections) {
    if (!missingBackplane(c)) continue;
    for (PhysicalDevice* end : {c->leftDevice(), c->rightDevice()}) {
      if (end->whatClassAmI() != CT_Blank || dumbDrawerOf(*end) == nullptr) continue;
      result.add(end);
      found = true;
    }
  }
  for (Connection* c : connections) {
    if (!(c->isNew() || c->isMissing()) || missingBackplane(c)) continue;
    PhysicalDevice* left = c->leftDevice();
    PhysicalDevice* right = c->rightDevice();
    if (left->isMissing() || right->isMissing() || left->whatClassAmI() == CT_EmptyDevice ||
        right->whatClassAmI() == CT_EmptyDevice)
      continue;
    for (PhysicalDevice* end : {left, right}) {
      if (result.containsKey(end->resourceId()) || !unreachableInDumbDrawer(*end)) continue;
      result.add(end);
      found = true;
    }
    if (!found) c->updateType();
  }
  return result.elements();
}

void NetworkImages::setIdentify(const PhysicalDeviceRefColl& devices, bool on) {
  std::vector<PhysicalDevice*> switchedOn;
  for (PhysicalDevice* device : devices) {
    try {
      sendIdentify(*device, on);
      if (on) switchedOn.push_back(device);
    } catch (const IException&) {
      if (!on) continue;
      // A group is lit whole or not at all: what was switched on goes off again.
      for (PhysicalDevice* lit : switchedOn) {
        try {
          sendIdentify(*lit, false);
        } catch (const IException&) {
        }
      }
      switchedOn.push_back(device);
    }
  }
}

bool NetworkImages::allDiagnosticsClear(const PhysicalDeviceRefColl& devices) {
  if (devices.empty()) return false;
  bool clear = true;
  for (PhysicalDevice* device : devices)
    if (device->runDiagnostics() != "0x0") clear = false;
  return clear;
}

}  // namespace kovra
