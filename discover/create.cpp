// Making model objects from agent resources, the adapter map, host labels and the
// classification of a primary-connection list.
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "agent/agentowner.h"
#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/attrvocab.h"
#include "core/connlist.h"
#include "discover/ahead.h"
#include "discover/discover.h"
#include "discover/encldisc.h"
#include "discover/probe.h"
#include "model/network/bus.h"
#include "model/discres.h"
#include "model/dislog.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/network/hostbus.h"
#include "model/host/intcont.h"
#include "model/keyed.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/network/port.h"
#include "model/disk/unknown.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint32_t kAdapter = 3;
constexpr std::uint32_t kBus = 10;

// Logs the text as a discovery error and passes the failure on.
[[noreturn]] void failWith(const std::string& text, const IException& failure) {
  logDiscoveryError(text);
  throw failure;
}

[[noreturn]] void failAssertion(const std::string& text) {
  try {
    assertionFailed("false", "DiscoverController::createAndAddDevice(::Resource&,const Host&)",
                    __FILE__, __LINE__);
  } catch (const IException& e) {
    failWith(text, e);
  }
}

}  // namespace

void DiscoverController::createAndAddDevice(const ResourceId& resource, Host& host) {
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  DiscoverResults& r = *iResults;
  ResourceId id = resource;
  NetworkResource* object = nullptr;
  bool added = false;
  switch (id.MajorType) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 11: {
      auto* unknown = new UnknownDevice(id);
      object = unknown;
      added = r.iUnknowns.add(unknown);
      break;
    }
    case kAdapter: {
      IntController* adapter;
      try {
        adapter = new IntController(id, iNetworkImages);
      } catch (const IException& e) {
        failWith(resourceText(12068), e);
      }
      object = adapter;
      added = r.iAdapters.add(adapter);
      adapter->setDiscoverHost(&host);
      if (id.MinorType == 2) {
        try {
          iNetworkImages.registerAdapter(*adapter);
        } catch (const IException&) {
        }
      }
      break;
    }
    case 6: {
      auto* disk = new LogicalDisk(id);
      object = disk;
      added = r.iLogicalDisks.add(disk);
      break;
    }
    case 7: {
      PhysicalDisk* disk;
      try {
        disk = new PhysicalDisk(id, iNetworkImages);
      } catch (const IException& e) {
        failWith(resourceText(12067), e);
      }
      object = disk;
      added = r.iPhysicalDisks.add(disk);
      if (id.MinorType != 2) disk->setMark();
      break;
    }
    case 8:
      failAssertion(resourceText(12070));
    case 9: {
      auto* hostBus = new HostBus(id);
      object = hostBus;
      added = r.iHostBuses.add(hostBus);
      break;
    }
    case kBus: {
      auto* bus = new Bus(id);
      object = bus;
      try {
        r.iBuses.push_back(bus);
      } catch (const std::exception&) {
        delete bus;
        failWith(resourceText(12069), IResourceExhausted("The bus list cannot grow"));
      }
      added = true;
      break;
    }
    case 15: {
      SmartDrawer* drawer = nullptr;
      try {
        drawer = makeSmartDrawer(id, iNetworkImages);
        if (!r.iSmartDrawers.add(drawer)) {
          delete drawer;
          drawer = nullptr;
          assertionFailed("iSmartDrawers.add(drawer)", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        }
      } catch (const IException& e) {
        failWith(resourceText(12768), e);
      }
      object = drawer;
      added = true;
      drawer->setDiscoverHost(&host);
      drawer->setMark();
      break;
    }
    default:
      ITrace::write(resourceText(12071) + std::to_string(id.MajorType));
      logEvent(discoveryErrorEvent, resourceText(12071) + nameOf(host));
      assertionFailed("false", __PRETTY_FUNCTION__, __FILE__, __LINE__);
  }

  object->setGatheredFullAttrs(iNetworkImages.gatherFullAttrs() != 0);
  const bool inDL = r.iDL.add(object);
  const bool inUDL = inDL && r.iUDL.add(object);
  const bool inDevices = inDL && r.iDevices.add(object);
  if (added && inDL && inUDL && inDevices) {
    object->setDiscoverHost(&host);
    if (iAhead != nullptr) iFresh.push_back(object);
    return;
  }
  // An object that could not be entered must not stay half-listed: the result set deletes only
  // what iDL holds.
  if (inDL) {
    r.iDL.removeElement(object);
    r.iUDL.removeElement(object);
    r.iDevices.removeElement(object);
  }
  if (added) {
    switch (id.MajorType) {
      case kAdapter:
        r.iAdapters.removeElement(static_cast<IntController*>(object));
        try {
          iNetworkImages.deregisterAdapter(*static_cast<IntController*>(object));
        } catch (const IException&) {
        }
        break;
      case 6:
        r.iLogicalDisks.removeElement(static_cast<LogicalDisk*>(object));
        break;
      case 7:
        r.iPhysicalDisks.removeElement(static_cast<PhysicalDisk*>(object));
        break;
      case 9:
        r.iHostBuses.removeElement(static_cast<HostBus*>(object));
        break;
      case kBus:
        std::erase(r.iBuses, static_cast<Bus*>(object));
        break;
      case 15:
        r.iSmartDrawers.removeElement(static_cast<SmartDrawer*>(object));
        break;
      default:
        r.iUnknowns.removeElement(static_cast<UnknownDevice*>(object));
        break;
    }
  }
  delete object;
  failAssertion(resourceText(12072));
}

