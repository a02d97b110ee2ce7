#pragma once
// DiscoverLists: what a merge of discovery results found new, for the canvas to make views of:
// the networks it has not shown yet, the new devices and the new connections. Filled by the
// management set's merge on the window thread; a copy is handed to the caller. Each new device is
// listed once, in the order the merge took it in: the merge takes each object of the result set's
// keyed collections once, so the list needs no index of its own.

#include <vector>

#include "model/fwd.h"

namespace kovra {

struct DiscoverLists {
  std::vector<Network*> iNewNetworks;
  std::vector<NetworkResource*> iNewDevices;
  ConnectionRefColl iNewConnections;

  void clear() {
    iNewNetworks.clear();
    iNewDevices.clear();
    iNewConnections.clear();
  }
};

}  // namespace kovra
