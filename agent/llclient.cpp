#include "agent/llclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <rpc/clnt_soc.h>

#include <cstring>

#include "agent/agentowner.h"
#include "agent/llstatus.h"
#include "core/llwire.h"
#include "platform/exception.h"

namespace kovra {

LLInterface::LLInterface(std::string hostName, bool live, LLAccess* facade, AgentOwner* owner)
    : iHostName(std::move(hostName)), iLive(live), iFacade(facade), iOwner(owner) {}

LLInterface::~LLInterface() = default;

void LLInterface::setHostName(const char* name) {
  std::lock_guard<std::mutex> guard(iNameLock);
  iHostName = name != nullptr ? name : "";
}

void LLInterface::setOwner(AgentOwner* owner) { iOwner.store(owner); }

std::string LLInterface::hostName() const {
  std::lock_guard<std::mutex> guard(iNameLock);
  return iHostName;
}

// libtirpc needs no start-up or shutdown, so a live client has nothing to balance.
LLClient::LLClient(const std::string& hostName, bool live, LLAccess* facade, AgentOwner* owner)
    : LLInterface(hostName, live, facade, owner) {}

LLClient::~LLClient() = default;

bool LLClient::testConnection() {
  if (!isLive()) return false;
  std::string host = hostName();
  if (host.empty()) return false;
  ClientHandle handle = createClientHandle(*this, host);
  updateOwnerReachability(owner(), handle.get(), *this);
  if (handle) return true;
  IAccessError error("Could not Initialize Connection with the host\n", 0xFFFFFFFFu);
  // A name without a dot never reached the library, whose last error belongs to another call.
  error.appendText(
      (reachesLibrary(*this, host) ? rpcCreateErrorText() : createErrorTextFor("host")) + ". ");
  throw error;
}

bool LLClient::checkConnection() {
  std::string host = hostName();
  if (host.empty()) return false;
  ClientHandle handle = createClientHandle(*this, host);
  updateOwnerReachability(owner(), handle.get(), *this);
  if (handle) return true;
  // When the library was not asked (not live, no dot), its last creation status belongs to
  // another call and says nothing about this host.
  std::string status = reachesLibrary(*this, host) ? rpcCreateStatusText(rpcCreateStatus())
                                                   : llStatusText(kStatusNoHandle);
  throw IAccessError("Could not Initialize Connection with the host\n" + status, 0xFFFFFFFFu);
}

void ClientHandleDeleter::operator()(CLIENT* handle) const {
  if (handle != nullptr) clnt_destroy(handle);
}

bool isDottedAddress(const std::string& name) {
  in_addr address{};
  if (inet_pton(AF_INET, name.c_str(), &address) != 1) return false;
  return address.s_addr != INADDR_NONE;
}

bool reachesLibrary(const LLInterface& client, const std::string& hostName) {
  return client.isLive() && hostName.find('.') != std::string::npos;
}

ClientHandle createClientHandle(const LLInterface& client, const std::string& hostName) {
  if (!reachesLibrary(client, hostName)) return ClientHandle();
  if (isDottedAddress(hostName)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;  // the library asks the host's port mapper
    inet_pton(AF_INET, hostName.c_str(), &address.sin_addr);
    int socket = RPC_ANYSOCK;
    return ClientHandle(clnttcp_create(&address, LL_PROG, LL_VERS, &socket, 0, 0));
  }
  return ClientHandle(clnt_create(hostName.c_str(), LL_PROG, LL_VERS, "tcp"));
}

void updateOwnerReachability(AgentOwner* owner, const CLIENT* handle, LLInterface& client) {
  if (owner == nullptr) return;
  std::lock_guard<std::mutex> guard(client.lock());
  bool missing = owner->agentOwnerMissing();
  if (handle != nullptr && missing)
    owner->agentReachabilityChanged(true);
  else if (handle == nullptr && !missing)
    owner->agentReachabilityChanged(false);
}

}  // namespace kovra
