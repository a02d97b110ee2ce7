#include "model/empty.h"

#include "mset/netimage.h"

namespace kovra {

EmptyDevice::EmptyDevice(NetworkImages& netImage)
    : Placeholder(std::string(), "Unable to add port to PhysicalDisk") {
  netImage.counters().nextEmptyId(iResourceId);
  if (!netImage.isLive()) {
    clearChanges();
    joinDefaultNetwork(netImage);
  }
  enableNotification();
}

EmptyDevice::EmptyDevice(InFile& file, Network& net, NetworkImages& netImage,
                         List<RefMap<Port*>>& portMap, List<std::string>& hostRefs)
    : Placeholder(std::string()) {
  loadStanza(file, net, netImage, portMap, hostRefs);
  enableNotification();
}

EmptyDevice::~EmptyDevice() = default;

}  // namespace kovra
