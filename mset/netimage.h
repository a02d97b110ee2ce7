#pragma once
// NetworkImages: the management set, the root of the model of one managed configuration. It owns
// the networks, hosts and drawers (dumb, smart and set-aside), the block list of excluded
// adapters and the event services, and hands out the names and planned identifiers of new
// resources. One set is open at a time; a second, temporary one (merge source) exists only while
// another set's file is read to be merged in.
//
// Threads: everything runs on the window thread except what discovery and the event poller
// reach: the counters and the discovery flags, which are atomic. Observers of the set are told
// synchronously on the thread that made the change.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent/callgroup.h"
#include "core/list.h"
#include "model/evhook.h"
#include "model/fwd.h"
#include "model/keyed.h"
#include "model/mgmtset.h"
#include "model/network/netid.h"
#include "model/rescount.h"
#include "mset/block.h"
#include "mset/discengine.h"
#include "mset/disclist.h"
#include "mset/netlist.h"
#include "platform/notifier.h"

class InFile;
class OutFile;
class RuleSet;

namespace kovra {

struct Progress;
class DiscoverResults;
class MergeSteps;
class NetworkID;

class NetworkImages final : public ManagementSet {
  friend class MergeSteps;  // sets merging() for the merge it counts

 public:
  enum Mode : int { planMode = 0, liveMode = 1 };

  // The name of the network that takes every resource added without a network of its own.
  static constexpr const char* kDefaultNetworkName = "<Default>";

  static const INotificationId topologyEventId;  // "NetworkImages::topologyEventId"
  // A host stopped answering while no discovery runs: logged, and its loops drawn out of step.
  // No agent reported a change, so it calls for no automatic rediscovery.
  static const INotificationId hostLostId;  // "NetworkImages::hostLostId"

  // What a set is for. The open set is the program's one; a merge source holds a merged file's
  // objects until they are handed over; a set read aside holds a file being opened until the open
  // set, closed once the file was read whole, takes it over (takeOver).
  enum Role : int { openSet = 0, mergeSource = 1, readAside = 2 };

  // A closed set. The rules object (not owned) becomes the one of every set (the static member);
  // mergeSource is the set's Role: only the open set is closed by its destructor (closing clears
  // the program's event log), the others just delete what they still hold.
  NetworkImages(const RuleSet* rules, int mode, const std::string& name, int mergeSource);
  // A closed set with the rules already loaded, no name, not a merge source.
  explicit NetworkImages(int mode = planMode);
  NetworkImages(const NetworkImages&) = delete;
  NetworkImages& operator=(const NetworkImages&) = delete;
  // Closes an open set that is not a merge source, then deletes what the set still owns (a merge
  // source keeps nothing that it has handed over).
  ~NetworkImages() override;

  // --- The set itself

  // The set a model object belongs to: the model knows it only as its ManagementSet, and every
  // ManagementSet is a NetworkImages.
  static NetworkImages& of(ManagementSet& set) { return static_cast<NetworkImages&>(set); }

  int mode() const { return iMode; }
  bool isLive() const override { return iMode == liveMode; }
  // Every network becomes planned exactly when the mode is not live.
  NetworkImages& setMode(int mode);
  bool isOpened() const override { return iOpened; }
  // A new, empty, open set: the default network "<Default>", the event services started, the
  // name counters back to 0; observers hear networkChangedId once. Asserts "!iOpened".
  NetworkImages& open();
  // Ends a running discovery (its agent calls in flight cut off, not waited out) and stops the
  // event services (the same with their rounds' calls) first, then deletes every network, host
  // and drawer, empties the block list, the set-aside drawers and the monitor lists; observers
  // hear networkChangedId. Asserts "true == iOpened".
  // `progress` is told how many of the networks and hosts are gone, every few, and at the end.
  using WorkProgress = std::function<void(std::size_t done, std::size_t total)>;
  NetworkImages& close(const WorkProgress& progress = {});

  const std::string& name() const { return iName; }
  void setName(const std::string& name) { iName = name; }
  const std::string& description() const { return iDescription; }
  void setDescription(const std::string& text) { iDescription = text; }
  int autoMonitor() const { return iAutoMonitor; }
  void setAutoMonitor(int value) { iAutoMonitor = value; }
  const std::string& lastSaveTime() const { return iLastSaveTime; }
  const std::string& refId() const { return iRefId; }
  bool isMergeSource() const { return iMergeSource == mergeSource; }

