// The canvas steps at 1, 4, 16, 64 and 128 times the large scenario (16 hosts, 64 adapters, 2,000
// disks; then 64, 256, 8,000; 250, 1,024, 32,000; 1,000, 4,096, 128,000 and 2,000, 8,192, 256,000
// from the simulated agent's generator): drawing what a discovery found (Canvas::processDiscover),
// Edit > Re-layout (Canvas::layoutAllNetworks), and a repaint of a window-sized area and of a
// 40 x 40 area. Each scale is discovered for real, over rpcbind and the simulated agent on
// loopback, in a process of its own (not timed here), an odd number of times, more at the small
// scales (15 at 1x, 5 at 16x and 64x, 3 at 128x: benchfiles::runsAtScale), and drawing is timed
// once per discovery; re-layout runs as many times. Drawing, re-layout and repaint are given as
// medians, so that a scale's first (cold) run is never the figure, nor is a step of a few
// milliseconds at 1x the one run the machine was busy in. Printed: each step's time, its time per
// disk and its ratio to 1x. Also printed, to compare two builds: a sum of the pixels of
// window-sized tiles spread over the whole drawing; with KOVRA_BENCH_SAVE=<folder> each scale's set
// is saved there as scale<N>.KLS after the drawing and again (scale<N>-relaid.KLS) after the
// re-layouts.
//
// Arguments: the scales to run (default 1 4 16; 64 and 128 on request: the five discoveries of 64x
// alone take a few minutes on two cores). It finds the scenario and the rules in the checkout it
// was built from.
// bench-deps: canvas discover mset model agent agentsim
// clang-format off
// The agent's wire types name a member "slots": they come before Qt's keyword macros.
#include "bench/agentprocess.h"
// clang-format on

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "bench/benchscales.h"
#include "bench/growth.h"
#include "canvas/base/drawarea.h"
#include "canvas/canvas.h"
#include "canvas/vnetwork.h"
#include "discover/install.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/startup.h"
#include "rules/ruleset.h"

namespace {

using namespace kovra;
using Clock = std::chrono::steady_clock;

const std::filesystem::path kResources =
    std::filesystem::path(KOVRA_SOURCE_DIR) / "resources";

double secondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A live canvas over the shipped rules, labelled as the discovery tests label it, on a
// 1280 x 1024 view.
std::unique_ptr<Canvas> liveCanvas() {
  static RuleSet shipped((kResources / "kovra.rul").string());
  auto canvas = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, &shipped);
  canvas->setQuestionHandler([](int, int) { return true; });
  canvas->setPreferenceSource([] {
    CanvasPreferences prefs;
    prefs.diskLabelTypesLiveMode = {resourceText(15583), resourceText(15584)};
    prefs.adapterLabelTypesLiveMode = {resourceText(15575), resourceText(15576)};
    prefs.drawerLabelTypesLiveMode = {resourceText(15580), resourceText(15578),
                                      resourceText(15579)};
    return prefs;
  });
  canvas->setMode(CM_Live);
  canvas->viewPort().resize(1280, 1024);
  canvas->newManagementSet();
  return canvas;
}

double paintSeconds(Canvas& canvas, const Rect& area, int runs, std::uint64_t* sum = nullptr) {
  QImage image(area.width(), area.height(), QImage::Format_RGB32);
  const double seconds = benchfiles::medianSeconds(runs, [&] {
    QPainter painter(&image);
    painter.translate(-area.minX(), -area.minY());
    canvas.drawingArea().paintArea(painter, area);
  });
  if (sum) {
    std::uint64_t h = *sum;
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) h = (h ^ (line[x] & 0xffffffu)) * 1099511628211ull;
    }
    *sum = h;
  }
  return seconds;
}

struct Figures {
  std::size_t disks = 0;
  std::size_t views = 0;
  double drawing = 0;
  double relayout = 0;
  double window = 0;
  double small = 0;
  std::uint64_t pixels = 1469598103934665603ull;
};

