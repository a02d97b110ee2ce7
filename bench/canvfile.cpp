// Saving and opening a canvas of 5,000 device views and 3,000 cable views (50 planned networks of
// two adapters, 98 disks and 60 cables), against the floors of the same bytes: a save against
// writing them once (floor x2), an open against reading them three times (floor x3). The
// process's peak memory is reported with each.
// bench-deps: canvas
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

#include "bench/benchcanvas.h"
#include "canvas/canvas.h"
#include "canvas/vconnview.h"
#include "canvas/vdevkind.h"
#include "model/connect.h"
#include "model/intcont.h"
#include "model/physdisk.h"

namespace {

using namespace kovra;

constexpr int kNetworks = 50;

struct LargeCanvas {
  LargeCanvas() {
    canvas = makeBenchCanvas();
    NetworkImages& set = canvas->managementSet();
    for (int n = 0; n < kNetworks; ++n) {
      auto* a = new IntController(set);
      auto* b = new IntController(set);
      place(a);
      place(b);
      chain(a, 1, 30, b, 1);
      chain(b, 2, 28, a, 2);
      for (int i = 0; i < 40; ++i) place(new PhysicalDisk(set));
    }
    set.resolveStorageNetworks();
    for (Connection* c : cables) {
      auto* view =
          new VConnectionView(c, viewOf[c->leftDevice()], viewOf[c->rightDevice()], *canvas);
      canvas->visibleStore().addConnectionShown(*view);
    }
    canvas->growToFit();
  }
  void place(PhysicalDevice* device) {
    const int k = static_cast<int>(viewOf.size());
    VModelDevice* view =
        newDeviceView(*device, {40 + 60 * (k % 100), 40 + 80 * (k / 100)}, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    viewOf[device] = view;
  }
  void chain(PhysicalDevice* from, int port, int n, PhysicalDevice* to, int toPort) {
    PhysicalDevice* last = from;
    for (int i = 0; i < n; ++i) {
      auto* disk = new PhysicalDisk(canvas->managementSet());
      place(disk);
      cables.push_back(last->makeConnection(last == from ? port : 2, disk, 1));
      last = disk;
    }
    cables.push_back(last->makeConnection(2, to, toPort));
  }

  std::unique_ptr<Canvas> canvas;
  std::unordered_map<PhysicalDevice*, VModelDevice*> viewOf;
  std::vector<Connection*> cables;
};

const std::string& fileName() {
  static const std::string name = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kovra_bench_canvfile.kps";
  }();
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

std::string fileBytes() {
  std::ifstream in(fileName(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void reportPeak(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SaveCanvas(benchmark::State& state) {
  LargeCanvas& c = large();
  const std::string target = fileName() + ".save";
  for (auto _ : state) c.canvas->save(target);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileBytes().size()));
  std::remove(target.c_str());
  reportPeak(state);
}

// The floor of a save: the same bytes written once.
void BM_WriteBytesOnce(benchmark::State& state) {
  large();
  const std::string bytes = fileBytes();
  const std::string target = fileName() + ".write";
  for (auto _ : state) {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  std::remove(target.c_str());
}

void BM_OpenCanvas(benchmark::State& state) {
  large();
  std::unique_ptr<Canvas> reader = makeBenchCanvas();
  reader->setFileName(fileName());
  reader->setAppPlanMode(1);
  for (auto _ : state) reader->open();
  state.counters["views"] = static_cast<double>(reader->visibleStore().bitmaps().size());
  state.counters["cables"] = static_cast<double>(reader->visibleStore().connections().size());
  reportPeak(state);
}

// The floor of an open: the same bytes read three times.
void BM_ReadBytesThrice(benchmark::State& state) {
  large();
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(fileBytes());
  }
}

BENCHMARK(BM_WriteBytesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesThrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCanvas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
