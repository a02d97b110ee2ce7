#pragma once
// The client of the storage agent on one host. LLInterface holds the client's data and fixes its
// operation set; LLClient implements it over ONC RPC. Each client is created, owned and deleted by
// one LLAccess facade, which forwards every operation to it.
//
// Threads: the operations run on the caller's thread, several at once on one client; each call
// uses a connection of its own while it runs, kept by the client for later calls when it got a
// reply (agent/keptconn.h). The client's lock is held only while the owner is told whether its
// agent could be reached. Objects returned belong to the caller. Agent
// requests report every failure as IAccessError.

#include <rpc/rpc.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agent/llstatus.h"
#include "agent/namecache.h"
#include "core/llwire.h"

namespace kovra {

class AgentOwner;
class KeptConnections;
class AttrDesc;
class AttrNameList;
class ConnRecordList;
class LLAccess;
class PrimaryConnList;
class ResourceAttrs;
class ResourceAttrsColl;
class ResourceId;
class ResourceList;
class TypeConnectionList;

// References to resource identifiers owned elsewhere; requests over a list name them in order.
using ResourceRefColl = std::vector<const ResourceId*>;
using StringColl = std::vector<std::string>;
// The attributes of a list of resources, one entry per resource that answered.
using AttrResultColl = ResourceAttrsColl;

class LLInterface {
 public:
  // live: the client works for a live management set; only then does it contact agents and the
  // name resolver. facade: the LLAccess that owns the client (may be null for a temporary
  // client). owner: the host the client works for, or null.
  LLInterface(std::string hostName, bool live, LLAccess* facade, AgentOwner* owner);
  virtual ~LLInterface();
  LLInterface(const LLInterface&) = delete;
  LLInterface& operator=(const LLInterface&) = delete;

  // Agent requests (see LLClient).
  virtual std::unique_ptr<ResourceId> hostResource() = 0;
  virtual std::unique_ptr<ResourceList> listResources(const ResourceId& type) = 0;
  virtual std::unique_ptr<ResourceList> listConnected(const ResourceId& resource) = 0;
  virtual std::unique_ptr<PrimaryConnList> listPrimaryConnectedAny(const ResourceId& resource) = 0;
  virtual std::unique_ptr<PrimaryConnList> listPrimaryConnected(const ResourceId& resource) = 0;
  virtual std::unique_ptr<TypeConnectionList> typeConnections(const ResourceId& type) = 0;
  virtual std::unique_ptr<ConnRecordList> connectionDetails(const ResourceId& first,
                                                            const ResourceId& second) = 0;
  virtual bool testConnection() = 0;
  virtual bool checkConnection() = 0;
  // `why` is empty when a handle could be had, and otherwise names the failure as a call's loss
  // of its host names it (agent/agentcall.h).
  virtual void testConnectionLater(
      std::function<void(bool reached, const std::string& why)> done) = 0;
  virtual std::unique_ptr<ResourceAttrs> getAttributeResults(const AttrNameList& names,
                                                             const ResourceId& resource,
                                                             bool log) = 0;
  virtual std::unique_ptr<AttrDesc> attributeDescription(std::int32_t attribute) = 0;
  virtual std::string getHostNameForResource(const ResourceId& resource) = 0;
  virtual bool getLocalFlagForAdapter(const ResourceId& resource) = 0;
  virtual std::unique_ptr<ResourceAttrs> getHostSpecific(const ResourceId& resource, bool full) = 0;
  virtual std::unique_ptr<AttrResultColl> getHostSpecific(const ResourceRefColl& resources,
                                                          bool full) = 0;
  virtual std::unique_ptr<ResourceAttrs> runStandardDiagnostics(const ResourceId& resource) = 0;
  virtual std::unique_ptr<AttrResultColl> runStandardDiagnostics(
      const ResourceRefColl& resources) = 0;
  virtual std::unique_ptr<ResourceAttrs> getBaseAttributes(const ResourceId& resource,
                                                           bool full) = 0;
  virtual std::unique_ptr<AttrResultColl> getBaseAttributes(const ResourceRefColl& resources,
                                                            bool full) = 0;
  virtual std::unique_ptr<ResourceAttrs> getEventCounters(const ResourceId& resource, bool log) = 0;
  virtual std::unique_ptr<AttrResultColl> getEventCounters(const ResourceRefColl& resources,
                                                           bool log) = 0;
  virtual std::unique_ptr<ResourceAttrs> getLocalAgentVersions(const ResourceId& resource) = 0;
  virtual std::unique_ptr<ResourceAttrs> getDeviceState(const ResourceId& resource) = 0;
  virtual std::unique_ptr<AttrResultColl> getDeviceState(const ResourceRefColl& resources) = 0;
  virtual std::unique_ptr<AttrNameList> supportedAttributes(const ResourceId& type) = 0;
  virtual bool setAttributes(ll_setattr_args& request) = 0;
  virtual bool setLocationString(const ResourceId& resource, const std::string& text) = 0;
  virtual bool setIdentify(const ResourceRefColl& resources, bool on) = 0;

