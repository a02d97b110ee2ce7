#include "model/refindex.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kovra {
namespace {

// Every text finds the object filed under exactly that text: numbers the program writes and texts
// a hand-edited file may hold (leading zeros, signs, blanks, more digits than the flat table
// takes) never meet, the first object filed under a text stays, and what was never filed is not
// found, also while the table grows.
TEST(RefIndex, EveryTextFindsTheFirstObjectFiledUnderExactlyThatText) {
  const std::vector<std::string> texts = {"0",
                                          "7",
                                          "07",
                                          "007",
                                          "00",
                                          "70",
                                          "-7",
                                          "+7",
                                          " 7",
                                          "7 ",
                                          "7a",
                                          "a7",
                                          "",
                                          "123456789012345678",
                                          "0123456789012345678",
                                          "1234567890123456789",
                                          "18446744073709551615",
                                          "18446744073709551616",
                                          "99999999999999999",
                                          "x"};
  std::vector<int> objects(texts.size() * 2 + 5000);
  RefIndex<int> index;
  std::map<std::string, int*> expected;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    index.add(texts[i], &objects[i]);
    expected.emplace(texts[i], &objects[i]);
  }
  // Filed again under the same texts: the first objects stay.
  for (std::size_t i = 0; i < texts.size(); ++i) index.add(texts[i], &objects[texts.size() + i]);
  // Enough numbers to make the table grow several times, every third one left out.
  for (std::size_t n = 0; n < 5000; ++n) {
    if (n % 3 == 2) continue;
    const std::string text = std::to_string(1000 + n * 7);
    index.add(text, &objects[texts.size() * 2 + n]);
    expected.emplace(text, &objects[texts.size() * 2 + n]);
  }
  for (const auto& [text, object] : expected) EXPECT_EQ(index.find(text), object) << text;
  for (std::size_t n = 2; n < 5000; n += 3)
    EXPECT_EQ(index.find(std::to_string(1000 + n * 7)), nullptr) << n;
  for (const char* absent : {"1", "0007", "08", "123456789012345679", "y", " ", "7\n"})
    EXPECT_EQ(index.find(absent), nullptr) << absent;
}

TEST(RefIndex, AnEmptyIndexFindsNothing) {
  const RefIndex<int> index;
  EXPECT_EQ(index.find("1"), nullptr);
  EXPECT_EQ(index.find(""), nullptr);
  EXPECT_EQ(index.find("a"), nullptr);
}

}  // namespace
}  // namespace kovra
