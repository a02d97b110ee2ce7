#pragma once
// DiscoverController: the discovery engine of one management set (which owns it). One run,
// DiscoverController::discover, walks every host's agent resources through their primary
// connections, turns each into a model object of a DiscoverResults, builds the cables, resolves
// the devices an agent could not identify, gathers attributes on per-host worker threads and
// hands the results to the management set, reporting every step through its progress funnel.
//
// Threads: a run is on the discovery thread (the set starts it); at most eight attribute
// workers run beside it and are joined before the run goes on; the window thread only calls
// kill. Worker bookkeeping is under the program-wide discovery lock (discoveryLock), which the
// window thread also takes; the kill flag and the counters are atomic. Two runs of one
// controller never overlap.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/agentowner.h"
#include "agent/llclient.h"
#include "core/connlist.h"
#include "core/connseq.h"
#include "discover/ahead.h"
#include "discover/hooks.h"
#include "discover/install.h"
#include "model/fwd.h"
#include "model/keyedset.h"
#include "model/progress.h"
#include "mset/discengine.h"
#include "platform/exception.h"

namespace kovra {

class LLAccess;

class ResourceAttrs;
class ResourceAttrsColl;
struct Progress;

class DiscoverController final : public DiscoveryEngine {
 public:
  static constexpr std::uint16_t maxWorkers = 8;

  explicit DiscoverController(NetworkImages& netImage);
  DiscoverController(const DiscoverController&) = delete;
  DiscoverController& operator=(const DiscoverController&) = delete;
  // Deletes the adapters of the last listing. A run must have ended.
  ~DiscoverController() override;

  // --- The run (discovery thread)

  // One discovery of these hosts (a copy of the management set's hosts). Returns the run's
  // ending (complete or killed) unreported: the caller reports it once nothing of the run is
  // left to do, so that whoever learns of the end may start the next run at once.
  Progress discover(const HostRefColl& hosts) override;
  // Ends a run that a failure left (its caller catches what the run does not): the result set
  // is cleaned and deleted like a killed one's. Returns the failure as a discovery error, for
  // the caller to report as the run's ending, so that the window still closes the discovery.
  Progress abandon(const std::string& failure) override;
  // Asks the running discovery to stop at its next check (window thread).
  void kill() override;
  // Forgets an earlier kill; the set calls it before it starts a run.
  void clearKill() override { iKill = 0; }
  bool killRequested() const { return iKill.load() != 0; }
  // Logs an agent call of the run that failed (a discovery error event), unless the run was
  // killed: its calls were cut off then, which is no failure of their hosts.
  void callFailed(const std::string& text) const;
  NetworkImages& managementSet() const { return iNetworkImages; }
  // The result set of the run in progress (null between runs).
  DiscoverResults* results() const { return iResults; }

  // Test seams (not owned; null: none); set only while no run is going.
  void setHooks(const DiscoverHooks* hooks) { iHooks = hooks; }
  const DiscoverHooks* hooks() const { return iHooks; }
  // A thread of a run (the discovery thread, a pool thread, a probe's name thread); raises
  // std::system_error when none can be made.
  std::thread startThread(DiscoverHooks::Thread kind, std::function<void()> body) const {
    return startDiscoveryThread(iHooks, kind, std::move(body));
  }
  // The discovery thread of a run.
  std::thread startRunThread(std::function<void()> body) const override {
    return startThread(DiscoverHooks::Thread::discovery, std::move(body));
  }

  // --- Agent versions

  // True when the agent is incompatible: events logged, the host set missing and marked. An
  // agent that cannot be asked is logged and marked, left out of the running discovery, and the
  // IAccessError passed on.
  bool checkVersions(Host& host);
  // The two halves of checkVersions after the agent was asked: the agent could not be asked
  // (failure of checkAgentVersion), or it answered with the code.
  // foundBefore: the host's found count as its agent was asked; a host found again since is
  // still left out, but not lost again.
  void leaveOutUnasked(Host& host, const IAccessError& failure, std::uint64_t foundBefore);
  bool judgeVersion(Host& host, int code);
  // checkVersions of every host in two steps. First every agent is asked, side by side (a host
  // that does not answer costs its own call's time, not the others'; its call leaves it out of
  // the run); a host met after a kill is not asked.
  struct VersionAnswer {
    bool asked = false;
    int code = -1;
    std::uint64_t foundBefore = 0;  // the host's found count as it was asked
    std::exception_ptr failure;     // an IAccessError
    std::vector<AgentEventHold::Entry> events;
  };
  std::vector<VersionAnswer> askVersions(const HostRefColl& hosts);
  // Then the answers are judged host after host in their order, as one host after another would
  // log them: whether an agent was incompatible.
  bool judgeVersions(const HostRefColl& hosts, std::vector<VersionAnswer>& answers);

