#pragma once
// DiscoverResults: everything one discovery run found: the hosts it started from and met, the
// model objects it made (adapters, disks, logical disks, buses, host buses, enclosures, unknown
// devices), the connections it made and the work queue of its walk. The hosts belong to the
// management set; every other object belongs to the result set until the merge takes it over,
// which shows in the object's change state (it stays new). The record lives with the model,
// whose objects compare themselves with it; the discovery engine (discover/) fills it and the
// management set merges it.
//
// Threads: the discovery thread fills it; the attribute workers read it and change the objects
// in it; after the hand-over only the window thread touches it. Every change of its collections
// during a run is made under iLock (a recursive mutex: connection building calls back into
// collection changes while it holds it).
//
// The keyed collections hold one element per resource key (technology code, major type and
// identifier bytes; the minor type takes no part) in key order (KeyedSet).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/attribute.h"
#include "model/fwd.h"
#include "model/keyedset.h"
#include "model/netres.h"

namespace kovra {

class DiscoverResults {
 public:
  // Empty collections; for tests that fill the collections themselves.
  DiscoverResults() = default;
  // The result set of a run over these hosts (the management set's hosts; not owned): each host
  // with a host resource identifier, asked from its agent when it has none yet, is entered in
  // iDL, iUDL and iHost under it. A host whose agent cannot give one is logged and left out; a
  // host whose key is taken already is to get an identifier made from its name and is left out.
  // Identifiers a host does not hold yet wait in iHostIds.
  DiscoverResults(const HostRefColl& hosts, ManagementSet& netImage);
  DiscoverResults(const DiscoverResults&) = delete;
  DiscoverResults& operator=(const DiscoverResults&) = delete;
  // Deletes the connections and objects that the merge did not take over (no longer new): every
  // such connection, then every such enclosure, then every other object of iDL but the hosts
  // (an adapter leaves its hosts' controller lists first), then the hosts of iMadeHosts.
  // Raises nothing.
  ~DiscoverResults();
  // What the destructor deletes, deleted now, `progress` told how many of how many objects are
  // gone every few thousand; the destructor then has nothing left to delete. With
  // `leavePhysicalDisks`, the run's physical disks only leave their slots and the lists: the
  // destructor deletes them (on a large site they hold most of the run's memory, and nothing of
  // the set can reach them any more, so any thread may). Raises nothing.
  void deleteOwned(const std::function<void(std::size_t done, std::size_t total)>& progress,
                   bool leavePhysicalDisks = false);

  // clearChanges on every object of iDL but the hosts, then on every connection: nothing counts
  // as taken over any more (a killed run does this before it deletes the result set).
  void clearAllChanges();

  // The model object of the resource whose primary-connection list reported the cables of an
  // unknown device (for a loop's list: its Bus), or null. Lives only during the run.
  NetworkResource* reportingDevice(const UnknownDevice* device) const;
  void setReportingDevice(const UnknownDevice* device, NetworkResource* reporter);
  // Forgets everything recorded about a device that is about to be destroyed.
  void forget(const NetworkResource* device);
  // The same for a device that none of the collections holds any more: only what reports it,
  // or what it reported (forget searches every collection for an object no longer under its key).
  void forgetReports(const NetworkResource* device);

  // The key under which the run holds the resource: for a host of the set, the identifier the
  // run gave it (its agent's host resource, which the host takes at the merge), else the
  // resource's own identifier. The reference lives as long as the result set and the resource.
  const ResourceId& keyOf(const NetworkResource& resource) const;

  // A host that a host label named joins the set at the merge; made: the run made it (owned here
  // until then). Under iLock.
  void nameHost(Host* host, bool made);
  // Values the base pass gathered for a host, stored into it at the merge. Under iLock.
  void keepHostValues(Host* host, std::vector<std::unique_ptr<Attribute>> values);
  // The domain of a host a host label led to joins the set's domains at the merge (a non-empty
  // one not kept yet). Under iLock.
  void keepDomain(const std::string& domain);

  KeyedSet<NetworkResource> iDL;       // every resource found: the hosts and every object made
  KeyedSet<NetworkResource> iUDL;      // found resources whose connections are not listed yet
  KeyedSet<NetworkResource> iDevices;  // every device made (all kinds, no hosts)
  KeyedSet<Host> iHost;
  KeyedSet<IntController> iAdapters;
  KeyedSet<PhysicalDisk> iPhysicalDisks;
  std::vector<Bus*> iBuses;
  KeyedSet<LogicalDisk> iLogicalDisks;
  KeyedSet<HostBus> iHostBuses;
  ConnectionRefColl iConnections;
  KeyedSet<UnknownDevice> iUnknowns;
  KeyedSet<SmartDrawer> iSmartDrawers;
  KeyedSet<Blank> iBlanks;  // discovery never fills it; the merge still looks into it
  // The hosts host labels named, in the order named (each once), for the set to adopt.
  std::vector<Host*> iNamedHosts;
  std::vector<Host*> iMadeHosts;  // owned: the named hosts the run made, until the merge adopts
  // Owned: the run's physical disks that deleteOwned left, out of their slots.
  std::vector<PhysicalDisk*> iDisksLeft;
  // What the base pass gathered for each host, in the order gathered.
  std::vector<std::pair<Host*, std::vector<std::unique_ptr<Attribute>>>> iHostValues;
  // The domains of the hosts host labels led to, in the order met, for the set's domains.
  StringColl iDomains;
  // The hosts of the set this run keys by an identifier other than their own, with that
  // identifier, in the order entered; filled while the result set is made, read-only after.
  // The hosts take them at the merge: the window reads the set's hosts while the run goes.
  std::vector<std::pair<Host*, ResourceId>> iHostIds;

  // Serialises every change of the collections above while a run builds the set.
  std::recursive_mutex iLock;

 private:
  void enterHost(Host& host);

  std::map<const UnknownDevice*, NetworkResource*> iReportingDevices;
};

}  // namespace kovra
