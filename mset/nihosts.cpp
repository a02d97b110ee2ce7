// Hosts, domains and blocked adapters of the management set.
#include <algorithm>

#include "model/check.h"
#include "model/host/controller.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "mset/agentuse.h"
#include "mset/netimage.h"
#include "mset/progress.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

std::string NetworkImages::localDomainName() { return agentuse::localDomainName(); }

StringColl NetworkImages::domains() const {
  std::lock_guard<std::mutex> guard(iDomainsLock);
  return iDomains;
}

void NetworkImages::setDomains(const StringColl& domains) {
  std::lock_guard<std::mutex> guard(iDomainsLock);
  iDomains = domains;
}

void NetworkImages::addDomain(const std::string& domain) {
  if (domain.empty()) return;
  std::lock_guard<std::mutex> guard(iDomainsLock);
  if (std::find(iDomains.begin(), iDomains.end(), domain) != iDomains.end()) return;
  iDomains.push_back(domain);
}

bool NetworkImages::singleDomain() const {
  std::lock_guard<std::mutex> guard(iDomainsLock);
  return iDomains.size() < 2;
}

std::string NetworkImages::defaultDomain() const {
  {
    std::lock_guard<std::mutex> guard(iDomainsLock);
    if (iDomains.size() >= 2) return std::string();
    if (iDomains.size() == 1) return iDomains.front();
  }
  return localDomainName();
}

std::size_t NetworkImages::isQualified(const std::string& name) {
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? 0 : dot + 1;
}

std::string NetworkImages::validateHost(std::string& name) const { return hostCheck(name)(); }

std::function<std::string()> NetworkImages::hostCheck(const std::string& name) const {
  KOVRA_CHECK(iOpened, "true == iOpened");
  const auto unchanged = [name] { return name; };
  if (!isLive()) return unchanged;
  if (isQualified(name))
    return [name, hosts = namesOfHosts()] { return checkHostFQDN(name, hosts); };
  if (!singleDomain()) return unchanged;
  // qualifyHost, with the default domain found in the job: the local one may need the resolver.
  return [name, domains = domains(), hosts = namesOfHosts()] {
    const std::string domain = domains.empty() ? localDomainName() : domains.front();
    return checkHostFQDN(domain.empty() ? std::string() : name + "." + domain, hosts);
  };
}

std::string NetworkImages::qualifyHost(const std::string& name) const {
  const std::string domain = defaultDomain();
  return validateHostFQDN(domain.empty() ? std::string() : name + "." + domain);
}

Host* NetworkImages::addHost(const std::string& name) {
  KOVRA_CHECK(iOpened, "true == iOpened");
  // The window's thread adds hosts: the new host's agent is tried in the background.
  auto host = std::make_unique<Host>(name, *this, Host::ConnectionTest::later);
  const bool nameTaken = std::find(iHostNames.begin(), iHostNames.end(), name) != iHostNames.end();
  if (nameTaken || iHosts.containsKey(host->resourceId())) return nullptr;
  iHosts.add(host.get());
  iHostNames.push_back(name);
  addDomain(host->domainName());
  if (iEventServices) iEventServices->watchHost(*host);
  return host.release();
}

Host* NetworkImages::host(const std::string& name) const {
  KOVRA_CHECK(iOpened, "true == iOpened");
  for (Host* host : iHosts)
    if (host->nameOr("") == name) return host;
  KOVRA_CHECK(false, "false");
  return nullptr;
}

bool NetworkImages::isDomainUnused(const std::string& domain) const {
  return std::none_of(iHosts.begin(), iHosts.end(),
                      [&](Host* host) { return host->domainName() == domain; });
}

bool NetworkImages::isOrphan(const std::string& hostName) const {
  KOVRA_CHECK(iOpened, "true == iOpened");
  Host* found = nullptr;
  try {
    found = host(hostName);
  } catch (const IException&) {
    return false;
  }
  for (IntController* adapter : found->controllers())
    if (!iBlockList.contains(*adapter)) return false;
  return true;
}

StringColl NetworkImages::orphans() const {
  KOVRA_CHECK(iOpened, "true == iOpened");
  StringColl names;
  for (Host* host : iHosts) {
    const std::string name = host->nameOr("");
    if (isOrphan(name)) names.push_back(name);
  }
  return names;
}

BlockList& NetworkImages::blockList() {
  KOVRA_CHECK(iOpened, "true == iOpened");
  return iBlockList;
}

void NetworkImages::clearBlockList() {
  KOVRA_CHECK(iOpened, "true == iOpened");
  iBlockList.clear();
}

bool NetworkImages::isBlocked(const PhysicalDevice& adapter) const {
  KOVRA_CHECK(iOpened, "true == iOpened");
  return iBlockList.contains(adapter);
}

bool NetworkImages::isBlocked(const std::string& hostName) const {
  KOVRA_CHECK(iOpened, "true == iOpened");
  return iBlockList.hasAdapterOfHost(hostName);
}

bool NetworkImages::blockedHosts() const {
  KOVRA_CHECK(iOpened, "true == iOpened");
  return iBlockList.isNotEmpty();
}

void NetworkImages::refreshHostCollection(const Host& host, const ResourceId& formerId) {
  // Discovery's threads re-key hosts too (through Host::setResourceId).
  std::lock_guard<std::recursive_mutex> lock(discoveryLock());
  // Every other member is held under its key as it stands (each change of one comes here): a
  // member whose new key is free just moves, in its place.
  if (iHosts.rekey(&host, formerId)) return;
  // Only a host of the set whose key changed needs it: a host a discovery made is no member yet,
  // and the window reads this list while discovery runs.
  if (std::all_of(iHosts.begin(), iHosts.end(),
                  [this](Host* host) { return iHosts.find(host->resourceId()) == host; }))
    return;
  const std::vector<Host*> hosts = iHosts.elements();
  iHosts.clear();
  for (Host* host : hosts) {
    if (iHosts.add(host)) continue;
    ITrace::write(
        "NetworkImages::refreshHostCollection - key clash, host keyed by its name instead");
    // The base setter: the host's own one would refresh this collection again.
    const std::string name = host->nameOr("");
    host->NetworkResource::setResourceId(ResourceId(0, 0, 0, name));
    // Two hosts of one name: the later one gets a numbered key rather than being lost.
    for (int n = 2; !iHosts.add(host); ++n)
      host->NetworkResource::setResourceId(ResourceId(0, 0, 0, name + "#" + std::to_string(n)));
  }
}

}  // namespace kovra
