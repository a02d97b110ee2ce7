#include "model/drawer/empty.h"

#include "model/mgmtset.h"
#include "model/rescount.h"

namespace kovra {

EmptyDevice::EmptyDevice(ManagementSet& netImage)
    : Placeholder(std::string(), "Unable to add port to PhysicalDisk") {
  netImage.counters().nextEmptyId(iResourceId);
  if (!netImage.isLive()) {
    clearChanges();
    joinDefaultNetwork(netImage);
  }
  enableNotification();
}

EmptyDevice::EmptyDevice(InFile& file, Network& net, ManagementSet& netImage,
                         List<RefMap<Port*>>& portMap, List<std::string>& hostRefs)
    : Placeholder(std::string()) {
  loadStanza(file, net, netImage, portMap, hostRefs);
  enableNotification();
}

EmptyDevice::~EmptyDevice() = default;

bool EmptyDevice::updateState(std::uint8_t event, std::uint8_t) {
  // setMissing and setFound move the device between the network's lists; its own marks must
  // follow, or it would sit among the missing devices while saying it is present.
  if (!iState.update(event, iState.iRealState)) return false;
  notify(stateChangedId);
  return true;
}

}  // namespace kovra
