#pragma once
// NetworkImages: the management set, the root of the model: it owns the networks, hosts and
// drawers of one managed configuration and the counters that name new resources. This is the
// part the network model needs (mode, counters, hosts, networks, drawers, the rule set and how
// hosts reach their agents); the rest of the management set is built on it. Used on the window
// thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/fwd.h"
#include "model/keyed.h"
#include "mset/rescount.h"
#include "platform/notifier.h"

class RuleSet;

namespace kovra {

class AgentOwner;
class LLAccess;

struct Progress;

class NetworkImages : public INotifier {
 public:
  enum Mode : int { planMode = 0, liveMode = 1 };

  // Notifications to the set's observers ("NetworkImages::<name>").
  static const INotificationId topologyEventId;
  static const INotificationId networkChangedId;

  explicit NetworkImages(int mode = planMode);
  NetworkImages(const NetworkImages&) = delete;
  NetworkImages& operator=(const NetworkImages&) = delete;
  ~NetworkImages();

  // The program-wide rule set (not owned); null until the rules file is loaded.
  static const RuleSet* rules() { return iRules; }
  static void setRules(const RuleSet* rules) { iRules = rules; }
  // The cable type names of the rules file, in file order; asserts "iRules != NULL".
  static StringColl cableTypes();
  // The description of a cable type; the rules' IException for a name that is none.
  static std::string cableDescription(const std::string& cableType);

  int mode() const { return iMode; }
  bool isLive() const { return iMode == liveMode; }
  // Every network becomes planned exactly when the mode is not live.
  void setMode(int mode);
  bool isOpened() const { return iOpened; }
  // Opens the set with one empty default network.
  void open();

  ResourceCounters& counters() { return iCounters; }

  // An adapter, physical disk, logical disk or unknown device joins the default network; false
  // when it cannot.
  bool add(NetworkResource* resource);

  // Hosts (owned), keyed by resource id, and their names.
  Host* addHost(const std::string& name);
  Host* host(const std::string& name) const;
  const KeyedColl<Host>& hosts() const { return iHosts; }
  StringColl& hostNames() { return iHostNames; }
  void refreshHostCollection();

  // Networks (owned).
  Network* defaultNetwork() const { return iDefaultNetwork; }
  const std::vector<Network*>& networks() const { return iNetworks; }
  // Takes ownership.
  Network* addNetwork(Network* network);

  // Drawers (owned).
  const std::vector<DumbDrawer*>& dumbDrawers() const { return iDumbDrawers; }
  const std::vector<SmartDrawer*>& smartDrawers() const { return iSmartDrawers; }
  std::vector<Drawer*> allDrawers() const;
  DumbDrawer* addDumbDrawer(DumbDrawer* drawer);
  SmartDrawer* addSmartDrawer(SmartDrawer* drawer);

  // Domains of the set's hosts; an empty or known domain is not added again.
  void addDomain(const std::string& domain);
  const StringColl& domains() const { return iDomains; }

  // The progress funnel. A topology event (kind 16) is logged (type 121) and told to the
  // observers, or, while a discovery runs, only noted as arrived. The other kinds come with the
  // discovery control.
  void progress(Progress* report);
  bool discoverRunning() const { return iDiscoverRunning; }
  void setDiscoverRunning(bool running) { iDiscoverRunning = running; }
  bool eventsArrived() const { return iEventsArrived; }

  // Kill flags of the running discovery, read by the agent client through the hosts.
  bool killRequested() const { return iKillRequested; }
  bool discoveryKilled() const { return iDiscoveryKilled; }

 private:
  static inline const RuleSet* iRules = nullptr;

  int iMode;
  bool iOpened = false;
  bool iKillRequested = false;
  bool iDiscoverRunning = false;
  bool iEventsArrived = false;
  StringColl iDomains;
  bool iDiscoveryKilled = false;
  ResourceCounters iCounters{this};
  KeyedColl<Host> iHosts;
  std::vector<Host*> iOwnedHosts;
  StringColl iHostNames;
  std::vector<Network*> iNetworks;
  Network* iDefaultNetwork = nullptr;
  std::vector<DumbDrawer*> iDumbDrawers;
  std::vector<SmartDrawer*> iSmartDrawers;
};

}  // namespace kovra
