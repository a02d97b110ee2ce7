// Discovery, the merge, save and open at one, four, sixteen and sixty-four times the large
// scenario (16 hosts, 64 adapters and 2,000 disks; 64, 256 and 8,000; 250, 1,024 and 32,000;
// 1,000, 4,096 and 128,000), each generated and served by the simulated agent over TCP and rpcbind
// on loopback and discovered whole into a new live set listing every host, as the program does:
// for each scale the discovery's time and agent calls per disk, the TCP connections it opened,
// the merge of the results into the set, the save of the merged set (checksum block, header, the
// set, stanza count, made durable) and its open (the checks, then every block; the discovered set
// closed first, as File > Open replaces the open set; the median of kOpens) per disk, and each
// figure's ratio to the one at 1x in the same run (the scales run in order, 1x first; a filter
// that leaves out 1x reports no ratios). 64x runs one discovery and takes minutes; a filter such
// as --benchmark_filter='x:(1|64)/' runs 1x and 64x alone. Each discovery must find every disk and
// cable the scenario holds and leave no unknown device, or the bench fails.
//
// Run it from the build folder (it reads the shipped rules beside its source, as the event bench
// does). KOVRA_SCALE_KEEP=<folder> keeps each scale's saved set there (scale<N>.kls, without the
// file's checksum block), so that two builds' sets can be compared byte for byte.
// bench-deps: discover mset model agent agentsim
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "bench/benchfolder.h"
#include "bench/benchopen.h"
#include "bench/growth.h"
#include "core/checksum.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "core/verinfo.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "rules/ruleset.h"
#include "tools/agentsim/server.h"

