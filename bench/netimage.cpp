// A whole planned management set: saving it with its stanza, reading it back, and rebuilding its
// networks from the cables. The full size is 64 hosts with two adapters each, 250 drawers of 16
// slots and 4,000 disks in the slots, cabled into 256 loops over both port pairs of every adapter
// (4,256 cables: two-port disks and 128 adapters have no ports for more); the smaller sizes
// scale every count down with the number of drawers. The whole-file open and save are also
// measured at every size in one run against their floors (reading the file's bytes three times;
// writing them once, made durable, with the checksum pass; and replacing the file with them
// durably, as a save that keeps the previous file until the new one is whole must), as ratios and
// the exponent of their growth with the number of disks; the open both into fresh memory and into
// memory reused.
// bench-deps: mset
#include "mset/netimage.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchfolder.h"
#include "bench/benchopen.h"
#include "bench/floors.h"
#include "bench/growth.h"
#include "core/checksum.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "core/verinfo.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "model/drawer/slot.h"

namespace {

using namespace kovra;

constexpr int kSlots = 16;

// A planned set of `drawers` full drawers: 64 hosts per 250 drawers with two adapters each, and
// every adapter port pair closing one loop through a run of the disks.
std::unique_ptr<NetworkImages> plannedSet(int drawers) {
  auto set = std::make_unique<NetworkImages>(NetworkImages::planMode);
  set->open();
  const int hosts = std::max(1, drawers * 64 / 250);
  std::vector<IntController*> adapters;
  for (int h = 0; h < hosts; ++h) {
    Host* host = set->addHost("host" + std::to_string(h) + ".bench");
    for (int a = 0; a < 2; ++a) {
      auto* adapter = new IntController(*set);
      adapter->setHostAttribute("ssa" + std::to_string(a), *host);
      adapters.push_back(adapter);
    }
  }
  std::vector<PhysicalDisk*> disks;
  for (int d = 0; d < drawers; ++d) {
    auto* drawer = new DumbDrawer(*set);
    for (int s = 1; s <= kSlots; ++s) {
      auto* disk = new PhysicalDisk(*set);
      Slot* slot = drawer->slot(s);
      slot->setDevice(disk);
      disk->setSlot(slot);
      disks.push_back(disk);
    }
  }
  const std::size_t loops = adapters.size() * 2;
  const std::size_t perLoop = disks.size() / loops;
  std::size_t next = 0;
  for (std::size_t loop = 0; loop < loops; ++loop) {
    IntController* adapter = adapters[loop / 2];
    const int first = loop % 2 == 0 ? 1 : 3;
    const std::size_t count = loop + 1 == loops ? disks.size() - next : perLoop;
    PhysicalDevice* previous = adapter;
    int previousPort = first;
    for (std::size_t i = 0; i < count; ++i, ++next) {
      previous->makeConnection(previousPort, disks[next], 1);
      previous = disks[next];
      previousPort = 2;
    }
    previous->makeConnection(previousPort, adapter, first + 1);
  }
  set->resolveStorageNetworks();
  return set;
}

std::string savedSet(NetworkImages& set, const std::string& stem) {
  const std::string name = benchfiles::folder() + "/" + stem + ".kps";
  // Gathered into large writes as the program's saves are: the writers are measured, not a write
  // call per line.
  OutFile out(name, OutFile::Mode::replace, OutFile::Buffering::blocks);
  set.saveToFile(out);
  out.flush();
  return name;
}

void counters(benchmark::State& state, NetworkImages& set) {
  std::size_t disks = 0;
  std::size_t connections = 0;
  for (Network* network : set.allNetworks()) {
    disks += network->physicalDisks().size();
    connections += network->connections().size();
  }
  state.counters["disks"] = static_cast<double>(disks);
  state.counters["cables"] = static_cast<double>(connections);
  state.counters["drawers"] = static_cast<double>(set.drawers().size());
  state.counters["hosts"] = static_cast<double>(set.hosts().size());
  state.SetComplexityN(static_cast<std::int64_t>(disks));
}

void BM_SaveSet(benchmark::State& state) {
  auto set = plannedSet(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(savedSet(*set, "save"));
  counters(state, *set);
}

void BM_LoadSet(benchmark::State& state) {
  auto set = plannedSet(static_cast<int>(state.range(0)));
  const std::string name = savedSet(*set, "load" + std::to_string(state.range(0)));
  for (auto _ : state) {
    auto loaded = std::make_unique<NetworkImages>(NetworkImages::planMode);
    InFile in(name);
    loaded->setFileLoadVersion("5.190");
    loaded->open(in, 0);
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
  counters(state, *set);
}

void BM_RebuildNetworks(benchmark::State& state) {
  auto set = plannedSet(static_cast<int>(state.range(0)));
  for (auto _ : state) set->resolveStorageNetworks();
  counters(state, *set);
}

// An eighth, a quarter, a half and the whole of the full size.
void sizes(benchmark::internal::Benchmark* b) {
  for (int drawers : {31, 62, 125, 250}) b->Arg(drawers);
  b->Complexity()->Unit(benchmark::kMillisecond);
}

// The file as the program saves and opens it: checksum block, header, the set, stanza count.
std::string fullSave(NetworkImages& set, const std::string& name) {
  AtomicSave save(name);
  OutFile& out = save.out();
  VersionInfo("Planned").saveYourself(out);
  set.saveToFile(out);
  out.endLine("STANZA_COUNT: " + std::to_string(StanzaCounter::count()));
  save.commit();
  return name;
}

std::unique_ptr<NetworkImages> fullOpen(const std::string& name) {
  return benchopen::fullOpen(name, NetworkImages::planMode);
}

// The median open when each set opened is deleted, untimed, before the next: the open then takes
// pages the allocator already holds, and the figure is the loader's own, without this machine's
// cost of touching new memory (which the opens that keep their sets, as a program holding several
// sets does, pay for).
double openIntoReusedMemory(int runs, const std::string& name) {
  std::vector<double> times;
  std::unique_ptr<NetworkImages> last;
  for (int i = 0; i < runs; ++i) {
    last.reset();
    const auto start = std::chrono::steady_clock::now();
    last = fullOpen(name);
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return benchfiles::medianOf(times);
}

// Every size in one run, each figure the median of several: open and save against their floors.
void BM_OpenAndSaveAgainstFloors(benchmark::State& state) {
  constexpr int kRuns = 7;
  std::vector<double> disks, opens, saves;
  for (auto _ : state) {
    disks.clear();
    opens.clear();
    saves.clear();
    for (int drawers : {31, 62, 125, 250}) {
      auto set = plannedSet(drawers);
      const std::string tag = std::to_string(drawers * kSlots);
      const std::string name = fullSave(*set, benchfiles::folder() + "/full" + tag + ".kps");
      const std::string bytes = benchfiles::fileBytes(name);
      const double save = benchfiles::medianSeconds(kRuns, [&] { fullSave(*set, name); });
      const std::string floor = benchfiles::folder() + "/floor.kps";
      const double writeOnce =
          benchfiles::medianSeconds(kRuns, [&] { benchfiles::writeOnce(bytes, floor, true); });
      const double replace =
          benchfiles::medianSeconds(kRuns, [&] { benchfiles::replaceDurably(bytes, floor); });
      std::vector<std::unique_ptr<NetworkImages>> opened;  // deleted after the timing
      const double open =
          benchfiles::medianSeconds(kRuns, [&] { opened.push_back(fullOpen(name)); });
      opened.clear();
      const double reusedOpen = openIntoReusedMemory(kRuns, name);
      const double readThrice = benchfiles::medianSeconds(kRuns, [&] {
        for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(benchfiles::fileBytes(name));
      });
      disks.push_back(drawers * kSlots);
      opens.push_back(open);
      saves.push_back(save);
      state.counters["open_ms_" + tag] = open * 1e3;
      state.counters["open_ratio_" + tag] = open / readThrice;
      state.counters["open_reused_ms_" + tag] = reusedOpen * 1e3;
      state.counters["open_reused_ratio_" + tag] = reusedOpen / readThrice;
      state.counters["save_ms_" + tag] = save * 1e3;
      state.counters["save_ratio_" + tag] = save / writeOnce;
      state.counters["save_ratio_replace_floor_" + tag] = save / replace;
      state.counters["bytes_" + tag] = double(bytes.size());
    }
  }
  state.counters["open_exponent"] = benchfiles::exponentOf(disks, opens);
  state.counters["save_exponent"] = benchfiles::exponentOf(disks, saves);
}

BENCHMARK(BM_SaveSet)->Apply(sizes);
BENCHMARK(BM_LoadSet)->Apply(sizes);
BENCHMARK(BM_RebuildNetworks)->Apply(sizes);
BENCHMARK(BM_OpenAndSaveAgainstFloors)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
