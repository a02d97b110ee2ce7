#pragma once
// ResourceCounters: the management set's counters from which every new resource takes its
// unique name and, in plan mode, its identifier. Every operation advances its counter first, so
// the first of each kind ends in 1. Embedded in its management set. Discovery threads take names
// while the window thread draws planned resources, so every counter is atomic: two threads never
// receive the same number.

#include <atomic>
#include <cstdint>
#include <string>

#include "core/resid.h"

namespace kovra {

class ManagementSet;

using Counter = std::atomic<std::uint32_t>;

class ResourceCounters {
 public:
  explicit ResourceCounters(ManagementSet* owner = nullptr) : iOwner(owner) {}
  ResourceCounters(const ResourceCounters&) = delete;
  ResourceCounters& operator=(const ResourceCounters&) = delete;

  std::string nextAdapterName();
  std::string nextDiskName();
  std::string nextHostBusName();
  std::string nextHostName();
  std::string nextUnknownName();
  std::string nextLogicalDiskName();
  std::string nextDeviceBusName();
  std::string nextSwitchName();
  std::string nextControllerName();
  std::string nextConnectionName();
  std::string nextDrawerName();
  std::string nextSpareHostName();  // shares the drawer name counter
  // "$NET" and the next number whose name no network of the owner carries, ignoring letter
  // case (ManagementSet::networkNameInUse); numbers passed over are used up. Window thread.
  std::string nextNetworkName();

  void nextAdapterId(ResourceId& out);
  void nextDiskId(ResourceId& out);
  void nextHostBusId(ResourceId& out);
  void nextHostId(ResourceId& out);
  void nextUnknownId(ResourceId& out);
  void nextLogicalDiskId(ResourceId& out);
  void nextDeviceBusId(ResourceId& out);
  void nextSwitchId(ResourceId& out);
  void nextControllerId(ResourceId& out);
  void nextDrawerId(ResourceId& out);
  void nextEmptyId(ResourceId& out);
  void nextBlankId(ResourceId& out);

  // The name counters, the connection counter and iHostNameCount back to 0; the identifier
  // counters keep their values (a new set must not reuse a planned identifier).
  void resetNames();

  ManagementSet* iOwner;
  Counter iAdapterCount{0};
  Counter iDiskCount{0};
  Counter iHostBusCount{0};
  Counter iHostCount{0};
  Counter iUnknownCount{0};
  Counter iLogicalDiskCount{0};
  Counter iDeviceBusCount{0};
  Counter iSwitchCount{0};
  Counter iControllerCount{0};
  Counter iNetworkCount{0};
  Counter iDrawerCount{0};
  Counter iEmptyCount{0};
  Counter iBlankCount{0};
  Counter iAdapterUidCount{0};
  Counter iDiskUidCount{0};
  Counter iHostBusUidCount{0};
  Counter iHostUidCount{0};
  Counter iUnknownUidCount{0};
  Counter iLogicalDiskUidCount{0};
  Counter iDeviceBusUidCount{0};
  Counter iSwitchUidCount{0};
  Counter iControllerUidCount{0};
  Counter iNetworkUidCount{0};
  Counter iDrawerUidCount{0};
  Counter iConnectionCount{0};  // neither saved nor read
  Counter iHostNameCount{0};    // read, never written
};

}  // namespace kovra
