#include "agent/rpcconn.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <barrier>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/llwire.h"
#include "core/resid.h"
#include "platform/testing/testtools.h"
#include "simfixture.h"

using namespace kovra;

namespace {

bool_t nothing(XDR*, void*) { return TRUE; }

// What one call through a handle ended with: its status, the library's report of it and, for a
// list of resources, their identifiers.
struct Seen {
  clnt_stat status = RPC_SUCCESS;
  std::string report;
  std::string listed;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << s.status << " [" << s.report << "] [" << s.listed << "]";
}

class SocketHandle : public agenttest::Agentsim {
 protected:
  // A connection to the simulated agent at the address, made into a handle by make.
  CLIENT* connect(const std::string& address,
                  const std::function<CLIENT*(int, sockaddr_in&)>& make) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server->port());
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    CLIENT* handle = make(fd, a);
    EXPECT_NE(handle, nullptr);
    clnt_control(handle, CLSET_FD_CLOSE, nullptr);
    return handle;
  }

  // The same call through the library's own TCP handle and through ours.
  void expectSame(const std::string& address, const std::function<Seen(CLIENT*)>& call) {
    CLIENT* library = connect(address, [](int fd, sockaddr_in& a) {
      return clnttcp_create(&a, LL_PROG, LL_VERS, &fd, 0, 0);
    });
    CLIENT* ours = connect(
        address, [](int fd, sockaddr_in&) { return createSocketClient(fd, LL_PROG, LL_VERS); });
    const Seen expected = call(library);
    EXPECT_EQ(call(ours), expected) << address;
    clnt_destroy(library);
    clnt_destroy(ours);
  }

  static Seen outcome(CLIENT* handle, clnt_stat status) {
    Seen seen;
    seen.status = status;
    if (status != RPC_SUCCESS) seen.report = clnt_sperror(handle, "agent");
    return seen;
  }

  static Seen listAdapters(CLIENT* handle) {
    ll_resource_type adapters{0, 3, 0};
    ll_listresources_res* reply = ll_listresources_1(&adapters, handle);
    rpc_err error{};
    clnt_geterr(handle, &error);
    Seen seen = outcome(handle, reply != nullptr ? RPC_SUCCESS : error.re_status);
    if (reply == nullptr) return seen;
    seen.listed = "status " + std::to_string(reply->status);
    if (reply->status == 0)
      for (u_int i = 0; i < reply->ll_listresources_res_u.resources.ll_resource_id_list_len; ++i)
        seen.listed +=
            " " + ResourceId(reply->ll_listresources_res_u.resources.ll_resource_id_list_val[i])
                      .asString();
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_ll_listresources_res), reinterpret_cast<char*>(reply));
    std::free(reply);
    return seen;
  }
};

TEST_F(SocketHandle, EveryOutcomeOfACallIsTheLibrarysOwn) {
  // Answered, an agent status, the connection dropped, a reply that cannot be decoded.
  for (const char* address : {"127.0.66.2", "127.0.66.4", "127.0.66.6", "127.0.66.7"})
    expectSame(address, listAdapters);
  // Two calls in turn on one connection.
  expectSame("127.0.66.2", [](CLIENT* handle) {
    Seen first = listAdapters(handle);
    Seen second = listAdapters(handle);
    second.listed = first.listed + " / " + second.listed;
    return second;
  });
  // A procedure the agent does not have, and a version it does not serve.
  expectSame("127.0.66.2", [](CLIENT* handle) {
    const timeval wait{25, 0};
    return outcome(handle, clnt_call(handle, 7, reinterpret_cast<xdrproc_t>(nothing), nullptr,
                                     reinterpret_cast<xdrproc_t>(nothing), nullptr, wait));
  });
  expectSame("127.0.66.2", [](CLIENT* handle) {
    rpcvers_t other = LL_VERS + 1;
    EXPECT_TRUE(clnt_control(handle, CLSET_VERS, reinterpret_cast<char*>(&other)));
    return listAdapters(handle);
  });
  // An agent that answers too late, with the time-out set on the handle.
  expectSame("127.0.66.5", [](CLIENT* handle) {
    timeval wait{1, 0};
    EXPECT_TRUE(clnt_control(handle, CLSET_TIMEOUT, reinterpret_cast<char*>(&wait)));
    timeval read{};
    EXPECT_TRUE(clnt_control(handle, CLGET_TIMEOUT, reinterpret_cast<char*>(&read)));
    EXPECT_EQ(read.tv_sec, 1);
    return listAdapters(handle);
  });
}

// Many discovery threads make their first connections at the same moment in a program that has
// made none yet: every handle gets the one no-credentials object of the process, none is made and
// lost. Each try runs in a fresh process of this program (the object is made once per process);
// the race loses objects in most tries without the lock of ours around the first request.
TEST(SocketHandleFirst, HandlesMadeAtOnceShareTheProcesssOneNoCredentialsObject) {
  constexpr int kThreads = 64;
  if (std::getenv("KOVRA_FRESH_PROCESS") != nullptr) {
    std::vector<CLIENT*> made(kThreads);
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        made[i] = createSocketClient(-1, LL_PROG, LL_VERS);
      });
    for (std::thread& t : threads) t.join();
    bool shared = true;
    for (CLIENT* c : made) shared = shared && c != nullptr && c->cl_auth == made[0]->cl_auth;
    for (CLIENT* c : made)
      if (c != nullptr) clnt_destroy(c);
    std::_Exit(shared ? 42 : 43);  // told apart from a run that left this test out
  }
  const std::vector<std::string> env = kovra::test::environmentForOneTest("KOVRA_FRESH_PROCESS=1");
  for (int run = 0; run < 5; ++run)
    EXPECT_EQ(kovra::test::exitOfCurrentTestInNewProgram(env), 42) << "try " << run;
}

}  // namespace
