// The discovery run: start-up, version checks, the resource walk, the kill checks, the hand-over.
#include "discover/discover.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "agent/agentowner.h"
#include "agent/callgroup.h"
#include "agent/llaccess.h"
#include "core/attrvocab.h"
#include "discover/ahead.h"
#include "model/check.h"
#include "model/discres.h"
#include "model/dislog.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/bus.h"
#include "mset/netimage.h"
#include "mset/progress.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

const char* const kMelting = "CLIBDISCOVER: AAAHHHHH. I'm meeeeeelllltttting";
constexpr std::size_t kWalkReportStep = 25;
constexpr std::uint32_t kAdapterType = 3;
constexpr std::uint32_t kBusType = 10;
// Whether createAndAddDevice makes and enters a live set's object of this kind whatever it is
// (only memory can fail it): unknown devices, logical and physical disks, host buses, loops.
bool alwaysMade(const ResourceId& id) {
  constexpr std::uint32_t kinds[] = {0, 1, 2, 4, 5, 6, 7, 9, 10, 11};
  return std::find(std::begin(kinds), std::end(kinds), id.MajorType) != std::end(kinds);
}

// The tolerated failure of a walk: the agent knows no such device (8) for a resource of minor
// type 2, the link of another host's adapter.
bool isHostAdapterLink(const NetworkResource& resource, const IException& failure) {
  return failure.errorId() == 8 && resource.resourceId().MinorType == 2;
}

}  // namespace

DiscoverController::DiscoverController(NetworkImages& netImage) : iNetworkImages(netImage) {}

DiscoverController::~DiscoverController() {
  for (IntController* adapter : iListedAdapters.elements()) delete adapter;
  iListedAdapters.clear();
}

void installDiscovery() {
  NetworkImages::setEngineMaker([](NetworkImages& set) -> std::unique_ptr<DiscoveryEngine> {
    return std::make_unique<DiscoverController>(set);
  });
}

DiscoverController& discoverController(NetworkImages& set) {
  // Every set's engine is one of ours once installDiscovery ran; any other fails the cast.
  return dynamic_cast<DiscoverController&>(set.discoveryEngine());
}

std::thread startDiscoveryThread(const DiscoverHooks* hooks, DiscoverHooks::Thread kind,
                                 std::function<void()> body) {
  // The thread's agent calls are in the group of its maker's (the run's): cancelled with them.
  body = [group = AgentCallScope::current(), body = std::move(body)] {
    AgentCallScope calls(group);
    body();
  };
  if (hooks != nullptr && hooks->startThread) return hooks->startThread(kind, std::move(body));
  return std::thread(std::move(body));
}

void DiscoverController::kill() {
  iKill = 1;
  if (iHooks != nullptr && iHooks->killSignalled) iHooks->killSignalled();
}

void DiscoverController::callFailed(const std::string& text) const {
  if (!killRequested()) logEvent(discoveryErrorEvent, text);
}

void DiscoverController::report(Progress& progress) { iNetworkImages.progress(&progress); }

Progress DiscoverController::discover(const HostRefColl& hosts) {
  iEnding.reset();
  runSteps(hosts);
  KOVRA_CHECK(iEnding.has_value(), "iEnding.has_value()");
  Progress ending = *iEnding;
  iEnding.reset();
  return ending;
}