  // --- Making model objects

  // The model object for an agent resource found through the host, entered in the results.
  // Raises IException (after logging) when it cannot be made or entered.
  void createAndAddDevice(const ResourceId& resource, Host& host);
  // Lists the host's adapters into the adapter map (host probe threads too). IAccessError
  // "host missing" or "list resources failed".
  void listHostResources(Host& host);
  // The first half of that: the agent's list of the host's adapters, not empty; the same errors.
  std::unique_ptr<ResourceList> listHostAdapters(Host& host);
  // The second half for one adapter of the list: entered in the map, its host label asked when
  // it is new there, and attributed to the host when the host's agent says it is local. Failures
  // leave the adapter as it is.
  void listedAdapterStep(Host& host, const ResourceId& listed);
  // Whether the adapter map holds the adapter, attributed to a host with the host's identifier.
  bool adapterOnHost(const ResourceId& adapter, const Host& host) const;
  // The adapters of the map attributed to a host about to be deleted are attributed to the
  // replacement (null: to none), so that no later probe reads the deleted host.
  void replaceListingHost(const Host& gone, Host* replacement);
  // Whether the host's agent can list the resource's primary connections.
  bool hostSeesResource(Host& host, const NetworkResource& resource);
  // A bus met again behind an adapter of minor type 2: its list through the adapter's host,
  // its new devices and the cables that touch such adapters.
  void expandBus(IntController& adapter, Bus& bus);
  // 1-2 and 3-4 are partners; any other number fails the assertion "false".
  static int correspondingPort(int port);

  // --- Host labels and classification

  // The set's hosts and, after them, the hosts the run's host labels named (they join the set
  // only at the merge).
  HostRefColl runHosts() const;
  // Whether the set or the run's result set holds the host.
  bool runHolds(const Host* host) const;
  // The identifier by which the run knows the host (DiscoverResults::keyOf; outside a run, its
  // own).
  const ResourceId& hostKey(const Host& host) const;
  // The set's domains and, after them, the domains of the hosts the run's host labels led to.
  StringColl runDomains() const;
  // The domain of a host a host label led to: kept in the run's result set for the merge (the
  // window reads the set's domains while the run goes); outside a run it joins the set at once.
  void foundDomain(const std::string& domain);
  void listResources();
  void getHostLabel(NetworkResource& resource);
  void classifyConnected(const PrimaryConnList& list, Host& host);

  // --- Connections (under the result set's lock)

  void makeConnections(const PrimaryConnList& list);
  void createConnectedDevices(const PrimaryConnList& list, Host& host);
  void makeDegenerateConnections(const PrimaryConnList& list, IntController& adapter);
  // Never null; IException when no cable can be made.
  Connection* makeDegenerateConnection(PhysicalDevice& device1, int port1, bool valid1,
                                       PhysicalDevice& device2, int port2, bool valid2,
                                       IntController& adapter);

  // --- Unknown devices

  // Compares the views of each loop that reported an unknown device's cables, as the hosts that
  // see the loop list it (seesLoop): a host that does not see it knows no such device and adds
  // nothing to the comparison, so it is not asked.
  void resolveUnknowns();
  // The walk met the host seeing the loop: the host's listing of one of its adapters named the
  // loop, or its listing of the loop answered (discovery thread; forgotten with the run).
  void seesLoop(const ResourceId& loop, Host& host);
  // Of the hosts, in their order, those the walk met seeing the loop.
  HostRefColl loopViewers(const Bus& loop, const HostRefColl& hosts) const;