  virtual void setHostName(const char* name);
  virtual void setOwner(AgentOwner* owner);

  // Host-name services; none of them raises (isSameHost may pass on a failure to start a client).
  virtual std::vector<std::string> ipAddresses() const = 0;
  virtual std::vector<std::string> hostAliases() const = 0;
  virtual std::string domainName() const = 0;
  virtual std::string shortHostName() const = 0;
  virtual std::string ipAddress() const = 0;
  virtual std::string localDomainName() const = 0;
  virtual std::uint32_t hasDomain() const = 0;
  virtual std::vector<std::string> qualifiedHostNames(
      const std::vector<std::string>& domains) const = 0;
  // Whether the name and the other host (its RDE_Name) denote the same machine.
  virtual bool isSameHostAs(std::string name, const AgentOwner& other) const = 0;
  virtual bool isSameHost(std::string first, std::string second) const = 0;
  virtual bool isIPAddress() const = 0;
  // Whether the names above can be given without waiting for the resolver. askNames asks it in
  // the background when they cannot, and done then runs on the thread that asked it once they
  // can; it answers false (done never runs) when they can already.
  virtual bool namesKnown() const = 0;
  virtual bool askNames(std::function<void()> done) const = 0;

  std::string hostName() const;  // a copy; safe while another thread renames the client
  bool isLive() const { return iLive; }
  LLAccess* facade() const { return iFacade; }
  AgentOwner* owner() const { return iOwner.load(); }
  std::mutex& lock() { return iLock; }
  // The connections to the agent kept between calls; closed with the client.
  KeptConnections& keptConnections() { return *iKept; }

 private:
  mutable std::mutex iNameLock;
  std::string iHostName;
  const bool iLive;
  LLAccess* const iFacade;
  std::atomic<AgentOwner*> iOwner;
  std::mutex iLock;
  std::unique_ptr<KeptConnections> iKept;
};

class LLClient : public LLInterface {
 public:
  LLClient(const std::string& hostName, bool live, LLAccess* facade, AgentOwner* owner);
  ~LLClient() override;

  // Listing and connections: one agent call each (procedures 11 to 14 and 19), failures as
  // IAccessError "<operation> Failed" followed by the status text. hostResource is the first
  // resource of type {1, 8, 0}; when the agent lists none it raises " UNKNOWN ERROR CODE " (id 0).
  std::unique_ptr<ResourceId> hostResource() override;
  std::unique_ptr<ResourceList> listResources(const ResourceId& type) override;
  std::unique_ptr<ResourceList> listConnected(const ResourceId& resource) override;
  std::unique_ptr<PrimaryConnList> listPrimaryConnectedAny(const ResourceId& resource) override;
  std::unique_ptr<PrimaryConnList> listPrimaryConnected(const ResourceId& resource) override;
  std::unique_ptr<TypeConnectionList> typeConnections(const ResourceId& type) override;
  // Waits twice the time-out of the other calls.
  std::unique_ptr<ConnRecordList> connectionDetails(const ResourceId& first,
                                                    const ResourceId& second) override;

  // Creates a handle to the agent, tells the owner the outcome and destroys the handle. A client
  // that is not live, or has no host name, answers false; testConnection raises IAccessError
  // "Could not Initialize Connection with the host\n" (id -1, second text the creation error's
  // message) when no handle can be created; checkConnection raises the same text followed by the
  // creation status text, without testing the live flag first.
  bool testConnection() override;
  bool checkConnection() override;
  // testConnection in the background, telling no owner: done is told whether a handle could be
  // created, and why not, on a thread of the tests' own, or at once on this one when no library
  // call would be made. The port-mapper queries of all the tests under way wait side by side
  // (agent/portmap.h), so that each ends within its own time-outs however many there are.
  void testConnectionLater(std::function<void(bool reached, const std::string& why)> done) override;

