// The discovery run: start-up, version checks, the resource walk, the kill checks, the hand-over.
#include "discover/discover.h"

#include <chrono>

#include "agent/llaccess.h"
#include "core/attrvocab.h"
#include "discover/discres.h"
#include "discover/dislog.h"
#include "discover/walkahead.h"
#include "model/bus.h"
#include "model/host.h"
#include "model/intcont.h"
#include "mset/netimage.h"
#include "mset/progress.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

const char* const kMelting = "CLIBDISCOVER: AAAHHHHH. I'm meeeeeelllltttting";
constexpr std::size_t kWalkReportStep = 25;

// The tolerated failure of a walk: the agent knows no such device (8) for a resource of minor
// type 2, the link of another host's adapter.
bool isHostAdapterLink(const NetworkResource& resource, const IException& failure) {
  return failure.errorId() == 8 && resource.resourceId().MinorType == 2;
}

// The walk keeps this many calls for the resources it reaches next in flight (as many as the
// attribute passes' workers), looking at most this far ahead in its list.
constexpr std::size_t kWalkCallsInFlight = 8;
constexpr std::size_t kWalkLookAhead = 16;

// getHostLabel may give such a resource another host, or delete a host: nothing is asked ahead
// for it, and the calls in flight end before it is labelled.
bool mayChangeHosts(const NetworkResource& resource) {
  const ResourceId& id = resource.resourceId();
  return id.MajorType == 3 && id.MinorType != 2;
}

// Asks ahead for the next resources of the list that the walk will ask through their host.
void askAhead(WalkAhead& ahead, const KeyedSet<NetworkResource>& pending) {
  std::size_t looked = 0;
  for (NetworkResource* next : pending) {
    if (++looked > kWalkLookAhead) break;
    if (next->isMarked() || mayChangeHosts(*next)) continue;
    Host* host = nullptr;
    try {
      host = next->discoverHost();
    } catch (const IException&) {
    }
    if (host != nullptr) ahead.ask(next->resourceId(), *host);
  }
}

}  // namespace

DiscoverController::DiscoverController(NetworkImages& netImage) : iNetworkImages(netImage) {}

DiscoverController::~DiscoverController() {
  for (IntController* adapter : iListedAdapters.elements()) delete adapter;
  iListedAdapters.clear();
}

void DiscoverController::report(Progress& progress) { iNetworkImages.progress(&progress); }

void DiscoverController::discover(const HostRefColl& hosts) {
  DiscoveryCallScope scope;  // the agent calls of this thread honour the kill flags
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
  results = new DiscoverResults(hosts, iNetworkImages);
  iResults = results;

  bool incompatible = false;
  for (Host* host : hosts) {
    if (earlyKillCheck(results)) return;
    try {
      if (checkVersions(*host)) incompatible = true;
    } catch (const IAccessError&) {
      ITrace::write("DiscoverController::discover() - checkVersions() failed ");
    }
  }
  if (incompatible) {
    Progress mismatch(PK_VersionMismatch);
    report(mismatch);
  }

  listResources();

  // The resources are walked one at a time in key order, as before; only the agents' answers for
  // the next few are asked for ahead.
  WalkAhead ahead(kWalkCallsInFlight);
  while (!iResults->iUDL.empty()) {
    if (fullKillCheck()) return;
    NetworkResource* resource;
    {
      std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
      resource = iResults->iUDL.takeFirst();
      askAhead(ahead, iResults->iUDL);
    }
    if (mayChangeHosts(*resource)) ahead.drain();
    getHostLabel(*resource);
    std::unique_ptr<PrimaryConnList> list;
    if (!resource->isMarked()) {
      Host* host = resource->discoverHost();
      try {
        if (!ahead.take(resource->resourceId(), *host, list))
          list = host->agentAccess().listPrimaryConnectedAny(resource->resourceId());
      } catch (const IException& e) {
        if (!isHostAdapterLink(*resource, e)) {
          logEvent(discoveryErrorEvent, resourceText(12065) + nameOf(*host));
          ITrace::write(resourceText(12065) + resource->resourceId().asString());
        }
        resource->setMark();
      }
    }
    if (!resource->isMarked() && list) {
      classifyConnected(*list, *resource->discoverHost());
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
  ahead.drain();
  ITrace::write("CLIBDISCOVER: Discover algorithm complete");

  try {
    Progress resolving(PK_DiscoverProgress);
    resolving.iText = resourceText(12077);
    report(resolving);
    resolveUnknowns();
  } catch (const IException&) {
    ITrace::write("CLIBDISCOVER: Resolving the unknown's threw");
  }
  ITrace::write("CLIBDISCOVER: Resolving unknowns complete");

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
  auto complete = std::make_unique<Progress>(PK_DiscoverComplete);
  report(*complete);
}

bool DiscoverController::earlyKillCheck(DiscoverResults*& results) {
  if (iKill.load() == 0) return false;
  Progress killed(PK_DiscoverKilled);
  killed.iText = kMelting;
  report(killed);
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
  Progress killed(PK_DiscoverKilled);
  killed.iText = kMelting;
  report(killed);
  iKill = 0;
  delete iResults;
  iResults = nullptr;
  return true;
}

void DiscoverController::abandon(const std::string& failure) {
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
  Progress error(PK_DiscoverError + 2);  // kind 12: a discovery error
  error.iText = failure;
  report(error);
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
