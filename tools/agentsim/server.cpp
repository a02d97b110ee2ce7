#include "tools/agentsim/server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpcb_clnt.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

namespace kovra::agentsim {

namespace {

const std::size_t kMaxRecord = 16u << 20;  // a call larger than this closes the connection

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

bool writeFully(int fd, const char* p, std::size_t n) {
  while (n) {
    ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= std::size_t(put);
  }
  return true;
}

// The bytes of one connection, read in large blocks: a call usually arrives whole in one read,
// not as a read for its mark and another for its body.
class Incoming {
 public:
  // The block is not cleared first: only what a read brings in is looked at.
  explicit Incoming(int fd) : iFd(fd), iBuffer(new char[kBlock]) {}

  // One record of the record-marking standard: fragments until the last one.
  bool readRecord(std::vector<char>& record) {
    record.clear();
    for (;;) {
      unsigned char mark[4];
      if (!take(reinterpret_cast<char*>(mark), 4)) return false;
      std::uint32_t word = std::uint32_t(mark[0]) << 24 | std::uint32_t(mark[1]) << 16 |
                           std::uint32_t(mark[2]) << 8 | mark[3];
      std::size_t len = word & 0x7fffffffu;
      if (record.size() + len > kMaxRecord) return false;
      std::size_t at = record.size();
      record.resize(at + len);
      if (!take(record.data() + at, len)) return false;
      if (word & 0x80000000u) return true;
    }
  }

 private:
  static constexpr std::size_t kBlock = 64u << 10;

