// The network navigator over a plan of 200 loops (an adapter and a disk each, drawn): 50
// notifications of the management set queued at once, then the turn of the event loop that
// rebuilds the list. The burst rebuilds it once; the counter "rebuilds" says how often it did.
// bench-deps: dialogs canvas
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "bench/benchcanvas.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "dialogs/netnav.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "mset/netimage.h"

namespace {

using namespace kovra;

constexpr int kNetworks = 200;
constexpr int kNotifications = 50;

void NavigatorRebuildUnderQueuedNotifications(benchmark::State& state) {
  std::unique_ptr<Canvas> canvas = makeBenchCanvas();
  NetworkImages& set = canvas->managementSet();
  int k = 0;
  const auto place = [&](PhysicalDevice* device) {
    VModelDevice* view =
        newDeviceView(*device, {40 + 60 * (k % 40), 40 + 80 * (k / 40)}, *canvas, false);
    canvas->visibleStore().addBitmapShown(*view);
    ++k;
  };
  for (int n = 0; n < kNetworks; ++n) {
    auto* a = new IntController(set);
    auto* d = new PhysicalDisk(set);
    a->makeConnection(1, d, 1);
    d->makeConnection(2, a, 2);
    place(a);
    place(d);
  }
  set.resolveStorageNetworks();

  NetworkNavigator window(nullptr);
  window.setKovraCanvasThis(canvas.get());
  window.planModeThis.setState(1);
  const PictureSet& pictures = canvas->pictures();
  window.setPictures([&pictures](int id) { return pictures.keyed(id); });
  window.initializePart();
  NetworkNavigatorMediator& m = window.mediator();
  if (m.rows().size() != static_cast<std::size_t>(kNetworks)) {
    state.SkipWithError("the plan does not hold the networks it should");
    return;
  }

  const int before = m.rebuilds();
  for (auto _ : state) {
    for (int i = 0; i < kNotifications; ++i) set.notifyObservers(NetworkImages::topologyEventId);
    QCoreApplication::processEvents();
  }
  state.counters["networks"] = static_cast<double>(m.rows().size());
  state.counters["rebuilds"] = benchmark::Counter(static_cast<double>(m.rebuilds() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(NavigatorRebuildUnderQueuedNotifications)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
