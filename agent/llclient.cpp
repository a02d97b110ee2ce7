#include "agent/llclient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <rpc/clnt_soc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "agent/agentcall.h"
#include "agent/agentowner.h"
#include "agent/callgroup.h"
#include "agent/keptconn.h"
#include "agent/llstatus.h"
#include "agent/portmap.h"
#include "agent/rpcconn.h"
#include "core/llwire.h"
#include "platform/background.h"
#include "platform/exception.h"

namespace kovra {

LLInterface::LLInterface(std::string hostName, bool live, LLAccess* facade, AgentOwner* owner)
    : iHostName(std::move(hostName)),
      iLive(live),
      iFacade(facade),
      iOwner(owner),
      iKept(std::make_unique<KeptConnections>()) {}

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
  const std::uint64_t found = foundCountOf(owner());
  ClientHandle handle = createClientHandle(*this, host);
  updateOwnerReachability(owner(), handle.get(), *this, found);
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
  const std::uint64_t found = foundCountOf(owner());
  ClientHandle handle = createClientHandle(*this, host);
  updateOwnerReachability(owner(), handle.get(), *this, found);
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

namespace {

// A failure of our own part of the creation, told the way the library tells its own.
void setCreateError(clnt_stat status, int error = 0) {
  rpc_createerr.cf_stat = status;
  rpc_createerr.cf_error.re_errno = error;
}

// Waits for the descriptor to be ready for `events` until the deadline; false (errno set) when
// it was not, or when the calling thread's group was cancelled meanwhile (ECANCELED).
bool readyBy(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  InFlightCall wait(fd);  // a cancel shuts the socket down, which ends the poll
  if (wait.refused()) {
    errno = ECANCELED;
    return false;
  }
  pollfd ready{fd, events, 0};
  int n;
  do {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    n = poll(&ready, 1, static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30)));
  } while (n < 0 && errno == EINTR);
  if (wait.end()) {
    errno = ECANCELED;
    return false;
  }
  if (n == 0) errno = ETIMEDOUT;
  return n > 0;
}

std::chrono::steady_clock::time_point callDeadline() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(rpcCallTimeout(1));
}

// Connects within the call time-out, so that a host that never answers cannot hold the caller
// for the system's own (much longer) connection time-out.
bool connectWithin(int fd, const sockaddr_in& address) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) return false;
    if (!readyBy(fd, POLLOUT, callDeadline())) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    if (error != 0) {
      errno = error;
      return false;
    }
  }
  return fcntl(fd, F_SETFL, flags) == 0;
}

// A handle to the agent at an address: its port from the host's port mapper, then our own
// connection. The library would bind a privileged port for a connection of its own making when
// run as root; those few hundred ports stay blocked for a minute after each close, which a
// discovery making a call per device would run out of.
// A port kept from an earlier answer is tried first; when nothing takes the connection there, the
// port mapper is asked as if none had been kept.
ClientHandle connectToAgent(sockaddr_in address, std::uint16_t* keptPort) {
  int fd = -1;
  if (keptPort != nullptr && *keptPort != 0) {
    address.sin_port = htons(*keptPort);
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && !connectWithin(fd, address)) {
      close(fd);
      fd = -1;
    }
    if (fd < 0) *keptPort = 0;
  }
  if (fd < 0) {
    const PortMapperAnswer answer = askPortMapper(address, callDeadline());
    const u_short port = answer.port;
    if (port == 0) {
      answer.setCreateError();
      return ClientHandle();
    }
    address.sin_port = htons(port);
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      setCreateError(RPC_SYSTEMERROR, errno);
      return ClientHandle();
    }
    if (!connectWithin(fd, address)) {
      setCreateError(RPC_SYSTEMERROR, errno);
      close(fd);
      return ClientHandle();
    }
    if (keptPort != nullptr) *keptPort = port;
  }
  CLIENT* handle = createSocketClient(fd, LL_PROG, LL_VERS);
  if (handle == nullptr) {
    close(fd);
    return ClientHandle();
  }
  clnt_control(handle, CLSET_FD_CLOSE, nullptr);  // the handle closes the connection
  return ClientHandle(handle);
}

