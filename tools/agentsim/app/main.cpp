// agentsim: serves a scenario file as the storage agents of its hosts until SIGINT or SIGTERM;
// SIGHUP reads the file again and serves what it now says. It names itself in its usage and
// messages as it was started (installed, kovra-agentsim).
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/agentsim/server.h"

namespace {

std::string self = "agentsim";

int usage() {
  const char* name = self.c_str();
  std::fprintf(stderr,
               "usage: %s [--port N] [--no-rpcbind] [--log] SCENARIO\n"
               "       %s --check SCENARIO\n"
               "       %s --generate HOSTS ADAPTERS DISKS [--in-enclosures]\n",
               name, name, name);
  return 2;
}

bool number(const char* text, int lo, int hi, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < lo || v > hi) return false;
  out = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kovra::agentsim;
  if (argc > 0 && argv[0][0] != '\0') self = std::filesystem::path(argv[0]).filename().string();
  ServerOptions options;
  options.name = self;
  options.registerWithRpcbind = true;
  std::string path;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    int v = 0;
    if (a == "--port" && i + 1 < argc && number(argv[i + 1], 1, 65535, v)) {
      options.port = std::uint16_t(v);
      ++i;
    } else if (a == "--no-rpcbind") {
      options.registerWithRpcbind = false;
    } else if (a == "--log") {
      options.log = true;
    } else if (a == "--check") {
      check = true;
    } else if (a == "--generate") {
      int h = 0, ad = 0, d = 0;
      if (i + 3 >= argc || !number(argv[i + 1], 1, 4000, h) ||
          !number(argv[i + 2], 1, 100000, ad) || !number(argv[i + 3], 0, 1000000, d))
        return usage();
      const bool inEnclosures = i + 4 < argc && std::string(argv[i + 4]) == "--in-enclosures";
      if (i + (inEnclosures ? 5 : 4) < argc) return usage();
      std::cout << generateScenario(h, ad, d, inEnclosures);
      return 0;
    } else if (path.empty() && !a.empty() && a[0] != '-') {
      path = a;
    } else {
      return usage();
    }
  }
  if (path.empty()) return usage();

  try {
    Scenario scenario = Scenario::load(path);
    if (check) {
      std::printf("%s: %zu hosts, %zu resources, %zu cables\n", path.c_str(), scenario.hosts.size(),
                  scenario.resources.size(), scenario.cables.size());
      return 0;
    }
    // Block the stop signals before any thread starts, then wait for one of them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    Server server(std::move(scenario), options);
    server.start();
    std::printf("%s: serving %s on port %u%s\n", self.c_str(), path.c_str(),
                unsigned(server.port()), server.registered() ? " (registered with rpcbind)" : "");
    std::fflush(stdout);
    int sig = 0;
    while (sigwait(&stopSignals, &sig) == 0 && sig == SIGHUP) {
      // A file that cannot be read leaves the agents as they were.
      try {
        server.reload(Scenario::load(path));
        std::printf("%s: reloaded %s\n", self.c_str(), path.c_str());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: not reloaded: %s\n", self.c_str(), e.what());
      }
      std::fflush(stdout);
      std::fflush(stderr);
    }
    server.stop();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", self.c_str(), e.what());
    return 1;
  }
}
