#pragma once
// LLAccess: the one door through which the program reaches a host's storage agent. Each facade
// owns one LLClient and forwards every operation to it; it adds its own copy of the host name and
// a cache of the attribute identifiers to ask for per resource type and kind.
//
// Every model Host keeps one for its whole life (built through LLAccess::create, so that tests
// can install a stand-in); discovery, host validation and the host-name services build short-
// lived ones. A facade is used by several threads at once (window, discovery workers, event
// poller, property windows): its host name and cache are locked, its calls share nothing.
// Agent requests let only IAccessError out; objects returned belong to the caller.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "agent/llclient.h"
#include "core/attrvocab.h"

namespace kovra {

class LLAccess {
 public:
  // live: the facade works for a live management set (only then are agents and the name
  // resolver contacted). owner: the host the facade works for, or null.
  LLAccess(const std::string& hostName, bool live, AgentOwner* owner);
  LLAccess(const char* hostName, bool live, AgentOwner* owner);
  virtual ~LLAccess();
  LLAccess(const LLAccess&) = delete;
  LLAccess& operator=(const LLAccess&) = delete;

  // A new facade for a host: an LLAccess, or what the installed factory makes instead (a test's
  // stand-in for the agent). setFactory with an empty function restores the real one; install it
  // before the facades are made.
  using Factory = std::function<std::unique_ptr<LLAccess>(const std::string& hostName, bool live,
                                                          AgentOwner* owner)>;
  static std::unique_ptr<LLAccess> create(const std::string& hostName, bool live,
                                          AgentOwner* owner);
  static void setFactory(Factory factory);

  // Agent requests (LLClient says what each does).
  virtual std::unique_ptr<ResourceId> hostResource();
  virtual std::unique_ptr<ResourceList> listResources(const ResourceId& type);
  virtual std::unique_ptr<ResourceList> listConnected(const ResourceId& resource);
  virtual std::unique_ptr<PrimaryConnList> listPrimaryConnectedAny(const ResourceId& resource);
  virtual std::unique_ptr<PrimaryConnList> listPrimaryConnected(const ResourceId& resource);
  // listPrimaryConnectedAny of each resource, taken in order from the object given, several
  // calls at a time on one connection (LLClient::PrimaryListings); of this facade's own client,
  // whatever a derived facade answers itself.
  std::unique_ptr<LLClient::PrimaryListings> primaryListingsOf(
      const std::vector<ResourceId>& resources);
  // A connection for the next call of this facade's own client, opened on another thread: once
  // expectConnectionAhead has counted it (false: no call would open one), the next call waits
  // for it; openConnectionAhead opens and keeps it, or gives it up when not `open`
  // (agent/keptconn.h).
  bool expectConnectionAhead();
  void openConnectionAhead(bool open);
  virtual std::unique_ptr<TypeConnectionList> typeConnections(const ResourceId& type);
  virtual std::unique_ptr<ConnRecordList> connectionDetails(const ResourceId& first,
                                                            const ResourceId& second);
  virtual bool testConnection();
  virtual bool checkConnection();
  // What testConnection finds, and why it failed, told to done in the background
  // (LLClient::testConnectionLater); the facade may go before done runs. A facade that is not
  // live tells it at once, from its testConnection, with no reason: it reached no agent.
  virtual void testConnectionLater(std::function<void(bool reached, const std::string& why)> done);
  virtual std::unique_ptr<AttrDesc> attributeDescription(std::int32_t attribute);
  virtual std::string getHostNameForResource(const ResourceId& resource);
  virtual bool getLocalFlagForAdapter(const ResourceId& resource);
  virtual std::unique_ptr<ResourceAttrs> getHostSpecific(const ResourceId& resource, bool full);
  virtual std::unique_ptr<AttrResultColl> getHostSpecific(const ResourceRefColl& resources,
                                                          bool full);
  virtual std::unique_ptr<ResourceAttrs> runStandardDiagnostics(const ResourceId& resource);
  virtual std::unique_ptr<AttrResultColl> runStandardDiagnostics(const ResourceRefColl& resources);
  virtual std::unique_ptr<ResourceAttrs> getBaseAttributes(const ResourceId& resource, bool full);
  virtual std::unique_ptr<AttrResultColl> getBaseAttributes(const ResourceRefColl& resources,
                                                            bool full);
  virtual std::unique_ptr<ResourceAttrs> getEventCounters(const ResourceId& resource, bool log);
  virtual std::unique_ptr<AttrResultColl> getEventCounters(const ResourceRefColl& resources,
                                                           bool log);
  virtual std::unique_ptr<ResourceAttrs> getLocalAgentVersions(const ResourceId& resource);
  virtual std::unique_ptr<ResourceAttrs> getDeviceState(const ResourceId& resource);
  virtual std::unique_ptr<AttrResultColl> getDeviceState(const ResourceRefColl& resources);
  virtual std::unique_ptr<AttrNameList> supportedAttributes(const ResourceId& type);
  virtual bool setLocationString(const ResourceId& resource, const std::string& text);
  virtual bool setIdentify(const ResourceRefColl& resources, bool on);

  // Host-name services; they raise nothing.
  virtual StringColl ipAddresses() const;
  virtual StringColl hostAliases() const;
  virtual std::string domainName() const;
  // Whether the names can be given without waiting for the resolver; askNames asks it in the
  // background when they cannot (done then runs on the thread that asked it once they can) and
  // answers false, done never to run, when they can already.
  virtual bool namesKnown() const;
  virtual bool askNames(std::function<void()> done) const;
  virtual std::string shortHostName() const;
  virtual std::string ipAddress() const;
  virtual std::string localDomainName() const;
  virtual std::uint32_t hasDomain() const;
  virtual StringColl qualifiedHostNames(const StringColl& domains) const;
  virtual bool isSameHostAs(const std::string& name, const AgentOwner& other) const;
  virtual bool isSameHost(const std::string& first, const std::string& second) const;
  virtual bool isIPAddress() const;

  // Renames the facade and its client; the attribute-identifier cache is kept.
  virtual void setHostName(const char* name);
  std::string hostName() const;
  AgentOwner* owner() const { return iOwner; }

  // The identifiers to ask for (hostSpecific true: host-specific, false: base). The fixed
  // topology set of the resource's MajorType (IException for a type that has none) ...
  std::vector<AttributeId> topologyAttributeIds(bool hostSpecific,
                                                const ResourceId& resource) const;
  // ... or the attributes the agent supports for the resource's type, split by their
  // descriptions, worked out once per type and kind and cached; an empty answer is not cached.
  // IAccessError when the agent cannot list the supported attributes.
  std::vector<AttributeId> attributeIdsForType(bool hostSpecific, const ResourceId& resource);

 protected:
  LLInterface& client() const { return *iClient; }

 private:
  using CacheKey = std::tuple<std::uint32_t, std::uint32_t, std::int32_t, bool>;

  mutable std::mutex iNameLock;
  std::string iHostName;
  std::unique_ptr<LLInterface> iClient;
  std::mutex iCacheLock;
  std::map<CacheKey, std::vector<AttributeId>> iAttributeIdCache;
  AgentOwner* const iOwner;
};

// The attributes never gathered through the supported-attribute lists: diagnostics, error log
// and the change counters (read by operations of their own) and the end mark.
bool isExcludedAttribute(AttributeId attribute);

// The agent-derived identifier list of a type and kind, without a cache: what
// LLAccess::attributeIdsForType works out, for clients that have no facade.
std::vector<AttributeId> supportedAttributeIds(LLInterface& client, bool hostSpecific,
                                               const ResourceId& resource);

}  // namespace kovra
