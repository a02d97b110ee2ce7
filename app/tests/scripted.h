#pragma once
// A main window whose file dialog answers from a script: each dialog takes the next name of
// `picks` (none left: cancelled) and records the name it proposed and its title.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/appwin.h"
#include "app/tests/apptest.h"
#include "dialogs/testing/modaldriver.h"

namespace kovra::test {

class ScriptedWindow : public testing::Test {
 protected:
  void start(const std::vector<std::string>& args) {
    window = std::make_unique<AppWindow>(args, profileWithRules(folder));
    window->setFileChooser(
        [this](QWidget*, const QString& title, const QString&, const std::string& initial) {
          proposed.push_back(initial);
          titles.push_back(title.toStdString());
          if (picks.empty()) return std::string();
          std::string next = picks.front();
          picks.erase(picks.begin());
          return next;
        });
  }

  std::filesystem::path folder = testFolder();
  ModalDriver driver;
  std::unique_ptr<AppWindow> window;
  std::vector<std::string> picks, proposed, titles;
};

}  // namespace kovra::test