  // Loading for a merge: the set whose counters the loaded objects take their names from.
  bool useTargetCounters() const { return iUseTargetCounters != 0; }
  NetworkImages* mergeTarget() const { return iMergeTarget; }
  void setMergeTarget(NetworkImages* target) {
    iMergeTarget = target;
    iUseTargetCounters = target ? 1 : 0;
  }
  const std::string& fileLoadVersion() const { return iFileLoadVersion; }
  void setFileLoadVersion(const std::string& version) { iFileLoadVersion = version; }
  // Told, as a file's networks are read, how many of how many are read, after each; the last
  // report has done equal to total, unless the read fails. The reading thread; the sink must not
  // touch the set.
  void setLoadProgress(std::function<void(std::size_t done, std::size_t total)> sink) {
    iLoadProgress = std::move(sink);
  }
  // Told, as discovery results are merged, how many of how many steps are done (a rediscovery of
  // a large site takes seconds); the last report, however the merge ends, has done equal to
  // total. The window's thread, part way through the merge: the sink must neither touch the set
  // nor show anything that reads it. merging() is true meanwhile.
  void setMergeProgress(std::function<void(std::size_t done, std::size_t total)> sink) {
    iMergeProgress = std::move(sink);
  }
  bool merging() const { return iMerging; }

  // The event services; the set owns them. Without any, nothing is polled.
  void setEventServices(std::unique_ptr<EventServicesHook> services);
  EventServicesHook* eventServices() const override { return iEventServices.get(); }

  // --- Counters and names of new resources

  ResourceCounters& counters() override { return iCounters; }
  // The next name for the resource by its class code; other classes get text 12549 and advance
  // nothing.
  std::string uniqueName(const NetworkResource& resource);

  // --- Polling (the rules queries are the ManagementSet's)

  static StringColl pollingTimeChoices();
  // Seconds between polls; 2000 means polling is off (always so in plan mode).
  int pollingInterval() const;
  const std::string& pollingTime() const { return iPollingTime; }
  void setPollingTime(const std::string& choice) { iPollingTime = choice; }

  // --- Hosts, domains and blocked adapters

  // The local machine's domain, as the agent layer finds it.
  static std::string localDomainName();
  // The domains are added on whichever thread finds a host again (discovery, the event poller)
  // while windows read them: every use takes iDomainsLock.
  StringColl domains() const;
  void setDomains(const StringColl& domains);
  // Adds a non-empty domain not held yet.
  void addDomain(const std::string& domain) override;
  bool singleDomain() const;
  // The one domain; empty with two or more; the local domain with none.
  std::string defaultDomain() const;
  // Position (from 1) of the first ".", 0 without one.
  static std::size_t isQualified(const std::string& name);
  // The name a typed host name stands for: unchanged in plan mode; checked with its agent (a
  // qualified name), qualified with the single domain, or left to the user (several domains).
  std::string validateHost(std::string& name) const;
  std::string qualifyHost(const std::string& name) const;
  // Checks a fully qualified name with its agent; the agent layer's IAccessError on failure.
  std::string validateHostFQDN(std::string name) const;
  // validateHost as a job that holds all it needs (the set's domains and host names, copied now,
  // on the window's thread): it may run on any thread, even after the set is gone, and answers
  // or raises what validateHost would.
  std::function<std::string()> hostCheck(const std::string& name) const;
  // A new host of that name; null, and nothing changed, when the name or the host's key is held
  // already. Asserts "true == iOpened".
  Host* addHost(const std::string& name);
  // The first host whose RDE_Name is the name; none fails the assertion "false".
  Host* host(const std::string& name) const override;
  const KeyedColl<Host>& hosts() const override { return iHosts; }
  StringColl& hostNames() override { return iHostNames; }
  bool isDomainUnused(const std::string& domain) const;
  // The sync flag of every host and network (with all its members).
  void setSyncAll(bool inSync);
  // Every adapter of the named host is blocked (also with none); false when there is no such
  // host.
  bool isOrphan(const std::string& hostName) const;
  StringColl orphans() const;
  // Removes and deletes the named host; in live mode only an orphan (IInvalidRequest "Host is not
  // an orphan"). Nothing changes when a check fails.
  bool removeHost(const std::string& hostName);
  void removeHosts(const StringColl& hostNames);
  BlockList& blockList();
  void clearBlockList();
  bool isBlocked(const PhysicalDevice& adapter) const;
  bool isBlocked(const std::string& hostName) const;
  bool blockedHosts() const;
  // Puts every host in again under its current key; a host whose key clashes takes its name as
  // key and stops talking to its agent.
  void refreshHostCollection(const Host& host, const ResourceId& formerId) override;

