// The views of the large scenario's shape drawn in plan mode (32 networks of two adapters
// joined by two strings: 64 adapters, 2,000 disks and their cables): building one view per
// device and per cable and showing them, and label refreshes of every device view: with texts
// that change every round, and applying preferences that change nothing (the common case, where
// no cable's port labels need making anew); and arranging every network on the drawing, each
// matched against the pattern table and laid out by its views, then placed apart from the others;
// and that arrangement at 64 and 128 times as many networks.
// bench-deps: canvas
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/benchcanvas.h"
#include "canvas/base/viewprefs.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "model/disk/physdisk.h"
#include "model/host/intcont.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "platform/restext.h"

namespace {

using namespace kovra;

struct Scenario {
  // The large scenario's 32 networks, or `times` as many (each of 2,000 / 32 disks on average).
  explicit Scenario(int times = 1) {
    canvas = makeBenchCanvas();
    NetworkImages& set = canvas->managementSet();
    for (int n = 0; n < 32 * times; ++n) {
      auto* a = new IntController(set);
      auto* b = new IntController(set);
      devices.push_back(a);
      devices.push_back(b);
      string(a, 1, n % 32 < 16 ? 32 : 31, b, 1);
      string(b, 2, 31, a, 2);
    }
    set.resolveStorageNetworks();
  }
  void string(PhysicalDevice* from, int port, int n, PhysicalDevice* to, int toPort) {
    PhysicalDevice* last = from;
    for (int i = 0; i < n; ++i) {
      auto* disk = new PhysicalDisk(canvas->managementSet());
      disk->setSerialNumber("SN" + std::to_string(devices.size()));
      cables.push_back(last->makeConnection(last == from ? port : 2, disk, 1));
      devices.push_back(disk);
      last = disk;
    }
    cables.push_back(last->makeConnection(2, to, toPort));
  }
  // Cable views of every cable, shown; port labels shown.
  void buildCableViews(const std::vector<VModelDevice*>& views) {
    std::unordered_map<PhysicalDevice*, VModelDevice*> viewOf;
    for (VModelDevice* v : views) viewOf[v->physicalDevice()] = v;
    for (Connection* c : cables) {
      auto* view =
          new VConnectionView(c, viewOf[c->leftDevice()], viewOf[c->rightDevice()], *canvas);
      canvas->visibleStore().addConnectionShown(*view);
    }
  }
  // One view per device and per cable, shown in the visible store.
  std::vector<VModelDevice*> buildViews() {
    std::vector<VModelDevice*> views;
    views.reserve(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
      const Point centre{static_cast<int>(i % 50) * 60 + 30, static_cast<int>(i / 50) * 100 + 30};
      VModelDevice* view = newDeviceView(*devices[i], centre, *canvas, false);
      canvas->visibleStore().addBitmapShown(*view);
      views.push_back(view);
    }
    return views;
  }

  std::unique_ptr<Canvas> canvas;
  std::vector<PhysicalDevice*> devices;
  std::vector<Connection*> cables;
};

void BM_BuildViewsOfLargeScenario(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scenario = std::make_unique<Scenario>();
    state.ResumeTiming();
    std::vector<VModelDevice*> views = scenario->buildViews();
    scenario->buildCableViews(views);
    benchmark::DoNotOptimize(views.data());
    state.PauseTiming();
    scenario.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildViewsOfLargeScenario)->Unit(benchmark::kMillisecond)->Iterations(3);

// The disk and adapter lists of plan mode, put back when the bench ends. The canvas loads its
// preferences when it is made, so they are applied after it.
struct LabelLists {
  void apply(Canvas& canvas) {
    ViewPreferences::iDiskViewPreferencesPlanMode = {resourceText(15581), resourceText(15584)};
    ViewPreferences::iAdapterViewPreferencesPlanMode = {resourceText(15574)};
    ViewPreferences::iShowPortInfoPlanMode = 1;
    canvas.applyViewPreferences();
  }
  ~LabelLists() {
    ViewPreferences::iDiskViewPreferencesPlanMode = disk;
    ViewPreferences::iAdapterViewPreferencesPlanMode = adapter;
    ViewPreferences::iShowPortInfoPlanMode = showPortInfo;
  }
  StringColl disk = ViewPreferences::iDiskViewPreferencesPlanMode;
  StringColl adapter = ViewPreferences::iAdapterViewPreferencesPlanMode;
  int showPortInfo = ViewPreferences::iShowPortInfoPlanMode;
};

void BM_RefreshEveryLabel(benchmark::State& state) {
  LabelLists lists;
  Scenario scenario;
  std::vector<VModelDevice*> views = scenario.buildViews();
  scenario.buildCableViews(views);
  lists.apply(*scenario.canvas);
  const StringColl one = ViewPreferences::iDiskViewPreferencesPlanMode;
  const StringColl other{one.back(), one.front()};
  int round = 0;
  for (auto _ : state) {
    // The disk lines swap places each round, so that every disk line is measured and placed.
    ViewPreferences::iDiskViewPreferencesPlanMode = ++round % 2 ? other : one;
    for (VModelDevice* v : views) v->updateLabel(true);
  }
  state.counters["views"] = static_cast<double>(views.size());
}
BENCHMARK(BM_RefreshEveryLabel)->Unit(benchmark::kMillisecond);

void BM_ApplyUnchangedViewPreferences(benchmark::State& state) {
  LabelLists lists;
  Scenario scenario;
  std::vector<VModelDevice*> views = scenario.buildViews();
  scenario.buildCableViews(views);
  lists.apply(*scenario.canvas);
  for (auto _ : state) scenario.canvas->applyViewPreferences();
  state.counters["views"] = static_cast<double>(views.size());
}
BENCHMARK(BM_ApplyUnchangedViewPreferences)->Unit(benchmark::kMillisecond);

void BM_LayOutAllNetworksOfLargeScenario(benchmark::State& state) {
  Scenario scenario;
  std::vector<VModelDevice*> views = scenario.buildViews();
  scenario.buildCableViews(views);
  for (auto _ : state) scenario.canvas->layoutAllNetworks();
  state.counters["views"] = static_cast<double>(views.size() + scenario.cables.size());
}
BENCHMARK(BM_LayOutAllNetworksOfLargeScenario)->Unit(benchmark::kMillisecond);

// The same at 64 and 128 times the large scenario (2,048 and 4,096 networks, 128,000 and 256,000
// disks), where taking each network's views from the store one network after another must not
// cost the whole store each time.
void BM_LayOutAllNetworksAtScale(benchmark::State& state) {
  Scenario scenario(static_cast<int>(state.range(0)));
  std::vector<VModelDevice*> views = scenario.buildViews();
  scenario.buildCableViews(views);
  for (auto _ : state) scenario.canvas->layoutAllNetworks();
  state.counters["views"] = static_cast<double>(views.size() + scenario.cables.size());
}
BENCHMARK(BM_LayOutAllNetworksAtScale)
    ->Arg(64)
    ->Arg(128)
    ->ArgName("x")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
