#include "model/discres.h"

#include <algorithm>

#include "agent/llaccess.h"
#include "core/connlist.h"
#include "model/network/connect.h"
#include "model/dislog.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint32_t kHostMajor = 8;

void addOrFail(bool added, const char* expression) {
  if (!added) assertionFailed(expression, __PRETTY_FUNCTION__, __FILE__, __LINE__);
}

}  // namespace

DiscoverResults::DiscoverResults(const HostRefColl& hosts, ManagementSet&) {
  for (Host* host : hosts) enterHost(*host);
}

void DiscoverResults::enterHost(Host& host) {
  host.clearMark();
  const std::string name = nameOf(host);
  ResourceId key = host.resourceId();
  if (key.MajorType != kHostMajor) {
    // A host left out of the run is asked nothing more: its entry saying so stands for this
    // call too, and it is not one of the results.
    if (host.agentLeftOut()) return;
    try {
      auto list = host.agentAccess().listResources(ResourceId(1, kHostMajor, 0));
      if (list->isEmpty()) throw IAccessError("The agent lists no host resource");
      key = *list->begin();
      if (list->numberOfElements() > 1) {
        logEvent(discoveryErrorEvent, resourceText(12062) + name);
        logEvent(discoveryErrorEvent, resourceText(12099));
        ITrace::write(resourceText(12062) + name);
      }
    } catch (const IException&) {
      logEvent(discoveryErrorEvent, resourceText(12065) + name);
      ITrace::write(resourceText(12063) + name);
      return;
    }
  } else if (host.isMissing() && host.domainName().empty() && name.find('.') == std::string::npos) {
    key = ResourceId(name);
  }
  try {
    addOrFail(iDL.add(&host, key), "iDL.add(host)");
    addOrFail(iUDL.add(&host, key), "iUDL.add(host)");
    addOrFail(iHost.add(&host, key), "iHost.add(host)");
  } catch (const IException&) {
    key = ResourceId(name);
    logEvent(discoveryErrorEvent, resourceText(12064) + name);
    logEvent(discoveryErrorEvent, resourceText(12099));
    ITrace::write(resourceText(12064) + name);
  }
  if (!(key == host.resourceId())) iHostIds.emplace_back(&host, key);
}

const ResourceId& DiscoverResults::keyOf(const NetworkResource& resource) const {
  for (const auto& [host, id] : iHostIds)
    if (host == &resource) return id;
  return resource.resourceId();
}

DiscoverResults::~DiscoverResults() {
  deleteOwned({});
  for (PhysicalDisk* disk : iDisksLeft) delete disk;
}

void DiscoverResults::deleteOwned(
    const std::function<void(std::size_t done, std::size_t total)>& progress,
    bool leavePhysicalDisks) {
  // The lists themselves hold hundreds of thousands of entries on a large site: they are
  // emptied one at a time, and counted.
  const std::size_t listed = iDL.size() + iUDL.size() + iDevices.size() + iHost.size() +
                             iAdapters.size() + iPhysicalDisks.size() + iLogicalDisks.size() +
                             iHostBuses.size() + iUnknowns.size() + iSmartDrawers.size();
  const std::size_t total = iConnections.size() + iDL.size() + listed;
  std::size_t done = 0;
  const auto gone = [&] {
    if (progress && ++done % 4096 == 0 && done < total) progress(done, total);
  };
  for (Connection* c : iConnections) {
    if (!c->isNew()) delete c;
    gone();
  }
  iConnections.clear();

  // The run's own objects are those no longer marked new (what is still new belongs to the
  // model by now). One walk finds them: a large run's list costs a cache miss an element. The
  // drawers go first.
  std::vector<NetworkResource*> drawers, others;
  for (NetworkResource* r : iDL) {
    if (r->isNew()) continue;
    (r->whatClassAmI() == CT_SmartDrawer ? drawers : others).push_back(r);
  }
  for (NetworkResource* r : drawers) {
    delete r;
    gone();
  }
  for (NetworkResource* r : others) {
    if (r->whatClassAmI() == CT_IntController) {
      auto* adapter = static_cast<IntController*>(r);
      const std::vector<Host*> hosts = adapter->hosts().elements();
      for (Host* host : hosts) host->removeController(adapter);
    }
    if (leavePhysicalDisks && r->whatClassAmI() == CT_PhysicalDisk) {
      auto* disk = static_cast<PhysicalDisk*>(r);
      disk->leaveSlot();
      iDisksLeft.push_back(disk);
    } else if (r->whatClassAmI() != CT_Host) {
      delete r;
    }
    gone();
  }
  // Last: the objects deleted above may still name them.
  for (Host* host : iMadeHosts) delete host;
  iMadeHosts.clear();
  const auto empty = [&](auto& list) {
    done += list.size();
    list.clear();
    if (progress && done < total) progress(done, total);
  };
  empty(iDL);
  empty(iUDL);
  empty(iDevices);
  empty(iHost);
  empty(iAdapters);
  empty(iPhysicalDisks);
  empty(iLogicalDisks);
  empty(iHostBuses);
  empty(iUnknowns);
  empty(iSmartDrawers);
  if (progress) progress(total, total);
}

void DiscoverResults::clearAllChanges() {
  // Hosts never go by their marks (the set's stay, the run's own go with the result set), and
  // the set's are the window's: left as they are.
  for (NetworkResource* r : iDL)
    if (r->whatClassAmI() != CT_Host) r->clearChanges();
  for (Connection* c : iConnections) c->clearChanges();
}

void DiscoverResults::nameHost(Host* host, bool made) {
  if (std::find(iNamedHosts.begin(), iNamedHosts.end(), host) != iNamedHosts.end()) return;
  iNamedHosts.push_back(host);
  if (made) iMadeHosts.push_back(host);
}

void DiscoverResults::keepHostValues(Host* host, std::vector<std::unique_ptr<Attribute>> values) {
  iHostValues.emplace_back(host, std::move(values));
}

void DiscoverResults::keepDomain(const std::string& domain) {
  if (domain.empty() || std::find(iDomains.begin(), iDomains.end(), domain) != iDomains.end())
    return;
  iDomains.push_back(domain);
}

NetworkResource* DiscoverResults::reportingDevice(const UnknownDevice* device) const {
  auto it = iReportingDevices.find(device);
  return it == iReportingDevices.end() ? nullptr : it->second;
}

void DiscoverResults::setReportingDevice(const UnknownDevice* device, NetworkResource* reporter) {
  iReportingDevices[device] = reporter;
}

void DiscoverResults::forgetReports(const NetworkResource* device) {
  for (auto it = iReportingDevices.begin(); it != iReportingDevices.end();) {
    if (it->first == device || it->second == device) {
      it = iReportingDevices.erase(it);
    } else {
      ++it;
    }
  }
}

void DiscoverResults::forget(const NetworkResource* device) {
  forgetReports(device);
  iDL.removeElement(device);
  iUDL.removeElement(device);
  iDevices.removeElement(device);
  for (auto* unknown : iUnknowns.elements())
    if (static_cast<const NetworkResource*>(unknown) == device) iUnknowns.removeElement(unknown);
}

}  // namespace kovra
