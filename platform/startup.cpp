#include "platform/startup.h"

#include <limits.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kovra {

namespace {

constexpr const char* kTunables = "GLIBC_TUNABLES";
constexpr const char* kLargePages = "glibc.malloc.hugetlb=1";

}  // namespace

void prepareProcess() { ::mallopt(M_ARENA_MAX, allocatorArenas); }

std::optional<std::string> largePageTunables(const char* present, const std::string& mode) {
  if (mode != "madvise") return std::nullopt;
  const std::string settings = present != nullptr ? present : "";
  if (settings.find("glibc.malloc.hugetlb") != std::string::npos) return std::nullopt;
  return settings.empty() ? std::string(kLargePages) : settings + ":" + kLargePages;
}

std::string largePageMode() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string text(std::istreambuf_iterator<char>(in), {});
  const std::size_t open = text.find('[');
  const std::size_t close = text.find(']', open);
  if (open == std::string::npos || close == std::string::npos) return std::string();
  return text.substr(open + 1, close - open - 1);
}

void startWithLargePages(char** argv) {
  const char* present = std::getenv(kTunables);
  const std::optional<std::string> before =
      present != nullptr ? std::optional<std::string>(present) : std::nullopt;
  const std::optional<std::string> settings = largePageTunables(present, largePageMode());
  // The program's own file, not /proc/self/exe: the process is named after the file it runs.
  char self[PATH_MAX] = {};
  if (!settings || ::readlink("/proc/self/exe", self, sizeof self - 1) <= 0 ||
      ::setenv(kTunables, settings->c_str(), 1) != 0)
    return;
  ::execv(self, argv);
  // Not started again: the program runs as it is, and passes on the settings it was given.
  if (before)
    ::setenv(kTunables, before->c_str(), 1);
  else
    ::unsetenv(kTunables);
}

}  // namespace kovra
