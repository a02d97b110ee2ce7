#include "agent/portmap.h"

#include <linux/errqueue.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <rpc/pmap_prot.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "agent/callgroup.h"
#include "agent/rpcconn.h"
#include "core/llwire.h"

namespace kovra {

void PortMapperAnswer::setCreateError() const {
  rpc_createerr.cf_stat = status;
  rpc_createerr.cf_error.re_errno = error;
  if (status == RPC_PMAPFAILURE) rpc_createerr.cf_error.re_status = why;
}

namespace {

using Clock = std::chrono::steady_clock;
using Done = std::function<void(const PortMapperAnswer&)>;

// A host that is on answers at once; the query is sent again for one that lost it on the way.
constexpr auto kResend = std::chrono::seconds(5);

PortMapperAnswer failure(clnt_stat why, int error = 0) {
  return PortMapperAnswer{0, RPC_PMAPFAILURE, why, error};
}

// The network namespace of the calling thread (0 when the system does not say): a socket is made
// in its maker's, and reaches only the hosts of that one.
std::uint64_t networkOfThisThread() {
  struct stat own {};
  return ::stat("/proc/thread-self/ns/net", &own) == 0 ? static_cast<std::uint64_t>(own.st_ino) : 0;
}

// The ICMP reports that a connected socket would have taken as the end of its query (the
// system's hard errors): the host, or its port mapper, is not there to ask. A soft one (a host
// unreachable for now) leaves the query to its deadline.
bool endsTheQuery(const sock_extended_err& report) {
  if (report.ee_origin != SO_EE_ORIGIN_ICMP) return false;
  if (report.ee_type == ICMP_PARAMETERPROB) return true;
  if (report.ee_type != ICMP_DEST_UNREACH) return false;
  switch (report.ee_code) {
    case ICMP_PROT_UNREACH:
    case ICMP_PORT_UNREACH:
    case ICMP_NET_UNKNOWN:
    case ICMP_HOST_UNKNOWN:
    case ICMP_HOST_ISOLATED:
    case ICMP_NET_ANO:
    case ICMP_HOST_ANO:
    case ICMP_PKT_FILTERED:
    case ICMP_PREC_VIOLATION:
    case ICMP_PREC_CUTOFF:
      return true;
    default:
      return false;
  }
}

// The program's queries in flight, by transaction id, and the sockets they go out on.
class Queries {
 public:
  Queries() : iWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  // Sends the query and keeps it for the thread to wait on; its id, for forget. With no socket
  // or thread to be had, done runs at once on this thread.
  std::uint32_t ask(const sockaddr_in& address, Clock::time_point deadline, Done done);
  // The query is given up: its done runs no more once this returns.
  void forget(std::uint32_t xid);

 private:
  struct Socket {
    int fd;
    std::uint64_t network;
    int queries = 0;
  };
  struct Query {
    sockaddr_in to{};
    std::vector<char> packet;
    Clock::time_point deadline, resendAt;
    Done done;
    int fd = -1;
  };
  using Told = std::vector<std::pair<Done, PortMapperAnswer>>;

  void serve();
  void drop(std::map<std::uint32_t, Query>::iterator query);
  void read(int fd, Told& told);
  void readRefusals(int fd, Told& told);
  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(iWake, &one, sizeof one);
  }

  const int iWake;
  std::atomic<std::uint32_t> iNextXid{static_cast<std::uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid())};
  std::mutex iLock;
  std::map<std::uint32_t, Query> iQueries;
  std::vector<Socket> iSockets;
  bool iServing = false;
};

Queries& queries() {
  static Queries* const all = new Queries();
  return *all;
}

