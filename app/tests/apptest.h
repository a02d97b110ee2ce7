#pragma once
// What the tests of the main window share: the shipped rules loaded for the test's lifetime,
// and a folder of its own for each test.

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>

#include <filesystem>
#include <memory>
#include <string>

#include "app/settings.h"
#include "mset/netimage.h"
#include "rules/ruleset.h"

namespace kovra::test {

// A modal-driver step that closes a message box with the given button.
inline auto answer(QMessageBox::StandardButton button) {
  return [button](QDialog& box) { box.done(button); };
}

inline const std::string kShippedRules = KOVRA_SOURCE_DIR "/resources/kovra.rul";

// The shipped rules as the management set's rules while alive; the previous ones come back.
class LoadedRules {
 public:
  LoadedRules() : iRules(std::make_unique<RuleSet>(kShippedRules)), iPrevious(NetworkImages::rules()) {
    NetworkImages::setRules(iRules.get());
  }
  ~LoadedRules() { NetworkImages::setRules(iPrevious); }
  const RuleSet& rules() const { return *iRules; }

 private:
  std::unique_ptr<RuleSet> iRules;
  const RuleSet* iPrevious;
};

// An empty folder named after the running test, inside the test program's scratch folder.
inline std::filesystem::path testFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// A profile in the folder whose rules folder is the shipped one.
inline std::string profileWithRules(const std::filesystem::path& folder) {
  std::string profile = (folder / "kovra.ini").string();
  writeRulesDirectory(profile, std::filesystem::path(kShippedRules).parent_path().string());
  return profile;
}

}  // namespace kovra::test
