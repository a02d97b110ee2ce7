#include "core/pattern.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovra;

namespace {
const std::string kStar = "\\*";
const std::string kOne = "\\?";
}  // namespace

TEST(PatternMatches, TableOfCases) {
  struct Case {
    std::string pattern;
    std::string value;
    bool match;
  };
  const Case cases[] = {
      {"abc", "abc", true},
      {"abc", "ABC", false},
      {"abc", "abcd", false},
      {kStar, "", true},
      {kStar, "anything at all", true},
      {"ABC" + kStar, "ABC", true},
      {"ABC" + kStar, "ABCDEF", true},
      {"ABC" + kStar, "AB", false},
      {"ABC" + kStar, "XABC", false},
      {kStar + "DEF", "DEF", true},
      {kStar + "DEF", "ABCDEF", true},
      {kStar + "DEF", "DEFX", false},
      {kStar + "DEF", "EF", false},
      {kStar + "A", "A", false},  // a star and a run never match a single character
      {kStar + "A", "BA", true},
      {kStar + "AA", "AAA", false},      // the search goes on behind a failed occurrence
      {"AB" + kStar + "B", "AB", true},  // the B found is the prefix's own
      {"A" + kOne + "C", "ABC", true},
      {"A" + kOne + "C", "AXC", true},
      {"A" + kOne + "C", "AC", false},
      {"A" + kOne + "C", "ABCD", false},
      {"A" + kOne, "A", false},
      {kStar + kOne + "X", "", true},  // a star followed by a wildcard takes everything
      {kStar + kOne + "X", "whatever", true},
      {"A " + kStar, "A", true},  // the value is padded with blanks for the prefix
      {"A" + kStar, "", false},
      {"  " + kStar, "", true},
      {"A" + kStar + "B" + kStar, "AxBy", true},
      {"A\\\\B", "A\\B", true},
      {"A\\\\B", "A\\\\B", false},
      {"a*b", "a*b", true},
      {"a*b", "axb", false},
      {"a?b", "a?b", true},
      {"a?b", "axb", false},
      {std::string("AB\xff"), "ABCD", true},  // the internal star in a rules text acts as one
      {std::string("A\xfe"
                   "C"),
       "AZC", true},
      {kStar + "12" + kStar, "x12y", true},
      {kStar + "12" + kStar + "9", "x12y9", true},
      {kStar + "12" + kStar + "9", "x12y90", false},
      {"", "", true},
      {"", "x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(patternMatches(c.pattern, c.value), c.match)
        << "pattern [" << c.pattern << "] value [" << c.value << "]";
}

TEST(PatternMatches, ManyStarsStillFinish) {
  std::string pattern;
  for (int i = 0; i < 10; ++i) pattern += kStar + "a";
  pattern += kStar + "b";
  EXPECT_FALSE(patternMatches(pattern, std::string(100, 'a')));
  EXPECT_TRUE(patternMatches(pattern, std::string(100, 'a') + "b"));
}

TEST(WildcardMatch, WorksOnTheInternalForm) {
  EXPECT_TRUE(wildcardMatch(std::string("AB\xff"), "ABC"));
  EXPECT_FALSE(wildcardMatch("AB\\*", "ABC"));  // no escape step here
}
