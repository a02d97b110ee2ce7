#pragma once
// Figures the bench programs report against floors measured in the same run: the median of
// several timed runs, and the exponent of a time's growth with a size.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace benchfiles {

inline double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline double medianSeconds(int runs, const std::function<void()>& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return medianOf(times);
}

// How many times a step is timed at `factor` times the large scenario (1, 4, 16, 64 or 128), of
// which the median counts: more where a run is short, as a step of a few milliseconds at 1x moves
// with whatever else the machine does, and an odd number at every scale, so that the median is
// one run's own figure and, with the first run the cold one, a warm run's (at 128x, where one
// discovery takes a minute, three).
inline int runsAtScale(int factor) {
  return factor <= 1 ? 15 : factor <= 4 ? 7 : factor <= 64 ? 5 : 3;
}

// The least-squares slope of log(time) over log(size): 1 is linear growth, 2 quadratic.
inline double exponentOf(const std::vector<double>& sizes, const std::vector<double>& seconds) {
  const double n = double(sizes.size());
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    mx += std::log(sizes[i]) / n;
    my += std::log(seconds[i]) / n;
  }
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    sxy += (std::log(sizes[i]) - mx) * (std::log(seconds[i]) - my);
    sxx += (std::log(sizes[i]) - mx) * (std::log(sizes[i]) - mx);
  }
  return sxy / sxx;
}

}  // namespace benchfiles
