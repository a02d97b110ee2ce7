#include "agent/rpcconn.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace kovra {

namespace {

// The library's TCP handle sends fragments of at most this much (its 64 KiB buffer less the mark).
constexpr std::size_t kFragment = (64u << 10) - 4;
constexpr std::size_t kReadBlock = 64u << 10;
constexpr std::size_t kFirstOut = 4u << 10;
// A reply record longer than this is not read on: the connection is not in step any more.
constexpr std::size_t kMaxReply = 64u << 20;

// Stands for the results while a reply's header is read.
bool_t headerOnly(XDR*, void*) { return TRUE; }

bool timeNotOk(const timeval& t) {
  return t.tv_sec < 0 || t.tv_sec > 100000000 || t.tv_usec < 0 || t.tv_usec > 1000000;
}

struct SocketClient {
  CLIENT client{};  // first: the library's calls pass &client
  int fd = -1;
  bool closeFd = false;
  rpcprog_t program = 0;
  rpcvers_t version = 0;
  std::uint32_t xid = 0;
  timeval wait{};
  bool waitSet = false;
  timeval socketWait{};  // what the socket's receive time-out holds ({0,0}: none)
  rpc_err error{};
  std::vector<char> out;  // the call (its first outLength bytes), kept from call to call
  std::size_t outLength = 0;
  // Made at the first reply and not cleared: only what a read brings in is looked at.
  std::unique_ptr<char[]> in;
  std::size_t inBegin = 0, inEnd = 0;
  std::vector<char> record;
  // Pipelined use: the calls written whose replies are not read yet, and replies that came
  // before their turn.
  std::vector<std::uint32_t> pending;
  std::vector<char> queued;  // calls written and not sent yet
  bool inStep = true;        // every record read whole, every call sent whole
  std::vector<std::pair<std::uint32_t, std::vector<char>>> early;

  static SocketClient& of(CLIENT* c) { return *static_cast<SocketClient*>(c->cl_private); }

  clnt_stat fail(clnt_stat status, int errorNumber = 0) {
    error.re_status = status;
    error.re_errno = errorNumber;
    return status;
  }
  // A failure of the connection itself: what is owed on it cannot be read any more.
  clnt_stat lose(clnt_stat status, int errorNumber = 0) {
    inStep = false;
    return fail(status, errorNumber);
  }

  // The library's reads wait for each block at most the handle's time-out; so do these.
  bool receiveWithin(const timeval& limit) {
    const bool immediate = limit.tv_sec == 0 && limit.tv_usec == 0;
    if (!immediate && (limit.tv_sec != socketWait.tv_sec || limit.tv_usec != socketWait.tv_usec)) {
      if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
        lose(RPC_CANTRECV, errno);
        return false;
      }
      socketWait = limit;
    }
    if (!in) in.reset(new char[kReadBlock]);
    for (;;) {
      ssize_t got = ::recv(fd, in.get(), kReadBlock, immediate ? MSG_DONTWAIT : 0);
      if (got > 0) {
        inBegin = 0;
        inEnd = std::size_t(got);
        return true;
      }
      if (got == 0) {
        lose(RPC_CANTRECV, ECONNRESET);  // the connection ended before the reply
        return false;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        lose(RPC_TIMEDOUT);
      else
        lose(RPC_CANTRECV, errno);
      return false;
    }
  }

  bool take(char* p, std::size_t n, const timeval& limit) {
    while (n) {
      if (inBegin == inEnd && !receiveWithin(limit)) return false;
      std::size_t part = std::min(n, inEnd - inBegin);
      std::memcpy(p, in.get() + inBegin, part);
      inBegin += part;
      p += part;
      n -= part;
    }
    return true;
  }

  // One reply record, its fragments joined: where the whole record lies in the block read
  // already, it is read from there.
  bool readRecord(const timeval& limit, const char*& data, std::size_t& size) {
    if (inBegin == inEnd && !receiveWithin(limit)) return false;
    if (inEnd - inBegin >= 4) {
      const auto* mark = reinterpret_cast<const unsigned char*>(in.get() + inBegin);
      std::uint32_t word = std::uint32_t(mark[0]) << 24 | std::uint32_t(mark[1]) << 16 |
                           std::uint32_t(mark[2]) << 8 | mark[3];
      std::size_t length = word & 0x7fffffffu;
      if ((word & 0x80000000u) && length <= inEnd - inBegin - 4) {
        data = in.get() + inBegin + 4;
        size = length;
        inBegin += 4 + length;
        return true;
      }
    }
    if (!readJoined(limit)) return false;
    data = record.data();
    size = record.size();
    return true;
  }

