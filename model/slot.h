#pragma once
// Slot: one numbered slot of a drawer and the device in it. The drawer owns the slot; the slot
// does not own its device and lets it go (the device's slot becomes null) when it is destroyed.

#include <string>

#include "model/fwd.h"

namespace kovra {

class Slot {
 public:
  Slot(Drawer* drawer, int number) : iNumber(number), iDrawer(drawer) {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot();

  // Stores the device as the slot's contents (null: none).
  void setDevice(PhysicalDevice* device);

  std::string Ref_Id;
  int iNumber = 0;
  PhysicalDevice* iPhysicalDevice = nullptr;
  Drawer* iDrawer = nullptr;
};

}  // namespace kovra