Figures runScale(int scale, const char* saveFolder) {
  Figures f;
  std::unique_ptr<benchagent::AgentProcess> server;
  try {
    server = std::make_unique<benchagent::AgentProcess>(
        benchscales::scenarioText(scale, kResources), "x" + std::to_string(scale));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "x%d: %s\n", scale, e.what());
    std::exit(1);
  }
  std::vector<std::string> hosts;
  for (const auto& host : server->scenario().hosts) hosts.push_back(host.address);

  // Each scale is drawn from several discoveries, each into a canvas of its own, and the median
  // taken: one drawing of a small scale lasts a fraction of a second, which load alone can double.
  const int drawRuns = benchfiles::runsAtScale(scale);
  std::unique_ptr<Canvas> canvas;
  double discovery = 0;
  std::vector<double> drawings;
  for (int run = 0; run < drawRuns; ++run) {
    canvas = liveCanvas();
    NetworkImages& set = canvas->managementSet();
    for (const std::string& host : hosts) set.addHost(host);
    discovery = secondsOf([&] {
      set.discover(true, false);
      set.waitForDiscovery();
    });
    if (!set.firstPendingResults()) {
      std::fprintf(stderr, "x%d: the discovery left no results\n", scale);
      std::exit(1);
    }
    drawings.push_back(secondsOf([&] { canvas->processDiscover(); }));
  }
  std::sort(drawings.begin(), drawings.end());
  f.drawing = drawings[drawings.size() / 2];
  server.reset();
  f.disks = 0;
  for (part* p : canvas->visibleStore().bitmaps())
    if (p->partType() == PT_VDisk) ++f.disks;
  f.views = canvas->visibleStore().bitmaps().size() + canvas->visibleStore().connections().size();
  std::printf("x%-2d discovered in %.1f s (not a figure of this bench): %zu disks, %zu views\n",
              scale, discovery, f.disks, f.views);
  std::fflush(stdout);
  if (saveFolder) canvas->save(std::string(saveFolder) + "/scale" + std::to_string(scale) + ".KLS");

  const int layoutRuns = benchfiles::runsAtScale(scale);
  f.relayout = benchfiles::medianSeconds(layoutRuns, [&] { canvas->layoutAllNetworks(); });
  if (saveFolder)
    canvas->save(std::string(saveFolder) + "/scale" + std::to_string(scale) + "-relaid.KLS");

  f.window = paintSeconds(*canvas, Rect(0, 0, 1280, 1024), 30);
  f.small = paintSeconds(*canvas, Rect(600, 300, 640, 340), 200);

  // Window-sized tiles over the whole drawing: what two builds paint can be compared.
  const Size size = canvas->size();
  for (int ty = 0; ty < 4; ++ty) {
    for (int tx = 0; tx < 4; ++tx) {
      const int x = (size.width - 1280) * tx / 3, y = (size.height - 1024) * ty / 3;
      paintSeconds(
          *canvas,
          Rect(std::max(x, 0), std::max(y, 0), std::max(x, 0) + 1280, std::max(y, 0) + 1024), 1,
          &f.pixels);
    }
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  benchagent::serveIfAsked(argc, argv);
  // As the program starts: the allocator's heaps on large pages, and capped.
  kovra::startWithLargePages(argv);
  kovra::prepareProcess();
  kovra::installDiscovery();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!agentsim::ensureRpcbind()) {
    std::fprintf(stderr, "rpcbind is needed\n");
    return 1;
  }
  setRpcTimeoutBase(30);
  const std::vector<int> scales = benchscales::fromArguments(argc, argv, {1, 4, 16});
  const char* saveFolder = std::getenv("KOVRA_BENCH_SAVE");

  std::map<int, Figures> figures;
  for (int scale : scales) {
    figures[scale] = runScale(scale, saveFolder);
    const Figures& f = figures[scale];
    const Figures* base = figures.count(1) ? &figures[1] : nullptr;
    auto perDisk = [](double s, std::size_t disks) { return s * 1e6 / double(disks); };
    auto ratio = [&](double value, double baseValue) {
      return base && baseValue > 0 ? value / baseValue : 0.0;
    };
    std::printf(
        "x%-2d %6zu disks  drawing %9.1f ms %7.2f us/disk (x%.2f)  re-layout %9.1f ms "
        "%7.2f us/disk (x%.2f)  repaint window %7.3f ms (x%.2f)  40x40 %7.1f us (x%.2f)  "
        "pixels %016llx\n",
        scale, f.disks, f.drawing * 1e3, perDisk(f.drawing, f.disks),
        base ? ratio(perDisk(f.drawing, f.disks), perDisk(base->drawing, base->disks)) : 0,
        f.relayout * 1e3, perDisk(f.relayout, f.disks),
        base ? ratio(perDisk(f.relayout, f.disks), perDisk(base->relayout, base->disks)) : 0,
        f.window * 1e3, base ? ratio(f.window, base->window) : 0, f.small * 1e6,
        base ? ratio(f.small, base->small) : 0, static_cast<unsigned long long>(f.pixels));
    std::fflush(stdout);
  }
  return 0;
}
