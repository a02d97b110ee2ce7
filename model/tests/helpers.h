#pragma once
// What the model's tests share: catching an exception's text, counting notifications, rules
// files and management-set files in the test's temporary folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/buildinfo.h"
#include "core/version.h"
#include "model/tests/standin.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/notifier.h"
#include "platform/testing/testtools.h"
#include "rules/ruleset.h"

namespace kovra::test {

// Files of this test program are read as files of the running build (the management set's open
// sets this for a real file).
class CurrentFileVersion : public ::testing::Environment {
 public:
  void SetUp() override { setLoadingSetVersion(kBuildLevel); }
};
inline ::testing::Environment* const kCurrentFileVersion =
    ::testing::AddGlobalTestEnvironment(new CurrentFileVersion);

// A rule set read from "VERSION = 1.30" and the given stanzas, installed as the program's rule
// set for the life of this object.
class InstalledRules {
 public:
  explicit InstalledRules(const std::string& stanzas) {
    const std::string name = tempName("rules.rul");
    std::ofstream(name, std::ios::binary) << "VERSION = 1.30\n" << stanzas;
    iRules = std::make_unique<RuleSet>(name);
    NetworkImages::setRules(iRules.get());
  }
  ~InstalledRules() { NetworkImages::setRules(nullptr); }
  InstalledRules(const InstalledRules&) = delete;
  InstalledRules& operator=(const InstalledRules&) = delete;
  const RuleSet& rules() const { return *iRules; }

 private:
  std::unique_ptr<RuleSet> iRules;
};

}  // namespace kovra::test