std::uint32_t Queries::ask(const sockaddr_in& address, Clock::time_point deadline, Done done) {
  Query query;
  query.to = address;
  query.to.sin_port = htons(PMAPPORT);
  query.deadline = deadline;
  const std::uint32_t xid = iNextXid++;
  query.packet.resize(128);
  XDR encode;
  xdrmem_create(&encode, query.packet.data(), static_cast<u_int>(query.packet.size()), XDR_ENCODE);
  rpc_msg call = callHeader(xid, PMAPPROG, PMAPVERS, PMAPPROC_GETPORT);
  pmap asked{LL_PROG, LL_VERS, IPPROTO_TCP, 0};
  const bool encoded = xdr_callmsg(&encode, &call) && xdr_pmap(&encode, &asked);
  query.packet.resize(xdr_getpos(&encode));
  xdr_destroy(&encode);
  if (!encoded) {
    done(failure(RPC_CANTENCODEARGS));
    return xid;
  }
  const std::uint64_t network = networkOfThisThread();
  std::unique_lock<std::mutex> guard(iLock);
  auto socket = std::find_if(iSockets.begin(), iSockets.end(),
                             [network](const Socket& s) { return s.network == network; });
  if (socket == iSockets.end()) {
    // Made on the asker's thread, so that it is in the asker's network.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0) {
      const int error = errno;
      if (fd >= 0) ::close(fd);
      guard.unlock();
      done(failure(RPC_CANTSEND, error));
      return xid;
    }
    socket = iSockets.insert(iSockets.end(), Socket{fd, network});
  }
  query.fd = socket->fd;
  const auto now = Clock::now();
  if (::sendto(query.fd, query.packet.data(), query.packet.size(), 0,
               reinterpret_cast<const sockaddr*>(&query.to), sizeof query.to) < 0 &&
      errno != ECONNREFUSED && errno != EAGAIN) {
    const int error = errno;
    guard.unlock();
    done(failure(RPC_CANTSEND, error));
    return xid;
  }
  query.resendAt = now + kResend;
  query.done = std::move(done);
  ++socket->queries;
  iQueries.emplace(xid, std::move(query));
  if (iServing) {
    wake();  // a socket to watch, or a deadline sooner than the one waited for
    return xid;
  }
  try {
    std::thread([this] { serve(); }).detach();
    iServing = true;
  } catch (const std::system_error&) {
    Done given = std::move(iQueries.find(xid)->second.done);
    drop(iQueries.find(xid));
    guard.unlock();
    given(PortMapperAnswer{0, RPC_SYSTEMERROR, RPC_SUCCESS, EAGAIN});
  }
  return xid;
}

void Queries::forget(std::uint32_t xid) {
  std::lock_guard<std::mutex> guard(iLock);
  auto query = iQueries.find(xid);
  if (query == iQueries.end()) return;
  drop(query);
  wake();  // the thread may end, or close the socket
}

void Queries::drop(std::map<std::uint32_t, Query>::iterator query) {
  for (Socket& socket : iSockets)
    if (socket.fd == query->second.fd) --socket.queries;
  iQueries.erase(query);
}

void Queries::serve() {
  Told told;
  std::unique_lock<std::mutex> guard(iLock);
  for (;;) {
    const auto now = Clock::now();
    auto next = Clock::time_point::max();
    for (auto query = iQueries.begin(); query != iQueries.end();) {
      Query& q = query->second;
      if (now >= q.deadline) {
        told.emplace_back(std::move(q.done), failure(RPC_TIMEDOUT));
        drop(query++);
        continue;
      }
      if (now >= q.resendAt) {
        if (::sendto(q.fd, q.packet.data(), q.packet.size(), 0,
                     reinterpret_cast<const sockaddr*>(&q.to), sizeof q.to) < 0 &&
            errno != ECONNREFUSED && errno != EAGAIN) {
          told.emplace_back(std::move(q.done), failure(RPC_CANTSEND, errno));
          drop(query++);
          continue;
        }
        q.resendAt = now + kResend;
      }
      next = std::min({next, q.deadline, q.resendAt});
      ++query;
    }
    std::erase_if(iSockets, [](const Socket& socket) {
      if (socket.queries > 0) return false;
      ::close(socket.fd);
      return true;
    });
    if (iQueries.empty()) {
      iServing = false;
      guard.unlock();
      for (auto& [done, answer] : told) done(answer);
      return;
    }
    std::vector<pollfd> ready{{iWake, POLLIN, 0}};
    for (const Socket& socket : iSockets) ready.push_back({socket.fd, POLLIN, 0});
    guard.unlock();
    for (auto& [done, answer] : told) done(answer);
    told.clear();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
    const int n = ::poll(ready.data(), ready.size(),
                         static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30)));
    if (n > 0 && ready[0].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] ssize_t got = ::read(iWake, &count, sizeof count);
    }
    guard.lock();
    // Only this thread closes a socket: those polled are all still open.
    for (std::size_t i = 1; n > 0 && i < ready.size(); ++i)
      if (ready[i].revents != 0) read(ready[i].fd, told);
  }
}