// The steps of the background connection tests that may wait on something other than a port
// mapper (a name's look-up, a connect), and the telling of their outcomes. A port mapper's wait
// holds none of them.
BackgroundJobs& connectionTests() {
  static BackgroundJobs* const jobs = new BackgroundJobs(8);
  return *jobs;
}

using ConnectionTested = std::function<void(bool reached, const std::string& why)>;

// A connection made to the agent at the port its port mapper answered, and closed again; done is
// told whether it was made, and why not in the words a call that met the failure would lose its
// host with.
void connectToAnswer(sockaddr_in agent, const PortMapperAnswer& answer,
                     const ConnectionTested& done) {
  if (answer.port == 0) {
    answer.setCreateError();
    done(false, rpcCreateErrorText());
    return;
  }
  agent.sin_port = htons(answer.port);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool reached = fd >= 0 && connectWithin(fd, agent);
  if (!reached) setCreateError(RPC_SYSTEMERROR, errno);
  if (fd >= 0) close(fd);
  done(reached, reached ? std::string() : rpcCreateErrorText());
}

// The agent's port asked of the port mapper at the address side by side with every other query,
// then connectToAnswer.
void connectLater(const sockaddr_in& address, ConnectionTested done) {
  askPortMapperLater(address, callDeadline(),
                     [address, done = std::move(done)](const PortMapperAnswer& answer) mutable {
                       connectionTests().run([address, answer, done = std::move(done)] {
                         connectToAnswer(address, answer, done);
                       });
                     });
}

}  // namespace

void LLClient::testConnectionLater(ConnectionTested done) {
  const std::string host = hostName();
  if (!reachesLibrary(*this, host)) {
    done(false, createErrorTextFor("host"));  // as testConnection: no handle can be had
    return;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (isDottedAddress(host)) {
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    connectLater(address, std::move(done));
    return;
  }
  connectionTests().run([host, address, done = std::move(done)]() mutable {
    const std::vector<std::string> addresses = resolveAddresses(host);
    if (addresses.empty()) {
      setCreateError(RPC_UNKNOWNHOST);
      done(false, rpcCreateErrorText());
      return;
    }
    inet_pton(AF_INET, addresses.front().c_str(), &address.sin_addr);
    connectLater(address, std::move(done));
  });
}

ClientHandle createClientHandle(const LLInterface& client, const std::string& hostName,
                                std::uint16_t* keptPort) {
  if (!reachesLibrary(client, hostName)) return ClientHandle();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  if (isDottedAddress(hostName)) {
    inet_pton(AF_INET, hostName.c_str(), &address.sin_addr);
    return connectToAgent(address, keptPort);
  }
  // A name: its first IPv4 address.
  const std::vector<std::string> addresses = resolveAddresses(hostName);
  if (addresses.empty()) {
    setCreateError(RPC_UNKNOWNHOST);
    return ClientHandle();
  }
  inet_pton(AF_INET, addresses.front().c_str(), &address.sin_addr);
  return connectToAgent(address, keptPort);
}

void updateOwnerReachability(AgentOwner* owner, const CLIENT* handle, LLInterface& client,
                             std::uint64_t foundBefore) {
  // A connect cut off by the caller's group tells nothing of the host.
  if (owner == nullptr || AgentCallScope::cancelled()) return;
  std::lock_guard<std::mutex> guard(client.lock());
  // A connection taken is no answer: an agent that accepts and then hangs, or a port mapper that
  // still lists a dead agent, would find the host again with nothing heard from it.
  if (handle != nullptr || owner->agentOwnerMissing() || owner->agentFoundCount() != foundBefore)
    return;
  // A name without a dot never reached the library, whose last error belongs to another call.
  const std::string host = client.hostName();
  owner->agentReachabilityChanged(
      false, reachesLibrary(client, host) ? rpcCreateErrorText() : createErrorTextFor("host"));
}

}  // namespace kovra
