// Memory over rediscoveries: the large scenario (16 hosts of the simulated agent on loopback,
// 64 adapters, 2,000 disks) discovered again and again into one live canvas, each result merged
// and drawn as the program does, and the process's resident memory read after the 10th and after
// the 100th rediscovery (rss_10_MiB, rss_100_MiB, and growth, the second over the first). What
// each rediscovery left behind shows as growth above 1; a program whose memory stays flat over
// rediscoveries keeps it within 1.1. The wall time of one rediscovery is reported beside it. The
// program begins as kovra's main does (startWithLargePages, prepareProcess), so that its
// allocator is the program's.
// bench-deps: canvas discover agentsim
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "agent/agentcall.h"
#include "bench/benchcanvas.h"
#include "bench/benchmem.h"
#include "core/eventlog.h"
#include "discover/install.h"
#include "mset/netimage.h"
#include "platform/startup.h"
#include "rules/ruleset.h"
#include "tools/agentsim/server.h"

namespace kovra {
namespace {

using Clock = std::chrono::steady_clock;

void BM_RediscoveryMemory(benchmark::State& state) {
  const agentsim::OwnRpcbind rpcbind;  // one started here stops when the benchmark ends
  if (!rpcbind.running()) {
    state.SkipWithError("rpcbind is needed");
    return;
  }
  const std::filesystem::path resources =
      std::filesystem::path(KOVRA_SOURCE_DIR) / "resources";
  RuleSet rules((resources / "kovra.rul").string());
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  agentsim::Server server(
      agentsim::Scenario::load((resources / "scenarios" / "large.scn").string()), options);
  server.start();
  setRpcTimeoutBase(30);
  std::unique_ptr<Canvas> canvas = makeBenchCanvas();
  NetworkImages::setRules(&rules);
  canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, &rules);
  canvas->setQuestionHandler([](int, int) { return true; });
  canvas->viewPort().resize(1280, 1024);
  canvas->setMode(CM_Live);
  canvas->newManagementSet();
  NetworkImages& set = canvas->managementSet();
  for (const agentsim::Host& host : server.scenario().hosts) set.addHost(host.address);

  double rss10 = 0, rss100 = 0, seconds = 0;
  bool complete = true;
  for (auto _ : state) {
    for (int run = 1; run <= 100; ++run) {
      const auto start = Clock::now();
      set.discover(true, false);
      set.waitForDiscovery();
      if (set.firstPendingResults() == nullptr) complete = false;
      canvas->processDiscover();
      seconds += std::chrono::duration<double>(Clock::now() - start).count();
      if (run == 10) rss10 = benchfiles::statusMiB("VmRSS:");
      if (run == 100) rss100 = benchfiles::statusMiB("VmRSS:");
    }
  }
  if (!complete) state.SkipWithError("a discovery queued no results");
  state.counters["rss_10_MiB"] = rss10;
  state.counters["rss_100_MiB"] = rss100;
  state.counters["growth"] = rss10 > 0 ? rss100 / rss10 : 0;
  state.counters["rediscovery_s"] = seconds / 100;
  canvas->managementSet().waitForDiscovery();
  canvas.reset();
  NetworkImages::setRules(nullptr);
  eventLog::instance().clear();
}
BENCHMARK(BM_RediscoveryMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kovra

int main(int argc, char** argv) {
  kovra::startWithLargePages(argv);
  kovra::prepareProcess();
  kovra::installDiscovery();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