void Queries::read(int fd, Told& told) {
  for (;;) {
    char in[512];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got =
        ::recvfrom(fd, in, sizeof in, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) {
      if (errno == EINTR) continue;
      // A refusal is reported once as the socket's error; which query it ends, the queue of the
      // socket's errors says.
      if (errno != EAGAIN) readRefusals(fd, told);
      return;
    }
    std::uint16_t port = 0;
    rpc_msg reply{};
    reply.acpted_rply.ar_verf = _null_auth;
    reply.acpted_rply.ar_results.where = reinterpret_cast<caddr_t>(&port);
    reply.acpted_rply.ar_results.proc = reinterpret_cast<xdrproc_t>(xdr_u_short);
    XDR decode;
    xdrmem_create(&decode, in, static_cast<u_int>(got), XDR_DECODE);
    const bool decoded = xdr_replymsg(&decode, &reply);
    xdr_destroy(&decode);
    if (!decoded) continue;
    auto query = iQueries.find(reply.rm_xid);
    // Only the host asked answers its query, as on a socket connected to it.
    if (query == iQueries.end() || query->second.fd != fd ||
        query->second.to.sin_addr.s_addr != from.sin_addr.s_addr)
      continue;
    PortMapperAnswer answer;
    if (reply.rm_reply.rp_stat != MSG_ACCEPTED || reply.acpted_rply.ar_stat != SUCCESS)
      answer = failure(RPC_CANTDECODERES);
    else if (port == 0)
      answer.status = RPC_PROGNOTREGISTERED;
    answer.port = port;
    told.emplace_back(std::move(query->second.done), answer);
    drop(query);
  }
}

void Queries::readRefusals(int fd, Told& told) {
  for (;;) {
    sockaddr_in to{};
    char data[512];
    alignas(cmsghdr) char control[512];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
      sock_extended_err report{};
      std::memcpy(&report, CMSG_DATA(c), sizeof report);
      if (!endsTheQuery(report)) continue;
      // The report names the address the refused query went to: every query to it ends.
      for (auto query = iQueries.begin(); query != iQueries.end();) {
        if (query->second.fd != fd || query->second.to.sin_addr.s_addr != to.sin_addr.s_addr) {
          ++query;
          continue;
        }
        told.emplace_back(std::move(query->second.done),
                          failure(RPC_CANTRECV, static_cast<int>(report.ee_errno)));
        drop(query++);
      }
    }
  }
}

}  // namespace

void askPortMapperLater(const sockaddr_in& address, std::chrono::steady_clock::time_point deadline,
                        std::function<void(const PortMapperAnswer&)> done) {
  queries().ask(address, deadline, std::move(done));
}

PortMapperAnswer askPortMapper(const sockaddr_in& address,
                               std::chrono::steady_clock::time_point deadline) {
  struct Wait {
    std::mutex lock;
    std::condition_variable told;
    std::optional<PortMapperAnswer> answer;
    bool cutOff = false;
  };
  const PortMapperAnswer cancelled{0, RPC_SYSTEMERROR, RPC_SUCCESS, ECANCELED};
  auto wait = std::make_shared<Wait>();
  InFlightCall inFlight([wait] {
    std::lock_guard<std::mutex> guard(wait->lock);
    wait->cutOff = true;
    wait->told.notify_all();
  });
  if (inFlight.refused()) return cancelled;
  const std::uint32_t xid = queries().ask(address, deadline, [wait](const PortMapperAnswer& a) {
    std::lock_guard<std::mutex> guard(wait->lock);
    wait->answer = a;
    wait->told.notify_all();
  });
  std::optional<PortMapperAnswer> answer;
  {
    std::unique_lock<std::mutex> guard(wait->lock);
    wait->told.wait(guard, [&] { return wait->answer.has_value() || wait->cutOff; });
    answer = wait->answer;
  }
  if (inFlight.end()) {
    queries().forget(xid);
    return cancelled;
  }
  return *answer;
}

}  // namespace kovra