  bool take(char* p, std::size_t n) {
    while (n) {
      if (iBegin == iEnd && !fill()) return false;
      std::size_t part = std::min(n, iEnd - iBegin);
      std::memcpy(p, iBuffer.get() + iBegin, part);
      iBegin += part;
      p += part;
      n -= part;
    }
    return true;
  }
  bool fill() {
    iBegin = iEnd = 0;
    for (;;) {
      ssize_t got = ::recv(iFd, iBuffer.get(), kBlock, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      iEnd = std::size_t(got);
      return true;
    }
  }

  int iFd;
  std::unique_ptr<char[]> iBuffer;
  std::size_t iBegin = 0, iEnd = 0;
};

// Sends a reply built behind room for its record mark (one fragment), in one send.
bool writeRecord(int fd, std::vector<char>& marked) {
  std::uint32_t word = 0x80000000u | std::uint32_t(marked.size() - 4);
  const char mark[4] = {char(word >> 24), char(word >> 16), char(word >> 8), char(word)};
  std::memcpy(marked.data(), mark, 4);
  return writeFully(fd, marked.data(), marked.size());
}

bool_t noResults(XDR*, void*);

// The header of a reply, written into out behind four bytes left for the record mark; accepted
// replies carry status (and versions for PROG_MISMATCH), a denied one says RPC_MISMATCH. False
// when it cannot be encoded.
bool replyHeader(std::uint32_t xid, bool accepted, accept_stat status, std::vector<char>& out) {
  rpc_msg r;
  std::memset(static_cast<void*>(&r), 0, sizeof r);
  r.rm_xid = xid;
  r.rm_direction = REPLY;
  if (accepted) {
    r.rm_reply.rp_stat = MSG_ACCEPTED;
    r.acpted_rply.ar_verf = _null_auth;
    r.acpted_rply.ar_stat = status;
    if (status == PROG_MISMATCH) {
      r.acpted_rply.ar_vers.low = LL_VERS;
      r.acpted_rply.ar_vers.high = LL_VERS;
    } else {
      r.acpted_rply.ar_results.where = nullptr;
      r.acpted_rply.ar_results.proc = reinterpret_cast<xdrproc_t>(noResults);
    }
  } else {
    r.rm_reply.rp_stat = MSG_DENIED;
    r.rjcted_rply.rj_stat = RPC_MISMATCH;
    r.rjcted_rply.rj_vers.low = 2;
    r.rjcted_rply.rj_vers.high = 2;
  }
  out.resize(4 + 512);
  XDR x;
  xdrmem_create(&x, out.data() + 4, 512, XDR_ENCODE);
  bool ok = xdr_replymsg(&x, &r);
  out.resize(ok ? 4 + xdr_getpos(&x) : 0);
  xdr_destroy(&x);
  return ok;
}

std::string localAddress(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0 || a.sin_family != AF_INET)
    return "";
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return text;
}

bool_t noResults(XDR*, void*) { return TRUE; }

// Registers the port for TCP as the port mapper's v2 lookups find it (pmap_set would do the
// same but leaks inside libtirpc).
bool registerTcp(std::uint16_t port) {
  netconfig* nc = ::getnetconfigent("tcp");
  if (!nc) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  netbuf address{sizeof a, sizeof a, &a};
  bool ok = ::rpcb_set(LL_PROG, LL_VERS, nc, &address);
  ::freenetconfigent(nc);
  return ok;
}

bool knownProcedure(std::uint32_t proc) { return proc <= 3 || (proc >= 11 && proc <= 19); }

bool refuses(const Host& h) {
  for (const Fault& f : h.faults)
    if (f.kind == FaultKind::refuse) return true;
  return false;
}

}  // namespace

Server::Server(Scenario scenario, ServerOptions options)
    : iOptions(options), iAnswers(std::make_shared<Answers>(std::move(scenario))) {}

Server::~Server() { stop(); }

std::shared_ptr<Answers> Server::answers() const {
  std::lock_guard<std::mutex> lock(iAnswersLock);
  return iAnswers;
}

Scenario Server::scenario() const { return answers()->scenario(); }

void Server::update(const std::function<void(Scenario&)>& change) {
  std::lock_guard<std::mutex> lock(iAnswersLock);
  Scenario s = iAnswers->scenario();
  change(s);
  auto next = std::make_shared<Answers>(std::move(s));
  next->setWrites(iAnswers->writes());
  iAnswers = std::move(next);
}

void Server::start() {
  if (iStarted) return;
  Scenario s = scenario();
  auto fail = [&](const std::string& text) {
    stop();
    throw std::runtime_error(text);
  };
  iStarted = true;
  iStopping = false;

  if (iOptions.registerWithRpcbind) {
    try {
      // A server that waits says so: otherwise a program that starts one (a bench, the demo)
      // seems to hang while another simulated agent on this machine holds the registration.
      iLock = std::make_unique<RegistrationLock>(
          iOptions.lockTimeoutMs, RegistrationLock::queueFolder(), [this] {
            std::fprintf(stderr,
                         "%s: waiting for the port mapper's registration of 300667, which another "
                         "simulated agent on this machine holds\n",
                         iOptions.name.c_str());
          });
    } catch (const std::runtime_error& e) {
      fail(e.what());
    }
  }
  if (::pipe2(iWake, O_CLOEXEC | O_NONBLOCK) != 0) fail(errnoText("pipe"));

  for (int attempt = 0;; ++attempt) {
    std::uint16_t port = iOptions.port;
    bool retry = false;
    std::string failure;
    std::map<std::string, int> listeners;
    for (const Host& h : s.hosts) {
      if (refuses(h)) continue;
      int fd = listenOn(h.address, port);
      if (fd < 0) {
        if (errno == EADDRINUSE && iOptions.port == 0 && attempt < 20)
          retry = true;
        else
          failure = errnoText("cannot listen on " + h.address + ":" + std::to_string(port));
        break;
      }
      listeners[h.address] = fd;
      if (port == 0) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
      }
    }
    if (retry || !failure.empty()) {
      for (auto& [address, fd] : listeners) ::close(fd);
      if (!failure.empty()) fail(failure);
      continue;
    }
    iPort = port;
    std::lock_guard<std::mutex> listening(iListenLock);
    iListeners = std::move(listeners);
    break;
  }

  if (iOptions.registerWithRpcbind) {
    if (!rpcbindRunning()) fail("rpcbind is not running on 127.0.0.1");
    if (!iLock->markRegistered()) fail(errnoText("cannot note the registration in its queue"));
    ::rpcb_unset(LL_PROG, LL_VERS, nullptr);  // a registration left by a process that died
    if (!registerTcp(iPort)) fail("rpcbind refused the registration");
    iRegistered = true;
  }
  iAcceptor = std::thread([this] { acceptLoop(); });
}

