#pragma once
// What the tests of several libraries share: an exception's text, counting notifications, and
// files in the test program's temporary folder.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/exception.h"
#include "platform/notifier.h"

namespace kovra::test {

// The fixed start of an assertion's text, before the expression.
inline const std::string kAssert =
    "The following expression must be true, but evaluated to false: ";

// Runs f and answers the first text of the exception it raised ("" when none).
template <class F>
std::string raisedText(F f) {
  try {
    f();
  } catch (const IException& e) {
    return e.text();
  }
  return std::string();
}

// How many times the notifier sends that id while the action runs.
template <class F>
int countNotifications(INotifier& notifier, const INotificationId& id, F action) {
  int count = 0;
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() == id) ++count;
  });
  notifier.addObserver(observer);
  action();
  notifier.removeObserver(observer);
  return count;
}

// A new file name in the test program's temporary folder.
inline std::string tempName(const std::string& stem) {
  static int counter = 0;
  return ::testing::TempDir() + "kovra_" + std::to_string(++counter) + "_" + stem;
}

inline std::string readWhole(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kovra::test