  // Attribute reads (procedure 15), descriptions (16), supported attributes (17) and writes
  // (18). A list read asks for the whole list in one call with the time-out scaled by its length;
  // an empty list makes no call and gives an empty result. A single read names the resource as
  // asked for; a reply without an entry gives it no attributes.
  std::unique_ptr<ResourceAttrs> getAttributeResults(const AttrNameList& names,
                                                     const ResourceId& resource, bool log) override;
  std::unique_ptr<AttrDesc> attributeDescription(std::int32_t attribute) override;
  // The resource's RDE_HostLabel; IAccessError "getHostNameForResource failed" (id -1) when the
  // agent reports none or an empty one.
  std::string getHostNameForResource(const ResourceId& resource) override;
  // Whether the agent reports RDE_Local as 1; IAccessError "getLocalFlagForAdapter failed"
  // (id -1) when it reports none.
  bool getLocalFlagForAdapter(const ResourceId& resource) override;
  // Host-specific and base attributes: the topology set of the resource's type when `full` is
  // false and the type is a topology type, else what the agent supports for the type. The base
  // read of a physical disk adds RDE_DiskUse when the agent gives it.
  std::unique_ptr<ResourceAttrs> getHostSpecific(const ResourceId& resource, bool full) override;
  std::unique_ptr<ResourceAttrs> getBaseAttributes(const ResourceId& resource, bool full) override;
  // The same over a list, one call per resource, grouped by type; a resource that fails has no
  // entry. A discovery's kill (both flags of the owner, on a discovery's own call) raises
  // IAccessError "Action Killed" (id 0) before the first group or between groups.
  std::unique_ptr<AttrResultColl> getHostSpecific(const ResourceRefColl& resources,
                                                  bool full) override;
  std::unique_ptr<AttrResultColl> getBaseAttributes(const ResourceRefColl& resources,
                                                    bool full) override;
  std::unique_ptr<ResourceAttrs> runStandardDiagnostics(const ResourceId& resource) override;
  std::unique_ptr<AttrResultColl> runStandardDiagnostics(const ResourceRefColl& resources) override;
  // RDE_TopVersion, RDE_ErrVersion, RDE_LogVersion; `log` says whether failures are logged. The
  // list read waits one call's time-out whatever its length: the poller reads an adapter and its
  // companion this way, and an agent slower than the time-out has not answered the poll.
  std::unique_ptr<ResourceAttrs> getEventCounters(const ResourceId& resource, bool log) override;
  std::unique_ptr<AttrResultColl> getEventCounters(const ResourceRefColl& resources,
                                                   bool log) override;
  // RDE_AgentMajorVer, RDE_AgentMinorVer, RDE_AgentVerCheck of the agent's host resource.
  std::unique_ptr<ResourceAttrs> getLocalAgentVersions(const ResourceId& resource) override;
  std::unique_ptr<ResourceAttrs> getDeviceState(const ResourceId& resource) override;
  std::unique_ptr<AttrResultColl> getDeviceState(const ResourceRefColl& resources) override;
  std::unique_ptr<AttrNameList> supportedAttributes(const ResourceId& type) override;
  // Sends the request as built by the caller; true once the agent accepted it.
  bool setAttributes(ll_setattr_args& request) override;
  // RDE_LocationString (at most 255 characters); true once the agent accepted it.
  bool setLocationString(const ResourceId& resource, const std::string& text) override;
  // RDE_Identify of every resource in one call; true once accepted; an empty list makes no call.
  bool setIdentify(const ResourceRefColl& resources, bool on) override;

  // Reads of procedure 15 with the caller's identifiers and failure message.
  std::unique_ptr<ResourceAttrs> queryAttributes(const ll_attr_id_list& ids,
                                                 const ResourceId& resource,
                                                 const std::string& failureMessage, bool log);
  // `factor` 0: the time-out scaled by the list's length. `answer`: an agent status taken as an
  // answer (raised, but logged as no failure), as agentRpcResult takes it.
  std::unique_ptr<AttrResultColl> queryAttributesOfList(const ll_attr_id_list& ids,
                                                        const ResourceRefColl& resources,
                                                        const std::string& failureMessage, bool log,
                                                        std::uint32_t factor = 0,
                                                        std::int32_t answer = kStatusNoAttempt);

