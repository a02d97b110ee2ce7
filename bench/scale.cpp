// Discovery, the merge, save and open at one, four, sixteen, sixty-four and a hundred and
// twenty-eight times the large scenario (16 hosts, 64 adapters and 2,000 disks; 64, 256 and
// 8,000; 250, 1,024 and 32,000; 1,000, 4,096 and 128,000; 2,000, 8,192 and 256,000), each generated
// and served by the simulated agent over TCP and rpcbind on loopback, in a process of its own as a
// site's agents are (bench/agentprocess.h), and discovered whole into a new live set listing every
// host, as the program does: for each scale the discovery's time and agent calls per disk, the TCP
// connections it opened, the merge of the results into the set, the save of the merged set
// (checksum block, header, the set, stanza count, made durable) and its open (the checks and
// every block, the file summed beside them as the program sums it; the discovered set closed first,
// as File > Open replaces the open set; the median of kOpens) per disk, and each figure's ratio to
// the one at 1x in the same run (the scales run in order, 1x first; a filter that leaves out 1x
// reports no ratios). The last run's merged set is then discovered again whole, nothing having
// changed, and the merge of that rediscovery timed (remerge_s, once per scale): it must leave every
// disk and cable as it found them. Each scale runs an odd number of discoveries, each with its save
// and opens, more at the small scales (runsAtScale), so that each median is of warm runs: a scale's
// first discovery finds the agent and the program cold, and discover_first_us_per_disk gives it on
// its own. 64x takes a few minutes, 128x (three runs) about as long; a filter such as
// --benchmark_filter='x:(1|128)/' runs 1x and 128x alone. The save and the open are also given
// against their floors, measured beside them in each run (bench/floors.h): save_floor_ratio, the
// median save over the median of the saved bytes written once with one call, made durable and
// summed; save_replace_floor_ratio, the same over the least a save that keeps the previous file
// until the new one is whole must do (the bytes written so under another name, renamed over the
// file and the folder made durable: two syncs where the first floor has one); open_floor_ratio, the
// median open over the median of the bytes read three times. Each discovery must find every disk
// and cable the scenario holds and leave no unknown device, or the bench fails.
//
// The scales run twice: first with loose disks (BM_Scale/loose), then with every disk in a
// 16-slot enclosure with enclosure services, twelve to an enclosure and blank fillers in the other
// four slots (BM_Scale/enclosures: 192 enclosures at 1x, 12,288 at 64x, 24,576 at 128x), each with
// the ratios to its own 1x. The enclosures' 64x takes about three minutes on its own, the loose
// disks' 64x two.
//
// It reads the shipped rules from the checkout it was built from. KOVRA_SCALE_KEEP=<folder> keeps
// each scale's saved set there (scale<N>.kls, and enclosures-scale<N>.kls, without the file's
// checksum block), so that two builds' sets can be compared byte for byte.
//
// Before the scales, the open alone of a live set of 250 hosts named by address, whose names the
// file does not hold (the two hosts of the demo loop and 248 without adapters), where the resolver
// refuses every question at once (lookups_refused), and where it takes every question and never
// answers (lookups_silent): every host's name is asked for as the set opens. Each open runs in a
// process of its own, this program run again, in network and mount namespaces of its own with
// its own /etc/resolv.conf and no port mapper: the process and what it waits on end with the
// open. The figure is the open's own time (manual time); open_s is the median of the runs, and
// the silent case's to_refused its ratio to the refused case's median in the same run. Making
// namespaces needs root: without, both cases say so and are skipped.
//
// After the scales, BM_Remerge times the merges alone (a first one, and those of unchanged
// rediscoveries), with more of them than the scales take, for changes of the merge.
// bench-deps: discover mset model agent agentsim
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "agent/namecache.h"
#include "app/tests/resolverns.h"
#include "bench/agentprocess.h"
#include "bench/benchfolder.h"
#include "bench/benchopen.h"
#include "bench/floors.h"
#include "bench/growth.h"
#include "core/checksum.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "core/verinfo.h"
#include "discover/install.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/startup.h"
#include "rules/ruleset.h"
#include "tools/agentsim/server.h"

