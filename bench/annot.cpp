// Annotations: writing and reading the blocks of 10,000 texts and boxes (half attached to
// another annotation), and one drag step of a master with 500 followers, all attached to it or
// in one chain.
// bench-deps: canvas
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchcanvas.h"
#include "bench/benchfolder.h"
#include "canvas/annot/box.h"
#include "canvas/canvas.h"
#include "canvas/annot/text.h"
#include "core/infile.h"
#include "core/outfile.h"

namespace {

using namespace kovra;

constexpr int kAnnotations = 10000;

struct Drawing {
  Drawing() : canvas(makeBenchCanvas()) {}
  ~Drawing() { canvas->visibleStore().deleteAll(); }

  Text* text(int k) {
    auto* t = new Text("note " + std::to_string(k), {(k % 50) * 30, (k / 50) * 20}, *canvas, false,
                       Text::Entry::none);
    canvas->visibleStore().addAnnotationShown(*t);
    return t;
  }
  Box* box(int k) {
    auto* b = new Box({(k % 50) * 30, (k / 50) * 20}, *canvas, false);
    canvas->visibleStore().addAnnotationShown(*b);
    return b;
  }

  std::unique_ptr<Canvas> canvas;
};

std::vector<Annotation*> fill(Drawing& d) {
  std::vector<Annotation*> all;
  for (int k = 0; k < kAnnotations; ++k) {
    Annotation* a = k % 2 ? static_cast<Annotation*>(d.box(k)) : d.text(k);
    if (k % 4 == 3) a->setMaster(all[static_cast<std::size_t>(k - 1)]);
    a->setRefId(std::to_string(k + 1));
    all.push_back(a);
  }
  return all;
}

void save(const std::vector<Annotation*>& all, const std::string& name) {
  OutFile out(name, OutFile::Mode::replace, OutFile::Buffering::blocks);
  for (Annotation* a : all) a->saveYourself(out);
  out.flush();
}

void BM_SaveAnnotations(benchmark::State& state) {
  Drawing d;
  const std::vector<Annotation*> all = fill(d);
  const std::string name = benchfiles::folder() + "/annotations-save.kps";
  for (auto _ : state) save(all, name);
  std::remove(name.c_str());
  state.SetItemsProcessed(state.iterations() * kAnnotations);
}
BENCHMARK(BM_SaveAnnotations)->Unit(benchmark::kMillisecond);

void BM_LoadAnnotations(benchmark::State& state) {
  const std::string name = benchfiles::folder() + "/annotations-load.kps";
  {
    Drawing d;
    save(fill(d), name);
  }
  for (auto _ : state) {
    Drawing d;
    InFile in(name);
    List<std::string> refs;
    std::vector<Annotation*> read;
    read.reserve(kAnnotations);
    for (int k = 0; k < kAnnotations; ++k) {
      Annotation* a = k % 2 ? static_cast<Annotation*>(new Box(in, *d.canvas, refs))
                            : static_cast<Annotation*>(new Text(in, *d.canvas, refs));
      d.canvas->visibleStore().addAnnotationShown(*a);
      read.push_back(a);
    }
    // Masters by reference, as the canvas resolves them (Ref_Id k + 1 is annotation k).
    std::size_t k = 0;
    for (const std::string& ref : refs) {
      if (!ref.empty()) read[k]->setMaster(read[std::stoul(ref) - 1]);
      ++k;
    }
    benchmark::DoNotOptimize(read.data());
    state.PauseTiming();
    d.canvas->visibleStore().deleteAll();
    state.ResumeTiming();
  }
  std::remove(name.c_str());
  state.SetItemsProcessed(state.iterations() * kAnnotations);
}
BENCHMARK(BM_LoadAnnotations)->Unit(benchmark::kMillisecond);

// Arg 0: 500 annotations attached to the master; 1: a chain of 500 behind it.
void BM_DragStepWithFollowers(benchmark::State& state) {
  Drawing d;
  Box* master = d.box(0);
  Annotation* last = master;
  for (int k = 1; k <= 500; ++k) {
    Text* t = d.text(k);
    t->setMaster(state.range(0) ? last : master);
    last = t;
  }
  master->beginDrag(false);
  int step = 0;
  for (auto _ : state) master->dragBy({(step++ % 2) ? -1 : 1, 1});
  master->release();
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_DragStepWithFollowers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