  // --- Networks

  Network* defaultNetwork() const override { return iDefaultNetwork; }
  // The network of that name (exact); INotContainsKeyException for an unknown name.
  Network* network(const std::string& name) const;
  // Every network, the default network left out while it is empty.
  std::vector<Network*> networks() const override;
  // Every network, the default network always included.
  const std::vector<Network*>& allNetworks() const { return iNetworks.elements(); }
  StringColl networksAsString() const;
  // A network renamed: the collection is keyed by name again when the new name repeats one.
  Network* networkNamedIgnoringCase(const std::string& name, const Network& except) const override;
  bool networkNameInUse(const std::string& name) const override;
  void refreshNetworkCollection(const Network& renamed) override;
  // Removes the network (live: only a missing one, whose adapters go into the block list); a
  // removed default network is replaced by a new, empty one. The names of the orphan hosts.
  StringColl removeNetwork(const std::string& name);
  // A merge source gives up a network whose devices the open set holds already: the network
  // goes with what is left in it (logical disks, buses), present or missing, in either mode; a
  // dropped default network is replaced by a new, empty one. Only a merge source drops one.
  void dropNetwork(const std::string& name);
  // The logical disk of that name in the first network that has one; IInvalidRequest "Logical
  // Disk with the given name not found" otherwise.
  LogicalDisk* logicalDisk(const std::string& name) const;
  bool doesDeviceExist(PhysicalDevice* device) const;
  // The object of the first queued discovery with the resource's key, for physical and logical
  // disks, smart drawers and blanks; null otherwise or when nothing is queued.
  NetworkResource* findInDiscoverResults(const NetworkResource& resource) const;
  // Takes a network of another set (a merge source) into this one; a taken name is replaced
  // ("<New Default>", "<New Default 1>" ... for a default network, else the next generated name)
  // until the network is added.
  void mergeNetwork(Network* network);
  // Takes a host of another set into this one: plan mode gives it a new planned identifier and
  // unique name (and a spare name when its name is taken); live mode hands a host of the same key
  // its adapters, or adds it ("<Conflicting name>" when its name is taken).
  void mergeHost(Host* host);

  // --- Networks and buses after a change

  // Rebuilds every network from connectivity: all are emptied into the default network, (plan
  // mode) the buses are formed again from the connections, the default network is split by
  // shared adapters, and the rebuilt networks take back their recorded names, descriptions and
  // objects. Networks that do not come back are deleted.
  NetworkImages& resolveStorageNetworks() override;
  // Plan mode: the default network's buses, formed again from its connections.
  NetworkImages& createLoopBuses();
  // Splits the default network into one network per group of buses that share adapters and
  // places the logical disks. With provisional names the new networks take names of their own
  // that use no number of the counters (namePlacedNetworks ends them).
  NetworkImages& resolveIntoNetworks(bool provisionalNames = false);
  // The identities of the networks that have adapters, taken before a rebuild.
  NetworkIDCollection recordNetworkIds() const;
  NetworkImages& resolveNetworkNames(const NetworkIDCollection& records);
  // Every network whose name no record carries takes the next generated name.
  void fixupNetworkNames(const NetworkIDCollection& records);
  // Rolls every network's state up; observers hear networkChangedId once when a state text
  // differs from the recorded one.
  void rollUpNetworkStates(const NetworkIDCollection& records);
  // Drops missing logical disks and rolls the states up; networkChangedId when a state changed.
  void refreshNetworkStates();
  bool hasMissing() const;
  // After opening or merging a set: logical disks and gathered attributes go, adapters' port
  // numbers are taken as valid.
  void clearDiscoveredState();
  // Places what discovery no longer finds: each group connected by missing connections joins
  // the network it touches (networks it joins become one) or a network of its own; then the
  // default network's logical disks go to their adapters' networks.
  void processMissing();
  static bool containsConnection(const ConnectionRefColl& connections,
                                 const Connection* connection);
  void clearMarks();