namespace {

// The host a listed adapter is attributed to, none while no host has claimed it; the caller
// holds the listing's lock. The adapter's own discoverHost() insists that there is one.
Host* listedOwner(const IntController& adapter) { return adapter.NetworkResource::discoverHost(); }

}  // namespace

void DiscoverController::listHostResources(Host& host) {
  std::unique_ptr<ResourceList> adapters = listHostAdapters(host);
  for (const ResourceId& listed : *adapters) listedAdapterStep(host, listed);
}

std::unique_ptr<ResourceList> DiscoverController::listHostAdapters(Host& host) {
  if (host.unasked()) throw IAccessError("host missing");
  try {
    auto adapters = host.agentAccess().listResources(ResourceId(1, kAdapter, 0));
    if (adapters->isEmpty()) throw IAccessError("no resources");
    return adapters;
  } catch (const IException&) {
    throw IAccessError("list resources failed");
  }
}

void DiscoverController::listedAdapterStep(Host& host, const ResourceId& listed) {
  try {
    ResourceId id = listed;
    IntController* adapter = nullptr;
    bool made = false;
    std::string label;
    {
      std::lock_guard<std::mutex> lock(iListedAdaptersLock);
      adapter = iListedAdapters.find(id);
      if (adapter == nullptr) {
        auto fresh = std::make_unique<IntController>(id, iNetworkImages);
        adapter = fresh.get();
        iListedAdapters.add(fresh.release());
        made = true;
      }
    }
    // The listed adapters are shared by the probe threads: every change and every read of
    // one is under the listing's lock, agent calls outside it.
    if (made) {
      try {
        label = host.agentAccess().getHostNameForResource(id);
        std::lock_guard<std::mutex> lock(iListedAdaptersLock);
        adapter->setAttribute(std::make_unique<HostLabelAttribute>(RDE_HostLabel, label));
      } catch (const IException&) {
      }
    } else {
      std::lock_guard<std::mutex> lock(iListedAdaptersLock);
      try {
        label = adapter->getAttribute(RDE_HostLabel);
      } catch (const IException&) {
      }
    }
    {
      std::lock_guard<std::mutex> lock(iListedAdaptersLock);
      if (listedOwner(*adapter) != nullptr) return;
    }
    bool local = false;
    try {
      local = host.agentAccess().getLocalFlagForAdapter(id);
    } catch (const IException& e) {
      if (e.errorId() == 8 || label.empty()) return;
      if (label.find('.') == std::string::npos && !host.domainName().empty())
        label += "." + host.domainName();
      local = host.agentAccess().isSameHost(label, nameOf(host));
    }
    if (!local) return;
    std::lock_guard<std::mutex> lock(iListedAdaptersLock);
    if (listedOwner(*adapter) == nullptr) adapter->setDiscoverHost(&host);
  } catch (const IException&) {
  }
}

void DiscoverController::replaceListingHost(const Host& gone, Host* replacement) {
  std::lock_guard<std::mutex> lock(iListedAdaptersLock);
  for (IntController* adapter : iListedAdapters)
    if (listedOwner(*adapter) == &gone) adapter->setDiscoverHost(replacement);
}

bool DiscoverController::adapterOnHost(const ResourceId& id, const Host& host) const {
  std::lock_guard<std::mutex> lock(iListedAdaptersLock);
  IntController* adapter = iListedAdapters.find(id);
  if (adapter == nullptr) return false;
  Host* owner = listedOwner(*adapter);
  return owner != nullptr && hostKey(*owner) == hostKey(host);
}

bool DiscoverController::hostSeesResource(Host& host, const NetworkResource& resource) {
  try {
    host.agentAccess().listPrimaryConnectedAny(resource.resourceId());
    return true;
  } catch (const IException&) {
    return false;
  }
}

