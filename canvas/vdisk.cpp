#include "canvas/vdisk.h"

#include "model/physdisk.h"

namespace kovra {

VDisk::VDisk(PhysicalDisk* model, Point center, Canvas& canvas, bool snap)
    : VDiskProps(canvas, model) {
  finishConstruction(center, snap);
}

PhysicalDisk* VDisk::disk() const { return static_cast<PhysicalDisk*>(physicalDevice()); }

}  // namespace kovra