  // The networks chosen for monitoring and their names (filled when a file is read).
  const std::vector<Network*>& monitorList() const { return iMonitorList; }
  const StringColl& monitorNames() const { return iMonitorNames; }

  // --- Drawers

  // Every dumb drawer, then every smart drawer (set-aside drawers not included).
  std::vector<Drawer*> drawers() const override;
  // drawers() and the set-aside drawers.
  std::vector<Drawer*> allDrawers() const override;
  const KeyedColl<Drawer>& dumbDrawers() const { return iDumbDrawers; }
  const KeyedColl<Drawer>& smartDrawers() const { return iSmartDrawers; }
  const KeyedColl<Drawer>& setAsideDrawers() const { return iSetAsideDrawers; }
  // Each takes the drawer over (a drawer of another set leaves that set) and returns it.
  Drawer* addDumbDrawer(Drawer* drawer);
  Drawer* addSmartDrawer(Drawer* drawer);
  // Empties the drawer's slots, takes it out of its collection and deletes it; false, and
  // nothing changes, when the set does not hold this drawer under its key.
  bool removeDrawer(Drawer* drawer);
  // A smart drawer that discovery no longer finds leaves the smart drawers for the set-aside
  // ones; restore is the way back.
  void setAsideSmartDrawer(Drawer* drawer) override;
  void restoreSmartDrawer(Drawer* drawer) override;

  // --- Resources

  // Files a new resource by its class code: devices into the default network, drawers into their
  // collection; other classes fail the assertion "false". Asserts "true == iOpened".
  bool add(NetworkResource* resource) override;
  // Removes and deletes a resource by its class code (a physical disk takes the missing logical
  // disks it leaves empty along). Asserts "true == iOpened".
  bool remove(NetworkResource* resource);
  // The set's own object with the key of the given one (a model object of a discovery, say): a
  // smart drawer from the set's smart drawers, any other kind from the present members of the
  // first network that holds one; null when the set holds none.
  NetworkResource* find(const NetworkResource* resource) const override;

  // --- Device groups

  // The devices of the list that sit in a planned drawer and cannot stay where they are.
  PhysicalDeviceRefColl unreachableDumbDrawerDevices(const PhysicalDeviceRefColl& devices) const;
  // The devices of planned drawers that new or missing connections disturb, each once; a
  // connection that disturbs none recomputes its kind while none was found.
  PhysicalDeviceRefColl dumbDrawerDevicesOnConnections(const ConnectionRefColl& connections) const;
  // Switches the identify lamps through each device's discovery host; a group is switched on
  // whole or switched off again. Agent failures are not passed on.
  void setIdentify(const PhysicalDeviceRefColl& devices, bool on);
  // Whether every device's standard diagnostics answer "0x0" (false for no device).
  bool allDiagnosticsClear(const PhysicalDeviceRefColl& devices);

  // --- The management-set file

  // Numbers the set and all its objects from a reset save counter, then writes the stanza and
  // every object's blocks. A write failure passes on (the save is then not put in place).
  // Asserts "true == iOpened". `progress` is told how many of the hosts and networks are written,
  // every few, and at the end (unless the write fails); it must not touch the set.
  void saveToFile(OutFile& file, const WorkProgress& progress = {});
  void assignRefIds(const std::string& refId);
  // Writes the set's stanza and the blocks of its drawers, hosts and networks; changes nothing
  // of the set but the last save time. Asserts "true == iOpened".
  void saveYourself(OutFile& file, const WorkProgress& progress = {});
  // Reads the set's stanza and every object after it into a closed set (asserts "!iOpened"),
  // which is open afterwards. The file's load version is set first (setFileLoadVersion). A
  // file that does not hold the blocks its lists name raises IAccessError naming the file and
  // the line; the set then stays open with what was read.
  NetworkImages& open(InFile& file, int stanzaCount);
  // A closed set takes over everything a set read aside has read (its networks, hosts and drawers,
  // which now belong to this set, and the values of its stanza); the domains it read join the
  // ones held. The set read aside is closed and empty afterwards. Observers hear networkChangedId.
  // Asserts "!iOpened" and that the other is an open set read aside.
  NetworkImages& takeOver(NetworkImages& read);
  // The adapter of any network with that Ref_Id, or null.
  Controller* findControllerByRefId(const std::string& refId) const;