void DiscoverController::expandBus(IntController& adapter, Bus& bus) {
  Host* dh = adapter.discoverHost();
  // The loops of the adapters whose listings came back while the walk waited for this one's are
  // asked now, so that they are listed while this one is.
  askAhead();
  std::unique_ptr<PrimaryConnList> list;
  try {
    list = listingOf(*dh, bus.resourceId());
    seesLoop(bus.resourceId(), *dh);
  } catch (const IException&) {
    callFailed(resourceText(12066) + nameOf(*dh));
    ITrace::write(resourceText(12066) + bus.resourceId().asString());
    return;
  }
  createConnectedDevices(*list, *dh);
  try {
    makeDegenerateConnections(*list, adapter);
  } catch (const IException&) {
  }
}

int DiscoverController::correspondingPort(int port) {
  if (const int partner = pairedPort(port)) return partner;
  assertionFailed("false", "DiscoverController::correspondingPort(int)", __FILE__, __LINE__);
}

void DiscoverController::createConnectedDevices(const PrimaryConnList& list, Host& host) {
  for (const PrimaryConn& entry : list) {
    bool known;
    {
      std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
      known = iResults->iDL.containsKey(entry.iResource);
    }
    if (known) continue;
    try {
      createAndAddDevice(entry.iResource, host);
    } catch (const IException&) {
      return;
    }
  }
}

void DiscoverController::listResources() {
  {
    std::lock_guard<std::mutex> lock(iListedAdaptersLock);
    for (IntController* adapter : iListedAdapters.elements()) delete adapter;
    iListedAdapters.clear();
  }
  // What listHostResources does host after host, with the calls of several hosts in flight:
  // every host's adapters at once, then each adapter's steps through its hosts in their order
  // (the first to list it asks its label, the ones after ask whether it is theirs until one owns
  // it), several adapters at once. An adapter's steps depend only on its own earlier steps, so
  // the agents see the same calls; their log entries are written as one host after another would.
  const HostRefColl hosts = iNetworkImages.hostList();
  struct HostListing {
    std::unique_ptr<ResourceList> adapters;
    std::vector<AgentEventHold::Entry> events;
    std::vector<std::vector<AgentEventHold::Entry>> stepEvents;  // by place in the listing
  };
  std::vector<HostListing> listings(hosts.size());
  runAtOnce(hosts.size(), [&](std::size_t h) {
    AgentEventHold hold;
    try {
      listings[h].adapters = listHostAdapters(*hosts[h]);
      listings[h].stepEvents.resize(listings[h].adapters->numberOfElements());
    } catch (const IException&) {
    }
    listings[h].events = hold.take();
  });
  // Each adapter's (host, place) steps, in host order.
  std::map<OrderedKey, std::size_t> chainOf;
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> chains;
  for (std::size_t h = 0; h < hosts.size(); ++h) {
    if (!listings[h].adapters) continue;
    const std::vector<ResourceId>& listed = listings[h].adapters->elements();
    for (std::size_t place = 0; place < listed.size(); ++place) {
      const auto found = chainOf.try_emplace(orderedKey(listed[place]), chains.size());
      if (found.second) chains.emplace_back();
      chains[found.first->second].emplace_back(h, place);
    }
  }
  runAtOnce(chains.size(), [&](std::size_t c) {
    for (const std::pair<std::size_t, std::size_t>& step : chains[c]) {
      HostListing& listing = listings[step.first];
      AgentEventHold hold;
      listedAdapterStep(*hosts[step.first], listing.adapters->elements()[step.second]);
      listing.stepEvents[step.second] = hold.take();
    }
  });
  for (const HostListing& listing : listings) {
    AgentEventHold::replay(listing.events);
    for (const auto& events : listing.stepEvents) AgentEventHold::replay(events);
  }
}

HostRefColl DiscoverController::runHosts() const {
  HostRefColl hosts = iNetworkImages.hostList();
  if (iResults == nullptr) return hosts;
  KeyedColl<Host> all;
  for (Host* host : hosts) all.add(host);
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  for (Host* host : iResults->iNamedHosts) all.add(host);
  return all.elements();
}

