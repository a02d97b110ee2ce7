#pragma once
// The sites of the drawing benches at each scale: 1 is the shipped large scenario, the others
// generated as many times its size (hosts, adapters, disks), as bench_scale's scales are.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/agentsim/scenario.h"

namespace benchscales {

inline constexpr int kOffered[] = {1, 4, 16, 64, 128};

// The scenario's text, or nothing for a scale not offered; `resources` is the source's folder of
// them.
inline std::string scenarioText(int scale, const std::filesystem::path& resources) {
  if (scale == 1) {
    std::ifstream file(resources / "scenarios" / "large.scn");
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  if (scale == 4) return kovra::agentsim::generateScenario(64, 256, 8000);
  if (scale == 16) return kovra::agentsim::generateScenario(250, 1024, 32000);
  if (scale == 64) return kovra::agentsim::generateScenario(1000, 4096, 128000);
  if (scale == 128) return kovra::agentsim::generateScenario(2000, 8192, 256000);
  return {};
}

// The scales the command line names, or `otherwise` when it names none; one not offered ends the
// program with status 2, saying so.
inline std::vector<int> fromArguments(int argc, char** argv, std::vector<int> otherwise) {
  std::vector<int> scales;
  for (int i = 1; i < argc; ++i) {
    scales.push_back(std::atoi(argv[i]));
    if (std::find(std::begin(kOffered), std::end(kOffered), scales.back()) == std::end(kOffered)) {
      std::fprintf(stderr, "scale %s: one of 1, 4, 16, 64 and 128 is expected\n", argv[i]);
      std::exit(2);
    }
  }
  return scales.empty() ? otherwise : scales;
}

}  // namespace benchscales
