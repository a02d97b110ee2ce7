#pragma once
// DiscoverResults: everything one discovery run found: the hosts it started from and met, the
// model objects it made (adapters, disks, logical disks, buses, host buses, enclosures, unknown
// devices), the connections it made and the work queue of its walk. The hosts belong to the
// management set; every other object belongs to the result set until the merge takes it over,
// which shows in the object's change state (it stays new). The discovery thread fills it; after
// the hand-over only the window thread touches it. No lock.
//
// The keyed collections hold one element per resource id (technology code, major type and id
// bytes; the minor type takes no part).

#include "model/fwd.h"
#include "model/keyed.h"
#include "model/netres.h"

namespace kovra {

class DiscoverResults {
 public:
  // Empty collections; the run enters its hosts and objects as it finds them.
  DiscoverResults() = default;
  DiscoverResults(const DiscoverResults&) = delete;
  DiscoverResults& operator=(const DiscoverResults&) = delete;
  // Deletes the connections and objects that the merge did not take over (no longer new): every
  // such connection, then every such enclosure, then every other object of iDL but the hosts
  // (an adapter leaves its hosts' controller lists first).
  ~DiscoverResults();

  // clearChanges on every object of iDL, then on every connection: nothing counts as taken
  // over any more (a killed run does this before it deletes the result set).
  void clearAllChanges();

  KeyedColl<NetworkResource> iDL;       // every resource found: the hosts and every object made
  KeyedColl<NetworkResource> iUDL;      // found resources whose connections are not listed yet
  KeyedColl<NetworkResource> iDevices;  // every device made (all kinds, no hosts)
  KeyedColl<Host> iHost;
  KeyedColl<IntController> iAdapters;
  KeyedColl<PhysicalDisk> iPhysicalDisks;
  std::vector<Bus*> iBuses;
  KeyedColl<LogicalDisk> iLogicalDisks;
  KeyedColl<HostBus> iHostBuses;
  ConnectionRefColl iConnections;
  KeyedColl<UnknownDevice> iUnknowns;
  KeyedColl<SmartDrawer> iSmartDrawers;
  KeyedColl<Blank> iBlanks;  // discovery never fills it; the merge still looks into it
};

}  // namespace kovra
