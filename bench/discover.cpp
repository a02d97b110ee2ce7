// Discovery of the large scenario (16 hosts, 64 adapters, 2000 disks) against the simulated agent
// over TCP and rpcbind on loopback: wall time of one whole discovery, the agent calls of each
// phase (walk, recognising unknown devices, host-based pass, base pass), the most attribute
// workers that ran at once, and the ratio to its floor: as many null calls as the discovery made,
// by eight threads on eight kept connections, measured right after each discovery so that floor
// and discovery see the same load (the medians of the runs are reported). Beside it the older
// figure calls x the round trip of one null call / 8, the process's CPU seconds per discovery
// and per call, the CPU seconds of the floor's null calls, and for both the cores they kept busy
// on average (CPU seconds / wall seconds): the floor's calls all run at once, the discovery's
// wait on one another. faults counts the pages the process touched for the first time during a
// discovery (the model it builds, the threads it starts): each costs a page fault. A second run discovers 500, 1,000 and 2,000 disks and reports how the
// time grows with them.
// bench-deps: discover mset model agent agentsim
#include "discover/discover.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent/agentcall.h"
#include "agent/llaccess.h"
#include "agent/llclient.h"
#include "bench/growth.h"
#include "core/llwire.h"
#include "model/discres.h"
#include "mset/netimage.h"
#include "platform/notifier.h"
#include "platform/restext.h"
#include "tools/agentsim/server.h"

namespace {

using namespace kovra;
using Clock = std::chrono::steady_clock;

// The agent calls answered and the time when each phase began, by the status text that opens it.
class PhaseCalls : public IObserver {
 public:
  PhaseCalls(NetworkImages& set, const agentsim::Server& server) : iSet(set), iServer(server) {}
  void dispatchNotificationEvent(const INotificationEvent&) override {
    const std::string status = iSet.statusText();
    std::lock_guard<std::mutex> lock(iLock);
    for (std::size_t i = 0; i < iOpeners.size(); ++i)
      if (iMarks[i] == 0 && status.rfind(iOpeners[i], 0) == 0) {
        iMarks[i] = iServer.calls();
        iTimes[i] = Clock::now();
      }
  }
  // Seconds of phase i: from its opener to the next one's (or the end).
  std::vector<double> phaseSeconds(Clock::time_point start, Clock::time_point end) const {
    std::vector<double> out;
    Clock::time_point from = start;
    for (std::size_t i = 0; i <= iMarks.size(); ++i) {
      const Clock::time_point to = i < iMarks.size() && iMarks[i] != 0 ? iTimes[i] : end;
      out.push_back(std::chrono::duration<double>(to - from).count());
      from = to;
    }
    return out;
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
  std::vector<Clock::time_point> iTimes = std::vector<Clock::time_point>(3);
};

// User and system seconds of the whole process so far (the simulated agent's threads included).
double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Pages the process has touched for the first time so far (minor faults).
std::uint64_t processFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_minflt);
}

// The round trip of the agent program's null call (procedure 1) on one kept connection: the
// least any agent call can take. The median of several batches.
double nullCallSeconds() {
  LLClient client("127.0.0.2", true, nullptr, nullptr);
  ClientHandle handle = createClientHandle(client, "127.0.0.2");
  if (!handle) return 0;
  constexpr int kBatches = 9, kCalls = 200;
  return benchfiles::medianSeconds(kBatches,
                                   [&] {
                                     for (int i = 0; i < kCalls; ++i)
                                       std::free(ll_reserved1_1(nullptr, handle.get()));
                                   }) /
         kCalls;
}

