#include "rpcbind.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/llwire.h"

extern char** environ;

namespace agenttest {

namespace {

bool rpcbindAnswers() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(111);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  pmaplist* list = pmap_getmaps(&address);
  if (list == nullptr) {
    // An rpcbind that has nothing registered also answers with an empty list; ask it for itself.
    return pmap_getport(&address, 100000, 2, IPPROTO_TCP) != 0;
  }
  xdr_free(reinterpret_cast<xdrproc_t>(xdr_pmaplist), reinterpret_cast<char*>(&list));
  return true;
}

class RpcbindEnvironment : public testing::Environment {
 public:
  void start() {
    if (iChecked) return;
    iChecked = true;
    if (rpcbindAnswers()) return;
    mkdir("/run/rpcbind", 0755);
    for (const char* program : {"/usr/sbin/rpcbind", "/sbin/rpcbind"}) {
      if (access(program, X_OK) != 0) continue;
      iPid = spawn(program, {"-f", "-w"});
      break;
    }
    for (int i = 0; i < 100 && !rpcbindAnswers(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!rpcbindAnswers()) {
      fprintf(stderr, "rpcbind is not running and could not be started\n");
      std::abort();
    }
  }
  void TearDown() override {
    if (iPid > 0) stop(iPid);
    iPid = 0;
  }

 private:
  bool iChecked = false;
  int iPid = 0;
};

RpcbindEnvironment* environment() {
  // gtest owns and deletes registered environments.
  static RpcbindEnvironment* env =
      static_cast<RpcbindEnvironment*>(testing::AddGlobalTestEnvironment(new RpcbindEnvironment));
  return env;
}

}  // namespace

void ensureRpcbind() { environment()->start(); }

unsigned short registeredPort(const std::string& address) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(111);
  inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr);
  return pmap_getport(&socketAddress, LL_PROG, LL_VERS, IPPROTO_TCP);
}

int spawn(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

void stop(int pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace agenttest