  // queryAttributesOfList for each resource of a list on its own, taken in order: next() gives
  // or raises what the call for a list of that one resource would, the calls going several at a
  // time on one connection (agent/callpipe.h). The identifiers and resources must outlive it;
  // the caller's thread only.
  class AttributeReads {
   public:
    AttributeReads(LLClient& client, const ll_attr_id_list& ids, const ResourceRefColl& resources,
                   const std::string& failureMessage, bool log);
    ~AttributeReads();
    AttributeReads(const AttributeReads&) = delete;
    AttributeReads& operator=(const AttributeReads&) = delete;
    std::unique_ptr<AttrResultColl> next();

   private:
    struct Calls;
    std::unique_ptr<Calls> iCalls;
  };

  // listPrimaryConnectedAny of each resource of a list, taken in order in the same way.
  class PrimaryListings {
   public:
    PrimaryListings(LLClient& client, const std::vector<ResourceId>& resources);
    ~PrimaryListings();
    PrimaryListings(const PrimaryListings&) = delete;
    PrimaryListings& operator=(const PrimaryListings&) = delete;
    std::unique_ptr<PrimaryConnList> next();

   private:
    struct Calls;
    std::unique_ptr<Calls> iCalls;
  };

  // The resources of a list grouped by type (TechCode, MajorType, MinorType), each group in
  // list order, the groups ordered by type.
  struct TypeGroup {
    std::uint32_t TechCode = 0;
    std::uint32_t MajorType = 0;
    std::int32_t MinorType = 0;
    ResourceRefColl resources;
  };
  static std::vector<TypeGroup> groupByType(const ResourceRefColl& resources);

  std::vector<std::string> ipAddresses() const override;
  std::vector<std::string> hostAliases() const override;
  std::string domainName() const override;
  bool namesKnown() const override;
  bool askNames(std::function<void()> done) const override;
  std::string shortHostName() const override;
  std::string ipAddress() const override;
  std::string localDomainName() const override;
  std::uint32_t hasDomain() const override;
  std::vector<std::string> qualifiedHostNames(
      const std::vector<std::string>& domains) const override;
  bool isSameHostAs(std::string name, const AgentOwner& other) const override;
  bool isSameHost(std::string first, std::string second) const override;
  bool isIPAddress() const override;

 private:
  std::optional<std::pair<namecache::Question, std::string>> nameQuestion() const;
};

struct ClientHandleDeleter {
  void operator()(CLIENT* handle) const;
};
using ClientHandle = std::unique_ptr<CLIENT, ClientHandleDeleter>;

// A fresh RPC client handle for the agent on hostName, or none: a name without a dot or a client
// that is not live gets none without any library call. A dotted IPv4 address, or the first IPv4
// address the resolver gives for a name, is asked through the host's port mapper for the agent's
// port, then connected over TCP within the call time-out. A failed creation leaves its status
// and text for rpcCreateStatus and rpcCreateErrorText. With keptPort, a port other than 0 there
// is tried before the port mapper is asked, and the port connected to is left there (0 when
// none).
ClientHandle createClientHandle(const LLInterface& client, const std::string& hostName,
                                std::uint16_t* keptPort = nullptr);

// Whether createClientHandle asks the RPC library at all (a live client and a name with a dot).
bool reachesLibrary(const LLInterface& client, const std::string& hostName);

// Tells the owner (if any) that no handle could be created: an owner that is not missing and
// whose agent cannot be reached becomes missing. A handle created finds no missing owner again,
// not even for the connection tests (testConnection, checkConnection): only an agent that
// answers a call does (callsteps::heard, agentcall.h). foundBefore is the owner's found count as
// the connection was begun (AgentOwner::agentFoundCount): an owner found again since stays found.
void updateOwnerReachability(AgentOwner* owner, const CLIENT* handle, LLInterface& client,
                             std::uint64_t foundBefore);

// A dotted IPv4 address (four decimal parts). 255.255.255.255 is the no-address value and counts
// as a name.
bool isDottedAddress(const std::string& name);

// The dotted IPv4 addresses of a name: the address itself, or those the resolver gives (each
// once, in the resolver's order); empty when it cannot be resolved.
std::vector<std::string> resolveAddresses(const std::string& name);

}  // namespace kovra
