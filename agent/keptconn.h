#pragma once
// The connections a client keeps to its host's agent, so that calls do not each pay for a port
// mapper query and a new TCP connection (which also leaves a socket in TIME_WAIT per call). A
// connection serves one caller at a time (one call, or the calls of an AgentCallPipeline in
// flight together): a call takes one (a kept one, or a fresh one when none is idle) and gives it
// back when a reply came; after any failure (time-out, connection refused or
// closed, a reply that cannot be read) it is closed, so that the next attempt starts afresh. A
// kept connection the agent closed while it was idle is never used. Any thread may take and give
// back; the kept ones are closed with the client or by closeAll().

#include <rpc/rpc.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/llclient.h"

namespace kovra {

class KeptConnections {
 public:
  // The most idle connections kept: one per discovery worker that may call the host at once.
  static constexpr std::size_t kMaxIdle = 8;

  KeptConnections() = default;
  ~KeptConnections();
  KeptConnections(const KeptConnections&) = delete;
  KeptConnections& operator=(const KeptConnections&) = delete;

  // A connection with what is known of it, so that reusing it costs no library round: its socket
  // (-1 until asked) and the call time-out last set on it in seconds (kNoTimeout: none yet).
  static constexpr std::uint64_t kNoTimeout = ~std::uint64_t(0);
  // The library's creation error of a connection that could not be made.
  struct CreateFailure {
    clnt_stat stat;
    rpc_err error;
  };
  struct Kept {
    ClientHandle handle;
    int fd = -1;
    std::uint64_t timeout = kNoTimeout;
  };

  // An idle connection to the host, or none (the host may have been renamed since: the kept ones
  // then go). While none is idle and one is being opened ahead, waits for it; when that opening
  // failed, its failure (the library's creation error) is the caller's, in `failed`: the caller
  // connects no more, as its own connect would only wait for the same silence again.
  Kept takeIdle(const std::string& host, std::optional<CreateFailure>& failed);
  // A connection whose call got a reply; kept when there is room.
  void giveBack(const std::string& host, Kept kept);
  // A connection to the host is being opened ahead of its next caller (openConnectionAhead):
  // counted from now, so that the caller waits for it rather than opens a second one.
  void expectOpening(const std::string& host);
  // The end of an expected opening: the connection (none when it could not be opened, with the
  // creation error in `failure`; none without one: given up) is kept, and the callers waiting for
  // one go on.
  void opened(const std::string& host, Kept kept,
              std::optional<CreateFailure> failure = std::nullopt);
  // Closes every idle connection.
  void closeAll();
  std::size_t idleCount() const;

  // The agent's port as the port mapper last gave it for the host (0: none kept), so that a new
  // connection does not ask again; forgotten after a failed call, so that the next attempt asks.
  std::uint16_t port(const std::string& host) const;
  void keepPort(const std::string& host, std::uint16_t port);
  void forgetPort();

 private:
  void changeHost(const std::string& host);  // under iLock

  mutable std::mutex iLock;
  std::string iHost;
  std::vector<Kept> iIdle;
  std::uint16_t iPort = 0;          // for iHost
  std::size_t iOpening = 0;         // expected openings not ended yet
  std::condition_variable iOpened;  // an expected opening ended
  // The failure of the last opening that ended, for the callers that waited for it.
  std::optional<CreateFailure> iOpeningFailure;
  std::uint64_t iOpeningsEnded = 0;
};

// Opens a connection to the host as a call's AgentConnection would (to the port kept for it) and
// keeps it for the client's next call; the client's kept connections were told expectOpening.
void openConnectionAhead(LLInterface& client, const std::string& host);

// The connection one agent call uses: a kept one when the client has one idle, else a fresh one
// made as createClientHandle makes it (to the port kept for the host). Given back to the client
// when the call marked it good; closed otherwise, and the kept port forgotten.
class AgentConnection {
 public:
  AgentConnection(LLInterface& client, const std::string& host);
  ~AgentConnection();
  AgentConnection(const AgentConnection&) = delete;
  AgentConnection& operator=(const AgentConnection&) = delete;

  CLIENT* get() const { return iKept.handle.get(); }
  explicit operator bool() const { return iKept.handle != nullptr; }
  // The call time-out of the next call, (base + extra) x factor seconds; the library is told only
  // when the connection had another.
  void setTimeout(std::uint32_t factor);
  // The call got a reply: the connection is in step and may serve the next call.
  void good() { iGood = true; }

 private:
  LLInterface& iClient;
  std::string iHost;
  KeptConnections::Kept iKept;
  bool iGood = false;
};

}  // namespace kovra
