#include "model/rescount.h"

#include "model/mgmtset.h"
#include "platform/restext.h"

namespace kovra {

namespace {

std::uint32_t advance(Counter& counter) { return counter.fetch_add(1) + 1; }

std::string named(std::uint32_t textId, Counter& counter) {
  return resourceText(textId) + std::to_string(advance(counter));
}

void planned(ResourceId& out, const std::string& text, Counter& counter) {
  out = ResourceId(0, 0, 0, text + std::to_string(advance(counter)));
}

}  // namespace

std::string ResourceCounters::nextAdapterName() { return named(12538, iAdapterUidCount); }
std::string ResourceCounters::nextDiskName() { return named(12539, iDiskUidCount); }
std::string ResourceCounters::nextHostBusName() { return named(12540, iHostBusUidCount); }
std::string ResourceCounters::nextHostName() { return named(12541, iHostUidCount); }
std::string ResourceCounters::nextUnknownName() { return named(12542, iUnknownUidCount); }
std::string ResourceCounters::nextLogicalDiskName() { return named(12543, iLogicalDiskUidCount); }
std::string ResourceCounters::nextDeviceBusName() { return named(12544, iDeviceBusUidCount); }
std::string ResourceCounters::nextSwitchName() { return named(12545, iSwitchUidCount); }
std::string ResourceCounters::nextControllerName() { return named(12546, iControllerUidCount); }
std::string ResourceCounters::nextConnectionName() { return named(12547, iConnectionCount); }
std::string ResourceCounters::nextDrawerName() { return named(12537, iDrawerUidCount); }
std::string ResourceCounters::nextSpareHostName() { return named(12548, iDrawerUidCount); }

std::string ResourceCounters::nextNetworkName() {
  auto taken = [this](const std::string& name) {
    return iOwner != nullptr && iOwner->networkNameInUse(name);
  };
  std::string candidate = "$NET" + std::to_string(advance(iNetworkCount));
  while (taken(candidate)) candidate = "$NET" + std::to_string(advance(iNetworkCount));
  return candidate;
}

void ResourceCounters::nextAdapterId(ResourceId& out) { planned(out, "ADAPTER", iAdapterCount); }
void ResourceCounters::nextDiskId(ResourceId& out) { planned(out, "DISK", iDiskCount); }
void ResourceCounters::nextHostBusId(ResourceId& out) { planned(out, "HOST_BUS", iHostBusCount); }
void ResourceCounters::nextHostId(ResourceId& out) { planned(out, "HOST_SYSTEM", iHostCount); }
void ResourceCounters::nextUnknownId(ResourceId& out) { planned(out, "UNKNOWN", iUnknownCount); }
void ResourceCounters::nextLogicalDiskId(ResourceId& out) {
  planned(out, "LOGICAL_DISK", iLogicalDiskCount);
}
void ResourceCounters::nextDeviceBusId(ResourceId& out) {
  planned(out, "DEVICE_BUS", iDeviceBusCount);
}
void ResourceCounters::nextSwitchId(ResourceId& out) { planned(out, "SWITCH", iSwitchCount); }
void ResourceCounters::nextControllerId(ResourceId& out) {
  planned(out, "CONTROLLER", iControllerCount);
}
void ResourceCounters::nextDrawerId(ResourceId& out) {
  planned(out, resourceText(12537), iDrawerCount);
}
void ResourceCounters::nextEmptyId(ResourceId& out) {
  planned(out, resourceText(12562), iEmptyCount);
}
void ResourceCounters::nextBlankId(ResourceId& out) {
  planned(out, resourceText(12563), iBlankCount);
}

void ResourceCounters::resetNames() {
  for (Counter* c :
       {&iAdapterUidCount, &iDiskUidCount, &iHostBusUidCount, &iHostUidCount, &iUnknownUidCount,
        &iLogicalDiskUidCount, &iDeviceBusUidCount, &iSwitchUidCount, &iControllerUidCount,
        &iNetworkUidCount, &iDrawerUidCount, &iConnectionCount, &iHostNameCount})
    c->store(0);
}

}  // namespace kovra
