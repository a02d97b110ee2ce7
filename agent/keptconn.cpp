#include "agent/keptconn.h"

#include <poll.h>

#include <cerrno>
#include <exception>
#include <utility>

#include "agent/agentcall.h"

namespace kovra {

namespace {

// An idle connection has nothing to read: anything there (the agent's close, an error, stray
// bytes) means it can serve no call, and it is closed before a call is written into it.
bool idleAndOpen(int fd) {
  if (fd < 0) return false;
  pollfd state{fd, POLLIN | POLLRDHUP, 0};
  int ready;
  do {
    ready = ::poll(&state, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

// A new connection to the port kept for the host, which keeps the port it reached.
KeptConnections::Kept freshConnection(LLInterface& client, const std::string& host) {
  KeptConnections& kept = client.keptConnections();
  std::uint16_t port = kept.port(host);
  KeptConnections::Kept made{createClientHandle(client, host, &port)};
  if (made.handle) kept.keepPort(host, port);
  return made;
}

}  // namespace

KeptConnections::~KeptConnections() = default;

void KeptConnections::changeHost(const std::string& host) {
  if (host == iHost) return;
  iIdle.clear();
  iHost = host;
  iPort = 0;
}

KeptConnections::Kept KeptConnections::takeIdle(
    const std::string& host, std::optional<KeptConnections::CreateFailure>& failed) {
  failed.reset();
  std::unique_lock<std::mutex> guard(iLock);
  const std::uint64_t endedBefore = iOpeningsEnded;
  for (;;) {
    changeHost(host);
    while (!iIdle.empty()) {
      Kept kept = std::move(iIdle.back());
      iIdle.pop_back();
      if (idleAndOpen(kept.fd)) return kept;
    }
    if (iOpening == 0) {
      if (iOpeningsEnded != endedBefore) failed = iOpeningFailure;
      return Kept();
    }
    iOpened.wait(guard);
  }
}

void KeptConnections::expectOpening(const std::string& host) {
  std::lock_guard<std::mutex> guard(iLock);
  changeHost(host);
  ++iOpening;
}

void KeptConnections::opened(const std::string& host, Kept kept,
                             std::optional<KeptConnections::CreateFailure> failure) {
  if (kept.handle && kept.fd < 0)
    clnt_control(kept.handle.get(), CLGET_FD, reinterpret_cast<char*>(&kept.fd));
  Kept closing;  // one that is not kept closes after the lock is let go
  {
    std::lock_guard<std::mutex> guard(iLock);
    --iOpening;
    ++iOpeningsEnded;
    iOpeningFailure = kept.handle || host != iHost ? std::nullopt : failure;
    if (kept.handle && host == iHost && iIdle.size() < kMaxIdle)
      iIdle.push_back(std::move(kept));
    else
      closing = std::move(kept);
  }
  iOpened.notify_all();
}

void KeptConnections::giveBack(const std::string& host, Kept kept) {
  // Asked once per connection: every control request of the library masks signals twice.
  if (kept.fd < 0) clnt_control(kept.handle.get(), CLGET_FD, reinterpret_cast<char*>(&kept.fd));
  std::lock_guard<std::mutex> guard(iLock);
  if (host != iHost || iIdle.size() >= kMaxIdle) return;  // the handle closes here
  iIdle.push_back(std::move(kept));
}

void KeptConnections::closeAll() {
  std::vector<Kept> closing;
  {
    std::lock_guard<std::mutex> guard(iLock);
    closing.swap(iIdle);
  }
}

std::uint16_t KeptConnections::port(const std::string& host) const {
  std::lock_guard<std::mutex> guard(iLock);
  return host == iHost ? iPort : 0;
}

void KeptConnections::keepPort(const std::string& host, std::uint16_t port) {
  std::lock_guard<std::mutex> guard(iLock);
  changeHost(host);
  iPort = port;
}

void KeptConnections::forgetPort() {
  std::lock_guard<std::mutex> guard(iLock);
  iPort = 0;
}

std::size_t KeptConnections::idleCount() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iIdle.size();
}

AgentConnection::AgentConnection(LLInterface& client, const std::string& host)
    : iClient(client), iHost(host) {
  if (!reachesLibrary(client, host)) return;  // as createClientHandle: no library call at all
  KeptConnections& kept = client.keptConnections();
  std::optional<KeptConnections::CreateFailure> failedAhead;
  iKept = kept.takeIdle(host, failedAhead);
  if (iKept.handle) return;
  if (failedAhead) {
    // Told as this thread's own creation error.
    rpc_createerr.cf_stat = failedAhead->stat;
    rpc_createerr.cf_error = failedAhead->error;
    return;
  }
  iKept = freshConnection(client, host);
}

AgentConnection::~AgentConnection() {
  if (iGood && iKept.handle)
    iClient.keptConnections().giveBack(iHost, std::move(iKept));
  else
    iClient.keptConnections().forgetPort();
}

void openConnectionAhead(LLInterface& client, const std::string& host) {
  KeptConnections& kept = client.keptConnections();
  KeptConnections::Kept made;
  std::optional<KeptConnections::CreateFailure> failure;
  try {
    made = freshConnection(client, host);
    // One cut off by the group tells nothing of the host: the caller, maybe of another group,
    // then connects on its own.
    if (!made.handle && !AgentCallScope::cancelled())
      failure = KeptConnections::CreateFailure{rpc_createerr.cf_stat, rpc_createerr.cf_error};
  } catch (const std::exception&) {
    made = KeptConnections::Kept();  // the caller opens its own
  }
  kept.opened(host, std::move(made), failure);
}

void AgentConnection::setTimeout(std::uint32_t factor) {
  const std::uint64_t seconds = rpcCallTimeout(factor);
  if (seconds == iKept.timeout) return;
  timeval total{};
  total.tv_sec = static_cast<time_t>(seconds);
  total.tv_usec = 0;
  clnt_control(iKept.handle.get(), CLSET_TIMEOUT, reinterpret_cast<char*>(&total));
  iKept.timeout = seconds;
}

}  // namespace kovra