  bool readJoined(const timeval& limit) {
    record.clear();
    for (;;) {
      unsigned char mark[4];
      if (!take(reinterpret_cast<char*>(mark), 4, limit)) return false;
      std::uint32_t word = std::uint32_t(mark[0]) << 24 | std::uint32_t(mark[1]) << 16 |
                           std::uint32_t(mark[2]) << 8 | mark[3];
      std::size_t length = word & 0x7fffffffu;
      if (record.size() + length > kMaxReply) {
        lose(RPC_CANTDECODERES);
        return false;
      }
      std::size_t at = record.size();
      record.resize(at + length);
      if (!take(record.data() + at, length, limit)) return false;
      if (word & 0x80000000u) return true;
    }
  }

  bool encodeCall(std::uint32_t callXid, rpcproc_t procedure, xdrproc_t encodeArgs, void* args) {
    rpc_msg call = callHeader(callXid, program, version, procedure);
    // Most calls fit the buffer of the last one: encoded once, behind room for their mark.
    if (out.size() < kFirstOut) out.resize(kFirstOut);
    if (std::size_t length = 0;
        encodeInto(out.data() + 4, out.size() - 4, call, encodeArgs, args, length) &&
        length <= kFragment) {
      const std::uint32_t word = std::uint32_t(length) | 0x80000000u;
      const char mark[4] = {char(word >> 24), char(word >> 16), char(word >> 8), char(word)};
      std::memcpy(out.data(), mark, 4);
      outLength = 4 + length;
      return true;
    }
    // The call header with no credentials takes 40 bytes; 0 (an argument that cannot be
    // encoded) fails below.
    const unsigned long size = xdr_sizeof(encodeArgs, args);
    std::vector<char> body(64 + size);
    std::size_t length = 0;
    if (!encodeInto(body.data(), body.size(), call, encodeArgs, args, length)) return false;
    out.clear();
    std::size_t at = 0;
    do {
      std::size_t part = std::min(kFragment, length - at);
      std::uint32_t word = std::uint32_t(part) | (at + part == length ? 0x80000000u : 0);
      const char mark[4] = {char(word >> 24), char(word >> 16), char(word >> 8), char(word)};
      out.insert(out.end(), mark, mark + 4);
      out.insert(out.end(), body.data() + at, body.data() + at + part);
      at += part;
    } while (at < length);
    outLength = out.size();
    return true;
  }

  static bool encodeInto(char* at, std::size_t room, rpc_msg& call, xdrproc_t encodeArgs,
                         void* args, std::size_t& length) {
    XDR x;
    xdrmem_create(&x, at, u_int(room), XDR_ENCODE);
    bool ok = xdr_callmsg(&x, &call) && encodeArgs(&x, args);
    length = ok ? xdr_getpos(&x) : 0;
    xdr_destroy(&x);
    return ok;
  }

  bool sendAll() {
    const char* p = out.data();
    std::size_t n = outLength;
    while (n) {
      ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        lose(RPC_CANTSEND, put < 0 ? errno : EPIPE);
        return false;
      }
      p += put;
      n -= std::size_t(put);
    }
    return true;
  }

  clnt_stat call(rpcproc_t procedure, xdrproc_t encodeArgs, void* args, xdrproc_t decodeResults,
                 void* results, timeval timeout) {
    error = rpc_err{};
    if (!waitSet && !timeNotOk(timeout)) wait = timeout;
    const std::uint32_t callXid = --xid;
    if (!encodeCall(callXid, procedure, encodeArgs, args)) return fail(RPC_CANTENCODEARGS);
    if (!sendAll()) return error.re_status;
    if (decodeResults == nullptr && timeout.tv_sec == 0 && timeout.tv_usec == 0)
      return RPC_SUCCESS;  // a message that wants no reply
    if (timeout.tv_sec == 0 && timeout.tv_usec == 0) return fail(RPC_TIMEDOUT);
    return awaitReply(callXid, decodeResults, results);
  }

