#pragma once
// Writing rules files into a temporary folder for the tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/exception.h"
#include "rules/ruleset.h"

namespace testfile {

inline std::string write(const std::string& content) {
  static int counter = 0;
  std::string name = testing::TempDir() + "kovra_rules_" + std::to_string(getpid()) + "_" +
                     std::to_string(++counter) + ".rul";
  std::ofstream(name, std::ios::binary) << content;
  return name;
}

// The rule set of a file made of "VERSION = 1.30" and `body`.
inline std::unique_ptr<RuleSet> load(const std::string& body) {
  return std::make_unique<RuleSet>(write("VERSION = 1.30\n" + body));
}

// The first text of the failure of loading `content` as a whole file; "" when it loads.
inline std::string failure(const std::string& content) {
  try {
    RuleSet rules(write(content));
  } catch (const IException& e) {
    return e.text();
  }
  return "";
}

}  // namespace testfile
