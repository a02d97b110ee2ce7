#pragma once
// Tests leave the program-wide attribute maps as they found them, so that they pass in one
// process and in any order: a test that registers attribute numbers forgets them again through
// ForgetAttributes, and every test of the program is checked for entries it left behind.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/attribute.h"

namespace kovra::testing {

// Forgets the numbers when the test ends, however it ends.
class ForgetAttributes {
 public:
  ForgetAttributes(std::initializer_list<AttributeId> values) : iValues(values) {}
  ForgetAttributes(AttributeId first, int count) {
    for (int i = 0; i < count; ++i) iValues.push_back(first + i);
  }
  ForgetAttributes(const ForgetAttributes&) = delete;
  ForgetAttributes& operator=(const ForgetAttributes&) = delete;
  ~ForgetAttributes() {
    for (AttributeId value : iValues) AttributeMaps::forgetAttribute(value);
  }

 private:
  std::vector<AttributeId> iValues;
};

// Fails a test that leaves the maps with more or fewer entries than it found.
class AttributeMapsUnchanged : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { iBefore = count(); }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::size_t after = count();
    if (after != iBefore)
      ADD_FAILURE() << "the test left the attribute maps with " << after << " entries, not "
                    << iBefore;
  }
  // After the result printer: end events reach the listeners in reverse order, so a failure
  // shows in the test's own result line.
  static bool install() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new AttributeMapsUnchanged);
    return true;
  }

 private:
  static std::size_t count() {
    return AttributeMaps::byEnum().numberOfElements() + AttributeMaps::byName().numberOfElements();
  }
  std::size_t iBefore = 0;
};

}  // namespace kovra::testing