  clnt_stat writeCall(rpcproc_t procedure, xdrproc_t encodeArgs, void* args,
                      std::uint32_t& callXid) {
    error = rpc_err{};
    callXid = --xid;
    if (!encodeCall(callXid, procedure, encodeArgs, args)) return fail(RPC_CANTENCODEARGS);
    queued.insert(queued.end(), out.data(), out.data() + outLength);
    pending.push_back(callXid);
    return RPC_SUCCESS;
  }

  clnt_stat readReply(std::uint32_t callXid, xdrproc_t decodeResults, void* results) {
    error = rpc_err{};
    if (!queued.empty()) {
      // The calls written since the last read go together, in one send.
      std::swap(out, queued);
      outLength = out.size();
      queued.clear();
      if (!sendAll()) return error.re_status;
    }
    std::erase(pending, callXid);
    for (auto read = early.begin(); read != early.end(); ++read) {
      if (read->first != callXid) continue;
      const std::vector<char> bytes = std::move(read->second);
      early.erase(read);
      std::optional<std::uint32_t> other;
      answer(bytes.data(), bytes.size(), callXid, decodeResults, results, other);
      return error.re_status;
    }
    return awaitReply(callXid, decodeResults, results);
  }

  // Records until one answers this call; one whose header cannot be read is passed over, one
  // that answers another call written and not read yet is kept for it.
  clnt_stat awaitReply(std::uint32_t callXid, xdrproc_t decodeResults, void* results) {
    for (;;) {
      const char* data = nullptr;
      std::size_t size = 0;
      if (!readRecord(wait, data, size)) return error.re_status;
      std::optional<std::uint32_t> other;
      if (answer(data, size, callXid, decodeResults, results, other)) return error.re_status;
      if (other && std::find(pending.begin(), pending.end(), *other) != pending.end())
        early.emplace_back(*other, std::vector<char>(data, data + size));
    }
  }

  // Reads a reply record. True when it answers this call: its results are decoded and the status
  // set. Else `other` holds the call it answers when its header could be read.
  bool answer(const char* data, std::size_t size, std::uint32_t callXid, xdrproc_t decodeResults,
              void* results, std::optional<std::uint32_t>& other) {
    XDR x;
    xdrmem_create(&x, const_cast<char*>(data), u_int(size), XDR_DECODE);
    rpc_msg reply{};
    reply.acpted_rply.ar_verf = _null_auth;
    reply.acpted_rply.ar_results.where = nullptr;
    reply.acpted_rply.ar_results.proc = reinterpret_cast<xdrproc_t>(headerOnly);
    const bool read = xdr_replymsg(&x, &reply);
    if (!read || reply.rm_xid != callXid) {
      if (read) other = reply.rm_xid;
      freeVerifier(reply);
      xdr_destroy(&x);
      return false;
    }
    _seterr_reply(&reply, &error);
    if (error.re_status == RPC_SUCCESS && decodeResults != nullptr && !decodeResults(&x, results))
      error.re_status = RPC_CANTDECODERES;
    freeVerifier(reply);
    xdr_destroy(&x);
    return true;
  }

  static void freeVerifier(rpc_msg& reply) {
    if (reply.rm_direction == REPLY && reply.rm_reply.rp_stat == MSG_ACCEPTED &&
        reply.acpted_rply.ar_verf.oa_base != nullptr) {
      XDR x;
      x.x_op = XDR_FREE;
      xdr_opaque_auth(&x, &reply.acpted_rply.ar_verf);
    }
  }

  bool control(u_int request, void* info) {
    switch (request) {
      case CLSET_FD_CLOSE:
        closeFd = true;
        return true;
      case CLSET_FD_NCLOSE:
        closeFd = false;
        return true;
    }
    if (info == nullptr) return false;
    switch (request) {
      case CLSET_TIMEOUT: {
        const timeval& t = *static_cast<const timeval*>(info);
        if (timeNotOk(t)) return false;
        wait = t;
        waitSet = true;
        return true;
      }
      case CLGET_TIMEOUT:
        *static_cast<timeval*>(info) = wait;
        return true;
      case CLGET_FD:
        *static_cast<int*>(info) = fd;
        return true;
      case CLGET_XID:
        *static_cast<std::uint32_t*>(info) = xid;
        return true;
      case CLSET_XID:
        // The next call goes out with this identifier (the library's calls count down).
        xid = *static_cast<const std::uint32_t*>(info) + 1;
        return true;
      case CLGET_VERS:
        *static_cast<rpcvers_t*>(info) = version;
        return true;
      case CLSET_VERS:
        version = *static_cast<const rpcvers_t*>(info);
        return true;
      case CLGET_PROG:
        *static_cast<rpcprog_t*>(info) = program;
        return true;
      case CLSET_PROG:
        program = *static_cast<const rpcprog_t*>(info);
        return true;
      default:
        return false;
    }
  }
};

