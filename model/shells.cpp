// Construction of the disk and enclosure shells (see unbuilt.h).
#include <algorithm>

#include "model/blank.h"
#include "model/check.h"
#include "model/empty.h"
#include "model/hostbus.h"
#include "model/logdisk.h"
#include "model/physdisk.h"
#include "model/unknown.h"
#include "mset/netimage.h"

namespace kovra {

Blank::Blank(const ResourceId& id) {
  iResourceId = id;
  createPorts(2);
  enableNotification();
}
Blank::~Blank() = default;

EmptyDevice::EmptyDevice(const ResourceId& id) {
  iResourceId = id;
  createPorts(2);
  enableNotification();
}
EmptyDevice::~EmptyDevice() = default;

UnknownDevice::UnknownDevice(const ResourceId& id) {
  iResourceId = id;
  createPorts(4);
  enableNotification();
}
UnknownDevice::~UnknownDevice() = default;

LogicalDisk::LogicalDisk(const ResourceId& id) {
  iResourceId = id;
  enableNotification();
}

void LogicalDisk::removeController(Controller* controller) {
  if (iPrimaryController == controller) iPrimaryController = nullptr;
  std::erase(iControllers, controller);
}

HostBus::HostBus(const ResourceId& id) {
  iResourceId = id;
  enableNotification();
}

PhysicalDisk::PhysicalDisk(ResourceId& id, NetworkImages& netImage) {
  iResourceId = id;
  construct(netImage);
}

PhysicalDisk::PhysicalDisk(NetworkImages& netImage) {
  netImage.counters().nextDiskId(iResourceId);
  construct(netImage);
}

void PhysicalDisk::construct(NetworkImages& netImage) {
  iUniqueId = netImage.counters().nextDiskName();
  createPorts(2);
  if (!netImage.isLive()) {
    clearChanges();
    KOVRA_CHECK(netImage.add(this), "netImage.add( this )");
  }
  enableNotification();
}

PhysicalDisk::~PhysicalDisk() = default;

bool PhysicalDisk::clearChanges() {
  if (!iState.clearChanges()) return false;
  notify(stateChangedId);
  return true;
}

}  // namespace kovra
