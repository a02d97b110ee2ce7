// The slots a device may be placed in, on a drawer of 64 slots in one row joined by its
// backplane, every slot holding a Blank, or every slot but one: then the question for the free
// slot walks the Blanks on both sides out to the drawer's ends.
// bench-deps: mset
#include "model/drawer/drawer.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/benchfolder.h"
#include "model/drawer/blank.h"
#include "model/disk/physdisk.h"
#include "model/drawer/slot.h"
#include "mset/netimage.h"
#include "rules/ruleset.h"

namespace {

using namespace kovra;

constexpr int kSlots = 64;

// A rules file with one drawer type: slots 1 to 64, each port 2 joined to the next slot's
// port 1, the ends on the drawer's two ports.
std::string rulesFile() {
  const std::string name = benchfiles::folder() + "/drawer.rul";
  std::ofstream out(name);
  out << "VERSION = 1.30\n{\nCLASS = Drawer\nNAME = Row64\nDESC = Row of 64\n"
      << "VALIDDEVICES = PhysicalDisk Blank EmptyDevice\nEXTERNALPORTS = J1 J2\n";
  out << "CONNECTIONS = P1-S1:1";
  for (int s = 1; s < kSlots; ++s) out << " S" << s << ":2-S" << s + 1 << ":1";
  out << " S" << kSlots << ":2-P2\nSLOTPOSITIONS =";
  for (int s = 1; s <= kSlots; ++s) out << " (0," << s << ")";
  out << "\n}\n";
  return name;
}

struct FullRow {
  explicit FullRow(bool oneFree) : rules(rulesFile()) {
    NetworkImages::setRules(&rules);
    set.open();
    drawer = new DumbDrawer(set);
    drawer->setType("Row64");
    for (int s = 1; s <= kSlots; ++s)
      if (!oneFree || s != kSlots / 2) drawer->add(*new Blank(set, true), s, true);
    disk = new PhysicalDisk(set);
  }
  ~FullRow() { NetworkImages::setRules(nullptr); }
  RuleSet rules;
  NetworkImages set{NetworkImages::planMode};
  DumbDrawer* drawer = nullptr;
  PhysicalDisk* disk = nullptr;
};

void BM_AvailableSlots(benchmark::State& state) {
  FullRow row(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(row.drawer->availableSlots(*row.disk));
}
BENCHMARK(BM_AvailableSlots)->Arg(0)->Arg(1)->ArgName("oneFree");

}  // namespace

BENCHMARK_MAIN();