namespace {

using namespace kovra;
using Clock = std::chrono::steady_clock;

struct Scale {
  int factor, hosts, adapters, disks, runs;
};
// The opens of each run's saved set, of which the median counts with the other runs' opens.
constexpr int kOpens = 3;

// The runs of each scale's discovery, of which the median counts.
constexpr Scale kScales[] = {{1, 16, 64, 2000, 5},
                             {4, 64, 256, 8000, 3},
                             {16, 250, 1024, 32000, 3},
                             {64, 1000, 4096, 128000, 1}};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What one discovery took and found.
struct Discovery {
  double seconds = 0;
  double mergeSeconds = 0;
  std::uint64_t calls = 0;
  std::uint64_t connections = 0;
  std::size_t disks = 0, cables = 0, unknowns = 0;
  std::unique_ptr<NetworkImages> set;  // merged
};

// One whole discovery of every host the agent serves into a new live set, merged.
Discovery discoverAll(const agentsim::Server& server) {
  Discovery run;
  run.set = std::make_unique<NetworkImages>(NetworkImages::liveMode);
  NetworkImages& set = *run.set;
  set.open();
  for (const agentsim::Host& host : server.scenario().hosts) set.addHost(host.address);
  const std::uint64_t calls = server.calls();
  const std::uint64_t accepted = server.connectionsAccepted();
  const auto start = Clock::now();
  set.discover(true, false);
  set.waitForDiscovery();
  run.seconds = secondsSince(start);
  run.calls = server.calls() - calls;
  run.connections = server.connectionsAccepted() - accepted;
  if (set.firstPendingResults() == nullptr) return run;
  const auto merge = Clock::now();
  set.processDiscoverResults();
  run.mergeSeconds = secondsSince(merge);
  for (Network* n : set.allNetworks()) {
    run.disks += n->physicalDisks().size();
    run.cables += n->connections().size();
    run.unknowns += n->unknowns().size();
  }
  return run;
}

// The file as the program saves and opens it: checksum block, header, the set, stanza count.
void fullSave(NetworkImages& set, const std::string& name) {
  AtomicSave save(name);
  OutFile& out = save.out();
  VersionInfo("Real").saveYourself(out);
  set.saveToFile(out);
  out.endLine("STANZA_COUNT: " + std::to_string(StanzaCounter::count()));
  save.commit();
}

std::unique_ptr<NetworkImages> fullOpen(const std::string& name) {
  return benchopen::fullOpen(name, NetworkImages::liveMode);
}

// The per-disk figures of 1x in this run, by name.
std::map<std::string, double>& oneX() {
  static std::map<std::string, double> figures;
  return figures;
}

// The figure per disk, and its ratio to 1x when 1x ran.
void report(benchmark::State& state, const Scale& scale, const std::string& name, double value) {
  const double perDisk = value / scale.disks;
  state.counters[name] = perDisk;
  if (scale.factor == 1) oneX()[name] = perDisk;
  const auto base = oneX().find(name);
  if (base != oneX().end() && base->second > 0)
    state.counters[name + "_ratio"] = perDisk / base->second;
}

void BM_Scale(benchmark::State& state) {
  if (!agentsim::ensureRpcbind()) {
    state.SkipWithError("rpcbind is needed");
    return;
  }
  const std::filesystem::path resources =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "resources";
  static RuleSet shipped((resources / "kovra.rul").string());
  NetworkImages::setRules(&shipped);
  setRpcTimeoutBase(30);
  const Scale* chosen = &kScales[0];
  for (const Scale& s : kScales)
    if (s.factor == state.range(0)) chosen = &s;
  const Scale& scale = *chosen;
  agentsim::ServerOptions options;
  options.registerWithRpcbind = true;
  const agentsim::Scenario scenario = agentsim::Scenario::parse(
      agentsim::generateScenario(scale.hosts, scale.adapters, scale.disks));
  const std::size_t cables = scenario.cables.size();
  agentsim::Server server(scenario, options);
  server.start();
  const std::string name = benchfiles::folder() + "/scale" + std::to_string(scale.factor) + ".kls";

  std::vector<double> discoveries, calls, connections, merges, saves, opens;
  Discovery last;
  for (auto _ : state) {
    for (int r = 0; r < scale.runs; ++r) {
      last = discoverAll(server);
      if (last.disks != std::size_t(scale.disks) || last.cables != cables || last.unknowns != 0) {
        state.SkipWithError(("found " + std::to_string(last.disks) + " disks, " +
                             std::to_string(last.cables) + " cables, " +
                             std::to_string(last.unknowns) + " unknown devices in " +
                             std::to_string(last.seconds) + " s, " + std::to_string(last.calls) +
                             " agent calls, " + std::to_string(last.connections) + " connections")
                                .c_str());
        return;
      }
      discoveries.push_back(last.seconds);
      calls.push_back(double(last.calls));
      connections.push_back(double(last.connections));
      merges.push_back(last.mergeSeconds);
      const auto start = Clock::now();
      fullSave(*last.set, name);
      saves.push_back(secondsSince(start));
      if (const char* keep = std::getenv("KOVRA_SCALE_KEEP"); keep && r + 1 == scale.runs) {
        OutFile out(std::string(keep) + "/scale" + std::to_string(scale.factor) + ".kls");
        last.set->saveToFile(out);
      }
      last.set->close();
      last.set.reset();
      for (int o = 0; o < kOpens; ++o) {
        const auto open = Clock::now();
        std::unique_ptr<NetworkImages> opened = fullOpen(name);
        opens.push_back(secondsSince(open));
        opened->close();
      }
    }
  }

  state.counters["hosts"] = scale.hosts;
  state.counters["disks"] = scale.disks;
  state.counters["cables"] = double(cables);
  state.counters["discover_s"] = benchfiles::medianOf(discoveries);
  state.counters["calls"] = benchfiles::medianOf(calls);
  state.counters["connections"] = benchfiles::medianOf(connections);
  state.counters["merge_s"] = benchfiles::medianOf(merges);
  state.counters["save_s"] = benchfiles::medianOf(saves);
  state.counters["open_s"] = benchfiles::medianOf(opens);
  report(state, scale, "discover_us_per_disk", benchfiles::medianOf(discoveries) * 1e6);
  report(state, scale, "calls_per_disk", benchfiles::medianOf(calls));
  report(state, scale, "merge_us_per_disk", benchfiles::medianOf(merges) * 1e6);
  report(state, scale, "save_us_per_disk", benchfiles::medianOf(saves) * 1e6);
  report(state, scale, "open_us_per_disk", benchfiles::medianOf(opens) * 1e6);
  NetworkImages::setRules(nullptr);
}
BENCHMARK(BM_Scale)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->ArgName("x")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