clnt_stat callOp(CLIENT* c, rpcproc_t procedure, xdrproc_t encodeArgs, void* args,
                 xdrproc_t decodeResults, void* results, timeval timeout) {
  return SocketClient::of(c).call(procedure, encodeArgs, args, decodeResults, results, timeout);
}

void abortOp(CLIENT*) {}

void geterrOp(CLIENT* c, rpc_err* error) { *error = SocketClient::of(c).error; }

bool_t freeresOp(CLIENT*, xdrproc_t routine, void* results) {
  XDR x;
  x.x_op = XDR_FREE;
  return routine(&x, results);
}

void destroyOp(CLIENT* c) {
  SocketClient* s = &SocketClient::of(c);
  if (s->closeFd && s->fd >= 0) ::close(s->fd);
  if (c->cl_auth != nullptr) auth_destroy(c->cl_auth);
  delete s;
}

bool_t controlOp(CLIENT* c, u_int request, void* info) {
  return SocketClient::of(c).control(request, info);
}

CLIENT::clnt_ops kOps = {callOp, abortOp, geterrOp, freeresOp, destroyOp, controlOp};

}  // namespace

rpc_msg callHeader(std::uint32_t xid, rpcprog_t program, rpcvers_t version, rpcproc_t procedure) {
  rpc_msg call{};
  call.rm_xid = xid;
  call.rm_direction = CALL;
  call.rm_call.cb_rpcvers = RPC_MSG_VERSION;
  call.rm_call.cb_prog = program;
  call.rm_call.cb_vers = version;
  call.rm_call.cb_proc = procedure;
  call.rm_call.cb_cred = _null_auth;
  call.rm_call.cb_verf = _null_auth;
  return call;
}

bool isSocketClient(const CLIENT* handle) { return handle != nullptr && handle->cl_ops == &kOps; }

clnt_stat writeCall(CLIENT* handle, rpcproc_t procedure, xdrproc_t encodeArgs, void* args,
                    std::uint32_t& xid) {
  return SocketClient::of(handle).writeCall(procedure, encodeArgs, args, xid);
}

clnt_stat readReply(CLIENT* handle, std::uint32_t xid, xdrproc_t decodeResults, void* results) {
  return SocketClient::of(handle).readReply(xid, decodeResults, results);
}

bool connectionInStep(const CLIENT* handle) {
  return static_cast<const SocketClient*>(handle->cl_private)->inStep;
}

// The library's handle for calls without credentials is one object for the whole process, made
// at the first request for it. The library looks for it before it takes its lock, so that threads
// asking for the first time at once each make one and all but the last are lost: the first
// request is made under a lock of ours.
AUTH* noCredentials() {
  static std::mutex lock;
  static AUTH* none = nullptr;
  std::lock_guard guard(lock);
  if (none == nullptr) none = authnone_create();
  return none;
}

CLIENT* createSocketClient(int fd, rpcprog_t program, rpcvers_t version) {
  AUTH* auth = noCredentials();
  auto* s = auth != nullptr ? new (std::nothrow) SocketClient : nullptr;
  if (s == nullptr) {
    rpc_createerr.cf_stat = RPC_SYSTEMERROR;
    rpc_createerr.cf_error.re_errno = ENOMEM;
    return nullptr;
  }
  s->fd = fd;
  s->program = program;
  s->version = version;
  timeval now{};
  ::gettimeofday(&now, nullptr);
  s->xid = std::uint32_t(::getpid()) ^ std::uint32_t(now.tv_sec) ^ std::uint32_t(now.tv_usec);
  s->client.cl_auth = auth;
  s->client.cl_ops = &kOps;
  s->client.cl_private = s;
  return &s->client;
}

}  // namespace kovra