void DiscoverController::runSteps(const HostRefColl& hosts) {
  DiscoveryCallScope scope;  // the agent calls of this thread honour the kill flags
  // The set's hosts take part, every one asked again (a host left out last time too).
  for (Host* host : hosts) host->joinDiscovery(true);
  // The version checks call the agents one after another: their connections are opened at once
  // during the pause.
  std::vector<LLAccess*> agents;
  for (Host* host : hosts) agents.push_back(&host->agentAccess());
  auto connecting = std::make_unique<ConnectionsAhead>(agents);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::size_t walkCount = 0;
  {
    auto started = std::make_unique<Progress>(PK_DiscoverStarted);
    report(*started);
  }
  ITrace::write("CLIBDISCOVER:Discover Starting");

  if (iNetworkImages.pollEventsFirst()) {
    // The forced poll's events are logged but do not count as arrived during the discovery.
    iNetworkImages.pollEventsOnce([this] { return killRequested(); });
    iNetworkImages.setEventsArrived(false);
  }

  DiscoverResults* results = nullptr;
  if (earlyKillCheck(results)) return;
  // The agents are asked for their versions first, side by side: a host whose agent does not
  // answer costs one call's time beside the others, and is left out before the result set asks
  // it anything. The answers are judged once the result set holds the hosts.
  std::vector<VersionAnswer> versions = askVersions(hosts);
  connecting.reset();
  if (earlyKillCheck(results)) return;
  // A host whose agent could not be asked its version takes no further part, not even in the
  // result set's ask for its host resource: the one entry that leaves it out tells it.
  for (std::size_t h = 0; h < hosts.size(); ++h)
    if (versions[h].failure) hosts[h]->leaveDiscovery();
  results = new DiscoverResults(hosts, iNetworkImages);
  iResults = results;
  const bool incompatible = judgeVersions(hosts, versions);
  if (earlyKillCheck(results)) return;
  if (incompatible) {
    Progress mismatch(PK_VersionMismatch);
    report(mismatch);
  }

  listResources();

  // The listings asked ahead end with the walk and the comparison of loops, however they end.
  auto ahead = std::make_unique<ListingsAhead>();
  struct AheadScope {
    DiscoverController& c;
    ~AheadScope() { c.leaveAhead(); }
  } aheadScope{*this};
  iAhead = ahead.get();
  {
    std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
    iFresh = iResults->iUDL.elements();
  }
  iLoopViewers.clear();

  while (!iResults->iUDL.empty()) {
    if (fullKillCheck()) return;
    NetworkResource* resource;
    {
      std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
      resource = iResults->iUDL.takeFirst();
    }
    askAhead();
    getHostLabel(*resource);
    std::unique_ptr<PrimaryConnList> list;
    if (!resource->isMarked()) {
      Host* host = resource->discoverHost();
      const ResourceId& key = iResults->keyOf(*resource);
      // Another host's adapter, which this host's agent cannot describe, answers "no such
      // device": the walk expects that, so the agent call's failure events are not told.
      std::vector<AgentEventHold::Entry> agentEvents;
      bool failed = false;
      bool expected = false;
      {
        AgentEventHold hold;
        try {
          list = listingOf(*host, key);
          if (key.MajorType == kBusType) seesLoop(key, *host);
        } catch (const IException& e) {
          failed = true;
          expected = isHostAdapterLink(*resource, e);
        }
        agentEvents = hold.take();
      }
      if (!expected) AgentEventHold::replay(agentEvents);
      if (failed) {
        if (!expected) {
          callFailed(resourceText(12065) + nameOf(*host));
          ITrace::write(resourceText(12065) + key.asString());
        }
        resource->setMark();
      }
    }
    if (!resource->isMarked() && list) {
      classifyConnected(*list, *resource->discoverHost());
      askAhead();
      makeConnections(*list);
      list.reset();
      const std::size_t found = iResults->iDL.size();
      if (found >= walkCount + kWalkReportStep) {
        walkCount = found;
        Progress walked(PK_DiscoverProgress);
        walked.iText = resourceText(iNetworkImages.gatherFullAttrs() ? 12082 : 12088);
        report(walked);
      }
    }
    resource->setMark();
  }
  ITrace::write("CLIBDISCOVER: Discover algorithm complete");

  try {
    Progress resolving(PK_DiscoverProgress);
    resolving.iText = resourceText(12077);
    report(resolving);
    resolveUnknowns();
  } catch (const IException&) {
    ITrace::write("CLIBDISCOVER: Resolving the unknown's threw");
  }
  iLoopViewers.clear();
  ITrace::write("CLIBDISCOVER: Resolving unknowns complete");
  leaveAhead();
  ahead.reset();

  if (fullKillCheck()) return;
  {
    auto gathering = std::make_unique<Progress>(PK_DiscoverProgress);
    gathering->iText = resourceText(12076);
    report(*gathering);
  }
  try {
    fillInDeviceAttributes();
    ITrace::write("CLIBDISCOVER: Filling in device attributes complete");
  } catch (const IException&) {
    ITrace::write("CLIBDISCOVER: Filling in device attributes threw");
  }

  if (fullKillCheck()) return;
  for (Bus* bus : iResults->iBuses) bus->updateDevices();
  if (fullKillCheck()) return;

  DiscoverResults* done = iResults;
  iResults = nullptr;
  iNetworkImages.add(done);
  iEnding.emplace(PK_DiscoverComplete);
}

