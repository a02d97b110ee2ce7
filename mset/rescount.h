#pragma once
// ResourceCounters: the management set's counters from which every new resource takes its
// unique name and, in plan mode, its identifier. Every operation advances its counter first, so
// the first of each kind ends in 1. Embedded in its management set; used on the window thread.

#include <string>

#include "core/resid.h"

namespace kovra {

class NetworkImages;

class ResourceCounters {
 public:
  explicit ResourceCounters(NetworkImages* owner = nullptr) : iOwner(owner) {}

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
  std::string nextSpareHostName();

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

  NetworkImages* iOwner;
  int iAdapterCount = 0;
  int iDiskCount = 0;
  int iHostBusCount = 0;
  int iHostCount = 0;
  int iUnknownCount = 0;
  int iLogicalDiskCount = 0;
  int iDeviceBusCount = 0;
  int iSwitchCount = 0;
  int iControllerCount = 0;
  int iNetworkCount = 0;
  int iDrawerCount = 0;
  int iEmptyCount = 0;
  int iBlankCount = 0;
  int iAdapterUidCount = 0;
  int iDiskUidCount = 0;
  int iHostBusUidCount = 0;
  int iHostUidCount = 0;
  int iUnknownUidCount = 0;
  int iLogicalDiskUidCount = 0;
  int iDeviceBusUidCount = 0;
  int iSwitchUidCount = 0;
  int iControllerUidCount = 0;
  int iNetworkUidCount = 0;
  int iDrawerUidCount = 0;
  int iConnectionCount = 0;
  int iHostNameCount = 0;
};

}  // namespace kovra
