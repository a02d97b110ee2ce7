// Printing the drawing of the large scenario's shape (32 networks of two adapters joined by two
// strings of disks: 64 adapters, 2,000 disks, drawn in plan mode) to PDF through the pseudo-printer
// "PDF" at 600 dots to the inch, all pages, as File > Print > Drawing does. The time of the whole
// print, the pages, the memory the print adds at its peak and the process's resident peak while it
// prints; the same drawing on a canvas twice and four times as wide and high (more, mostly empty
// pages) must add no more memory, since the picture is printed a tile per page from a record of
// the drawing, never as one image.
// bench-deps: print canvas
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/benchdraw.h"
#include "bench/benchfolder.h"
#include "bench/benchmem.h"
#include "canvas/canvas.h"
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

// 2,000 disks over 32 networks of two adapters, 62 or 63 each in two strings; 66 views to a row.
struct LargeDrawing : BenchDrawing {
  LargeDrawing() : BenchDrawing(66, 90) {
    int disks = 0;
    for (int n = 0; n < kNetworks; ++n) {
      const int here = (2000 - disks) / (kNetworks - n);
      disks += here;
      IntController* a = adapter();
      IntController* b = adapter();
      chain(a, 1, here / 2, b, 1);
      chain(b, 2, here - here / 2, a, 2);
    }
    finish();
    drawn = canvas->size();
  }
  Size drawn;
};

LargeDrawing& drawing() {
  static LargeDrawing* made = new LargeDrawing();
  return *made;
}

int printOnce(CanvasPrinter& printer) { return printer.printCanvas("large.kps", 187); }

// The drawing printed on a canvas `scale` times as wide and high as the drawing needs.
void BM_PrintLargeDrawingToPdf(benchmark::State& state) {
  LargeDrawing& d = drawing();
  const int scale = static_cast<int>(state.range(0));
  const std::string pdf = benchfiles::folder() + "/large.pdf";
  ::setenv("KOVRA_PRINT_TO_PDF", pdf.c_str(), 1);
  AllPages answers;
  PrinterSettings::instance().reset();
  PrinterSettings::instance().setDialogDriver(&answers);
  PrintEngine::resetState();
  PrintEngine::setProgressPause(0);
  CanvasPrinter printer(*d.canvas, nullptr, nullptr);
  // A first print, unmeasured, on the drawing's own size: what stays made once a print has run
  // (fonts, the PDF writer's tables) belongs to no canvas size.
  d.canvas->setSize(d.drawn);
  if (printOnce(printer) != 1) state.SkipWithError("the print failed");
  d.canvas->setSize({d.drawn.width * scale, d.drawn.height * scale});
  double added = 0;
  double peak = 0;
  for (auto _ : state) {
    int result = 0;
    const benchfiles::PeakMiB p = benchfiles::peakOf([&] { result = printOnce(printer); });
    if (result != 1) state.SkipWithError("the print failed");
    added = std::max(added, p.added);
    peak = std::max(peak, p.during);
  }
  const PrintState& s = PrintEngine::state();
  state.counters["pages"] = s.pagesAcross * s.pagesDown;
  state.counters["canvas_Mpx"] =
      static_cast<double>(d.canvas->size().width) * d.canvas->size().height / 1e6;
  state.counters["pdf_MiB"] = static_cast<double>(std::filesystem::file_size(pdf)) / (1024 * 1024);
  state.counters["added_peak_MiB"] = added;
  state.counters["peak_rss_MiB"] = peak;
  PrinterSettings::instance().reset();
  ::unsetenv("KOVRA_PRINT_TO_PDF");
}
BENCHMARK(BM_PrintLargeDrawingToPdf)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
