// Discovery of the large scenario (16 hosts, 64 adapters, 2000 disks) against the simulated agent
// over TCP and rpcbind on loopback: wall time of one whole discovery, the agent calls of each
// phase (walk, recognising unknown devices, host-based pass, base pass), the most attribute
// workers that ran at once, and the floor the calls allow: calls x round trip / 8 (eight workers
// at most), with the round trip of one agent call measured first.
// bench-deps: discover mset model agent agentsim
#include "discover/discover.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "agent/llaccess.h"
#include "discover/discres.h"
#include "mset/netimage.h"
#include "platform/notifier.h"
#include "platform/restext.h"
#include "tools/agentsim/server.h"

namespace {

using namespace kovra;
using Clock = std::chrono::steady_clock;

// The agent calls answered when each phase began, by the status text that opens it.
class PhaseCalls : public IObserver {
 public:
  PhaseCalls(NetworkImages& set, const agentsim::Server& server) : iSet(set), iServer(server) {}
  void dispatchNotificationEvent(const INotificationEvent&) override {
    const std::string status = iSet.statusText();
    std::lock_guard<std::mutex> lock(iLock);
    for (std::size_t i = 0; i < iOpeners.size(); ++i)
      if (iMarks[i] == 0 && status.rfind(iOpeners[i], 0) == 0) iMarks[i] = iServer.calls();
  }
  // Calls of phase i: from its opener to the next one's (or the end).
  std::vector<std::uint64_t> perPhase(std::uint64_t start, std::uint64_t end) const {
    std::vector<std::uint64_t> out;
    std::uint64_t from = start;
    for (std::size_t i = 0; i <= iMarks.size(); ++i) {
      const std::uint64_t to = i < iMarks.size() && iMarks[i] != 0 ? iMarks[i] : end;
      out.push_back(to - from);
      from = to;
    }
    return out;
  }

 private:
  NetworkImages& iSet;
  const agentsim::Server& iServer;
  std::mutex iLock;
  std::vector<std::string> iOpeners{resourceText(12077), resourceText(12248), resourceText(12251)};
  std::vector<std::uint64_t> iMarks = std::vector<std::uint64_t>(3, 0);
};

void BM_DiscoverLargeScenario(benchmark::State& state) {
  if (!agentsim::ensureRpcbind()) {
    state.SkipWithError("rpcbind is needed");
    return;
  }
  setRpcTimeoutBase(30);
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  // The shipped large scenario is this generated one.
  agentsim::Server server(agentsim::Scenario::parse(agentsim::generateScenario(16, 64, 2000)),
                          options);
  server.start();

  // The round trip of one small agent call, with the fresh handle every call makes.
  LLAccess probe("127.0.0.2", true, nullptr);
  constexpr int kProbes = 50;
  const auto p0 = Clock::now();
  for (int i = 0; i < kProbes; ++i) probe.listResources(ResourceId(1, 8, 0));
  const double roundTrip = std::chrono::duration<double>(Clock::now() - p0).count() / kProbes;

  const std::vector<std::string> hosts = [&] {
    std::vector<std::string> h;
    for (const agentsim::Host& host : server.scenario().hosts) h.push_back(host.address);
    return h;
  }();
  std::vector<std::uint64_t> phases;
  std::uint64_t calls = 0;
  std::uint16_t peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NetworkImages set(NetworkImages::liveMode);
    set.open();
    for (const std::string& h : hosts) set.addHost(h);
    PhaseCalls phaseCalls(set, server);
    set.addObserver(phaseCalls);
    const std::uint64_t before = server.calls();
    state.ResumeTiming();
    set.discover(true, false);
    set.waitForDiscovery();
    state.PauseTiming();
    calls = server.calls() - before;
    phases = phaseCalls.perPhase(before, server.calls());
    peak = set.discoverController().peakWorkers();
    if (set.firstPendingResults() == nullptr) state.SkipWithError("no results");
    set.removeObserver(phaseCalls);
    set.close();
    state.ResumeTiming();
  }
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["walk_calls"] = static_cast<double>(phases.at(0));
  state.counters["resolve_calls"] = static_cast<double>(phases.at(1));
  state.counters["hostbased_calls"] = static_cast<double>(phases.at(2));
  state.counters["base_calls"] = static_cast<double>(phases.at(3));
  state.counters["peak_workers"] = peak;
  state.counters["round_trip_ms"] = roundTrip * 1000;
  state.counters["floor_s"] = calls * roundTrip / DiscoverController::maxWorkers;
}
BENCHMARK(BM_DiscoverLargeScenario)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
