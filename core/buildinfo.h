#pragma once
// Program-wide facts about the running build, and the version texts that the later layers record
// for the file header and the attribute readers. Safe to use from any thread.

#include <string>

// Which build of the program is running. Made on first use, never destroyed, never changed.
class BuildInfo {
 public:
  static const BuildInfo& instance();

  const std::string iBuildLevel;  // the version line: text 16646 followed by the build code
  const std::string iBuildDate;
  const std::string iVersion;  // the load level, "5.190"; stored files carry it

 private:
  BuildInfo();
};

// The VERSION text of the rule set that the program has loaded; empty until the rules are read.
// The file header of every management set saved records it.
std::string runningRuleVersion();
void setRunningRuleVersion(const std::string& version);

// The load version (the header's iLoadVersion) of the management-set file being read, recorded by
// the management set before it reads the model blocks and kept until the next open; empty before
// any file has been opened. The attribute readers compare it with "4.011".
std::string loadingSetVersion();
void setLoadingSetVersion(const std::string& version);