  // --- Reports

  // The set's sections of a report: the hosts; with "Topology" the enclosures, slots, every
  // network's adapters, disks and cables and the hosts' adapters; with "Host" every host's
  // adapters, disks and logical disks and the logical disks' members. Failures of a row writer
  // and of the file pass on.
  void writeReport(OutFile& report, const std::string& reportType);

  // --- Discovery flags, read by the agent client through the hosts

  bool killRequested() const override { return iKillRequested != 0; }
  bool discoveryKilled() const override { return iDiscoverKilled != 0; }
  bool discoverRunning() const override { return iDiscoverRunning != 0; }
  void setDiscoverRunning(bool running) { iDiscoverRunning = running ? 1 : 0; }
  bool eventsArrived() const { return iEventsArrived != 0; }
  int gatherFullAttrs() const { return iGatherFullAttrs; }
  int lastGatheredFullAttrs() const { return iLastGatheredFullAttrs; }
  // Called by discovery once per classified resource; nothing to do.
  void trace() const {}

  // --- Discovery control and the progress funnel (netdisc.cpp)

  static const INotificationId discoverStartedId;
  static const INotificationId discoverProgressId;
  static const INotificationId discoverCompleteId;
  static const INotificationId discoverErrorId;
  static const INotificationId discoverKilledId;
  static const INotificationId discoverCompleteWithEventsId;  // declared; never sent
  static const INotificationId logicalDiskEventId;
  static const INotificationId errorLogEventId;
  static const INotificationId processingStartedId;
  static const INotificationId processingCompleteId;
  static const INotificationId processingCompleteWithEventsId;
  static const INotificationId versionMismatchId;

  using DiscoverId = std::thread::id;
  // Starts a discovery of every host of the set on a thread of its own. Refused at once (the
  // empty DiscoverId, nothing changes) while a discovery runs: from discover until the merge
  // clears discoverRunning, and while the previous run's thread has more to do than report its
  // ending (which it waits for; no network call). Asserts "true == iOpened". The host list and the
  // first flag of the longer form are not used.
  DiscoverId discover(bool gatherFullAttrs, bool pollEventsFirst);
  DiscoverId discover(const StringColl& hostNames, bool flag, bool gatherFullAttrs,
                      bool pollEventsFirst);
  // Asks the running discovery to stop; always 0. Asserts "true == iOpened".
  int killDiscover(DiscoverId id = DiscoverId());
  // Waits until the discovery thread has ended (at once when none runs). Window thread.
  void waitForDiscovery();
  // Queues a finished result set for the merge; the set owns it from now on.
  void add(DiscoverResults* results);
  std::size_t pendingResultCount() const;
  // The first queued result set, still owned by the set; null when none is queued.
  DiscoverResults* firstPendingResults() const override;
  // The funnel: every report of discovery, of the merge and of the event poller; logs, sets the
  // status text and the flags, and notifies the observers on the reporting thread. Asserts
  // "true == iOpened".
  void progress(Progress* report) override;
  std::string statusText() const;
  bool versionMismatch() const { return iVersionMismatch != 0; }
  // A host the running discovery left out because its agent could not be asked, and why (a host
  // left out already keeps its first reason); the end of processing names them in the status
  // text and the event log. Any thread.
  void hostNotReached(const std::string& host, const std::string& why) override;
  // The hosts the last discovery left out so, each with why, in the order met; empty when every
  // host's agent answered.
  std::vector<std::pair<std::string, std::string>> hostsNotReached() const;
  // A call of the running discovery that failed for good though the host's agent answered (a
  // listing or an attribute read); the end of processing counts them by host, in the status text
  // and the event log. Any thread.
  void discoveryCallFailed(const std::string& host, const std::string& why) override;
  struct FailedCalls {
    std::string host;
    std::size_t count = 0;
    std::string why;  // the first failure's
  };
  // The calls of the last discovery that failed so, by host in the order met; the hosts left out
  // are not among them (what was not asked of them is said by their reason).
  std::vector<FailedCalls> failedCalls() const;
  // Why the last discovery's results could not be merged into the set; empty when they were (or
  // none were queued).
  std::string mergeFailure() const;
  // Whether the last discovery left no host out, no call of it failed for good and its results
  // were merged: only then is its result whole.
  bool discoveryWhole() const;
  bool pollEventsFirst() const { return iPollEventsFirst != 0; }
  void setEventsArrived(bool arrived) { iEventsArrived = arrived ? 1 : 0; }
  // The maker of every set's discovery engine (program-wide; installed once, before any set
  // discovers, by the layer that implements the engine).
  static void setEngineMaker(DiscoveryEngineMaker maker);
  // The set's discovery engine, made at the first call. Asserts that a maker is installed.
  DiscoveryEngine& discoveryEngine();

