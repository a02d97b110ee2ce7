#pragma once
// The simulated agent in a process of its own, as a site's agents are on hosts of their own: the
// bench program run again to serve a scenario, registered with rpcbind. In the bench's process the
// agent's threads (one per open connection, thousands at a large scale) would share the C
// allocator's heaps with the program's own, which the program caps: every allocation of either
// would wait on the other's, a cost no site has and one that grows with the site.
//
// The bench's main calls serveIfAsked first, before its own start-up. The agent's process ends
// when the AgentProcess is destroyed or the bench ends.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchfolder.h"
#include "tools/agentsim/server.h"

namespace benchagent {

inline constexpr const char* kServeAgent = "--serve-agent";

// When the program was run again to be the agent (kServeAgent and a scenario file): serves the
// scenario, says "ready" on standard output once registered, answers every line read on standard
// input with "<calls> <connections accepted>", and ends when standard input closes.
inline void serveIfAsked(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != kServeAgent) return;
  int status = 0;
  try {
    kovra::agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    kovra::agentsim::Server server(kovra::agentsim::Scenario::load(argv[2]), options);
    server.start();
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
      std::printf("%llu %llu\n", static_cast<unsigned long long>(server.calls()),
                  static_cast<unsigned long long>(server.connectionsAccepted()));
      std::fflush(stdout);
    }
    server.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the simulated agent: %s\n", e.what());
    status = 1;
  }
  std::exit(status);
}

class AgentProcess {
 public:
  // Serves the scenario (the text of a scenario file) from a process of its own; throws
  // std::runtime_error when it does not come up.
  AgentProcess(const std::string& scenarioText, const std::string& name)
      : iScenario(kovra::agentsim::Scenario::parse(scenarioText, name)) {
    const std::string file = benchfiles::folder() + "/" + name + ".scn";
    std::ofstream(file) << scenarioText;
    int ask[2], answer[2];
    if (::pipe2(ask, O_CLOEXEC) != 0 || ::pipe2(answer, O_CLOEXEC) != 0)
      throw std::runtime_error("no pipe for the simulated agent");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ask[0], 0);
    posix_spawn_file_actions_adddup2(&files, answer[1], 1);
    std::vector<std::string> arguments = {"/proc/self/exe", kServeAgent, file};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&iChild, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(ask[0]);
    ::close(answer[1]);
    iAsk = ::fdopen(ask[1], "w");
    iAnswer = ::fdopen(answer[0], "r");
    if (spawned != 0) iChild = -1;
    if (spawned != 0 || readLine() != "ready") {
      end();
      throw std::runtime_error("the simulated agent did not start");
    }
  }
  AgentProcess(const AgentProcess&) = delete;
  AgentProcess& operator=(const AgentProcess&) = delete;
  ~AgentProcess() { end(); }

  const kovra::agentsim::Scenario& scenario() const { return iScenario; }
  // The calls the agent has answered and the connections it has accepted so far.
  std::uint64_t calls() { return counters().first; }
  std::uint64_t connectionsAccepted() { return counters().second; }

 private:
  void end() {
    if (iAsk) std::fclose(iAsk);  // the agent ends
    if (iAnswer) std::fclose(iAnswer);
    iAsk = iAnswer = nullptr;
    if (iChild > 0) ::waitpid(iChild, nullptr, 0);
    iChild = -1;
  }
  std::string readLine() {
    char buffer[128];
    if (!iAnswer || !std::fgets(buffer, sizeof buffer, iAnswer)) return {};
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  std::pair<std::uint64_t, std::uint64_t> counters() {
    std::fputs("counters\n", iAsk);
    std::fflush(iAsk);
    unsigned long long calls = 0, accepted = 0;
    if (std::sscanf(readLine().c_str(), "%llu %llu", &calls, &accepted) != 2)
      throw std::runtime_error("the simulated agent did not answer");
    return {calls, accepted};
  }

  kovra::agentsim::Scenario iScenario;
  pid_t iChild = -1;
  std::FILE* iAsk = nullptr;
  std::FILE* iAnswer = nullptr;
};

}  // namespace benchagent