  // Connection sequences of one loop and their tokens (the caller owns the lists appended to).
  using Path = std::vector<ResourceId>;
  using ConnectionSequence = std::vector<Path>;
  using TokenPath = std::vector<std::string>;
  using TokenSequence = std::vector<TokenPath>;
  std::vector<ConnectionSequence> busSequences(
      const Bus& bus, const HostRefColl& hosts,
      std::vector<std::unique_ptr<ConnSequenceList>>& sequenceLists,
      std::vector<std::unique_ptr<PrimaryConnList>>& connLists, std::vector<TokenSequence>& tokens);
  // A node's token in the comparison of loop views: "U" for an adapter, a host's own or another's,
  // and for an unidentified device, else `key`, the text of the node's resource.
  static std::string nodeToken(const ResourceId& node, const std::string& key);
  // The 1-based positions of the unidentified adapters after the path's own start.
  static void unknownPositions(const Path& path, const TokenPath& tokens,
                               std::vector<int>& positions);
  static std::string sequenceKey(const TokenPath& tokens);
  // sequenceKey of the tokens read from index `at` round to it, without making that rotation.
  static std::string rotationKey(const TokenPath& tokens, std::size_t at);
  // The key of every path of every sequence, made once for all the comparisons of a loop.
  using KeySequence = std::vector<std::string>;
  static std::vector<KeySequence> sequenceKeys(const std::vector<TokenSequence>& tokens);
  // An unidentified adapter of a path, at index `at`, read as the start of another host's path.
  struct PathMatch {
    std::size_t at;
    ResourceId start;
  };
  // The unidentified adapters of `path`, a path of seqs[own] with its tokens, that are the start
  // of another host's path: the path read from the adapter round to it and a path of another
  // sequence (its key in `keys`) are the same or one begins the other. The first such path
  // counts; the matches come in the path's order.
  static std::vector<PathMatch> matchPath(const std::vector<ConnectionSequence>& seqs,
                                          const Path& path, const TokenPath& tokens,
                                          std::size_t own, const std::vector<KeySequence>& keys);

  // --- Attributes

  void fillInDeviceAttributes();
  void gatherHostBasedAttrs(Host* host);
  void gatherBaseAttrs(Host* host, std::unique_ptr<ResourceRefColl> list);
  void selectHostBasedResources(ResourceRefColl& list, Host* host);
  void populateBlockedDevices();
  // Appends the resources the host discovered (its adapters, disks, logical disks and
  // enclosures, each kind in key order), then the host's own key. Reads the index that
  // indexHostResources made for the base pass.
  void collectHostResources(ResourceRefColl& list, Host& host);
  // Sorts every device of the results by the host that discovered it, once before the base pass:
  // no device is made and no discovering host changes while the attribute workers run.
  void indexHostResources();
  // Under the result set's lock, which guards every change of a device during the run.
  void enclosureBaseSteps(SmartDrawer* drawer, const ResourceId& id, ResourceAttrsColl& results);
  // Refills the host queue from the results' hosts and sets the done count to 0; prepare also
  // answers the worker slots, min(hosts, 8).
  std::uint16_t prepareHostQueue();
  void refillHostQueue();
  // The last step of every attribute worker, on its own thread.
  void workerDone();

  // Counts of the current pass (for tests and the bench).
  std::uint16_t runningWorkers() const { return iRunningWorkers.load(); }
  std::int16_t finishedHosts() const { return iFinishedHosts.load(); }
  std::uint16_t workerSlots() const { return iMaxWorkers; }
  // The most workers that ran at once in the last attribute phase.
  std::uint16_t peakWorkers() const { return iPeakWorkers.load(); }
  // The threads the last attribute phase made for its workers (both passes).
  std::uint16_t threadsMade() const { return iThreadsMade.load(); }

  // The phase text of the attribute passes (program-wide; read by the workers' reports).
  static std::string phaseText();

 private:
  friend class HostProbeTask;
  class Worker;

