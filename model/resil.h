#pragma once
// Resiliency: one resiliency element of a drawer: a pair of slots whose external ports a
// resilient cable may bridge, the resilient connection registered with it (not owned) and
// whether its resilient path is open. Owned by its drawer. A shell for now.

#include <vector>

#include "model/unbuilt.h"

namespace kovra {

class Resiliency : public UnbuiltResource<NetworkResource> {
 public:
  Resiliency(Drawer* drawer, std::vector<int> slots);
  ClassType whatClassAmI() const override { return CT_Resiliency; }
  bool holdsSlot(int slotNumber) const;

  Drawer* iDrawer = nullptr;
  std::vector<int> iSlots;
  Connection* iConnection = nullptr;
  int iOpenFlag = 1;
};

}  // namespace kovra
