#include "core/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

List<std::string> block(std::initializer_list<const char*> lines) {
  List<std::string> list;
  for (const char* l : lines) list.append(l);
  return list;
}

List<std::string> block(const std::vector<const char*>& lines) {
  List<std::string> list;
  for (const char* l : lines) list.append(l);
  return list;
}

std::vector<std::string> items(const std::string& listText) {
  List<std::string> out;
  splitList(listText, out);
  return std::vector<std::string>(out.begin(), out.end());
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (auto nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    out.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  out.push_back(text.substr(start));
  return out;
}

}  // namespace

TEST(Fields, ReadStringGivesTheTextAfterTheLabelWithItsBlanks) {
  auto lines = block({"{", "object_type: Host", "iName: a b ", "iNote: x^^y", "}"});
  EXPECT_EQ(readString(lines, "iName:"), "a b ");
  EXPECT_EQ(readString(lines, "iNote:"), "x^^y");
  EXPECT_EQ(readString(lines, "iAbsent:"), "");
  EXPECT_EQ(readString(lines, "iAbsent:", "fallback value"), "value");
  EXPECT_EQ(readString(lines, "object_type:"), "Host");
  // The value starts after the first blank from the label's start on, a blank inside the label
  // included.
  auto spaced = block({"{", "iKey part: value", "}"});
  EXPECT_EQ(readString(spaced, "iKey part:"), "part: value");
  LineBlock viewed;
  viewed.add("iKey part: value", false);
  EXPECT_EQ(readString(viewed, "iKey part:"), "part: value");
  EXPECT_EQ(readInt(viewed, "iKey part:", 7), 0);
}

TEST(Fields, ReadIntConvertsLikeStrtolAndFallsBackWhenAbsent) {
  struct Case {
    const char* line;
    std::int32_t expected;
  } cases[] = {
      {"iCount: 12", 12},
      {"iCount: -3", -3},
      {"iCount: x", 0},
      {"iCount: 5,EndOfList,", 5},
      {"iCount:", 0},
      {"iCount: 99999999999", 2147483647},
      {"iCount: 999999999", 999999999},
      {"iCount: 1234567890", 1234567890},
      {"iCount: 2147483648", 2147483647},
      {"iCount: 0012", 12},
      {"iCount: 12abc", 12},
      {"iCount:  7", 7},
      {"iCount: \t7", 7},
      {"iCount: +5", 5},
      {"iCount: -2147483649", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    auto lines = block({"{", c.line, "}"});
    EXPECT_EQ(readInt(lines, "iCount:", 7), c.expected) << c.line;
    LineBlock viewed;
    viewed.add(c.line, false);
    EXPECT_EQ(readInt(viewed, "iCount:", 7), c.expected) << c.line;
  }
  struct UnsignedCase {
    const char* line;
    std::uint32_t expected;
  } unsignedCases[] = {
      {"iSlot: 4294967295", 4294967295u},
      {"iSlot: 4294967296", 4294967295u},
      {"iSlot: 999999999", 999999999u},
      {"iSlot: -2", 4294967294u},
      {"iSlot:  3", 3u},
      {"iSlot: 7,", 7u},
  };
  for (const auto& c : unsignedCases) {
    auto lines = block({"{", c.line, "}"});
    EXPECT_EQ(readUnsigned(lines, "iSlot:", 8u), c.expected) << c.line;
    LineBlock viewed;
    viewed.add(c.line, false);
    EXPECT_EQ(readUnsigned(viewed, "iSlot:", 8u), c.expected) << c.line;
  }
  auto none = block({"{", "}"});
  EXPECT_EQ(readInt(none, "iCount:", 7), 7);
  EXPECT_EQ(readUnsigned(none, "iCount:", 8u), 8u);
  auto negative = block({"iSlot: -1"});
  EXPECT_EQ(readUnsigned(negative, "iSlot:", 0), 4294967295u);
}

TEST(Fields, ALabelIsMatchedAtTheStartOfItsLineOnly) {
  auto lines = block({"{", "iDescription: the iRule: field", "iRuleSet: 4",
                      "iRealStateInitialized: 1", "iRealState: 12", "  iRule: disk", "}"});
  EXPECT_EQ(readString(lines, "iRule:"), "disk");
  EXPECT_EQ(readInt(lines, "iRealState", 0), 12);
  EXPECT_EQ(readInt(lines, "iRealStateInitialized", 0), 1);
  EXPECT_TRUE(hasKey(lines, "iRuleSet"));
}

// A label of any length is told from a line that differs from it in one character anywhere, and
// found in a line that holds it (after blanks, followed by a value or by nothing).
TEST(Fields, ALabelDifferingInOneCharacterAnywhereIsNotFound) {
  for (std::size_t length = 1; length <= 26; ++length) {
    std::string key;
    for (std::size_t i = 0; i < length; ++i) key += static_cast<char>('a' + (i * 7) % 26);
    key.back() = ':';
    for (const std::string& before : {std::string(), std::string("  \t")}) {
      EXPECT_TRUE(lineHasLabel(before + key + " 12", key)) << key;
      EXPECT_TRUE(lineHasLabel(before + key, key)) << key;
      for (std::size_t at = 0; at < length; ++at) {
        std::string line = before + key + " 12";
        line[before.size() + at] ^= 0x01;
        EXPECT_FALSE(lineHasLabel(line, key)) << key << " changed at " << at;
      }
      EXPECT_FALSE(lineHasLabel(before + key.substr(0, length - 1), key)) << key;
    }
  }
}

TEST(Fields, FindKeyLineLeavesTheCursorOnTheLineOrPastTheEnd) {
  auto lines = block({"{", "LLAttrs: 1", "RDE_Name : 39 : x", "}"});
  EXPECT_EQ(findKeyLine(lines, "LLAttrs:", "none"), "LLAttrs: 1");
  EXPECT_EQ(*lines.current(), "LLAttrs: 1");
  lines.next();
  EXPECT_EQ(*lines.current(), "RDE_Name : 39 : x");
  EXPECT_EQ(findKeyLine(lines, "iAbsent:", "none"), "none");
  EXPECT_EQ(lines.current(), nullptr);
  EXPECT_EQ(findKeyLineOrEmpty(lines, "iAbsent:"), nullptr);
  const std::string* found = findKeyLineOrEmpty(lines, "RDE_Name");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, lines.current());
}

