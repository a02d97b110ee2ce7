#pragma once
// LayoutBus: an adapter's port pair with neither port connected, standing in for a bus while a
// network is matched, so that a pattern can name an empty adapter loop like a real one. It
// lives for one match and never reaches the management set.

#include <vector>

#include "model/network/bus.h"

namespace kovra {

class LayoutBus {
 public:
  LayoutBus(PhysicalDevice* adapter, int firstPort, int secondPort)
      : iLoopAdapter(adapter), iFirstPort(firstPort), iSecondPort(secondPort) {}
  // The two open links of the pair, first port first, no devices on either.
  std::vector<BusLink> links() const;

  PhysicalDevice* iLoopAdapter;
  int iFirstPort;
  int iSecondPort;
};

}  // namespace kovra