// The floor of a discovery that made `calls` agent calls: as many null calls, made by eight
// threads at once, each on a kept connection of its own to one of the agent's hosts, one call
// after another. Timed from when every connection is made until the last reply; the median of
// three, with the process's CPU seconds in them (the simulated agent's included) when asked.
double nullCallsFloorSeconds(const agentsim::Server& server, std::uint64_t calls,
                             double* cpuSeconds = nullptr) {
  constexpr std::size_t kConnections = DiscoverController::maxWorkers;
  const auto& hosts = server.scenario().hosts;
  std::vector<double> times, cpu;
  for (int run = 0; run < 3; ++run) {
    std::vector<std::unique_ptr<LLClient>> clients;
    std::vector<ClientHandle> handles;
    for (std::size_t i = 0; i < kConnections; ++i) {
      const std::string& address = hosts[i % hosts.size()].address;
      clients.push_back(std::make_unique<LLClient>(address, true, nullptr, nullptr));
      handles.push_back(createClientHandle(*clients.back(), address));
      if (!handles.back()) return 0;
    }
    std::mutex lock;
    std::condition_variable go;
    bool started = false;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kConnections; ++i)
      threads.emplace_back([&, i] {
        {
          std::unique_lock<std::mutex> wait(lock);
          go.wait(wait, [&] { return started; });
        }
        const std::uint64_t mine = calls / kConnections + (i < calls % kConnections ? 1 : 0);
        for (std::uint64_t c = 0; c < mine; ++c)
          std::free(ll_reserved1_1(nullptr, handles[i].get()));
      });
    const double cpuBefore = processCpuSeconds();
    const auto start = Clock::now();
    {
      std::lock_guard<std::mutex> guard(lock);
      started = true;
    }
    go.notify_all();
    for (std::thread& t : threads) t.join();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    cpu.push_back(processCpuSeconds() - cpuBefore);
  }
  if (cpuSeconds != nullptr) *cpuSeconds = benchfiles::medianOf(cpu);
  return benchfiles::medianOf(times);
}

struct Discovery {
  double seconds = 0;
  double cpuSeconds = 0;
  std::uint64_t faults = 0;
  std::uint64_t calls = 0;
  std::uint64_t connections = 0;
  std::vector<std::uint64_t> phases;
  std::vector<double> phaseSeconds;
  std::uint16_t peak = 0;
  std::uint16_t threads = 0;
  bool complete = false;
};

// One whole discovery of every host the simulated agent serves, into a new live set.
Discovery discoverAll(const agentsim::Server& server) {
  installDiscovery();
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  for (const agentsim::Host& host : server.scenario().hosts) set.addHost(host.address);
  PhaseCalls phaseCalls(set, server);
  set.addObserver(phaseCalls);
  Discovery run;
  const std::uint64_t before = server.calls();
  const std::uint64_t accepted = server.connectionsAccepted();
  const double cpuBefore = processCpuSeconds();
  const std::uint64_t faultsBefore = processFaults();
  const auto start = Clock::now();
  set.discover(true, false);
  set.waitForDiscovery();
  const auto end = Clock::now();
  run.cpuSeconds = processCpuSeconds() - cpuBefore;
  run.faults = processFaults() - faultsBefore;
  run.seconds = std::chrono::duration<double>(end - start).count();
  run.phaseSeconds = phaseCalls.phaseSeconds(start, end);
  run.calls = server.calls() - before;
  run.connections = server.connectionsAccepted() - accepted;
  run.phases = phaseCalls.perPhase(before, server.calls());
  run.peak = discoverController(set).peakWorkers();
  run.threads = discoverController(set).threadsMade();
  run.complete = set.firstPendingResults() != nullptr;
  set.removeObserver(phaseCalls);
  set.close();
  return run;
}

std::unique_ptr<agentsim::Server> serve(int disks) {
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  auto server = std::make_unique<agentsim::Server>(
      agentsim::Scenario::parse(agentsim::generateScenario(16, 64, disks)), options);
  server->start();
  return server;
}

// What the calls would take if each cost only a null call's round trip, eight at once with no
// wait between them: calls x the round trip on one connection / 8.
double roundTripFloorSeconds(const Discovery& run, double nullCall) {
  return double(run.calls) * nullCall / DiscoverController::maxWorkers;
}

