// Construction of the disk shells (see unbuilt.h).
#include <algorithm>

#include "model/check.h"
#include "model/hostbus.h"
#include "mset/netimage.h"

namespace kovra {


HostBus::HostBus(const ResourceId& id) {
  iResourceId = id;
  enableNotification();
}

}  // namespace kovra
