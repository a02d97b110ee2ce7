#pragma once
// PhysicalDisk: a disk with two ports on a loop. A shell for now: construction with its ports,
// identity and change flags, enough to cable disks into loops.

#include "core/devstate.h"
#include "model/unbuilt.h"

namespace kovra {

class PhysicalDisk : public UnbuiltPhysicalDevice {
 public:
  // A disk discovery found.
  PhysicalDisk(ResourceId& id, NetworkImages& netImage);
  // A planned disk: in plan mode it starts without change flags in the default network.
  explicit PhysicalDisk(NetworkImages& netImage);
  ~PhysicalDisk() override;
  ClassType whatClassAmI() const override { return CT_PhysicalDisk; }

  bool clearChanges() override;
  bool isNew() const override { return iState.iNew; }
  bool isMissing() const override { return iState.iMissing; }
  // Points the per-host records of this host's machine at the given host object.
  void replaceHost(Host*) { unbuiltOperation("replaceHost"); }

 private:
  void construct(NetworkImages& netImage);

  DeviceState iState;
};

}  // namespace kovra
