// Saving and loading one network of a management set: 8 adapters, disks in four loops, and as
// many cables again that went missing (each left its ports set aside) before the loops were
// cabled anew. Time should grow about linearly with the number of disks.
// bench-deps: mset
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "agent/llaccess.h"
#include "bench/benchfolder.h"
#include "core/buildinfo.h"
#include "core/checksum.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "core/version.h"
#include "model/disk/alias.h"
#include "model/network/connect.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "mset/netimage.h"

namespace {

using namespace kovra;

std::string benchFile(const std::string& stem) { return benchfiles::folder() + "/" + stem; }

// A planned set with two hosts and one network of `disks` disks.
struct BigSet {
  explicit BigSet(int disks) {
    set.open();
    hosts = {set.addHost("h1"), set.addHost("h2")};
    std::vector<IntController*> adapters;
    for (int i = 0; i < 8; ++i) {
      adapters.push_back(new IntController(set));
      adapters.back()->setHostAttribute("ssa" + std::to_string(i), *hosts[i / 4]);
    }
    std::vector<PhysicalDisk*> all;
    for (int i = 0; i < disks; ++i) all.push_back(new PhysicalDisk(set));
    net = set.defaultNetwork();
    // Four loops, each from port 1 of one adapter through a string of disks to port 2 of the
    // next; every cable is drawn twice, the first one having gone missing.
    for (int pass = 0; pass < 2; ++pass) {
      const int perLoop = disks / 4;
      for (int loop = 0; loop < 4; ++loop) {
        IntController* from = adapters[loop * 2];
        IntController* to = adapters[loop * 2 + 1];
        const int first = loop * perLoop, last = first + perLoop - 1;
        std::vector<Connection*> made;
        made.push_back(from->makeConnection(1, all[first], 1));
        for (int d = first; d < last; ++d) made.push_back(all[d]->makeConnection(2, all[d + 1], 1));
        made.push_back(all[last]->makeConnection(2, to, 2));
        if (pass == 0)
          for (Connection* c : made) c->setState(0);
      }
    }
  }
  void save(const std::string& name) {
    StanzaCounter::reset();
    for (Host* h : hosts) h->setRefId(std::to_string(StanzaCounter::next()));
    net->assignRefIds(std::to_string(StanzaCounter::next()));
    OutFile out(name);
    for (Host* h : hosts) h->saveYourself(out);
    net->saveYourself(out);
  }
  NetworkImages set{NetworkImages::planMode};
  std::vector<Host*> hosts;
  Network* net = nullptr;
};

void quietAgents() {
  static const bool done = [] {
    LLAccess::setFactory([](const std::string& name, bool, AgentOwner* owner) {
      return std::make_unique<LLAccess>(name, false, owner);
    });
    setLoadingSetVersion(kBuildLevel);
    return true;
  }();
  (void)done;
}

void BM_SaveNetwork(benchmark::State& state) {
  quietAgents();
  BigSet big(static_cast<int>(state.range(0)));
  const std::string name = benchFile("save.kps");
  for (auto _ : state) big.save(name);
  state.counters["connections"] =
      static_cast<double>(big.net->connections().size() + big.net->missingConnections().size());
  state.SetComplexityN(state.range(0));
}

void BM_LoadNetwork(benchmark::State& state) {
  quietAgents();
  const std::string name = benchFile("load" + std::to_string(state.range(0)) + ".kps");
  {
    BigSet big(static_cast<int>(state.range(0)));
    big.save(name);
  }
  NetworkImages set(NetworkImages::planMode);
  set.open();
  for (auto _ : state) {
    InFile in(name);
    std::vector<std::unique_ptr<Host>> hosts;
    List<RefMap<Host*>> hostRefs;
    for (int i = 0; i < 2; ++i) {
      List<std::string> refs;
      hosts.push_back(std::make_unique<Host>(in, set, refs));
      hostRefs.append(RefMap<Host*>{hosts.back().get(), std::move(refs)});
    }
    List<RefMap<Drawer*>> drawers;
    List<RefMap<Resiliency*>> resiliencies;
    List<RefMap<Alias*>> aliases;
    Network net(set, in, &hostRefs, &drawers, &resiliencies, &aliases);
    benchmark::DoNotOptimize(net.connections().size());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_SaveNetwork)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_LoadNetwork)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
