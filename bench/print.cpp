// Printing the drawing of the large scenario's shape (32 networks of two adapters joined by two
// strings of disks: 64 adapters, 2,000 disks, drawn in plan mode) to PDF through the pseudo-printer
// "PDF" at 600 dots to the inch, all pages, as File > Print > Drawing does. The time of the whole
// print, the pages, and the memory the print adds at its peak; the same drawing on a canvas twice
// and four times as wide and high (more, mostly empty pages) must add no more memory, since the
// picture is printed a tile per page from a record of the drawing, never as one image.
// bench-deps: print canvas
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>

#include "bench/benchcanvas.h"
#include "bench/benchfolder.h"
#include "canvas/canvas.h"
#include "canvas/vconnview.h"
#include "canvas/vdevkind.h"
#include "model/connect.h"
#include "model/intcont.h"
#include "model/physdisk.h"
#include "print/engine.h"
#include "print/printcmd.h"
#include "print/printer.h"

namespace {

using namespace kovra;

constexpr int kNetworks = 32;

// Every print answers the dialog with all pages, one copy.
class AllPages : public PrintDialogDriver {
 public:
  bool run(QWidget*, const QStringList&, QString& printer, PrintDialogRecord& record) override {
    printer = PrinterSettings::kPdfPrinter;
    record.pageNumbers = false;
    record.copies = 1;
    return true;
  }
};

struct LargeDrawing {
  LargeDrawing() {
    canvas = makeBenchCanvas();
    NetworkImages& set = canvas->managementSet();
    int disks = 0;
    for (int n = 0; n < kNetworks; ++n) {
      // 2,000 disks over 32 networks: 62 or 63 each, in two strings.
      const int here = (2000 - disks) / (kNetworks - n);
      disks += here;
      auto* a = new IntController(set);
      auto* b = new IntController(set);
      place(a);
      place(b);
      chain(a, 1, here / 2, b, 1);
      chain(b, 2, here - here / 2, a, 2);
    }
    set.resolveStorageNetworks();
    for (Connection* c : cables) {
      auto* view =
          new VConnectionView(c, viewOf[c->leftDevice()], viewOf[c->rightDevice()], *canvas);
      canvas->visibleStore().addConnectionShown(*view);
    }
    canvas->growToFit();
    drawn = canvas->size();
  }
  void place(PhysicalDevice* device) {
    const int k = static_cast<int>(viewOf.size());
    VModelDevice* view =
        newDeviceView(*device, {40 + 60 * (k % 66), 40 + 90 * (k / 66)}, *canvas, false);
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
  Size drawn;
};

LargeDrawing& drawing() {
  static LargeDrawing* made = new LargeDrawing();
  return *made;
}

double statusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0)
      return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024.0;
  }
  return 0;
}

// The drawing printed on a canvas `scale` times as wide and high as the drawing needs.
void BM_PrintLargeDrawingToPdf(benchmark::State& state) {
  LargeDrawing& d = drawing();
  const int scale = static_cast<int>(state.range(0));
  d.canvas->setSize({d.drawn.width * scale, d.drawn.height * scale});
  const std::string pdf = benchfiles::folder() + "/large.pdf";
  ::setenv("KOVRA_PRINT_TO_PDF", pdf.c_str(), 1);
  AllPages answers;
  PrinterSettings::instance().reset();
  PrinterSettings::instance().setDialogDriver(&answers);
  PrintEngine::resetState();
  PrintEngine::setProgressPause(0);
  CanvasPrinter printer(*d.canvas, nullptr, nullptr);
  double added = 0;
  for (auto _ : state) {
    {
      std::ofstream reset("/proc/self/clear_refs");
      reset << "5";
    }
    const double before = statusMiB("VmRSS:");
    if (printer.printCanvas("large.kps", 187) != 1) state.SkipWithError("the print failed");
    added = std::max(added, statusMiB("VmHWM:") - before);
  }
  const PrintState& s = PrintEngine::state();
  state.counters["pages"] = s.pagesAcross * s.pagesDown;
  state.counters["canvas_units"] =
      static_cast<double>(d.canvas->size().width) * d.canvas->size().height;
  state.counters["pdf_MiB"] = static_cast<double>(std::filesystem::file_size(pdf)) / (1024 * 1024);
  state.counters["added_peak_MiB"] = added;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["process_peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  PrinterSettings::instance().reset();
  ::unsetenv("KOVRA_PRINT_TO_PDF");
}
BENCHMARK(BM_PrintLargeDrawingToPdf)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
