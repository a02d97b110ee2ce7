// bench-deps: canvas
// Showing and hiding the enclosure views of 100 planned drawers with a disk view in each of their
// 16 slots: the drawers stand for their disks, then hand them back to the drawing.
// The model names a member slots(): Qt's keyword macros stay out.
#define QT_NO_KEYWORDS
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/benchcanvas.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/vdrawer.h"
#include "model/drawer/drawer.h"
#include "model/disk/physdisk.h"
#include "rules/ruleset.h"

namespace kovra {
namespace {

constexpr int kDrawers = 100;
constexpr int kSlots = 16;

struct DrawerBench {
  DrawerBench()
      : rules((std::filesystem::path(KOVRA_SOURCE_DIR) / "resources" /
               "kovra.rul")
                  .string()) {
    canvas = makeBenchCanvas();
    NetworkImages::setRules(&rules);
    NetworkImages& set = canvas->managementSet();
    for (int d = 0; d < kDrawers; ++d) {
      auto* model = new DumbDrawer(set);
      model->setType("Vexil 16-Slot Drawer");
      const Point centre{100 + 60 * (d % 20), 150 + 300 * (d / 20)};
      auto* view = new VDrawer(*model, centre, *canvas, false);
      canvas->visibleStore().addEnclosureShown(*view);
      for (int s = 1; s <= kSlots; ++s) {
        auto* disk = new VDisk(new PhysicalDisk(set), centre, *canvas, false);
        canvas->visibleStore().addBitmapShown(*disk);
        view->placeDevice(*disk, s);
      }
      drawers.push_back(view);
    }
  }
  ~DrawerBench() {
    canvas.reset();
    NetworkImages::setRules(nullptr);
  }

  RuleSet rules;
  std::unique_ptr<Canvas> canvas;
  std::vector<VDrawer*> drawers;
};

void BM_HideAndShowDrawers(benchmark::State& state) {
  DrawerBench bench;
  for (auto _ : state) {
    for (VDrawer* view : bench.drawers) view->setShowDrawer(false);
    for (VDrawer* view : bench.drawers) view->setShowDrawer(true);
  }
  state.SetItemsProcessed(state.iterations() * kDrawers * 2);
}
BENCHMARK(BM_HideAndShowDrawers)->Unit(benchmark::kMillisecond);

void BM_SplitAndJoinDrawers(benchmark::State& state) {
  DrawerBench bench;
  for (auto _ : state) {
    for (VDrawer* view : bench.drawers) view->splitIntoQuads();
    for (VDrawer* view : bench.drawers) view->joinQuads();
  }
  state.SetItemsProcessed(state.iterations() * kDrawers * 2);
}
BENCHMARK(BM_SplitAndJoinDrawers)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kovra

BENCHMARK_MAIN();