bool DiscoverController::runHolds(const Host* host) const {
  if (iNetworkImages.ownsHost(host)) return true;
  if (iResults == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  const std::vector<Host*>& named = iResults->iNamedHosts;
  return std::find(named.begin(), named.end(), host) != named.end();
}

const ResourceId& DiscoverController::hostKey(const Host& host) const {
  return iResults != nullptr ? iResults->keyOf(host) : host.resourceId();
}

StringColl DiscoverController::runDomains() const {
  StringColl domains = iNetworkImages.domains();
  if (iResults == nullptr) return domains;
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  for (const std::string& domain : iResults->iDomains)
    if (std::find(domains.begin(), domains.end(), domain) == domains.end())
      domains.push_back(domain);
  return domains;
}

void DiscoverController::foundDomain(const std::string& domain) {
  if (iResults == nullptr) {
    iNetworkImages.addDomain(domain);
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
  iResults->keepDomain(domain);
}

void DiscoverController::getHostLabel(NetworkResource& resource) {
  const ResourceId& id = resource.resourceId();
  if (id.MajorType != kAdapter || id.MinorType == 2) return;
  Host* host = nullptr;
  std::string label;
  bool fromLabel = true;
  try {
    label = resource.discoverHost()->agentAccess().getHostNameForResource(id);
  } catch (const IException&) {
    fromLabel = false;
    for (Host* candidate : runHosts())
      if (adapterOnHost(id, *candidate)) {
        host = candidate;
        break;
      }
  }
  if (fromLabel) {
    if (label.empty()) return;
    auto* probe = new HostProbeTask(label, runHosts(), &iNetworkImages, &resource, this);
    try {
      host = probe->run();
    } catch (...) {
      probe->stop();
      throw;
    }
    probe->stop();
    if (host == nullptr) {
      logEvent(discoveryErrorEvent, label + "." + " " + resourceText(12242));
      return;
    }
    bool made = false;  // and owned here until the result set holds it
    try {
      std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
      Host* existing = iResults->iHost.find(hostKey(*host));
      if (existing != nullptr && existing != host) {
        // A label met twice: the host the run holds already is the one to use.
        const bool sameName = lower(nameOf(*existing)) == lower(nameOf(*host));
        if (!sameName)
          ITrace::write("Warning !!! host with a different name and same res ID detected ");
        if (!runHolds(host)) {
          replaceListingHost(*host, existing);
          delete host;
        }
        if (!sameName) return;
        host = existing;
      } else if (existing == nullptr) {
        made = !runHolds(host);
        if (!iResults->iDL.add(host))
          assertionFailed("iResults->iDL.add(host)", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        if (!iResults->iUDL.add(host))
          assertionFailed("iResults->iUDL.add(host)", __PRETTY_FUNCTION__, __FILE__, __LINE__);
        if (!iResults->iHost.add(host))
          assertionFailed("iResults->iHost.add(host)", __PRETTY_FUNCTION__, __FILE__, __LINE__);
      }
      // The set takes it at the merge: the window reads the set's hosts while the run goes.
      iResults->nameHost(host, made);
      if (existing == nullptr && iAhead != nullptr) iFresh.push_back(host);
    } catch (const IException&) {
      if (made) {  // no one else holds it
        {
          std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
          iResults->forget(host);
          iResults->iHost.removeElement(host);
        }
        replaceListingHost(*host, nullptr);
        delete host;
      }
      return;
    }
  }
  if (host == nullptr) return;
  resource.setDiscoverHost(host);
  // A host is its own discovery host from the start; a host of the set is read by the window
  // while the run goes, so it is written only where it is not so.
  if (host->discoverHost() != host) host->setDiscoverHost(host);
  try {
    if (auto* adapter = dynamic_cast<IntController*>(&resource))
      iNetworkImages.registerAdapter(*adapter);
  } catch (const IException&) {
  }
  if (host->isMissing())
    if (auto* adapter = dynamic_cast<IntController*>(&resource))
      adapter->setDiscoveredAttribute(
          std::make_unique<StringAttribute>(RDE_Name, resourceText(12243)), *host);
}

void DiscoverController::classifyConnected(const PrimaryConnList& list, Host& host) {
  const bool ofAdapter = list.queried().MajorType == kAdapter;
  for (const PrimaryConn& entry : list) {
    // The host's own agent named the loop of its adapter: the host sees the loop.
    if (ofAdapter && entry.iResource.MajorType == kBus) seesLoop(entry.iResource, host);
    NetworkResource* known;
    {
      std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
      known = iResults->iDL.find(entry.iResource);
    }
    if (known != nullptr) {
      try {
        const ResourceId& q = list.queried();
        if (entry.iResource.MajorType == kBus && q.MajorType == kAdapter && q.MinorType == 2) {
          NetworkResource* queried;
          {
            std::lock_guard<std::recursive_mutex> lock(iResults->iLock);
            queried = iResults->iDL.elementWithKey(q);
          }
          auto* adapter = dynamic_cast<IntController*>(queried);
          auto* bus = dynamic_cast<Bus*>(known);
          if (adapter == nullptr || bus == nullptr)
            assertionFailed("adapter && bus", __PRETTY_FUNCTION__, __FILE__, __LINE__);
          expandBus(*adapter, *bus);
        }
      } catch (const IException&) {
        logDiscoveryError(resourceText(12073));
      }
      continue;
    }
    try {
      createAndAddDevice(entry.iResource, host);
    } catch (const IException&) {
      return;
    }
  }
}

}  // namespace kovra
