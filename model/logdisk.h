#pragma once
// LogicalDisk: an array built from physical disks and served by adapters. A shell for now:
// identity, name per host and the links the adapters and hosts keep to it.

#include <string>

#include "model/unbuilt.h"

namespace kovra {

class LogicalDisk : public UnbuiltDevice<Device> {
 public:
  explicit LogicalDisk(const ResourceId& id);
  ClassType whatClassAmI() const override { return CT_LogicalDisk; }

  // Drops the adapter from the disk's adapters (and as primary adapter).
  void removeController(Controller* controller);
  void replaceHost(Host*) { unbuiltOperation("replaceHost"); }

  std::vector<PhysicalDisk*> iPhysicalDisks;  // members, in order; not owned
  std::vector<Controller*> iControllers;      // not owned
  Controller* iPrimaryController = nullptr;
};

}  // namespace kovra
