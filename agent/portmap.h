#pragma once
// The port mappers' queries of the whole program: the agent's TCP port asked of a host's port
// mapper (version 2, over UDP). Every query goes out on one socket, shared by all the queries
// that wait at once (one socket per network namespace the askers are in), and one thread reads
// the answers, sends each query again every few seconds until its answer, its deadline or its
// asker's cancel comes, and tells the asker. So a thousand hosts whose port mappers are stopped,
// or that are off, wait side by side, one time-out in all, with one socket.
//
// Threads: any thread asks. A `done` runs on the queries' thread and must only hand the answer
// on (no wait, no query). The sockets go when no query waits on them, the thread when none waits
// at all; what runs them is kept for the life of the process.

#include <netinet/in.h>
#include <rpc/rpc.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace kovra {

// How a query ended: the port, or none with the reason as the library would set it for a client
// handle's creation (status, and for RPC_PMAPFAILURE the failure's own status and errno).
struct PortMapperAnswer {
  std::uint16_t port = 0;
  clnt_stat status = RPC_SUCCESS;
  clnt_stat why = RPC_SUCCESS;
  int error = 0;
  // Sets rpc_createerr of the calling thread to the reason.
  void setCreateError() const;
};

// Sends the query to the port mapper at the address (its port is not used) and runs done with
// its answer, or with a failure once the deadline passed (RPC_PMAPFAILURE, RPC_TIMEDOUT), the host
// refused it (RPC_CANTRECV with the system's reason) or it could not be sent (RPC_CANTSEND).
void askPortMapperLater(const sockaddr_in& address, std::chrono::steady_clock::time_point deadline,
                        std::function<void(const PortMapperAnswer&)> done);

// The same, waited for on the calling thread. A cancel of the thread's group (agent/callgroup.h)
// ends the wait at once with RPC_SYSTEMERROR and ECANCELED.
PortMapperAnswer askPortMapper(const sockaddr_in& address,
                               std::chrono::steady_clock::time_point deadline);

}  // namespace kovra