  // What discovery needs of the set, from its threads.
  // The forced polling pass before a discovery: starts one and waits until it has ended or
  // stop() answers true.
  void pollEventsOnce(const std::function<bool()>& stop);
  void registerAdapter(Controller& adapter);
  void deregisterAdapter(Controller& adapter);
  // A copy of the hosts, in collection order.
  HostRefColl hostList() const;
  bool ownsHost(const Host* host) const;
  // A host met by discovery joins the set (nothing when it is a member already); its name joins
  // the host names when absent. Window thread: the merge adopts what a run met.
  void adoptHost(Host* host);
  // The start of a merge: the set's hosts take the identifiers the run gave them (their
  // agents' host resources), the domains the run met join the set's, the hosts the run's host
  // labels named join the set (one whose key is held already is kept aside, as a merged file's
  // is), then each host of the set takes the values the run gathered for it and the type they
  // give.
  void takeDiscoveredHosts(DiscoverResults& results);
  // The host list and the host names become exactly these again (a failed merge); answers the
  // hosts taken off the list.
  std::vector<Host*> putBackHosts(const std::vector<Host*>& hosts, const StringColl& names);

  // --- Processing discovery results (netmerge.cpp; window thread)

  // Merges the first queued result set into the model, or only closes the discovery when none
  // is queued; answers a copy of what is new. The closing steps always run: a merge that fails
  // drops its result set, and the running flag is cleared either way.
  DiscoverLists processDiscoverResults();
  // The path for a set that holds nothing but an empty default network.
  DiscoverLists processFirstDiscovery();
  // Acknowledges every change mark: networks, then hosts and smart drawers.
  void clearChanges();
  const DiscoverLists& discoverLists() const { return iDiscoverLists; }
  // Takes every object of the result set that is marked new into the model and the new lists
  // (relies on find for the set's own objects).
  void migrateNew(DiscoverResults& results);

