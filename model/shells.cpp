// Construction of the disk and enclosure shells (see unbuilt.h).
#include <algorithm>

#include "model/blank.h"
#include "model/check.h"
#include "model/empty.h"
#include "model/hostbus.h"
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

HostBus::HostBus(const ResourceId& id) {
  iResourceId = id;
  enableNotification();
}

}  // namespace kovra