void Server::stop() {
  if (!iStarted) return;
  iStopping = true;
  {
    std::lock_guard<std::mutex> lock(iStopLock);
    iStopCv.notify_all();
  }
  if (iWake[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(iWake[1], &c, 1);
  }
  if (iAcceptor.joinable()) iAcceptor.join();
  {
    std::lock_guard<std::mutex> listening(iListenLock);
    for (auto& [address, fd] : iListeners) ::close(fd);
    iListeners.clear();
    for (int fd : iRetired) ::close(fd);
    iRetired.clear();
  }
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(iConnLock);
    for (int fd : iServing) ::shutdown(fd, SHUT_RDWR);
    for (const Accepted& accepted : iPending) {
      ::close(accepted.fd);
      --iOpenAt[accepted.address];
    }
    iPending.clear();
    threads.swap(iConnThreads);
  }
  iConnWake.notify_all();
  for (std::thread& t : threads) t.join();
  if (iRegistered) ::rpcb_unset(LL_PROG, LL_VERS, nullptr);
  iRegistered = false;
  iLock.reset();
  for (int& fd : iWake) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  iStarted = false;
}

void Server::acceptLoop() {
  std::vector<pollfd> fds;
  iListenersChanged = true;
  while (!iStopping) {
    if (iListenersChanged.exchange(false)) {
      char drained[64];
      while (::read(iWake[0], drained, sizeof drained) > 0) {
      }
      fds.assign(1, pollfd{iWake[0], POLLIN, 0});
      std::lock_guard<std::mutex> listening(iListenLock);
      for (int fd : iRetired) ::close(fd);
      iRetired.clear();
      for (auto& [address, fd] : iListeners) fds.push_back({fd, POLLIN, 0});
    }
    for (auto& p : fds) p.revents = 0;
    int n = ::poll(fds.data(), fds.size(), 1000);
    if (n <= 0 || iStopping || iListenersChanged) continue;
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // As the RPC library's own server does with every connection it accepts: a reply goes out
      // at once, also while an earlier one on the connection waits for its acknowledgement.
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ++iAccepted;
      std::string address = localAddress(fd);
      {
        std::lock_guard<std::mutex> counting(iAcceptedAtLock);
        ++iAcceptedAt[address];
      }
      handOver(fd, std::move(address));
    }
  }
}

void Server::wakeAcceptor() {
  iListenersChanged = true;
  if (iWake[1] >= 0) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(iWake[1], &c, 1);
  }
}