namespace {

using namespace kovra;
using Clock = std::chrono::steady_clock;

struct Scale {
  int factor, hosts, adapters, disks;
};
// The opens of each run's saved set, of which the median counts with the other runs' opens.
constexpr int kOpens = 3;

constexpr Scale kScales[] = {{1, 16, 64, 2000},
                             {4, 64, 256, 8000},
                             {16, 250, 1024, 32000},
                             {64, 1000, 4096, 128000},
                             {128, 2000, 8192, 256000}};

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

const std::filesystem::path& sourceFolder() {
  static const std::filesystem::path folder = std::filesystem::path(KOVRA_SOURCE_DIR);
  return folder;
}

// What a merge of queued results took, and what the set held after it.
struct Merged {
  double seconds = 0;
  std::size_t disks = 0, cables = 0, unknowns = 0;
};

// The set's first queued result set merged into it, timed; nothing when none is queued.
Merged mergeQueued(NetworkImages& set) {
  Merged merged;
  if (set.firstPendingResults() == nullptr) return merged;
  const auto start = Clock::now();
  set.processDiscoverResults();
  merged.seconds = secondsSince(start);
  for (Network* n : set.allNetworks()) {
    merged.disks += n->physicalDisks().size();
    merged.cables += n->connections().size();
    merged.unknowns += n->unknowns().size();
  }
  return merged;
}

// What one discovery took and found.
struct Discovery {
  double seconds = 0;
  std::uint64_t calls = 0;
  std::uint64_t connections = 0;
  Merged merged;
  std::unique_ptr<NetworkImages> set;  // merged
};

// One whole discovery of every host the agent serves into a new live set, merged.
Discovery discoverAll(benchagent::AgentProcess& server) {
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
  run.merged = mergeQueued(set);
  return run;
}

// The merge of a rediscovery of the whole merged set, in which nothing has changed.
Merged rediscoverAll(NetworkImages& set) {
  set.discover(true, false);
  set.waitForDiscovery();
  return mergeQueued(set);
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

// The per-disk figures of 1x in this run, by the kind of scenario and the figure's name.
std::map<std::string, double>& oneX() {
  static std::map<std::string, double> figures;
  return figures;
}

// The figure per disk, and its ratio to 1x of the same kind of scenario when that ran.
void report(benchmark::State& state, const Scale& scale, const std::string& kind,
            const std::string& name, double value) {
  const double perDisk = value / scale.disks;
  state.counters[name] = perDisk;
  if (scale.factor == 1) oneX()[kind + name] = perDisk;
  const auto base = oneX().find(kind + name);
  if (base != oneX().end() && base->second > 0)
    state.counters[name + "_ratio"] = perDisk / base->second;
}

// What every scale's bench needs first: rpcbind, the shipped rules and a time-out no large
// discovery reaches; the scale the bench's argument names, or none (the bench skipped).
const Scale* prepareScale(benchmark::State& state) {
  if (!agentsim::ensureRpcbind()) {
    state.SkipWithError("rpcbind is needed");
    return nullptr;
  }
  static RuleSet shipped((sourceFolder() / "resources" / "kovra.rul").string());
  NetworkImages::setRules(&shipped);
  setRpcTimeoutBase(30);
  const Scale* chosen = &kScales[0];
  for (const Scale& s : kScales)
    if (s.factor == state.range(0)) chosen = &s;
  return chosen;
}

void BM_Scale(benchmark::State& state, bool inEnclosures) {
  const Scale* prepared = prepareScale(state);
  if (!prepared) return;
  const Scale& scale = *prepared;
  // Each scale's discoveries, each with its save and opens, of which the medians count.
  const int runs = benchfiles::runsAtScale(scale.factor);
  // The files and agent of the enclosures' scales by names of their own: the loose ones keep
  // theirs.
  const std::string kind = inEnclosures ? "enclosures-" : "";
  std::unique_ptr<benchagent::AgentProcess> agent;
  try {
    agent = std::make_unique<benchagent::AgentProcess>(
        agentsim::generateScenario(scale.hosts, scale.adapters, scale.disks, inEnclosures),
        kind + "x" + std::to_string(scale.factor));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  benchagent::AgentProcess& server = *agent;
  const std::size_t cables = server.scenario().cables.size();
  const std::string stem = kind + "scale" + std::to_string(scale.factor) + ".kls";
  const std::string name = benchfiles::folder() + "/" + stem;

  std::vector<double> discoveries, calls, connections, merges, saves, opens;
  // The floors of each run's saved file, measured beside its save and opens.
  std::vector<double> writeFloors, replaceFloors, readFloors;
  Discovery last;
  Merged again;
  for (auto _ : state) {
    for (int r = 0; r < runs; ++r) {
      last = discoverAll(server);
      const Merged& found = last.merged;
      if (found.disks != std::size_t(scale.disks) || found.cables != cables ||
          found.unknowns != 0) {
        state.SkipWithError(("found " + std::to_string(found.disks) + " disks, " +
                             std::to_string(found.cables) + " cables, " +
                             std::to_string(found.unknowns) + " unknown devices in " +
                             std::to_string(last.seconds) + " s, " + std::to_string(last.calls) +
                             " agent calls, " + std::to_string(last.connections) + " connections")
                                .c_str());
        return;
      }
      discoveries.push_back(last.seconds);
      calls.push_back(double(last.calls));
      connections.push_back(double(last.connections));
      merges.push_back(found.seconds);
      const auto start = Clock::now();
      fullSave(*last.set, name);
      saves.push_back(secondsSince(start));
      {
        const std::string bytes = benchfiles::fileBytes(name);
        const std::string floor = benchfiles::folder() + "/floor.kls";
        const auto write = Clock::now();
        benchfiles::writeOnce(bytes, floor, true);
        writeFloors.push_back(secondsSince(write));
        const auto replace = Clock::now();
        benchfiles::replaceDurably(bytes, floor);
        replaceFloors.push_back(secondsSince(replace));
        std::filesystem::remove(floor);
      }
      if (const char* keep = std::getenv("KOVRA_SCALE_KEEP"); keep && r + 1 == runs) {
        OutFile out(std::string(keep) + "/" + stem);
        last.set->saveToFile(out);
      }
      if (r + 1 == runs) {
        again = rediscoverAll(*last.set);
        if (again.disks != found.disks || again.cables != found.cables || again.unknowns != 0) {
          state.SkipWithError(("the rediscovery left " + std::to_string(again.disks) + " disks, " +
                               std::to_string(again.cables) + " cables, " +
                               std::to_string(again.unknowns) + " unknown devices")
                                  .c_str());
          return;
        }
      }
      last.set->close();
      last.set.reset();
      for (int o = 0; o < kOpens; ++o) {
        const auto open = Clock::now();
        std::unique_ptr<NetworkImages> opened = fullOpen(name);
        opens.push_back(secondsSince(open));
        opened->close();
      }
      const auto read = Clock::now();
      for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(benchfiles::fileBytes(name));
      readFloors.push_back(secondsSince(read));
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
  state.counters["save_floor_ratio"] =
      benchfiles::medianOf(saves) / benchfiles::medianOf(writeFloors);
  state.counters["save_replace_floor_ratio"] =
      benchfiles::medianOf(saves) / benchfiles::medianOf(replaceFloors);
  state.counters["open_floor_ratio"] =
      benchfiles::medianOf(opens) / benchfiles::medianOf(readFloors);
  report(state, scale, kind, "discover_us_per_disk", benchfiles::medianOf(discoveries) * 1e6);
  report(state, scale, kind, "discover_first_us_per_disk", discoveries.front() * 1e6);
  report(state, scale, kind, "calls_per_disk", benchfiles::medianOf(calls));
  report(state, scale, kind, "merge_us_per_disk", benchfiles::medianOf(merges) * 1e6);
  state.counters["remerge_s"] = again.seconds;
  report(state, scale, kind, "remerge_us_per_disk", again.seconds * 1e6);
  report(state, scale, kind, "save_us_per_disk", benchfiles::medianOf(saves) * 1e6);
  report(state, scale, kind, "open_us_per_disk", benchfiles::medianOf(opens) * 1e6);
  NetworkImages::setRules(nullptr);
}

// The merge alone, first and again: each scale's discoveries (runsAtScale) each merged into a new
// live set (merge_s, the median), then that set discovered again twice whole, nothing having
// changed, and each of those merges timed (remerge_s, the median of them all); to_first is the
// one over the other. Each merge must leave the set as the scenario holds it. Loose disks only:
// it is the bench to run around a change of the merge, at 4x or 16x, before the scales.
void BM_Remerge(benchmark::State& state) {
  const Scale* prepared = prepareScale(state);
  if (!prepared) return;
  const Scale& scale = *prepared;
  std::unique_ptr<benchagent::AgentProcess> agent;
  try {
    agent = std::make_unique<benchagent::AgentProcess>(
        agentsim::generateScenario(scale.hosts, scale.adapters, scale.disks, false),
        "remerge-x" + std::to_string(scale.factor));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const std::size_t cables = agent->scenario().cables.size();
  auto whole = [&](const Merged& m) {
    return m.disks == std::size_t(scale.disks) && m.cables == cables && m.unknowns == 0;
  };
  std::vector<double> merges, remerges;
  for (auto _ : state) {
    for (int r = 0; r < benchfiles::runsAtScale(scale.factor); ++r) {
      Discovery run = discoverAll(*agent);
      bool complete = whole(run.merged);
      merges.push_back(run.merged.seconds);
      for (int again = 0; again < 2 && complete; ++again) {
        const Merged merged = rediscoverAll(*run.set);
        complete = whole(merged);
        remerges.push_back(merged.seconds);
      }
      run.set->close();
      if (!complete) {
        state.SkipWithError("a merge left the set unlike the scenario");
        return;
      }
    }
  }
  state.counters["disks"] = scale.disks;
  state.counters["merge_s"] = benchfiles::medianOf(merges);
  state.counters["remerge_s"] = benchfiles::medianOf(remerges);
  state.counters["merge_us_per_disk"] = benchfiles::medianOf(merges) * 1e6 / scale.disks;
  state.counters["remerge_us_per_disk"] = benchfiles::medianOf(remerges) * 1e6 / scale.disks;
  state.counters["to_first"] = benchfiles::medianOf(remerges) / benchfiles::medianOf(merges);
  NetworkImages::setRules(nullptr);
}
// The program run again to open a set in namespaces of its own: the first argument, then the
// resolver ("silent" or "refusing"), the resolv.conf to bind over and the set's file.
constexpr const char* kOpenInOwnNetwork = "--open-in-own-network";
// The status of the process run again when it cannot make its namespaces.
constexpr int kNoNamespaces = 3;

// In the process run again, which no thread has started in: its own namespaces, then the set
// opened as the open of the scales opens one, timed. Writes "<seconds> <hosts> <names kept>" to
// standard output (the names the resolver had answered when the open ended) and ends the process
// at once: the look-ups still waiting go with it.
[[noreturn]] void openInOwnNetwork(const std::string& resolver, const char* resolvConf,
                                   const std::string& set) {
  if (!test::ownNetwork(resolvConf, resolver == "silent")) ::_exit(kNoNamespaces);
  try {
    static RuleSet shipped((sourceFolder() / "resources" / "kovra.rul").string());
    NetworkImages::setRules(&shipped);
    const auto start = Clock::now();
    const std::unique_ptr<NetworkImages> opened =
        benchopen::fullOpen(set, NetworkImages::liveMode, benchopen::Saved::byProgram);
    const double seconds = secondsSince(start);
    int kept = 0;
    for (const std::string& host : opened->hostNames())
      if (namecache::kept(namecache::Question::OfficialName, host)) ++kept;
    std::printf("%.9f %zu %d\n", seconds, opened->hosts().size(), kept);
    std::fflush(stdout);
    ::_exit(0);
  } catch (const IException& e) {
    std::fprintf(stderr, "%s: %s\n", set.c_str(), e.text().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", set.c_str(), e.what());
  }
  ::_exit(1);
}

// One open in a process of its own: its time, the hosts it opened and the names kept by its end,
// or what went wrong.
struct OwnNetworkOpen {
  double seconds = 0;
  std::size_t hosts = 0;
  int namesKept = 0;
  std::string failure;
};

OwnNetworkOpen openInProcessOfItsOwn(const std::string& resolver, const std::string& resolvConf,
                                     const std::string& set) {
  OwnNetworkOpen run;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.failure = "no pipe";
    return run;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, out[1], 1);
  std::vector<std::string> arguments = {"/proc/self/exe", kOpenInOwnNetwork, resolver, resolvConf,
                                        set};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  ::close(out[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(child, &status, 0) != child) {
    run.failure = "the bench could not be run again";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespaces) {
    run.failure = "skipped: no network and mount namespaces can be made here";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
             std::sscanf(said.c_str(), "%lf %zu %d", &run.seconds, &run.hosts, &run.namesKept) !=
                 3) {
    run.failure = "the open under the " + resolver + " resolver failed (status " +
                  std::to_string(status) + ", said \"" + said + "\")";
  }
  return run;
}

enum class Resolver { refusing, silent };

void BM_OpenManyHosts(benchmark::State& state, Resolver resolver) {
  constexpr std::size_t kHosts = 250;
  const std::filesystem::path folder = benchfiles::folder();
  static const std::string set =
      test::manyHostSet(folder, sourceFolder() / "app" / "tests" / "data" / "shared-loop.KLS");
  const std::string resolvConf = (folder / "resolv.conf").string();
  std::ofstream(resolvConf) << test::kSilentResolvConf;
  const std::string name = resolver == Resolver::silent ? "silent" : "refusing";
  std::vector<double> opens;
  int namesKept = 0;
  for (auto _ : state) {
    const OwnNetworkOpen run = openInProcessOfItsOwn(name, resolvConf, set);
    if (run.failure.empty() && run.hosts != kHosts)
      state.SkipWithError(("opened " + std::to_string(run.hosts) + " hosts").c_str());
    if (!run.failure.empty()) state.SkipWithError(run.failure.c_str());
    if (!run.failure.empty() || run.hosts != kHosts) return;
    state.SetIterationTime(run.seconds);
    opens.push_back(run.seconds);
    namesKept = std::max(namesKept, run.namesKept);
  }
  static double refused = 0;
  const double median = benchfiles::medianOf(opens);
  if (resolver == Resolver::refusing) refused = median;
  state.counters["hosts"] = double(kHosts);
  state.counters["open_s"] = median;
  state.counters["names_kept"] = namesKept;
  if (resolver == Resolver::silent && refused > 0) state.counters["to_refused"] = median / refused;
}
BENCHMARK_CAPTURE(BM_OpenManyHosts, lookups_refused, Resolver::refusing)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenManyHosts, lookups_silent, Resolver::silent)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Each kind of scenario at every scale, 1x first.
void everyScale(benchmark::internal::Benchmark* b) {
  for (const Scale& s : kScales) b->Arg(s.factor);
  b->ArgName("x")->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK_CAPTURE(BM_Scale, loose, false)->Apply(everyScale);
BENCHMARK_CAPTURE(BM_Scale, enclosures, true)->Apply(everyScale);
BENCHMARK(BM_Remerge)->Apply(everyScale);

}  // namespace

int main(int argc, char** argv) {
  benchagent::serveIfAsked(argc, argv);
  // As the program starts: the allocator's heaps on large pages, and capped.
  kovra::startWithLargePages(argv);
  kovra::prepareProcess();
  kovra::installDiscovery();
  if (argc == 5 && std::string(argv[1]) == kOpenInOwnNetwork)
    openInOwnNetwork(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
