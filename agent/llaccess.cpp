#include "agent/llaccess.h"

#include <algorithm>
#include <set>

#include "agent/attrnames.h"
#include "agent/keptconn.h"
#include "core/attrdesc.h"
#include "core/connlist.h"
#include "core/resattrs.h"
#include "core/resid.h"
#include "platform/exception.h"

namespace kovra {

namespace {

std::mutex& factoryLock() {
  static std::mutex lock;
  return lock;
}
LLAccess::Factory& installedFactory() {
  static LLAccess::Factory factory;
  return factory;
}

}  // namespace

LLAccess::LLAccess(const std::string& hostName, bool live, AgentOwner* owner)
    : iHostName(hostName),
      iClient(std::make_unique<LLClient>(hostName, live, this, owner)),
      iOwner(owner) {}

LLAccess::LLAccess(const char* hostName, bool live, AgentOwner* owner)
    : LLAccess(std::string(hostName != nullptr ? hostName : ""), live, owner) {}

LLAccess::~LLAccess() = default;

std::unique_ptr<LLAccess> LLAccess::create(const std::string& hostName, bool live,
                                           AgentOwner* owner) {
  Factory factory;
  {
    std::lock_guard<std::mutex> guard(factoryLock());
    factory = installedFactory();
  }
  if (factory) return factory(hostName, live, owner);
  return std::make_unique<LLAccess>(hostName, live, owner);
}

void LLAccess::setFactory(Factory factory) {
  std::lock_guard<std::mutex> guard(factoryLock());
  installedFactory() = std::move(factory);
}

std::unique_ptr<ResourceId> LLAccess::hostResource() { return iClient->hostResource(); }
std::unique_ptr<ResourceList> LLAccess::listResources(const ResourceId& type) {
  return iClient->listResources(type);
}
std::unique_ptr<ResourceList> LLAccess::listConnected(const ResourceId& resource) {
  return iClient->listConnected(resource);
}
std::unique_ptr<PrimaryConnList> LLAccess::listPrimaryConnectedAny(const ResourceId& resource) {
  return iClient->listPrimaryConnectedAny(resource);
}
std::unique_ptr<PrimaryConnList> LLAccess::listPrimaryConnected(const ResourceId& resource) {
  return iClient->listPrimaryConnected(resource);
}
std::unique_ptr<LLClient::PrimaryListings> LLAccess::primaryListingsOf(
    const std::vector<ResourceId>& resources) {
  // The client is the LLClient the constructor made.
  return std::make_unique<LLClient::PrimaryListings>(static_cast<LLClient&>(*iClient), resources);
}
bool LLAccess::expectConnectionAhead() {
  const std::string host = iClient->hostName();
  if (!reachesLibrary(*iClient, host)) return false;
  iClient->keptConnections().expectOpening(host);
  return true;
}
void LLAccess::openConnectionAhead(bool open) {
  const std::string host = iClient->hostName();
  if (open)
    kovra::openConnectionAhead(*iClient, host);
  else
    iClient->keptConnections().opened(host, KeptConnections::Kept());
}
std::unique_ptr<TypeConnectionList> LLAccess::typeConnections(const ResourceId& type) {
  return iClient->typeConnections(type);
}
std::unique_ptr<ConnRecordList> LLAccess::connectionDetails(const ResourceId& first,
                                                            const ResourceId& second) {
  return iClient->connectionDetails(first, second);
}
bool LLAccess::testConnection() { return iClient->testConnection(); }
bool LLAccess::checkConnection() { return iClient->checkConnection(); }
void LLAccess::testConnectionLater(std::function<void(bool reached, const std::string& why)> done) {
  if (iClient->isLive()) {
    iClient->testConnectionLater(std::move(done));
    return;
  }
  // No agent is reached: the answer is at hand, and a facade that answers for an agent itself (a
  // test's stand-in) gives its own.
  bool reached = false;
  try {
    reached = testConnection();
  } catch (const IException&) {
  }
  done(reached, std::string());
}
std::unique_ptr<AttrDesc> LLAccess::attributeDescription(std::int32_t attribute) {
  return iClient->attributeDescription(attribute);
}
std::string LLAccess::getHostNameForResource(const ResourceId& resource) {
  return iClient->getHostNameForResource(resource);
}
bool LLAccess::getLocalFlagForAdapter(const ResourceId& resource) {
  return iClient->getLocalFlagForAdapter(resource);
}
std::unique_ptr<ResourceAttrs> LLAccess::getHostSpecific(const ResourceId& resource, bool full) {
  return iClient->getHostSpecific(resource, full);
}
std::unique_ptr<AttrResultColl> LLAccess::getHostSpecific(const ResourceRefColl& resources,
                                                          bool full) {
  return iClient->getHostSpecific(resources, full);
}
std::unique_ptr<ResourceAttrs> LLAccess::runStandardDiagnostics(const ResourceId& resource) {
  return iClient->runStandardDiagnostics(resource);
}
std::unique_ptr<AttrResultColl> LLAccess::runStandardDiagnostics(const ResourceRefColl& resources) {
  return iClient->runStandardDiagnostics(resources);
}
std::unique_ptr<ResourceAttrs> LLAccess::getBaseAttributes(const ResourceId& resource, bool full) {
  return iClient->getBaseAttributes(resource, full);
}
std::unique_ptr<AttrResultColl> LLAccess::getBaseAttributes(const ResourceRefColl& resources,
                                                            bool full) {
  return iClient->getBaseAttributes(resources, full);
}
std::unique_ptr<ResourceAttrs> LLAccess::getEventCounters(const ResourceId& resource, bool log) {
  return iClient->getEventCounters(resource, log);
}
std::unique_ptr<AttrResultColl> LLAccess::getEventCounters(const ResourceRefColl& resources,
                                                           bool log) {
  return iClient->getEventCounters(resources, log);
}
std::unique_ptr<ResourceAttrs> LLAccess::getLocalAgentVersions(const ResourceId& resource) {
  return iClient->getLocalAgentVersions(resource);
}
std::unique_ptr<ResourceAttrs> LLAccess::getDeviceState(const ResourceId& resource) {
  return iClient->getDeviceState(resource);
}
std::unique_ptr<AttrResultColl> LLAccess::getDeviceState(const ResourceRefColl& resources) {
  return iClient->getDeviceState(resources);
}
std::unique_ptr<AttrNameList> LLAccess::supportedAttributes(const ResourceId& type) {
  return iClient->supportedAttributes(type);
}
bool LLAccess::setLocationString(const ResourceId& resource, const std::string& text) {
  return iClient->setLocationString(resource, text);
}
bool LLAccess::setIdentify(const ResourceRefColl& resources, bool on) {
  return iClient->setIdentify(resources, on);
}

StringColl LLAccess::ipAddresses() const { return iClient->ipAddresses(); }
StringColl LLAccess::hostAliases() const { return iClient->hostAliases(); }
std::string LLAccess::domainName() const { return iClient->domainName(); }
bool LLAccess::namesKnown() const { return iClient->namesKnown(); }
bool LLAccess::askNames(std::function<void()> done) const {
  return iClient->askNames(std::move(done));
}
std::string LLAccess::shortHostName() const { return iClient->shortHostName(); }
std::string LLAccess::ipAddress() const { return iClient->ipAddress(); }
std::string LLAccess::localDomainName() const { return iClient->localDomainName(); }
std::uint32_t LLAccess::hasDomain() const { return iClient->hasDomain(); }
StringColl LLAccess::qualifiedHostNames(const StringColl& domains) const {
  return iClient->qualifiedHostNames(domains);
}
bool LLAccess::isSameHostAs(const std::string& name, const AgentOwner& other) const {
  return iClient->isSameHostAs(name, other);
}
bool LLAccess::isSameHost(const std::string& first, const std::string& second) const {
  return iClient->isSameHost(first, second);
}
bool LLAccess::isIPAddress() const { return iClient->isIPAddress(); }

void LLAccess::setHostName(const char* name) {
  {
    std::lock_guard<std::mutex> guard(iNameLock);
    iHostName = name != nullptr ? name : "";
  }
  iClient->setHostName(name);
}

std::string LLAccess::hostName() const {
  std::lock_guard<std::mutex> guard(iNameLock);
  return iHostName;
}

std::vector<AttributeId> LLAccess::topologyAttributeIds(bool hostSpecific,
                                                        const ResourceId& resource) const {
  return AttrNames::getTopologyAttrs(resource, hostSpecific);
}

std::vector<AttributeId> LLAccess::attributeIdsForType(bool hostSpecific,
                                                       const ResourceId& resource) {
  CacheKey key{resource.TechCode, resource.MajorType, resource.MinorType, hostSpecific};
  {
    std::lock_guard<std::mutex> guard(iCacheLock);
    auto found = iAttributeIdCache.find(key);
    if (found != iAttributeIdCache.end()) return found->second;
  }
  // The agent is asked without the lock; two threads may both ask, the first answer is kept.
  std::vector<AttributeId> ids = supportedAttributeIds(*iClient, hostSpecific, resource);
  if (!ids.empty()) {
    std::lock_guard<std::mutex> guard(iCacheLock);
    iAttributeIdCache.emplace(key, ids);
  }
  return ids;
}

bool isExcludedAttribute(AttributeId attribute) {
  static const std::set<AttributeId> excluded = {
      RDE_StdDiagnostic, RDE_AdvDiagnostic, RDE_Ela,      RDE_ErrorLog,     RDE_TopVersion,
      RDE_LogVersion,    RDE_ErrVersion,    RDE_NetdMode, RDE_ErrEventTime, RDE_EndStop};
  return excluded.count(attribute) != 0;
}

std::vector<AttributeId> supportedAttributeIds(LLInterface& client, bool hostSpecific,
                                               const ResourceId& resource) {
  std::vector<AttributeId> supported = client.supportedAttributes(resource)->identifiers();
  std::vector<AttributeId> ids;
  for (AttributeId attribute : supported) {
    if (isExcludedAttribute(attribute)) continue;
    bool described = false;
    try {
      described = client.attributeDescription(attribute)->HostSpecific != 0;
    } catch (const IException&) {
      continue;  // an attribute the agent cannot describe is not asked for
    }
    bool keep;
    if (hostSpecific) {
      keep = described && attribute != RDE_SerialNumber;
    } else {
      keep = (!described || attribute == RDE_SerialNumber || attribute == RDE_AgentMajorVer ||
              attribute == RDE_AgentMinorVer || attribute == RDE_AgentVerCheck) &&
             attribute != RDE_DiskUse;  // asked for on its own by the base read of a disk
    }
    if (keep && std::find(ids.begin(), ids.end(), attribute) == ids.end()) ids.push_back(attribute);
  }
  return ids;
}

}  // namespace kovra
