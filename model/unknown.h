#pragma once
// UnknownDevice: a device on a loop whose type discovery could not name; four ports. A shell
// for now: ports and identity only.

#include "model/unbuilt.h"

namespace kovra {

class UnknownDevice : public UnbuiltPhysicalDevice {
 public:
  explicit UnknownDevice(const ResourceId& id);
  ~UnknownDevice() override;
  ClassType whatClassAmI() const override { return CT_UnknownDevice; }
};

}  // namespace kovra