int Server::listenOn(const std::string& address, std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

void Server::reload(Scenario next) {
  {
    std::lock_guard<std::mutex> lock(iAnswersLock);
    const Scenario& before = iAnswers->scenario();
    for (Resource& r : next.resources) {
      if (r.major != kAdapter || r.base.count(kRdeTopVersion) != 0) continue;
      std::uint64_t was = 0;
      if (auto old = before.resourceByName(r.name)) {
        auto counter = before.resources[*old].base.find(kRdeTopVersion);
        if (counter != before.resources[*old].base.end() && !counter->second.empty())
          was = static_cast<std::uint64_t>(counter->second.front().number);
      }
      r.base[kRdeTopVersion] = {parseValue("uint", std::to_string(was + 1))};
    }
    auto answers = std::make_shared<Answers>(next);
    answers->setWrites(iAnswers->writes());
    iAnswers = std::move(answers);
  }
  if (!iStarted) return;
  std::set<std::string> wanted;
  for (const Host& h : next.hosts)
    if (!refuses(h)) wanted.insert(h.address);
  std::vector<std::string> gone;
  std::string failed;
  {
    std::lock_guard<std::mutex> listening(iListenLock);
    for (auto it = iListeners.begin(); it != iListeners.end();) {
      if (wanted.count(it->first) != 0) {
        ++it;
        continue;
      }
      // Refuses new connections at once; the acceptor closes it when it next looks.
      ::shutdown(it->second, SHUT_RDWR);
      iRetired.push_back(it->second);
      gone.push_back(it->first);
      it = iListeners.erase(it);
    }
    for (const std::string& address : wanted) {
      if (iListeners.count(address) != 0) continue;
      int fd = listenOn(address, iPort);
      if (fd < 0) {
        failed = errnoText("cannot listen on " + address + ":" + std::to_string(iPort));
        continue;
      }
      iListeners[address] = fd;
    }
  }
  wakeAcceptor();
  if (!gone.empty()) {
    std::lock_guard<std::mutex> lock(iConnLock);
    for (int fd : iServing)
      if (std::find(gone.begin(), gone.end(), localAddress(fd)) != gone.end())
        ::shutdown(fd, SHUT_RDWR);
  }
  if (!failed.empty()) throw std::runtime_error(failed);
}

void Server::handOver(int fd, std::string address) {
  {
    std::lock_guard<std::mutex> lock(iConnLock);
    std::size_t& open = iOpenAt[address];
    if (open >= kMaxConnectionsPerHost) {
      ::close(fd);
      return;
    }
    ++open;
    iPending.push_back({fd, std::move(address)});
    if (iIdleThreads < iPending.size()) iConnThreads.emplace_back([this] { connectionThread(); });
  }
  iConnWake.notify_one();
}

void Server::connectionThread() {
  std::unique_lock<std::mutex> lock(iConnLock);
  for (;;) {
    ++iIdleThreads;
    iConnWake.wait(lock, [this] { return iStopping.load() || !iPending.empty(); });
    --iIdleThreads;
    if (iStopping) return;
    const Accepted accepted = std::move(iPending.front());
    iPending.pop_front();
    const int fd = accepted.fd;
    iServing.push_back(fd);
    lock.unlock();
    serve(fd);
    lock.lock();
    // Closed under the lock: stop() never shuts down a number the system has given out again.
    iServing.erase(std::find(iServing.begin(), iServing.end(), fd));
    ::close(fd);
    --iOpenAt[accepted.address];
  }
}

bool Server::sleepUnlessStopped(std::uint32_t ms) {
  std::unique_lock<std::mutex> lock(iStopLock);
  return !iStopCv.wait_for(lock, std::chrono::milliseconds(ms),
                           [this] { return iStopping.load(); });
}

std::uint64_t Server::connectionsAcceptedAt(const std::string& address) const {
  std::lock_guard<std::mutex> counting(iAcceptedAtLock);
  auto it = iAcceptedAt.find(address);
  return it == iAcceptedAt.end() ? 0 : it->second;
}

std::vector<RecordedCall> Server::takeRecordedCalls() {
  std::lock_guard<std::mutex> lock(iRecordLock);
  std::vector<RecordedCall> calls;
  calls.swap(iRecorded);
  return calls;
}

void Server::hold() {
  std::lock_guard<std::mutex> lock(iStopLock);
  iHeld = true;
}

void Server::release() {
  std::lock_guard<std::mutex> lock(iStopLock);
  iHeld = false;
  iStopCv.notify_all();
}

void Server::hang(int fd, const std::string& address, int procedure) {
  for (;;) {
    if (!sleepUnlessStopped(50)) return;
    // The client gave up (closed its end), or a reload or an update lifted the fault.
    pollfd peer{fd, POLLRDHUP, 0};
    if (::poll(&peer, 1, 0) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return;
    std::shared_ptr<Answers> now = answers();
    const Host* host = now->scenario().hostByAddress(address);
    const Fault* fault = host != nullptr ? now->scenario().faultFor(*host, procedure) : nullptr;
    if (fault == nullptr || fault->kind != FaultKind::hang) return;
  }
}

bool Server::waitWhileHeld() {
  std::unique_lock<std::mutex> lock(iStopLock);
  iStopCv.wait(lock, [this] { return !iHeld || iStopping.load(); });
  return !iStopping;
}

void Server::serve(int fd) {
  std::string address = localAddress(fd);
  std::vector<char> record, body, out;  // kept from call to call
  Incoming incoming(fd);
  while (!iStopping && incoming.readRecord(record)) {
    XDR x;
    xdrmem_create(&x, record.data(), u_int(record.size()), XDR_DECODE);
    rpc_msg msg;
    std::memset(static_cast<void*>(&msg), 0, sizeof msg);
    char cred[MAX_AUTH_BYTES], verf[MAX_AUTH_BYTES];
    msg.rm_call.cb_cred.oa_base = cred;
    msg.rm_call.cb_verf.oa_base = verf;
    bool ok = xdr_callmsg(&x, &msg);
    std::size_t at = ok ? xdr_getpos(&x) : 0;
    xdr_destroy(&x);
    if (!ok) return;  // not a call: nothing sensible to answer

    std::uint32_t xid = msg.rm_xid;
    if (msg.rm_call.cb_rpcvers != 2) {
      if (!replyHeader(xid, false, SUCCESS, out) || !writeRecord(fd, out)) return;
      continue;
    }
    accept_stat stat = SUCCESS;
    if (msg.rm_call.cb_prog != LL_PROG)
      stat = PROG_UNAVAIL;
    else if (msg.rm_call.cb_vers != LL_VERS)
      stat = PROG_MISMATCH;
    else if (!knownProcedure(msg.rm_call.cb_proc))
      stat = PROC_UNAVAIL;
    int proc = int(msg.rm_call.cb_proc);

    std::shared_ptr<Answers> a = answers();
    const Scenario& s = a->scenario();
    const Host* host = s.hostByAddress(address);
    if (!host) return;
    ++iCalls;
    if (iOptions.record) {
      std::lock_guard<std::mutex> lock(iRecordLock);
      iRecorded.push_back({address, proc, std::string(record.data() + at, record.size() - at)});
    }
    if (!waitWhileHeld()) return;

    body.clear();
    const Fault* fault = stat == SUCCESS && proc != 0 ? s.faultFor(*host, proc) : nullptr;
    if (fault && fault->kind == FaultKind::drop) {
      if (iOptions.log)
        std::fprintf(stderr, "%s: %s proc %d dropped\n", iOptions.name.c_str(), address.c_str(),
                     proc);
      return;
    }
    if (fault && fault->kind == FaultKind::hang) {
      if (iOptions.log)
        std::fprintf(stderr, "%s: %s proc %d hangs\n", iOptions.name.c_str(), address.c_str(),
                     proc);
      hang(fd, address, proc);
      return;  // whoever still waits sees the connection close
    }
    if (fault && fault->kind == FaultKind::delay && !sleepUnlessStopped(fault->delayMs)) return;
    if (stat == SUCCESS && proc != 0) {
      if (!a->answer(*host, proc, record.data() + at, record.size() - at, body))
        stat = GARBAGE_ARGS;
    }
    if (stat == SUCCESS && fault && fault->kind == FaultKind::status && proc >= 11) {
      ll_setattr_res r;
      std::memset(static_cast<void*>(&r), 0, sizeof r);
      r.status = fault->status;
      r.ll_setattr_res_u.errorText = const_cast<char*>(fault->text.c_str());
      body = llwire::encode(xdr_ll_setattr_res, r);
    }
    if (stat == SUCCESS && fault && fault->kind == FaultKind::malformed) {
      // A reply cut inside its first word: no decoder can read it.
      body.resize(3, char(0xff));
    }
    if (iOptions.log)
      std::fprintf(stderr, "%s: %s proc %d -> %d, %zu bytes\n", iOptions.name.c_str(),
                   address.c_str(), proc, int(stat), body.size());
    if (!replyHeader(xid, true, stat, out)) return;
    if (stat == SUCCESS) out.insert(out.end(), body.begin(), body.end());
    if (!writeRecord(fd, out)) return;
  }
}

namespace {

const int kTurnDigits = 12;

// The turns waiting or holding in the queue folder, in their order. Other names are ignored.
std::vector<std::pair<long long, std::string>> turnsInQueue(int queue) {
  std::vector<std::pair<long long, std::string>> turns;
  const int listed = ::fcntl(queue, F_DUPFD_CLOEXEC, 0);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    return turns;
  }
  ::rewinddir(dir);  // the copy shares the folder's position with every earlier one
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name.size() != kTurnDigits ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    turns.emplace_back(std::stoll(name), name);
  }
  ::closedir(dir);
  std::sort(turns.begin(), turns.end());
  return turns;
}

const char kRegisteredNote[] = "registered\n";

// Whether the turn's file, opened as fd, still stands under its name.
bool stillNamed(int queue, const std::string& name, int fd) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 &&
         ::fstatat(queue, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool notesARegistration(int fd) {
  char note[sizeof kRegisteredNote] = {};
  const ssize_t got = ::pread(fd, note, sizeof note - 1, 0);
  return got == ssize_t(sizeof note - 1) && std::strcmp(note, kRegisteredNote) == 0;
}

// Whether the turn of that name has ended: its file is gone, or nobody holds its lock any more
// (its owner finished or died). An owner that finishes removes its file before it lets the lock
// go, so a file that still stands, unlocked, is a dead owner's; it is removed, and when its owner
// died registered, so is its registration at rpcbind. That is done while this process holds the
// dead turn's lock and its file stands, so no later turn can have begun (each waits for this one
// to end), and no other process handles the same dead turn.
bool turnEnded(int queue, const std::string& name) {
  int fd = ::openat(queue, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  bool ended = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (ended && stillNamed(queue, name, fd)) {
    if (notesARegistration(fd)) ::rpcb_unset(LL_PROG, LL_VERS, nullptr);
    ::unlinkat(queue, name.c_str(), 0);
  }
  ::close(fd);
  return ended;
}

std::string userName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return std::to_string(uid);
}

// The queue folder, made 0700 when missing, opened without following a link; used only when it
// is a folder of this user's in which nobody else may make or remove names. Throws with the
// reason otherwise.
int openQueue(const std::string& queue) {
  std::string folder = queue;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  const std::string parent =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
  const std::string leaf = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const std::string notUsed = "the registration queue " + folder + " is not used: ";
  int up = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (up < 0) throw std::runtime_error(errnoText("cannot open the folder " + parent));
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(up, leaf.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT && ::mkdirat(up, leaf.c_str(), 0700) == 0) {
    fd = ::openat(up, leaf.c_str(), kFlags);
    struct stat made {};
    if (fd >= 0 && ::fstat(fd, &made) == 0 && made.st_uid == ::geteuid() &&
        ::fchmod(fd, 0700) != 0) {
    }
  }
  if (fd < 0) {
    const int failed = errno;
    struct stat found {};
    const bool there = ::fstatat(up, leaf.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(up);
    if (there && S_ISLNK(found.st_mode))
      throw std::runtime_error(notUsed + "it is a symbolic link of " + userName(found.st_uid));
    if (there && !S_ISDIR(found.st_mode))
      throw std::runtime_error(notUsed + "it is not a folder; it belongs to " +
                               userName(found.st_uid));
    errno = failed;
    throw std::runtime_error(errnoText("cannot open the registration queue " + folder));
  }
  ::close(up);
  struct stat status {};
  std::string why;
  if (::fstat(fd, &status) != 0)
    why = errnoText("cannot look at it");
  else if (status.st_uid != ::geteuid())
    why = "it belongs to " + userName(status.st_uid) + ", not to " + userName(::geteuid()) +
          ", who could make names in it for this server to open";
  else if ((status.st_mode & 0022) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
    why = std::string("others than its owner may make names in it (mode ") + mode + ")";
  }
  if (!why.empty()) {
    ::close(fd);
    throw std::runtime_error(notUsed + why);
  }
  return fd;
}

}  // namespace

// The registration queue: one file per server that holds or waits for the registration, named by
// its turn and locked (flock) by its owner for as long as it lives; a turn whose file is gone or
// unlocked has ended. "queue.lock" is held only while a new turn is numbered. The folder is one
// only its owner can make names in, so that nobody else can plant a name there for this server
// to open or create through, nor hold others' servers out of the queue.
std::string RegistrationLock::queueFolder() {
  if (::geteuid() == 0) return "/run/kovra-agentsim";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/kovra-agentsim";
  return "/tmp/kovra-agentsim-" + std::to_string(::geteuid());
}

// Servers get the registration in the order they asked for it: a test process that starts one
// server after another cannot take it again ahead of a process that has waited all along.
RegistrationLock::RegistrationLock(int timeoutMs, const std::string& queue,
                                   const std::function<void()>& waiting)
    : iDir(openQueue(queue)) {
  const auto fail = [this](const std::string& text) {
    ::close(iDir);
    iDir = -1;
    throw std::runtime_error(text);
  };
  constexpr int kFileFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int guard = ::openat(iDir, "queue.lock", O_CREAT | kFileFlags, 0600);
  if (guard < 0) fail(errnoText("cannot open " + queue + "/queue.lock"));
  while (::flock(guard, LOCK_EX) != 0) {
    if (errno != EINTR) {
      std::string text = errnoText("cannot lock " + queue + "/queue.lock");
      ::close(guard);
      fail(text);
    }
  }
  // The turn's file is locked before it appears under its name, so a waiter never takes a turn
  // that is still being numbered for one that has ended.
  std::vector<std::pair<long long, std::string>> turns = turnsInQueue(iDir);
  long long turn = turns.empty() ? 1 : turns.back().first + 1;
  std::string name = std::to_string(turn);
  name.insert(0, std::size_t(std::max(0, kTurnDigits - int(name.size()))), '0');
  iName = name;
  ::unlinkat(iDir, "numbering", 0);  // left by a process that died while it numbered its turn
  iFd = ::openat(iDir, "numbering", O_CREAT | O_EXCL | kFileFlags, 0600);
  bool queued = iFd >= 0 && ::flock(iFd, LOCK_EX | LOCK_NB) == 0 &&
                ::renameat(iDir, "numbering", iDir, iName.c_str()) == 0;
  std::string failure = queued ? std::string() : errnoText("cannot queue in " + queue);
  ::close(guard);
  if (!queued) {
    if (iFd >= 0) ::close(iFd);
    fail(failure);
  }

  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (bool told = false;; told = true) {
    bool first = true;
    for (const auto& [earlier, path] : turnsInQueue(iDir)) {
      if (earlier >= turn) break;
      if (!turnEnded(iDir, path)) first = false;
    }
    if (first) return;
    if (!told && waiting) waiting();
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() > until) {
      ::unlinkat(iDir, iName.c_str(), 0);
      ::close(iFd);
      fail("another server holds the rpcbind registration of 300667");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool RegistrationLock::markRegistered() {
  const std::size_t size = sizeof kRegisteredNote - 1;
  return ::pwrite(iFd, kRegisteredNote, size, 0) == ssize_t(size);
}

RegistrationLock::~RegistrationLock() {
  ::unlinkat(iDir, iName.c_str(), 0);
  ::close(iFd);  // closing ends the turn for a waiter that opened the file before it went
  ::close(iDir);
}

bool rpcbindRunning() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(111);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

namespace {

// In a child just forked: rpcbind in the foreground, its output to nowhere.
[[noreturn]] void execRpcbind() {
  int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
  }
  const char* paths[] = {"/usr/sbin/rpcbind", "/sbin/rpcbind"};
  for (const char* p : paths) ::execl(p, "rpcbind", "-f", "-w", static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

bool ensureRpcbind() {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (rpcbindRunning()) return true;
  if (::geteuid() != 0) return false;
  ::mkdir("/run/rpcbind", 0755);
  // rpcbind is the machine's, not this process's: other programs register with it as soon as it
  // answers, so it is started in a session of its own (the middle process exits at once) and is
  // left running when this process ends.
  pid_t middle = ::fork();
  if (middle < 0) return false;
  if (middle == 0) {
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    execRpcbind();
  }
  ::waitpid(middle, nullptr, 0);
  for (int i = 0; i < 100; ++i) {
    if (rpcbindRunning()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return rpcbindRunning();
}

OwnRpcbind::OwnRpcbind() {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  iRunning = rpcbindRunning();
  if (iRunning || ::geteuid() != 0) return;
  ::mkdir("/run/rpcbind", 0755);
  const pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    ::setsid();
    execRpcbind();
  }
  iPid = child;
  for (int i = 0; i < 100 && !iRunning; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    iRunning = rpcbindRunning();
  }
}

OwnRpcbind::~OwnRpcbind() {
  if (iPid <= 0) return;
  ::kill(iPid, SIGTERM);
  ::waitpid(iPid, nullptr, 0);
}

}  // namespace kovra::agentsim
