// The discovery run: start-up, version checks, the resource walk, the kill checks, the hand-over.
#include "discover/discover.h"

#include <chrono>

#include "agent/llaccess.h"
#include "core/attrvocab.h"
#include "discover/discres.h"
#include "discover/dislog.h"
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

  while (!iResults->iUDL.empty()) {
    if (fullKillCheck()) return;
    NetworkResource* resource;
    {
      std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
      resource = iResults->iUDL.takeFirst();
    }
    getHostLabel(*resource);
    std::unique_ptr<PrimaryConnList> list;
    if (!resource->isMarked()) {
      Host* host = resource->discoverHost();
      try {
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
