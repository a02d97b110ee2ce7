#include "core/buildinfo.h"

#include <mutex>

#include "core/version.h"
#include "platform/restext.h"

namespace {

struct Versions {
  std::mutex lock;
  std::string ruleVersion;
  std::string loadingVersion;
};

Versions& versions() {
  static Versions* v = new Versions();  // never destroyed: readers may run until the very end
  return *v;
}

}  // namespace

BuildInfo::BuildInfo()
    : iBuildLevel(kovra::resourceText(16646) + kovra::kVersionSuffix),
      iBuildDate("Fri May 28 12:37:42 1999"),
      iVersion(kovra::kBuildLevel) {}

const BuildInfo& BuildInfo::instance() {
  static const BuildInfo* info = new BuildInfo();
  return *info;
}

std::string runningRuleVersion() {
  std::lock_guard<std::mutex> guard(versions().lock);
  return versions().ruleVersion;
}

void setRunningRuleVersion(const std::string& version) {
  std::lock_guard<std::mutex> guard(versions().lock);
  versions().ruleVersion = version;
}

std::string loadingSetVersion() {
  std::lock_guard<std::mutex> guard(versions().lock);
  return versions().loadingVersion;
}

void setLoadingSetVersion(const std::string& version) {
  std::lock_guard<std::mutex> guard(versions().lock);
  versions().loadingVersion = version;
}
