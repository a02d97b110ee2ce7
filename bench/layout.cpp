// Laying out networks: the large scenario's shape drawn in plan mode (32 networks of two
// adapters joined by two strings, 64 adapters and 2,000 disks; every network is matched against
// the whole table, fits no pattern and takes the default layout), and the worst case of one
// network that fits no pattern: four adapters on two crossed rings of ten disks a link, tried
// against all 36 patterns in all 24 orderings.
// bench-deps: layout mset model
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "layout/netlay.h"
#include "layout/tests/plainviews.h"

namespace {

using namespace kovra;
using kovra::test::Cabling;
using kovra::test::PlainViews;

struct LaidOut {
  explicit LaidOut(NetworkImages& set) {
    for (Network* net : set.networks()) {
      if (net == set.defaultNetwork()) continue;
      nets.push_back(net);
      views.push_back(std::make_unique<PlainViews>(*net));
    }
  }
  std::size_t layOut() const {
    std::size_t patterns = 0;
    for (std::size_t i = 0; i < nets.size(); ++i)
      patterns += !layoutNetworkViews(*nets[i], views[i]->views()).empty();
    return patterns;
  }
  std::vector<Network*> nets;
  std::vector<std::unique_ptr<PlainViews>> views;
};

void BM_LayOutLargeScenario(benchmark::State& state) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  int disks = 0;
  std::vector<std::unique_ptr<Cabling>> pairs;
  for (int n = 0; n < 32; ++n) {
    const int first = n < 16 ? 32 : 31;  // 16 networks of 63 disks, 16 of 62
    pairs.push_back(std::make_unique<Cabling>(set, 2));
    pairs.back()->link(0, 1, first, 1, 1).link(1, 2, 31, 0, 2);
    disks += first + 31;
  }
  set.resolveStorageNetworks();
  LaidOut all(set);
  // Every network is matched against the table before it is laid out; none fits a pattern.
  state.counters["by_pattern"] = static_cast<double>(all.layOut());
  for (auto _ : state) benchmark::DoNotOptimize(all.layOut());
  state.counters["networks"] = static_cast<double>(all.nets.size());
  state.counters["disks"] = disks;
  set.close();
}
BENCHMARK(BM_LayOutLargeScenario)->Unit(benchmark::kMillisecond);

void BM_LayOutNetworkThatFitsNoPattern(benchmark::State& state) {
  NetworkImages set(NetworkImages::planMode);
  set.open();
  Cabling c(set, 4);
  // Ring 0-1-2-3 on ports 1 and 2, ring 0-2-1-3 on ports 3 and 4.
  c.link(0, 1, 10, 1, 2).link(1, 1, 10, 2, 2).link(2, 1, 10, 3, 2).link(3, 1, 10, 0, 2);
  c.link(0, 3, 10, 2, 4).link(2, 3, 10, 1, 4).link(1, 3, 10, 3, 4).link(3, 3, 10, 0, 4);
  c.network();
  LaidOut one(set);
  if (one.layOut() != 0) state.SkipWithError("the network fits a pattern");
  for (auto _ : state) benchmark::DoNotOptimize(one.layOut());
  set.close();
}
BENCHMARK(BM_LayOutNetworkThatFitsNoPattern)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