TEST(Fields, ListsWrapAtOneHundredCharactersAndReadBack) {
  for (const std::string& prefix : {std::string("iPorts: "), std::string(20, ' ')}) {
    std::string text = "{\niName: n\niPorts: ";
    std::vector<std::string> written;
    for (int i = 0; i < 40; ++i) {
      written.push_back(std::to_string(1000 + i));
      writeIdList(text, prefix, written.back());
    }
    writeIdList(text, prefix, "EndOfList");
    text += "\niNext: 3\n}";
    auto lines = linesOf(text);
    for (const auto& l : lines) EXPECT_LE(l.size(), 100u) << l;
    EXPECT_EQ(lines[2].size(), 8u + 18 * 5) << "18 items on the first line";
    if (prefix == "iPorts: ") {
      EXPECT_EQ(lines[3].substr(0, 8), "iPorts: ");
    }

    List<std::string> list;
    for (const auto& l : lines) list.append(l);
    EXPECT_EQ(items(readIdList(list, "iPorts:")), written) << "prefix '" << prefix << "'";
    EXPECT_EQ(readInt(list, "iNext:", 0), 3);
  }
}

TEST(Fields, ReadIdListGivesABlankAndTheCommaEndedItems) {
  auto lines = block({"{", "iBuses: 3,4,5,EndOfList,", "iEmpty: EndOfList,", "}"});
  EXPECT_EQ(readIdList(lines, "iBuses:"), " 3,4,5,");
  EXPECT_EQ(items(" 3,4,5,"), (std::vector<std::string>{"3", "4", "5"}));
  EXPECT_EQ(readIdList(lines, "iEmpty:"), " ");
  EXPECT_TRUE(items(" ").empty());
  EXPECT_EQ(readIdList(lines, "iAbsent:"), "");
  EXPECT_TRUE(items("").empty());
  EXPECT_EQ(items(" 7,8"), (std::vector<std::string>{"7", "8"})) << "a last item without comma";
}

TEST(Fields, AListThatIsNeverClosedStopsAtTheNextField) {
  auto lines =
      block({"{", "iPorts: 7,8,", "iPorts: 9,", "        10,", "iName: x,EndOfList,", "}"});
  EXPECT_EQ(readIdList(lines, "iPorts:"), " 7,8,9,10,");
  auto atEnd = block({"{", "iPorts: 7,", "}"});
  EXPECT_EQ(readIdList(atEnd, "iPorts:"), " 7,");
}

TEST(Fields, AnItemThatMerelyContainsTheEndMarkerIsAnItem) {
  auto lines = block({"iHosts: xEndOfList,y,EndOfList,"});
  EXPECT_EQ(items(readIdList(lines, "iHosts:")), (std::vector<std::string>{"xEndOfList", "y"}));
}

