// The selection's disk proxy over 500 planned disks: gathering what the disks share (as the
// properties window opens) and setting one location on every disk (as its OK applies it).
// bench-deps: canvas
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/benchcanvas.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/device/vdisk.h"
#include "canvas/select/vgroups.h"
#include "model/disk/physdisk.h"

namespace {

using namespace kovra;

constexpr int kDisks = 500;

struct Disks {
  Disks() : canvas(makeBenchCanvas()) {
    for (int k = 0; k < kDisks; ++k) {
      auto* disk = new PhysicalDisk(canvas->managementSet());
      VModelDevice* view =
          newDeviceView(*disk, {60 + (k % 25) * 50, 60 + (k / 25) * 50}, *canvas, false);
      canvas->visibleStore().addBitmapShown(*view);
      // Half the disks in one row, half in another: the location differs.
      static_cast<VDisk*>(view)->setLocation(k % 2 ? "row 1" : "row 2");
      views.push_back(view);
    }
  }
  ~Disks() { canvas->visibleStore().deleteAll(); }

  std::unique_ptr<Canvas> canvas;
  PartCollection views;
};

void BM_OpenDiskGroupOf500(benchmark::State& state) {
  Disks d;
  for (auto _ : state) {
    DiskGroup group(d.views);
    benchmark::DoNotOptimize(group.location());
  }
  state.SetItemsProcessed(state.iterations() * kDisks);
}
BENCHMARK(BM_OpenDiskGroupOf500)->Unit(benchmark::kMillisecond);

void BM_ApplyLocationThroughDiskGroupOf500(benchmark::State& state) {
  Disks d;
  DiskGroup group(d.views);
  int round = 0;
  for (auto _ : state) group.setLocation("shelf " + std::to_string(++round));
  state.SetItemsProcessed(state.iterations() * kDisks);
}
BENCHMARK(BM_ApplyLocationThroughDiskGroupOf500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
