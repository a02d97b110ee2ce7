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

class RuleSet;

namespace kovra {

class AgentOwner;
class LLAccess;

class NetworkImages {
 public:
  enum Mode : int { planMode = 0, liveMode = 1 };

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

  // Kill flags of the running discovery, read by the agent client through the hosts.
  bool killRequested() const { return iKillRequested; }
  bool discoveryKilled() const { return iDiscoveryKilled; }

 private:
  static inline const RuleSet* iRules = nullptr;

  int iMode;
  bool iOpened = false;
  bool iKillRequested = false;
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