  // The host's listing of the resource: the one asked ahead when there is one, else asked now.
  std::unique_ptr<PrimaryConnList> listingOf(Host& host, const ResourceId& resource);
  // Asks ahead for the listings the walk will make of the resources found since the last ask,
  // and for the loops of the adapters whose listings came back since (discovery thread).
  void askAhead();
  // Adds the loop listings that the walk's classification of the adapter (of minor type 2) will
  // make to what askAhead asks, once the adapter's listing is in; false while it is not (under the
  // result set's lock).
  bool askLoopsAhead(Host& host, const ResourceId& adapter,
                     std::vector<ListingsAhead::Listing>& listings);
  // The walk and the comparison of loops ask nothing more ahead.
  void leaveAhead();
  // Tells the hooks that a worker stores the device's values (under the device's lock).
  void storing(const NetworkResource& device) const {
    if (iHooks != nullptr && iHooks->storingValues) iHooks->storingValues(device);
  }
  // Sends one report through the management set's funnel.
  void report(Progress& progress);
  // The run's steps; each way out leaves the run's ending in iEnding.
  void runSteps(const HostRefColl& hosts);
  bool earlyKillCheck(DiscoverResults*& results);
  bool fullKillCheck();
  void walk();
  void deregisterAdapters();
  // One pass of attribute workers over the host queue; base selects the second kind.
  void runWorkers(bool base);
  void startWorker(Host* host, bool base);
  // The workers run on the run's pool threads (at most maxWorkers, made as the first pass needs
  // them and kept for the second): a new thread costs more than a host's calls on a busy machine.
  // False when no thread is there to take the job (none could be made): the caller runs it.
  bool post(const std::function<void()>& job);
  void poolThread();
  // Waits until every job posted has returned (the pass's workers are finished, reports included).
  void awaitJobs();
  // Ends the pool: its threads finish the jobs posted and are joined.
  void joinWorkers();
  void makeCable(const LoopNetConnection& cable, NetworkResource* reporter,
                 ConnectionRefColl& made);
  bool unknownEnd(NetworkResource* end, int ownPort, NetworkResource* far, int farPort,
                  NetworkResource* reporter);
  void busStep(const PrimaryConnList& list, const ConnectionRefColl& made);
  void connectUnknowns();
  bool connectResolved(const std::vector<UnknownDevice*>& resolved,
                       const std::vector<PhysicalDevice*>& real);
  int findPeerPort(const std::vector<UnknownDevice*>& resolved,
                   const std::vector<PhysicalDevice*>& real, PhysicalDevice& known,
                   PhysicalDevice& far, const NetworkResource* loop) const;

  std::atomic<int> iKill{0};
  std::optional<Progress> iEnding;  // how the run in progress ended, until discover returns it
  const DiscoverHooks* iHooks = nullptr;
  ListingsAhead* iAhead = nullptr;  // during the walk and the comparison of loops
  // Resources the walk found and has not asked ahead yet, and adapters asked ahead whose loops
  // are not asked yet (discovery thread, under the result set's lock while the walk goes).
  std::vector<NetworkResource*> iFresh;
  std::vector<NetworkResource*> iAdaptersAhead;
  // The hosts seen to see each loop, by the loop's key (discovery thread, during a run).
  std::map<OrderedKey, std::vector<Host*>> iLoopViewers;
  NetworkImages& iNetworkImages;
  DiscoverResults* iResults = nullptr;
  // Each host's resources for the base pass, by host (discovery thread, during that pass).
  std::map<const Host*, ResourceRefColl> iHostResources;
  std::uint16_t iMaxWorkers = 0;
  std::deque<Host*> iWorkQueue;
  std::atomic<std::uint16_t> iRunningWorkers{0};
  std::array<std::thread::id, maxWorkers> iWorkerThreads{};
  std::atomic<std::int16_t> iFinishedHosts{0};
  std::atomic<std::uint16_t> iPeakWorkers{0};
  std::atomic<std::uint16_t> iThreadsMade{0};
  KeyedSet<IntController> iListedAdapters;  // owned
  mutable std::mutex iListedAdaptersLock;
  std::mutex iPoolLock;
  std::condition_variable iPoolWake;
  std::vector<std::thread> iThreads;  // the pool, joined at the end of the attribute phase
  std::mutex iJobLock;                // guards the five below
  std::condition_variable iJobWake;   // a job is posted or the pool ends
  std::condition_variable iJobsDone;  // the jobs in flight went to 0
  std::deque<std::function<void()>> iJobs;
  std::size_t iJobsInFlight = 0;  // posted and not yet returned
  std::size_t iIdleThreads = 0;
  bool iPoolClosing = false;
};

}  // namespace kovra
