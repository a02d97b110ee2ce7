// The agentsim program as a user starts it: under the name it is installed with, it calls itself
// by that name in its usage and its errors; killed while it serves, it leaves no registration for
// the next simulated agent to find.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/agentsim/server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ended {
  int status = -1;
  std::string out, err;
};

std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Runs the built program through a link of the given name in a folder of the test's own.
Ended runAs(const std::string& name, std::vector<std::string> arguments) {
  const fs::path folder = fs::path(testing::TempDir()) / ("program-" + name);
  fs::create_directories(folder);
  const fs::path program = folder / name;
  fs::remove(program);
  fs::create_symlink(AGENTSIM_PROGRAM, program);
  const std::string out = (folder / "out").string(), err = (folder / "err").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  arguments.insert(arguments.begin(), program.string());
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  Ended run;
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&files);
  run.out = readFile(out);
  run.err = readFile(err);
  return run;
}

TEST(AgentsimProgram, CallsItselfByTheNameItWasStartedWith) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string errStart;  // for the program's name, "@"
  };
  const Case cases[] = {
      {{}, 2, "usage: @ [--port N]"},
      {{"--port", "0", "x.scn"}, 2, "usage: @ [--port N]"},
      {{"--check", "/nowhere/none.scn"}, 1, "@: "},
  };
  for (const char* name : {"kovra-agentsim", "agentsim"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(name + (" " + testing::PrintToString(c.arguments)));
      Ended run = runAs(name, c.arguments);
      EXPECT_EQ(run.status, c.status);
      std::string start = c.errStart;
      start.replace(start.find('@'), 1, name);
      EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
}

// An agent killed while it holds the registration (SIGKILL, which it cannot answer by
// unregistering) leaves its port registered at rpcbind; whoever holds the registration next must
// not find it there: a test that holds it to check that no agent answers would meet a port
// nothing listens on, and a client would be sent there.
TEST(AgentsimProgram, KilledWhileServingLeavesNoRegistrationToTheNextHolder) {
  ASSERT_TRUE(kovra::agentsim::ensureRpcbind()) << "rpcbind is needed";
  const fs::path folder = fs::path(testing::TempDir()) / "program-killed";
  fs::create_directories(folder);
  const std::string out = (folder / "out").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> arguments = {AGENTSIM_PROGRAM,
                                        KOVRA_SOURCE_DIR "/resources/scenarios/one-loop.scn"};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t agent = -1;
  const int spawned = posix_spawn(&agent, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  ASSERT_EQ(spawned, 0);
  // Until it serves: it may wait its turn behind other test programs' agents for minutes.
  const std::string serving = "agentsim: serving ";
  std::string said;
  bool ended = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(15);
  while (said.find("(registered with rpcbind)\n") == std::string::npos && !ended &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ended = ::waitpid(agent, nullptr, WNOHANG) == agent;
    said = readFile(out);
  }
  if (!ended) {
    ::kill(agent, SIGKILL);
    ::waitpid(agent, nullptr, 0);
  }
  ASSERT_FALSE(ended) << said;
  const std::size_t at = said.find(" on port ");
  ASSERT_EQ(said.rfind(serving, 0), 0u) << said;
  ASSERT_NE(at, std::string::npos) << said;
  const int port = std::stoi(said.substr(at + 9));

  sockaddr_in rpcbind{};
  rpcbind.sin_family = AF_INET;
  rpcbind.sin_port = htons(111);
  rpcbind.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  kovra::agentsim::RegistrationLock next;
  EXPECT_EQ(pmap_getport(&rpcbind, LL_PROG, LL_VERS, IPPROTO_TCP), 0)
      << "the killed agent's port " << port << " is registered";
}

}  // namespace
