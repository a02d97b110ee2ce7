#include "canvas/device/vdisk.h"

#include "model/disk/physdisk.h"

namespace kovra {

VDisk::VDisk(PhysicalDisk* model, Point center, Canvas& canvas, bool snap)
    : VDiskProps(canvas, model) {
  finishConstruction(center, snap);
}

namespace {
PortNumberList firstOfTwo(PortNumberList ports) {
  if (ports.size() == 2) ports.pop_back();
  return ports;
}
}  // namespace

PortNumberList VDisk::availablePorts() const { return firstOfTwo(VModelDevice::availablePorts()); }

PortNumberList VDisk::availablePorts(int port) const {
  return firstOfTwo(VModelDevice::availablePorts(port));
}

PortNumberList VDisk::connectablePorts(part& other, int otherPort) const {
  return firstOfTwo(VModelDevice::connectablePorts(other, otherPort));
}

PhysicalDisk* VDisk::disk() const { return static_cast<PhysicalDisk*>(physicalDevice()); }

}  // namespace kovra
