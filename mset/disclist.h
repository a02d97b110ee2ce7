#pragma once
// DiscoverLists: what a merge of discovery results found new, for the canvas to make views of:
// the networks it has not shown yet, the new devices and the new connections. Filled by the
// management set's merge on the window thread; a copy is handed to the caller.

#include <vector>

#include "model/fwd.h"
#include "model/keyed.h"

namespace kovra {

struct DiscoverLists {
  std::vector<Network*> iNewNetworks;
  KeyedColl<NetworkResource> iNewDevices;
  ConnectionRefColl iNewConnections;

  void clear() {
    iNewNetworks.clear();
    iNewDevices.clear();
    iNewConnections.clear();
  }
};

}  // namespace kovra
