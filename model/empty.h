#pragma once
// EmptyDevice: the model's stand-in for an empty drawer slot, with two open ports. A shell for
// now: ports and identity only.

#include "model/unbuilt.h"

namespace kovra {

class EmptyDevice : public UnbuiltPhysicalDevice {
 public:
  explicit EmptyDevice(const ResourceId& id);
  ~EmptyDevice() override;
  ClassType whatClassAmI() const override { return CT_EmptyDevice; }
};

}  // namespace kovra
