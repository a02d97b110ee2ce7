#include "agent/keptconn.h"

#include <poll.h>

#include <cerrno>

#include <utility>

namespace kovra {

namespace {

// An idle connection has nothing to read: anything there (the agent's close, an error, stray
// bytes) means it can serve no call, and it is closed before a call is written into it.
bool idleAndOpen(CLIENT* handle) {
  int fd = -1;
  if (!clnt_control(handle, CLGET_FD, reinterpret_cast<char*>(&fd)) || fd < 0) return false;
  pollfd state{fd, POLLIN | POLLRDHUP, 0};
  int ready;
  do {
    ready = ::poll(&state, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready == 0;
}

}  // namespace

KeptConnections::~KeptConnections() = default;

ClientHandle KeptConnections::takeIdle(const std::string& host) {
  std::lock_guard<std::mutex> guard(iLock);
  if (host != iHost) {
    iIdle.clear();
    iHost = host;
  }
  while (!iIdle.empty()) {
    ClientHandle handle = std::move(iIdle.back());
    iIdle.pop_back();
    if (idleAndOpen(handle.get())) return handle;
  }
  return ClientHandle();
}

void KeptConnections::giveBack(const std::string& host, ClientHandle handle) {
  std::lock_guard<std::mutex> guard(iLock);
  if (host != iHost || iIdle.size() >= kMaxIdle) return;  // the handle closes here
  iIdle.push_back(std::move(handle));
}

void KeptConnections::closeAll() {
  std::vector<ClientHandle> closing;
  {
    std::lock_guard<std::mutex> guard(iLock);
    closing.swap(iIdle);
  }
}

std::size_t KeptConnections::idleCount() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iIdle.size();
}

AgentConnection::AgentConnection(LLInterface& client, const std::string& host)
    : iClient(client), iHost(host) {
  if (!reachesLibrary(client, host)) return;  // as createClientHandle: no library call at all
  iHandle = client.keptConnections().takeIdle(host);
  if (!iHandle) iHandle = createClientHandle(client, host);
}

AgentConnection::~AgentConnection() {
  if (iGood && iHandle) iClient.keptConnections().giveBack(iHost, std::move(iHandle));
}

}  // namespace kovra