 private:
  // The names of the set's hosts that have one, for the check of a new name.
  StringColl namesOfHosts() const;
  // validateHostFQDN's agent conversation, through agent access objects of its own.
  static std::string checkHostFQDN(const std::string& name, const StringColl& hostNames);
  bool addToNetworks(Network* network);
  // Whether the renamed network's name is now held by two networks of the collection.
  bool renameRepeatsName(const Network& renamed) const;
  // A network other than `except` (none when null) held under the name ignoring letter case,
  // the default network included while it is out of the list.
  Network* heldIgnoringCase(const std::string& name, const Network* except) const;
  bool removeFromNetworks(const std::string& name);
  Network* findNetwork(const std::string& name) const;
  Network* makeDefaultNetwork();
  void startEventServices();
  void deleteContents(const WorkProgress& progress = {});
  // An object handed over from another set (a merge source) leaves that set's collections.
  void releaseFromSource(Drawer* drawer);
  void releaseFromSource(Network* network);
  void releaseFromSource(Host* host);
  void redirectHost(Host& from, Host& to);
  void dropEmptiedNetworks(const std::vector<Network*>& emptied);
  void keepInSet(Network* network);
  class WorkingList;
  // Forms the loops again; a loop of exactly the connections of a former bus takes it back.
  NetworkImages& createLoopBuses(std::vector<std::unique_ptr<Bus>> former);
  void migrateConnection(Connection* connection, std::vector<Connection*>& loop,
                         WorkingList& connections);
  void buildBus(Connection* start, WorkingList& connections);
  bool walkForward(PhysicalDevice* start, Connection* first, PhysicalDevice* at, Connection* next,
                   std::vector<Connection*>& loop, WorkingList& connections);
  void walkBackward(Connection* start, PhysicalDevice* left, std::vector<Connection*>& loop,
                    WorkingList& connections);
  void namePlacedNetworks();
  // What a first discovery found that joins the default network only once the adapters'
  // networks have taken theirs, each kind in the order found: a site's devices would otherwise
  // all be listed there only to leave again at once.
  struct Arrivals {
    std::vector<IntController*> adapters;
    std::vector<PhysicalDisk*> disks;
    std::vector<UnknownDevice*> unknowns;
    std::vector<Blank*> blanks;
    std::vector<Connection*> connections;
  };
  // migrateNew with the default network's adapters, physical disks, unknown devices, blanks and
  // cables held back in `heldBack` (null: they join at once).
  void migrateNew(DiscoverResults& results, Arrivals* heldBack);
  // resolveIntoNetworks, the default network's buses holding the arrivals (null: the default
  // network holds their members), which join it after the split where no network took them.
  NetworkImages& resolveIntoNetworks(bool provisionalNames, const Arrivals* arrivals);
  void joinDefaultNetwork(const Arrivals& arrivals);
  void placeLogicalDisks();
  void placeMissingGroup();
  void placeGroup(const std::vector<PhysicalDevice*>& devices, const ConnectionRefColl& connections,
                  const std::vector<Network*>& touched);
  void moveDevice(PhysicalDevice* device, Network& target);
  void placeWithController(LogicalDisk* disk, const char* failure);
  void releaseSlotsOf(const Network& network);
  void loadDrawers(InFile& file, List<std::string>& refs, bool smart,
                   List<RefMap<Drawer*>>& drawerMap, List<RefMap<Resiliency*>>& resiliencyMap,
                   List<RefMap<Alias*>>& aliasMap);
  void loadHosts(InFile& file, List<std::string>& refs, List<RefMap<Host*>>& hostMap);
  std::vector<Network*> loadNetworks(InFile& file, List<std::string>& refs,
                                     List<RefMap<Host*>>& hostMap, List<RefMap<Drawer*>>& drawerMap,
                                     List<RefMap<Resiliency*>>& resiliencyMap,
                                     List<RefMap<Alias*>>& aliasMap);
  void load(InFile& file);
  // Members and adapters of logical disks may lie in any network: resolved once all are read.
  // The hosts' adapters likewise: each reference must name an adapter of some network.
  void linkAcrossNetworks(const InFile& file, List<RefMap<Host*>>& hostMap);
  void repairDrawerCounter();
  void restoreCounters(const std::vector<std::uint32_t>& values);
  void writeTopologySections(OutFile& report, const std::string& reportType);
  void writeHostSections(OutFile& report, const std::string& reportType);

  Network* iDefaultNetwork = nullptr;
  NetworkList iNetworks;   // keyed by name, exact; owned
  KeyedColl<Host> iHosts;  // owned
  StringColl iHostNames;
  std::vector<Network*> iMonitorList;
  StringColl iMonitorNames;
  int iMode = planMode;
  BlockList iBlockList;
  std::string iName;
  std::string iDescription;
  int iAutoMonitor = 0;
  std::string iPollingTime;
  std::string iRefId;
  ResourceCounters iCounters{this};
  std::atomic<bool> iOpened{false};  // read by the agent calls of every thread
  std::string iLastSaveTime;
  std::unique_ptr<EventServicesHook> iEventServices;
  int iMergeSource = 0;
  // The stanza count of the file being read (0: not known); every block's Ref_Id lies below it.
  int iLoadStanzaCount = 0;
  std::function<void(std::size_t, std::size_t)> iLoadProgress;
  std::function<void(std::size_t, std::size_t)> iMergeProgress;
  bool iMerging = false;
  std::atomic<int> iDiscoverRunning{0};
  std::atomic<int> iEventsArrived{0};
  std::string iStatusText;
  std::atomic<int> iDiscoverKilled{0};
  mutable std::mutex iDomainsLock;
  StringColl iDomains;                 // under iDomainsLock
  KeyedColl<Drawer> iDumbDrawers;      // owned
  KeyedColl<Drawer> iSmartDrawers;     // owned
  KeyedColl<Drawer> iSetAsideDrawers;  // owned; smart drawers that discovery no longer finds
  std::atomic<int> iKillRequested{0};
  // The discovery's agent calls (its threads' all): cancelled when the set ends the discovery to
  // close, reopened when the next one starts.
  AgentCallGroup iDiscoveryCalls;
  std::atomic<int> iVersionMismatch{0};
  std::atomic<int> iGatherFullAttrs{1};
  std::atomic<int> iLastGatheredFullAttrs{1};
  std::atomic<int> iPollEventsFirst{0};
  std::string iFileLoadVersion;
  int iUseTargetCounters = 0;
  NetworkImages* iMergeTarget = nullptr;

