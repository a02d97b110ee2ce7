// Saving and opening a canvas of 5,000 device views and 3,000 cable views (50 planned networks of
// two adapters, 98 disks and 60 cables), against the floors of the same bytes measured in the same
// run: a save against writing them once (made durable, with the checksum pass; and written only),
// an open against reading them three times. The memory each adds at its peak is reported (the
// open's also against the file's size), and the process's peak.
// bench-deps: canvas
#include "canvas/files/canvfile.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "bench/benchdraw.h"
#include "bench/benchfolder.h"
#include "bench/benchmem.h"
#include "bench/floors.h"
#include "bench/growth.h"
#include "canvas/canvas.h"
#include "core/checksum.h"

namespace {

using namespace kovra;

constexpr int kNetworks = 50;

// 50 networks of two adapters, 58 disks in two strings and 40 loose disks, 100 views to a row.
struct LargeCanvas : BenchDrawing {
  LargeCanvas() : BenchDrawing(100, 80) {
    for (int n = 0; n < kNetworks; ++n) {
      IntController* a = adapter();
      IntController* b = adapter();
      chain(a, 1, 30, b, 1);
      chain(b, 2, 28, a, 2);
      for (int i = 0; i < 40; ++i) place(new PhysicalDisk(set()));
    }
    finish();
  }
};

const std::string& fileName() {
  static const std::string name = benchfiles::folder() + "/canvas.kps";
  return name;
}

LargeCanvas& large() {
  static LargeCanvas* canvas = [] {
    auto* c = new LargeCanvas;
    c->canvas->save(fileName());
    return c;
  }();
  return *canvas;
}

// The open's checks write the two checksums to standard output; the bench's output stays readable.
struct QuietOutput {
  QuietOutput() { std::cout.setstate(std::ios::failbit); }
  ~QuietOutput() { std::cout.clear(); }
};

// The process's peak resident memory so far.
void reportPeak(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<Canvas> planReader() {
  std::unique_ptr<Canvas> reader = makeBenchCanvas();
  reader->setFileName(fileName());
  reader->setAppPlanMode(1);
  return reader;
}

// Each figure the median of several runs, all in one run: the save against its bytes written once
// (made durable, with the checksum pass; and written only) and against them replacing the file
// durably (the floor of a save that keeps the previous file until the new one is whole), the open
// against the bytes read three times; the memory each adds at its peak, the open's also as a
// multiple of the file's size.
void BM_SaveAndOpenAgainstFloors(benchmark::State& state) {
  constexpr int kRuns = 7;
  LargeCanvas& c = large();
  const std::string bytes = benchfiles::fileBytes(fileName());
  const std::string target = benchfiles::folder() + "/saved.kps";
  const std::string floor = benchfiles::folder() + "/floor.kps";
  std::unique_ptr<Canvas> reader = planReader();
  const QuietOutput quiet;
  // Measured first: later runs reuse what earlier ones freed.
  const benchfiles::PeakMiB openPeak = benchfiles::peakOf([&] { reader->open(); });
  const benchfiles::PeakMiB savePeak = benchfiles::peakOf([&] { c.canvas->save(target); });
  for (auto _ : state) {
    const double save = benchfiles::medianSeconds(kRuns, [&] { c.canvas->save(target); });
    const double write =
        benchfiles::medianSeconds(kRuns, [&] { benchfiles::writeOnce(bytes, floor, false); });
    const double durable =
        benchfiles::medianSeconds(kRuns, [&] { benchfiles::writeOnce(bytes, floor, true); });
    const double replace =
        benchfiles::medianSeconds(kRuns, [&] { benchfiles::replaceDurably(bytes, floor); });
    const double open = benchfiles::medianSeconds(kRuns, [&] { reader->open(); });
    const double readThrice = benchfiles::medianSeconds(kRuns, [&] {
      for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(benchfiles::fileBytes(fileName()));
    });
    state.counters["save_ms"] = save * 1e3;
    state.counters["write_ms"] = write * 1e3;
    state.counters["write_sync_sum_ms"] = durable * 1e3;
    state.counters["save_ratio"] = save / durable;
    state.counters["save_ratio_unsynced_floor"] = save / write;
    state.counters["replace_ms"] = replace * 1e3;
    state.counters["save_ratio_replace_floor"] = save / replace;
    state.counters["open_ms"] = open * 1e3;
    state.counters["read3_ms"] = readThrice * 1e3;
    state.counters["open_ratio"] = open / readThrice;
  }
  state.counters["bytes"] = double(bytes.size());
  state.counters["open_peak_MiB"] = openPeak.during;
  state.counters["open_added_MiB"] = openPeak.added;
  state.counters["open_added_per_file"] = openPeak.added / (double(bytes.size()) / (1 << 20));
  state.counters["save_peak_MiB"] = savePeak.during;
  state.counters["save_added_MiB"] = savePeak.added;
  state.counters["views"] = static_cast<double>(reader->visibleStore().bitmaps().size());
  state.counters["cables"] = static_cast<double>(reader->visibleStore().connections().size());
  reportPeak(state);
}

// The single operations and floors, for profiling one at a time.
void BM_SaveCanvas(benchmark::State& state) {
  LargeCanvas& c = large();
  const std::string target = benchfiles::folder() + "/saved.kps";
  for (auto _ : state) c.canvas->save(target);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(benchfiles::fileBytes(fileName()).size()));
  reportPeak(state);
}

void BM_WriteBytesOnce(benchmark::State& state) {
  large();
  const std::string bytes = benchfiles::fileBytes(fileName());
  const std::string target = benchfiles::folder() + "/floor.kps";
  for (auto _ : state) benchfiles::writeOnce(bytes, target, state.range(0) != 0);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_OpenCanvas(benchmark::State& state) {
  large();
  std::unique_ptr<Canvas> reader = planReader();
  const QuietOutput quiet;
  for (auto _ : state) reader->open();
  reportPeak(state);
}

// The close of an open set alone (views torn down, model deleted); the open before it is not timed.
void BM_CloseCanvas(benchmark::State& state) {
  large();
  std::unique_ptr<Canvas> reader = planReader();
  const QuietOutput quiet;
  for (auto _ : state) {
    state.PauseTiming();
    reader->open();
    state.ResumeTiming();
    reader->close(false);
  }
}

// The checks of the file that an open makes before it gives up the open set, alone (the reading of
// the set aside, which checks the set's own blocks, not included).
void BM_CheckSetFile(benchmark::State& state) {
  large();
  std::unique_ptr<Canvas> reader = planReader();
  const QuietOutput quiet;
  for (auto _ : state) {
    CheckedSetFile checked = checkSetFile(*reader, fileName(), true, kOpenTexts);
    finishChecks(checked);
  }
}

void BM_ReadBytesThrice(benchmark::State& state) {
  large();
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(benchfiles::fileBytes(fileName()));
  }
}

BENCHMARK(BM_SaveAndOpenAgainstFloors)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriteBytesOnce)->ArgName("durable")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesThrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckSetFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
