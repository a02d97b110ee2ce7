#pragma once
// The slots of a set's drawers by Ref_Id, for a load that places thousands of devices: while an
// object lives, placeDeviceInSlot on the same thread looks the Ref_Id up here before it searches
// every drawer. The set's load makes one once its drawers are read; the drawers must keep their
// slots while it lives. Objects nest (the inner one is consulted) and go in reverse order.

#include <string>
#include <vector>

#include "model/refindex.h"

namespace kovra {

class Drawer;
class Slot;

class SlotPlacement {
 public:
  explicit SlotPlacement(const std::vector<Drawer*>& drawers);
  ~SlotPlacement();
  SlotPlacement(const SlotPlacement&) = delete;
  SlotPlacement& operator=(const SlotPlacement&) = delete;

  // The first slot (in drawer order) with the Ref_Id in this thread's innermost object; null when
  // there is none or no object lives.
  static Slot* find(const std::string& refId);

 private:
  RefIndex<Slot> iSlots;
  SlotPlacement* iOuter;
};

}  // namespace kovra