  // Processing discovery results (netmerge.cpp).
  bool defaultNetworkEmpty(bool countBlanks) const;
  void mergeResults(DiscoverResults& results, MergeSteps& steps);
  void firstDiscovery(DiscoverResults& results, MergeSteps& steps);
  void closeDiscovery(bool resultTaken);
  // The merge of the queued results failed so: traced, kept for the discovery's end, and the
  // results dropped.
  void mergeFailed(const char* where, const std::exception& failure, DiscoverResults* results);
  // The hosts' and smart drawers' part of clearChanges.
  void clearHostAndDrawerChanges();
  // Takes the first result set out of the queue and deletes it. With `progress`, which is told how
  // far, the run's objects are deleted here but for its physical disks, which leave their slots
  // only: they and the set's own lists are deleted on another thread once the merge is over
  // (freeDroppedResults).
  void dropFirstPending(const WorkProgress& progress = {});
  // The result sets the merge dropped, deleted on another thread, after what was queued there.
  void freeDroppedResults();
  // Takes that very result set out of the queue and deletes it; nothing when it has left already.
  void dropPending(DiscoverResults* results);
  void prepareDiscoveredDrawers(DiscoverResults& results);
  void dropUnusedBuses(DiscoverResults& results);
  // An unknown device the results hold under the identifier bytes of an adapter whose host is
  // recorded missing is that adapter as a neighbour on its loop reports it: it and its cables to
  // devices the set knows count as confirmed, and go with the results.
  void confirmLostAdapters(DiscoverResults& results);
  void compareWithDiscovery(DiscoverResults& results, MergeSteps& steps);
  // A new cable that the comparison could not place on the set's device at one of its ends
  // (the port holds a cable of the set's own) still ends at the discovered twin, which goes with
  // the results: it is not taken, and a new device at its other end comes without it.
  void dropUnplacedCables(DiscoverResults& results);
  bool allConnectionsConfirmed() const;
  void rebuildBuses(DiscoverResults& results);
  void dropReappearedLogicalDisks();
  DiscoverLists iDiscoverLists;

  // Discovery control (netdisc.cpp).
  void endDiscovery();
  void deletePendingResults();
  std::unique_ptr<DiscoveryEngine> iDiscoveryEngine;
  std::thread iDiscoverThread;
  std::atomic<bool> iDiscoverThreadBusy{false};  // until the run's thread has nothing left to do
  mutable std::mutex iPendingLock;
  std::deque<DiscoverResults*> iPendingResults;  // owned
  // Owned: what dropFirstPending left of result sets, until freeDroppedResults. The window's
  // thread only.
  std::vector<DiscoverResults*> iDroppedResults;
  mutable std::mutex iStatusLock;                // iStatusText is written by discovery threads
  std::vector<std::pair<std::string, std::string>> iHostsNotReached;  // under iStatusLock
  std::vector<FailedCalls> iFailedCalls;                              // under iStatusLock
  std::string iMergeFailure;                                          // under iStatusLock

  // Objects a file held twice: kept (owned) until the set closes, since what was read may
  // refer to them.
  std::vector<Drawer*> iRefusedDrawers;
  std::vector<Host*> iRefusedHosts;
  std::vector<Network*> iRefusedNetworks;
};

}  // namespace kovra
