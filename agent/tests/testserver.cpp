#include "testserver.h"

#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/llwire.h"
#include "rpcbind.h"

namespace agenttest {

bool_t xdr_TestArg(XDR* xdrs, TestArg* arg) {
  return xdr_int(xdrs, &arg->mode) && xdr_int(xdrs, &arg->value);
}

bool_t xdr_TestReply(XDR* xdrs, TestReply* reply) {
  if (!xdr_int(xdrs, &reply->status)) return FALSE;
  if (reply->status == 0)
    return xdr_array(xdrs, reinterpret_cast<char**>(&reply->u.values.val), &reply->u.values.len,
                     ~0u, sizeof(int), reinterpret_cast<xdrproc_t>(xdr_int));
  return xdr_string(xdrs, &reply->u.errorText, ~0u);
}

TestReply* test_procedure_1(TestArg* arg, CLIENT* handle) {
  auto* reply = static_cast<TestReply*>(calloc(1, sizeof(TestReply)));
  timeval wait{25, 0};
  if (clnt_call(handle, 11, reinterpret_cast<xdrproc_t>(xdr_TestArg), reinterpret_cast<char*>(arg),
                reinterpret_cast<xdrproc_t>(xdr_TestReply), reinterpret_cast<char*>(reply),
                wait) != RPC_SUCCESS) {
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_TestReply), reinterpret_cast<char*>(reply));
    free(reply);
    return nullptr;
  }
  return reply;
}

namespace {

// A reply that claims more numbers than it carries.
bool_t xdr_Truncated(XDR* xdrs, void*) {
  int status = 0;
  u_int count = 1000;
  return xdr_int(xdrs, &status) && xdr_u_int(xdrs, &count);
}

void dispatch(svc_req* request, SVCXPRT* transport) {
  if (request->rq_proc == 0) {
    svc_sendreply(transport, reinterpret_cast<xdrproc_t>(reinterpret_cast<void*>(xdr_void)),
                  nullptr);
    return;
  }
  if (request->rq_proc != 11) {
    svcerr_noproc(transport);
    return;
  }
  TestArg arg{};
  if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(xdr_TestArg),
                   reinterpret_cast<char*>(&arg))) {
    svcerr_decode(transport);
    return;
  }
  TestReply reply{};
  int numbers[64];
  char text[] = "agent says no";
  switch (arg.mode) {
    case kDrop:
      shutdown(transport->xp_fd, SHUT_RDWR);
      return;
    case kMalformed:
      svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_Truncated), nullptr);
      return;
    case kDelay:
      sleep(static_cast<unsigned>(arg.value));
      break;
    case kStatus:
      reply.status = arg.value;
      reply.u.errorText = text;
      break;
    default:
      break;
  }
  if (reply.status == 0) {
    int n = arg.mode == kAnswer ? (arg.value < 0 ? 0 : arg.value > 64 ? 64 : arg.value) : 0;
    for (int i = 0; i < n; ++i) numbers[i] = i + 1;
    reply.u.values.len = static_cast<u_int>(n);
    reply.u.values.val = numbers;
  }
  svc_sendreply(transport, reinterpret_cast<xdrproc_t>(xdr_TestReply),
                reinterpret_cast<char*>(&reply));
}

[[noreturn]] void serve() {
  signal(SIGPIPE, SIG_IGN);
  pmap_unset(LL_PROG, LL_VERS);
  SVCXPRT* transport = svctcp_create(RPC_ANYSOCK, 0, 0);
  if (transport == nullptr || !svc_register(transport, LL_PROG, LL_VERS, dispatch, IPPROTO_TCP))
    _exit(2);
  svc_run();
  _exit(0);
}

}  // namespace

TestServer::TestServer() {
  ensureRpcbind();
  pmap_unset(LL_PROG, LL_VERS);
  pid_t pid = fork();
  if (pid == 0) serve();
  iPid = pid;
  for (int i = 0; i < 200 && registeredPort("127.0.0.1") == 0; ++i) {
    if (waitpid(iPid, nullptr, WNOHANG) == iPid) {
      iPid = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TestServer::~TestServer() { stop(); }

void TestServer::stop() {
  if (iPid <= 0) return;
  agenttest::stop(iPid);
  iPid = 0;
  pmap_unset(LL_PROG, LL_VERS);
}

}  // namespace agenttest