std::unique_ptr<PrimaryConnList> DiscoverController::listingOf(Host& host,
                                                               const ResourceId& resource) {
  std::unique_ptr<PrimaryConnList> list;
  if (iAhead != nullptr && iAhead->take(host.agentAccess(), resource, list)) return list;
  return host.agentAccess().listPrimaryConnectedAny(resource);
}

void DiscoverController::leaveAhead() {
  iAhead = nullptr;
  iFresh.clear();
  iAdaptersAhead.clear();
}

void DiscoverController::askAhead() {
  if (iAhead == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  std::vector<ListingsAhead::Listing> listings;
  for (NetworkResource* fresh : iFresh) {
    // An adapter's host may change when the walk reaches it (its host label): asked then.
    const ResourceId& id = iResults->keyOf(*fresh);
    if (fresh->isMarked() || (id.MajorType == kAdapterType && id.MinorType != 2)) continue;
    Host* host = fresh->discoverHost();
    if (host == nullptr) continue;
    listings.emplace_back(&host->agentAccess(), &id, orderedKey(id));
    if (id.MajorType == kAdapterType) iAdaptersAhead.push_back(fresh);
  }
  iFresh.clear();
  // An adapter's loops are asked once its listing is in, until the walk has taken it.
  std::erase_if(iAdaptersAhead, [&](NetworkResource* adapter) {
    if (adapter->isMarked()) return true;
    const ResourceId& id = iResults->keyOf(*adapter);
    return askLoopsAhead(*adapter->discoverHost(), id, listings);
  });
  if (!listings.empty()) iAhead->ask(listings);
}

bool DiscoverController::askLoopsAhead(Host& host, const ResourceId& adapter,
                                       std::vector<ListingsAhead::Listing>& listings) {
  // The adapter's listing, when it is in: classifyConnected will meet its loops known already
  // and list each through the adapter's host (expandBus). Only a device it fails to make for an
  // entry before would end the classification first: the listings up to an entry of a kind that
  // may fail are certain, and asked now. (The result set only grows during the walk.)
  const PrimaryConnList* list = iAhead->answered(host.agentAccess(), adapter);
  if (list == nullptr) return false;
  for (const PrimaryConn& entry : *list) {
    NetworkResource* known = iResults->iDL.find(entry.iResource);
    if (known == nullptr) {
      if (!alwaysMade(entry.iResource)) return true;
      continue;
    }
    if (entry.iResource.MajorType == kBusType && dynamic_cast<Bus*>(known) != nullptr)
      listings.emplace_back(&host.agentAccess(), &known->resourceId(), orderedKey(adapter));
  }
  return true;
}

bool DiscoverController::earlyKillCheck(DiscoverResults*& results) {
  if (iKill.load() == 0) return false;
  iEnding.emplace(PK_DiscoverKilled);
  iEnding->iText = kMelting;
  iKill = 0;
  delete results;  // holds nothing but hosts yet
  results = nullptr;
  iResults = nullptr;
  return true;
}

bool DiscoverController::fullKillCheck() {
  if (iKill.load() == 0) return false;
  deregisterAdapters();
  iResults->clearAllChanges();
  iEnding.emplace(PK_DiscoverKilled);
  iEnding->iText = kMelting;
  iKill = 0;
  delete iResults;
  iResults = nullptr;
  return true;
}

Progress DiscoverController::abandon(const std::string& failure) {
  ITrace::write("CLIBDISCOVER: the discovery ended by a failure: " + failure);
  if (iResults != nullptr) {
    try {
      deregisterAdapters();
      iResults->clearAllChanges();
    } catch (const std::exception&) {
    }
    delete iResults;
    iResults = nullptr;
  }
  iKill = 0;
  iEnding.reset();
  Progress error(PK_DiscoverError + 2);  // kind 12: a discovery error
  error.iText = failure;
  return error;
}

void DiscoverController::deregisterAdapters() {
  for (IntController* adapter : iResults->iAdapters) {
    try {
      iNetworkImages.deregisterAdapter(*adapter);
    } catch (const IException&) {
    }
  }
}

}  // namespace kovra
