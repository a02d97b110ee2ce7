// How long the window goes without a sign of life during each long step done on its thread, at
// a scale of the large scenario (as bench_scalecanvas builds them: 1, 4, 16, 64 or 128 times):
// drawing what a first discovery found, the merge and drawing of a rediscovery, Edit > Re-layout,
// File > Save and reopening the saved set. The canvas reports its progress to the main window's
// own gauge, in the status bar of a shown window; the probe watches the gauge's paints, which are
// the window's answers while a step runs (the gauge paints the window's pending repaints as it
// moves). Printed per step: its time and the longest stretch in it without a paint of the gauge
// (from the step's start, between two paints, and up to its end); the goal is under a second.
//
// Arguments: the scales (default 16).
// bench-deps: app canvas discover mset model agent agentsim
// clang-format off
// The agent's wire types name a member "slots": they come before Qt's keyword macros.
#include "bench/agentprocess.h"
// clang-format on

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "app/workgauge.h"
#include "bench/benchscales.h"
#include "canvas/canvas.h"
#include "discover/install.h"
#include "mset/netimage.h"
#include "platform/restext.h"
#include "platform/startup.h"
#include "rules/ruleset.h"

namespace {

using namespace kovra;

const std::filesystem::path kResources =
    std::filesystem::path(KOVRA_SOURCE_DIR) / "resources";

// The gauge's paints, timed from the probe's start.
class PaintProbe : public QObject {
 public:
  explicit PaintProbe(QWidget& gauge) { gauge.installEventFilter(this), iClock.start(); }
  double now() const { return double(iClock.nsecsElapsed()) * 1e-9; }
  const std::vector<double>& paints() const { return iPaints; }
  // A report of progress, as the canvas tells it.
  void told(std::size_t done, std::size_t total) { iTold.push_back({now(), done, total}); }
  struct Told {
    double at;
    std::size_t done, total;
  };
  const std::vector<Told>& toldSoFar() const { return iTold; }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) iPaints.push_back(now());
    return false;
  }

 private:
  QElapsedTimer iClock;
  std::vector<double> iPaints;
  std::vector<Told> iTold;
};

void timeStep(PaintProbe& probe, const char* name, const std::function<void()>& run) {
  const double start = probe.now();
  const std::size_t first = probe.paints().size();
  const std::size_t firstTold = probe.toldSoFar().size();
  run();
  const double end = probe.now();
  double last = start, longest = 0;
  for (std::size_t i = first; i < probe.paints().size(); ++i) {
    longest = std::max(longest, probe.paints()[i] - last);
    last = probe.paints()[i];
  }
  longest = std::max(longest, end - last);
  std::printf("  %-22s %7.2f s  longest without a paint of the gauge %6.2f s  (%zu paints)\n", name,
              end - start, longest, probe.paints().size() - first);
  // Where the longest wait between two reports lies, to find the work that tells nothing.
  if (std::getenv("KOVRA_BENCH_TOLD")) {
    const auto& told = probe.toldSoFar();
    double at = start, wait = 0;
    std::string where = "at the start";
    for (std::size_t i = firstTold; i < told.size(); ++i) {
      if (told[i].at - at > wait) {
        wait = told[i].at - at;
        where = "before " + std::to_string(told[i].done) + "/" + std::to_string(told[i].total);
        if (i > firstTold)
          where += " after " + std::to_string(told[i - 1].done) + "/" +
                   std::to_string(told[i - 1].total);
      }
      at = told[i].at;
    }
    if (end - at > wait) wait = end - at, where = "at the end";
    std::printf("    longest between reports %.2f s, %s\n", wait, where.c_str());
    // How far the gauge is at each tenth of the step's time.
    std::string tenths = "    at each tenth of its time:";
    std::size_t i = firstTold;
    for (int tenth = 1; tenth <= 10; ++tenth) {
      const double until = start + (end - start) * tenth / 10;
      while (i + 1 < told.size() && told[i + 1].at <= until) ++i;
      if (i < told.size() && told[i].total > 0)
        tenths += " " + std::to_string(told[i].done * 100 / told[i].total) + "%";
    }
    std::printf("%s\n", tenths.c_str());
  }
  std::fflush(stdout);
}

void runScale(int scale) {
  std::unique_ptr<benchagent::AgentProcess> server;
  try {
    server = std::make_unique<benchagent::AgentProcess>(
        benchscales::scenarioText(scale, kResources), "x" + std::to_string(scale));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "x%d: %s\n", scale, e.what());
    std::exit(1);
  }
  QMainWindow window;
  window.resize(1280, 1024);
  WorkGauge gauge(*window.statusBar());
  static RuleSet shipped((kResources / "kovra.rul").string());
  Canvas canvas(14, nullptr, &window, nullptr, &shipped);
  canvas.setQuestionHandler([](int, int) { return true; });
  canvas.setPreferenceSource([] {
    CanvasPreferences prefs;
    prefs.diskLabelTypesLiveMode = {resourceText(15583), resourceText(15584)};
    prefs.adapterLabelTypesLiveMode = {resourceText(15575), resourceText(15576)};
    prefs.drawerLabelTypesLiveMode = {resourceText(15580), resourceText(15578),
                                      resourceText(15579)};
    return prefs;
  });
  canvas.setMode(CM_Live);
  canvas.setAppPlanMode(0);  // the program started in live mode: the saved set reopens live
  canvas.newManagementSet();
  window.show();
  QApplication::processEvents();
  PaintProbe probe(gauge.gauge());
  canvas.setProgressSink([&](std::size_t done, std::size_t total) {
    probe.told(done, total);
    gauge.step(done, total);
  });

  NetworkImages& set = canvas.managementSet();
  for (const auto& host : server->scenario().hosts) set.addHost(host.address);
  auto discover = [&] {
    set.discover(true, false);
    set.waitForDiscovery();
    if (!set.firstPendingResults()) {
      std::fprintf(stderr, "x%d: the discovery left no results\n", scale);
      std::exit(1);
    }
  };
  std::printf("x%d (the gauge %d pixels wide)\n", scale, gauge.gauge().width());
  discover();
  timeStep(probe, "drawing a discovery", [&] { canvas.processDiscover(); });
  discover();
  timeStep(probe, "merge of a rediscovery", [&] { canvas.processDiscover(); });
  server.reset();
  timeStep(probe, "re-layout", [&] { canvas.layoutAllNetworks(); });
  const std::string file = benchfiles::folder() + "/freeze.KLS";
  timeStep(probe, "save", [&] { canvas.save(file); });
  canvas.setFileName(file);
  timeStep(probe, "reopen", [&] { canvas.open(false); });
}

}  // namespace

int main(int argc, char** argv) {
  benchagent::serveIfAsked(argc, argv);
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
  const std::vector<int> scales = benchscales::fromArguments(argc, argv, {16});
  for (int scale : scales) runScale(scale);
  return 0;
}