void BM_DiscoverLargeScenario(benchmark::State& state) {
  if (!agentsim::ensureRpcbind()) {
    state.SkipWithError("rpcbind is needed");
    return;
  }
  setRpcTimeoutBase(30);
  // The shipped large scenario is this generated one.
  auto server = serve(2000);
  std::vector<double> nullCalls{nullCallSeconds()}, floors, ratios, roundTripRatios, walls, cpu,
      floorCpu, cores, floorCores, faults;
  Discovery run;
  for (auto _ : state) {
    run = discoverAll(*server);
    if (!run.complete) state.SkipWithError("no results");
    state.PauseTiming();
    // Each discovery against its floor measured right after it, so that both see the same load.
    double floorCpuSeconds = 0;
    floors.push_back(nullCallsFloorSeconds(*server, run.calls, &floorCpuSeconds));
    floorCpu.push_back(floorCpuSeconds);
    cores.push_back(run.cpuSeconds / run.seconds);
    floorCores.push_back(floorCpuSeconds / floors.back());
    nullCalls.push_back(nullCallSeconds());
    walls.push_back(run.seconds);
    ratios.push_back(run.seconds / floors.back());
    roundTripRatios.push_back(run.seconds / roundTripFloorSeconds(run, nullCalls.back()));
    cpu.push_back(run.cpuSeconds);
    faults.push_back(static_cast<double>(run.faults));
    state.ResumeTiming();
  }
  const double nullCall = benchfiles::medianOf(nullCalls);
  state.counters["calls"] = static_cast<double>(run.calls);
  state.counters["connections"] = static_cast<double>(run.connections);
  state.counters["walk_calls"] = static_cast<double>(run.phases.at(0));
  state.counters["resolve_calls"] = static_cast<double>(run.phases.at(1));
  state.counters["hostbased_calls"] = static_cast<double>(run.phases.at(2));
  state.counters["base_calls"] = static_cast<double>(run.phases.at(3));
  const char* const phaseNames[] = {"walk_s", "resolve_s", "hostbased_s", "base_s"};
  for (std::size_t i = 0; i < 4; ++i) state.counters[phaseNames[i]] = run.phaseSeconds.at(i);
  state.counters["peak_workers"] = run.peak;
  state.counters["worker_threads"] = run.threads;
  state.counters["null_call_us"] = nullCall * 1e6;
  state.counters["wall_s"] = benchfiles::medianOf(walls);
  // The goal's figure: the discovery against as many null calls on eight kept connections.
  state.counters["floor_s"] = benchfiles::medianOf(floors);
  state.counters["ratio"] = benchfiles::medianOf(ratios);
  state.counters["rtt_floor_s"] = roundTripFloorSeconds(run, nullCall);
  state.counters["rtt_ratio"] = benchfiles::medianOf(roundTripRatios);
  state.counters["cpu_s"] = benchfiles::medianOf(cpu);
  state.counters["faults"] = benchfiles::medianOf(faults);
  state.counters["cpu_per_call_us"] = benchfiles::medianOf(cpu) / double(run.calls) * 1e6;
  state.counters["floor_cpu_s"] = benchfiles::medianOf(floorCpu);
  state.counters["cores"] = benchfiles::medianOf(cores);
  state.counters["floor_cores"] = benchfiles::medianOf(floorCores);
}
BENCHMARK(BM_DiscoverLargeScenario)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same hosts and adapters with 500, 1,000 and 2,000 disks in one run: each discovery's ratio
// to its floor, and the exponent of the time's growth with the disks (1 is linear).
void BM_DiscoveryGrowth(benchmark::State& state) {
  if (!agentsim::ensureRpcbind()) {
    state.SkipWithError("rpcbind is needed");
    return;
  }
  setRpcTimeoutBase(30);
  std::vector<double> sizes, wallTimes;
  for (auto _ : state) {
    sizes.clear();
    wallTimes.clear();
    for (int disks : {500, 1000, 2000}) {
      auto server = serve(disks);
      std::vector<double> times, ratios;
      for (int i = 0; i < 3; ++i) {
        const Discovery run = discoverAll(*server);
        times.push_back(run.seconds);
        ratios.push_back(run.seconds / nullCallsFloorSeconds(*server, run.calls));
      }
      const double seconds = benchfiles::medianOf(times);
      const std::string tag = std::to_string(disks);
      state.counters["wall_s_" + tag] = seconds;
      state.counters["ratio_" + tag] = benchfiles::medianOf(ratios);
      sizes.push_back(disks);
      wallTimes.push_back(seconds);
    }
  }
  state.counters["exponent"] = benchfiles::exponentOf(sizes, wallTimes);
}
BENCHMARK(BM_DiscoveryGrowth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
