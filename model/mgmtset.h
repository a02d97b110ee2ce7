#pragma once
// ManagementSet: what a model object needs of the management set it belongs to, without knowing
// the set itself (NetworkImages, one layer up, implements it). Every network, host, drawer and
// device holds its set as a ManagementSet: it asks it for the mode, the rule set, the names of
// new resources, look-ups of hosts, networks, drawers and resources, the discovery flags and the
// event services, and tells the set's observers of its changes through it.
//
// Threads: as NetworkImages says; the counters, the discovery flags and isOpened are safe on any
// thread, the rest is for the window thread.

#include <string>
#include <vector>

#include "core/list.h"
#include "model/fwd.h"
#include "model/keyed.h"
#include "platform/notifier.h"

class RuleSet;

namespace kovra {

struct Progress;
class DiscoverResults;
class EventServicesHook;
class ResourceCounters;

class ManagementSet : public INotifier {
 public:
  ~ManagementSet() override = default;

  // Told with the changed object (or none) when networks, their members or states change.
  static const INotificationId networkChangedId;  // "NetworkImages::networkChangedId"

  // --- The rule set (program-wide)

  // The program-wide rule set (not owned); null until the rules file is loaded.
  static const RuleSet* rules() { return iRules; }
  static void setRules(const RuleSet* rules) { iRules = rules; }

  // Rules queries (each asserts "iRules != NULL"; unknown names raise the rules' exception).
  static std::string drawerDescription(const std::string& type);
  static std::string adapterDescription(const std::string& type);
  static std::string cableDescription(const std::string& type);
  static std::string diskDescription(const std::string& type);
  static std::string drawerPortSpeed(const std::string& type);
  static std::string diskPortSpeed(const std::string& type);
  static std::string adapterPortSpeed(const std::string& type);
  static StringColl cableTypes();
  static StringColl cableCategories();
  static StringColl cableTypes(const std::string& category);
  static StringColl supportedDrawerTypes();
  static StringColl supportedDiskTypes();
  static StringColl supportedAdapterTypes();
  // The RDE_SizeInMB values of the disk rule; empty when it lists none.
  static StringColl diskSizes(const std::string& diskType);
  static StringColl supportedCacheSizes(const std::string& adapterType);
  // The first disk size; asserts "atts.numberOfElements() != 0".
  static std::string diskCapacity(const std::string& diskType);
  // The words of the adapter rule's first RDE_SupportedRaid value; empty when it lists none.
  static StringColl supportedRaidTypes(const std::string& adapterType);
  static StringColl supportedDiskUses();

  // --- The set's state

  virtual bool isLive() const = 0;
  virtual bool isOpened() const = 0;
  // Where new resources take their unique names and planned identifiers.
  virtual ResourceCounters& counters() = 0;

  // --- Hosts

  // The first host whose RDE_Name is the name; none fails the assertion "false".
  virtual Host* host(const std::string& name) const = 0;
  virtual const KeyedColl<Host>& hosts() const = 0;
  virtual StringColl& hostNames() = 0;
  // Adds a non-empty domain not held yet. Any thread.
  virtual void addDomain(const std::string& domain) = 0;
  // A host's key changed from `formerId`: the host collection is keyed again.
  virtual void refreshHostCollection(const Host& host, const ResourceId& formerId) = 0;

  // --- Networks, drawers and resources

  virtual Network* defaultNetwork() const = 0;
  // Every network, the default network left out while it is empty.
  virtual std::vector<Network*> networks() const = 0;
  // Whether a network the set holds carries the name, ignoring letter case, so that
  // Network::setName would refuse it for another: the default network counts even while it is
  // empty or out of the list. Asks the set's index.
  virtual bool networkNameInUse(const std::string& name) const = 0;
  // A network other than `except` that the set holds under `name` ignoring letter case, or null:
  // every network the set holds counts, an empty default network included.
  virtual Network* networkNamedIgnoringCase(const std::string& name,
                                            const Network& except) const = 0;
  // A network renamed: filed under its new name, and the collection is keyed by name again when
  // the new name repeats one.
  virtual void refreshNetworkCollection(const Network& renamed) = 0;
  // Rebuilds every network from connectivity (see NetworkImages).
  virtual ManagementSet& resolveStorageNetworks() = 0;
  // Every dumb drawer, then every smart drawer; allDrawers adds the set-aside drawers.
  virtual std::vector<Drawer*> drawers() const = 0;
  virtual std::vector<Drawer*> allDrawers() const = 0;
  // A smart drawer that discovery no longer finds is set aside; restore is the way back.
  virtual void setAsideSmartDrawer(Drawer* drawer) = 0;
  virtual void restoreSmartDrawer(Drawer* drawer) = 0;
  // Files a new resource by its class code (devices into the default network, drawers into
  // their collection).
  virtual bool add(NetworkResource* resource) = 0;
  // The set's own object with the key of the given one; null when the set holds none.
  virtual NetworkResource* find(const NetworkResource* resource) const = 0;

  // --- Discovery and events

  virtual bool killRequested() const = 0;
  virtual bool discoveryKilled() const = 0;
  virtual bool discoverRunning() const = 0;
  // The first queued discovery result set, still owned by the set; null when none is queued.
  virtual DiscoverResults* firstPendingResults() const = 0;
  // The set's progress funnel: logs the report and tells the set's observers.
  virtual void progress(Progress* report) = 0;
  // A host the running discovery left out, and why (the first reason given for a host counts);
  // the end of the discovery names it. Any thread.
  virtual void hostNotReached(const std::string& host, const std::string& why) = 0;
  // A call of the running discovery for the host failed for good although its agent answered;
  // the end of the discovery counts such calls by host. Any thread.
  virtual void discoveryCallFailed(const std::string& host, const std::string& why) = 0;
  // The event services that poll the adapters; null when nothing is polled.
  virtual EventServicesHook* eventServices() const = 0;

 private:
  static inline const RuleSet* iRules = nullptr;
};

}  // namespace kovra
