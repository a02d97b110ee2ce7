#pragma once
// The client of the storage agent on one host. LLInterface holds the client's data and fixes its
// operation set; LLClient implements it over ONC RPC. Each client is created, owned and deleted by
// one LLAccess facade, which forwards every operation to it.
//
// Threads: the operations run on the caller's thread, several at once on one client; every call
// creates and destroys its own RPC client handle. The client's lock is held only while the owner
// is told whether its agent could be reached. Objects returned belong to the caller. Agent
// requests report every failure as IAccessError.

#include <rpc/rpc.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kovra {

class AgentOwner;
class LLAccess;

class LLInterface {
 public:
  // live: the client works for a live management set; only then does it contact agents and the
  // name resolver. facade: the LLAccess that owns the client (may be null for a temporary
  // client). owner: the host the client works for, or null.
  LLInterface(std::string hostName, bool live, LLAccess* facade, AgentOwner* owner);
  virtual ~LLInterface();
  LLInterface(const LLInterface&) = delete;
  LLInterface& operator=(const LLInterface&) = delete;

  // Connection tests (see LLClient).
  virtual bool testConnection() = 0;
  virtual bool checkConnection() = 0;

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

  std::string hostName() const;  // a copy; safe while another thread renames the client
  bool isLive() const { return iLive; }
  LLAccess* facade() const { return iFacade; }
  AgentOwner* owner() const { return iOwner.load(); }
  std::mutex& lock() { return iLock; }

 private:
  mutable std::mutex iNameLock;
  std::string iHostName;
  const bool iLive;
  LLAccess* const iFacade;
  std::atomic<AgentOwner*> iOwner;
  std::mutex iLock;
};

class LLClient : public LLInterface {
 public:
  LLClient(const std::string& hostName, bool live, LLAccess* facade, AgentOwner* owner);
  ~LLClient() override;

  // Creates a handle to the agent, tells the owner the outcome and destroys the handle. A client
  // that is not live, or has no host name, answers false; testConnection raises IAccessError
  // "Could not Initialize Connection with the host\n" (id -1, second text the creation error's
  // message) when no handle can be created; checkConnection raises the same text followed by the
  // creation status text, without testing the live flag first.
  bool testConnection() override;
  bool checkConnection() override;

  std::vector<std::string> ipAddresses() const override;
  std::vector<std::string> hostAliases() const override;
  std::string domainName() const override;
  std::string shortHostName() const override;
  std::string ipAddress() const override;
  std::string localDomainName() const override;
  std::uint32_t hasDomain() const override;
  std::vector<std::string> qualifiedHostNames(
      const std::vector<std::string>& domains) const override;
  bool isSameHostAs(std::string name, const AgentOwner& other) const override;
  bool isSameHost(std::string first, std::string second) const override;
  bool isIPAddress() const override;
};

struct ClientHandleDeleter {
  void operator()(CLIENT* handle) const;
};
using ClientHandle = std::unique_ptr<CLIENT, ClientHandleDeleter>;

// A fresh RPC client handle for the agent on hostName, or none: a name without a dot or a client
// that is not live gets none without any library call; a dotted IPv4 address is reached over TCP
// through the host's port mapper; any other name is created by name over "tcp". A failed
// creation leaves its status and text for rpcCreateStatus and rpcCreateErrorText.
ClientHandle createClientHandle(const LLInterface& client, const std::string& hostName);

// Whether createClientHandle asks the RPC library at all (a live client and a name with a dot).
bool reachesLibrary(const LLInterface& client, const std::string& hostName);

// Tells the owner (if any) whether a handle could be created: a missing owner whose agent answers
// is found again, an owner that is not missing and whose agent cannot be reached becomes missing.
void updateOwnerReachability(AgentOwner* owner, const CLIENT* handle, LLInterface& client);

// A dotted IPv4 address (four decimal parts). 255.255.255.255 is the no-address value and counts
// as a name.
bool isDottedAddress(const std::string& name);

// The dotted IPv4 addresses of a name: the address itself, or those the resolver gives (each
// once, in the resolver's order); empty when it cannot be resolved.
std::vector<std::string> resolveAddresses(const std::string& name);

}  // namespace kovra