TEST(Fields, ReadPointNeverReadsOutsideItsText) {
  struct Case {
    const char* text;
    IPoint expected;
  } cases[] = {
      {"(12,-4)", {12, -4}}, {"(0,0)", {0, 0}}, {"(5,", {5, 0}},  {"(5", {5, 0}},
      {"", {0, 0}},          {"(", {0, 0}},     {"7,8)", {7, 8}}, {"(1,2", {1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(readPoint(c.text), c.expected) << c.text;
  EXPECT_EQ(readPoint(writePoint({-30, 2147483647})), (IPoint{-30, 2147483647}));
}

TEST(Fields, ValueAfterKeyTakesTheTextUpToTheLineEnd) {
  EXPECT_EQ(valueAfterKey("checksum: 0A1B2C3D\n", "checksum:"), "0A1B2C3D");
  EXPECT_EQ(valueAfterKey("checksum: 0A1B2C3D", "checksum:"), "0A1B2C3D");
  EXPECT_EQ(valueAfterKey("checksum:\n", "checksum:"), "");
  EXPECT_EQ(valueAfterKey("other\n", "checksum:"), "");
  EXPECT_EQ(intAfterKey("STANZA_COUNT: 5123\n", "STANZA_COUNT:"), 5123);
  EXPECT_EQ(intAfterKey("STANZA_COUNT:\n", "STANZA_COUNT:"), 0);
}

// The readers of a block of views give what the readers of a list of lines give, for every field
// form: labels that are the start of longer ones, leading blanks, fallbacks, numbers out of range,
// lists wrapped, never closed, or holding the end marker inside an item.
TEST(Fields, ABlockOfViewsReadsWhatAListOfLinesReads) {
  std::vector<std::vector<const char*>> blocks = {
      {"{", "object_type: Host", "iName: a b ", "iNote: x^^y", "}"},
      {"{", "iDescription: the iRule: field", "iRuleSet: 4", "iRealStateInitialized: 1",
       "iRealState: 12", "  iRule: disk", "\tiCount: -3", "iCount: 9", "}"},
      {"{", "iCount: 99999999999", "iSlot: -1", "iName:", "iNote", "}"},
      {"{", "iPorts: a,b,", "iPorts: c,EndOfList,", "iNext: 1", "}"},
      {"{", "iPorts: a,", "  b,c,", "iNext: EndOfList,", "}"},
      {"{", "iPorts: xEndOfList,y,EndOfList,", "object_type: A", "object_type: B", "}"},
      {"iPorts: a,b"},
      {},
      // The same start word, a label only on the later line; two words of one hash.
      {"{", "iSlot x", "iSlot: y", "iAxcd: 1", "iAbcd: 2", "}"},
      // A type line after blanks; a second one that is no label, or one of another word.
      {"{", "  object_type: Host", "object_type Host", "object_types: A", "}"},
      {"{", "iName: a", "object_type: B", "\tobject_type: B", "}"},
  };
  // A block too long for the table of first lines: the lines past it are searched too.
  std::vector<std::string> longBlock = {"{"};
  for (int i = 0; i < 150; ++i)
    longBlock.push_back("iLine" + std::to_string(i) + ": " + std::to_string(i));
  longBlock.push_back("iSlot: 4");
  longBlock.push_back("object_type: A");
  longBlock.push_back("}");
  std::vector<const char*> longLines;
  for (const std::string& line : longBlock) longLines.push_back(line.c_str());
  blocks.push_back(longLines);
  const char* keys[] = {"object_type:", "iName:",   "iNote:",     "iNote",
                        "iRule:",       "iRule",    "iRealState", "iRealStateInitialized",
                        "iCount:",      "iSlot:",   "iPorts:",    "iNext:",
                        "iAbsent:",     "iRuleSet", "{",          "}",
                        "iSlot",        "iAbcd:",   "iAxcd:",     "iLine5:",
                        "iLine120:",    "iLine149", " iSlot:",    ""};
  for (const auto& lines : blocks) {
    LineBlock viewed;
    for (const char* line : lines) viewed.add(line, false);
    ASSERT_EQ(viewed.size(), lines.size());
    for (const char* key : keys) {
      auto listed = block(lines);
      const std::string where =
          std::string(lines.empty() ? "(none)" : lines[1 % lines.size()]) + " key " + key;
      EXPECT_EQ(readString(viewed, key), readString(listed, key)) << where;
      EXPECT_EQ(readValue(viewed, key), readString(listed, key)) << where;
      EXPECT_EQ(readString(viewed, key, "fallback value"),
                readString(listed, key, "fallback value"))
          << where;
      EXPECT_EQ(readInt(viewed, key, 7), readInt(listed, key, 7)) << where;
      EXPECT_EQ(readUnsigned(viewed, key, 8u), readUnsigned(listed, key, 8u)) << where;
      EXPECT_EQ(readIdList(viewed, key), readIdList(listed, key)) << where;
      EXPECT_EQ(hasKey(viewed, key), hasKey(listed, key)) << where;
    }
    for (const char* type : {"Host", "A", "B"}) {
      auto listed = block(lines);
      EXPECT_EQ(isBlockOf(viewed, type), isBlockOf(listed, type)) << type;
    }
  }
}
