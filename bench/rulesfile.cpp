// Reading rules files (the shipped kovra.rul and a synthetic file of 1,000 stanzas), and
// identifying 1,000 adapters and 1,000 networks with the shipped rules.
// bench-deps: rules core
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchfolder.h"
#include "core/attrtypes.h"
#include "core/attrvocab.h"
#include "rules/ruleset.h"

namespace {

const std::string kShipped =
    (std::filesystem::path(KOVRA_SOURCE_DIR) / "resources" / "kovra.rul")
        .string();

// 1,000 stanzas of every kind, each with the keys its kind reads, expressions included.
std::string syntheticFile() {
  static const std::string name = [] {
    std::string file = benchfiles::folder() + "/synthetic.rul";
    std::ofstream out(file);
    out << "VERSION = 1.30\n";
    for (int i = 0; i < 1000; ++i) {
      std::string n = std::to_string(i);
      switch (i % 5) {
        case 0:
          out << "{\nCLASS = Controller\nNAME = A" << n << "\nALIAS = Adapter\nDESC = Adapter " << n
              << "\nLONGDESC = Synthetic adapter " << n << "\nIDPARM = RDE_VPD[AD" << n
              << "\\*] | (RDE_Name[x" << n << "] & RDE_Version[" << n << "])\nPORTS = 4\n"
              << "SBUS = 1 & 2, 3 & 4\nMAXPORTSPEED = 20 MB/s\nATTRIB = RDE_CacheSize [0, 4, 32]\n"
              << "ATTRIB = RDE_SupportedRaid [0, 1, 5]\n}\n";
          break;
        case 1:
          out << "{\nCLASS = PhysicalDisk\nNAME = D" << n << "\nALIAS = Disk\nDESC = Disk " << n
              << "\nIDPARM = RDE_VPD[DK" << n << "\\*]\nPORTS = 2\nSBUS = 1 & 2\n"
              << "ATTRIB = RDE_SizeInMB [" << n << "]\n}\n";
          break;
        case 2:
          out << "{\nCLASS = Network\nNAME = N" << n << "\nDESC = Network " << n
              << "\nIDCONNECTION = Adapter.1:1-" << (i % 7 + 1)
              << "[] & (Loop.1-2:0-N[] | Host.0-N:0-N[])\n}\n";
          break;
        case 3:
          out << "{\nCLASS = Bus\nNAME = B" << n << "\nALIAS = Loop\nDESC = Loop " << n
              << "\nIDCONNECTION = Adapter.2:2[] & Disk.2:0-N[]\n}\n";
          break;
        default:
          out << "{\nCLASS = Drawer\nNAME = E" << n << "\nDESC = Enclosure " << n
              << "\nSESENABLED = 1\nVALIDDEVICES = PhysicalDisk Blank EmptyDevice\n"
              << "EXTERNALPORTS = J1 J2\nCONNECTIONS = P1-S1:1 S1:2-S2:1 S2:2-S3:1 S3:2-S4:1 "
              << "S4:2-P2\nSLOTPOSITIONS = (0,-21) (0,-7) (0,7) (0,21)\nSLOTSPERQUAD = 1-4\n"
              << "QUADPOSITIONS = (0,0)\nSLOTINQUADPOS = (0,-21) (0,-7) (0,7) (0,21)\n}\n";
      }
    }
    out << "{\nCLASS = Host\nNAME = Host\n}\n";
    return file;
  }();
  return name;
}

void BM_ParseShippedRules(benchmark::State& state) {
  for (auto _ : state) {
    RuleSet rules(kShipped);
    benchmark::DoNotOptimize(rules.controllerRules().size());
  }
}
BENCHMARK(BM_ParseShippedRules)->Unit(benchmark::kMillisecond);

void BM_ParseSynthetic1000Stanzas(benchmark::State& state) {
  std::string file = syntheticFile();
  for (auto _ : state) {
    RuleSet rules(file);
    benchmark::DoNotOptimize(rules.drawerRules().size());
  }
}
BENCHMARK(BM_ParseSynthetic1000Stanzas)->Unit(benchmark::kMillisecond);

// An adapter as the rules see it: its vital product data and its name in the shipped file.
struct Adapter final : RuleControllerSubject {
  std::unique_ptr<kovra::VpdAttribute> vpd;
  std::string name;
  int parmCompare(const std::string& attribute, const std::string& value) const override {
    return attribute == "RDE_VPD" && vpd->matches(value) ? 1 : 0;
  }
  std::string ruleName() const override { return name; }
  std::string ruleClass() const override { return "Controller"; }
  std::vector<std::string> ruleNameAliases() const override { return {"LoopAdapter"}; }
  int rulePortCount() const override { return 4; }
  bool rulePortConnected(int) const override { return false; }
  const RuleIdentity* rulePortBus(int) const override { return nullptr; }
};

struct Net final : RuleNetworkSubject {
  std::vector<const RuleIdentity*> adapters;
  std::vector<const RuleIdentity*> ruleBuses() const override { return {}; }
  std::vector<const RuleIdentity*> ruleHosts() const override { return {}; }
  std::vector<const RuleIdentity*> ruleControllers() const override { return adapters; }
};

std::vector<Adapter> adapters(int count) {
  const char* const vpds[] = {"SKERRY-LA4 0001", "SKERRY-RA4 0002", "SKERRY-RC8 0003",
                              "OTHER 0004"};
  std::vector<Adapter> list(count);
  for (int i = 0; i < count; ++i) {
    list[i].vpd = std::make_unique<kovra::VpdAttribute>(kovra::RDE_VPD, vpds[i % 4]);
    list[i].name = "SkerryLA4";
  }
  return list;
}

void BM_FindRuleFor1000Adapters(benchmark::State& state) {
  RuleSet rules(kShipped);
  std::vector<Adapter> list = adapters(1000);
  for (auto _ : state)
    for (const Adapter& a : list) benchmark::DoNotOptimize(rules.findRule(a));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindRuleFor1000Adapters)->Unit(benchmark::kMicrosecond);

void BM_FindRuleFor1000Networks(benchmark::State& state) {
  RuleSet rules(kShipped);
  std::vector<Adapter> list = adapters(4);
  std::vector<Net> nets(1000);
  for (int i = 0; i < 1000; ++i)
    for (int a = 0; a <= i % 4; ++a) nets[i].adapters.push_back(&list[a]);
  for (auto _ : state)
    for (const Net& n : nets) benchmark::DoNotOptimize(rules.findRule(n));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindRuleFor1000Networks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
