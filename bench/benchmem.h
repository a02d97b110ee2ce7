#pragma once
// The resident memory of a bench program, from /proc/self/status: the peak while a piece of work
// runs, and how much of it the work added to what was resident before.

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace benchfiles {

// A field of /proc/self/status given in kB ("VmRSS:", "VmHWM:"), in MiB; 0 when absent.
inline double statusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0)
      return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024.0;
  }
  return 0;
}

struct PeakMiB {
  double during = 0;
  double added = 0;
};

// The kernel's peak starts again from what is resident once freed memory is given back, so that
// the peak is the work's own and not an earlier one's.
inline PeakMiB peakOf(const std::function<void()>& work) {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const double before = statusMiB("VmRSS:");
  work();
  const double during = statusMiB("VmHWM:");
  return {during, during - before};
}

}  // namespace benchfiles
