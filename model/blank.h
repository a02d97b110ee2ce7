#pragma once
// Blank: a filler module in a drawer slot. Its two ports are joined inside the drawer (1 with 2),
// so a cable on one side continues on the other. A shell for now: ports and identity only.

#include "model/unbuilt.h"

namespace kovra {

class Blank : public UnbuiltPhysicalDevice {
 public:
  explicit Blank(const ResourceId& id);
  ~Blank() override;
  ClassType whatClassAmI() const override { return CT_Blank; }
};

}  // namespace kovra
