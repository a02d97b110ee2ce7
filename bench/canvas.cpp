// Painting and hit testing on a drawing of 2,000 device views, each a bitmap and four label
// lines: 10,000 graphics. A repaint of the visible area, of the whole drawing and of a 40 x 40
// invalidated square, and the search for the graphic under the pointer.
// bench-deps: canvas
#include "bench/benchcanvas.h"
#include "canvas/canvas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <random>

#include "canvas/base/drawarea.h"
#include "canvas/device/vdevice.h"
#include "model/disk/physdisk.h"

namespace {

using namespace kovra;

class BenchView : public VDevice {
 public:
  BenchView(Canvas& canvas, PhysicalDisk* disk) : VDevice(canvas), iDisk(disk) {
    setBitmap(bitmapId());
  }
  PartType partType() const override { return PT_VDisk; }
  std::string typeCode() const override { return "D"; }
  Network* network() const override { return iDisk->network(); }
  bool isDeletable() const override { return true; }
  void showProperties(Point, bool) override {}
  void showPopupMenu(Point) override {}
  void saveYourself(OutFile&) override {}
  PortNumberList ports() const override { return {1, 2}; }
  PortNumberList availablePorts() const override { return {}; }
  PortNumberList availablePorts(int) const override { return {}; }
  std::string portLabel(int) const override { return {}; }
  std::string shortPortLabel(int) const override { return {}; }
  PortNumberList connectablePorts(part&, int) const override { return {}; }
  VConnection* connectTo(int, part&, int) override { return nullptr; }
  bool isConnectable() const override { return true; }
  int bitmapId() const override { return 9001 + 4 * (iDisk->uniqueId().size() % 3); }
  Device* model() const override { return iDisk; }
  PhysicalDevice* physicalDevice() const override { return iDisk; }
  void setLabelAdapter(const std::string&) override {}
  bool isMissing() const override { return false; }
  void updateLabel(bool) override {}
  void updateState() override {}
  void updateSync() override {}

 private:
  PhysicalDisk* iDisk;
};

constexpr int kColumns = 50;
constexpr int kRows = 40;
constexpr int kStep = 60;

struct Drawing {
  Drawing() {
    canvas = makeBenchCanvas();
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        auto* view = new BenchView(*canvas, new PhysicalDisk(canvas->managementSet()));
        view->moveCenterTo({column * kStep + 30, row * kStep * 2 + 30}, false, false);
        for (int k = 1; k <= 4; ++k)
          view->setLabelText(k, "hdisk" + std::to_string(row * kColumns + column));
        view->placeLabels();
        canvas->visibleStore().addBitmapShown(*view);
      }
    }
    canvas->setShowGrid(0);
    canvas->growToFit();
  }
  std::unique_ptr<Canvas> canvas;
};

Drawing& drawing() {
  static Drawing* d = new Drawing;
  return *d;
}

void paint(benchmark::State& state, Rect area) {
  Drawing& d = drawing();
  QImage image(area.width(), area.height(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.translate(-area.minX(), -area.minY());
    d.canvas->drawingArea().paintArea(painter, area);
  }
}

void BM_RepaintVisibleArea(benchmark::State& state) { paint(state, Rect(0, 0, 1280, 1024)); }
BENCHMARK(BM_RepaintVisibleArea)->Unit(benchmark::kMillisecond);

void BM_RepaintWholeDrawing(benchmark::State& state) {
  const Size s = drawing().canvas->size();
  paint(state, Rect(Point{0, 0}, s));
}
BENCHMARK(BM_RepaintWholeDrawing)->Unit(benchmark::kMillisecond);

void BM_Invalidate40x40(benchmark::State& state) { paint(state, Rect(1500, 2400, 1540, 2440)); }
BENCHMARK(BM_Invalidate40x40)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
  Drawing& d = drawing();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> x(0, kColumns * kStep), y(0, kRows * kStep * 2);
  for (auto _ : state) benchmark::DoNotOptimize(d.canvas->partAt({x(random), y(random)}));
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
