#pragma once
// Object blocks and their labelled fields. A block is the List of lines that InFile::readObject
// returns; a field is found by its label at the start of a line (after leading blanks), the label
// ending at a colon or blank, so neither a longer label nor a value holding the label's text can
// shadow it. The readers move the list's cursor as documented and never throw: an absent field
// gives the fallback or default.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/lineblock.h"
#include "core/list.h"

class OutFile;

// A point of the canvas grid, as "(x,y)" in a file.
struct IPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const IPoint&) const = default;
};

namespace labelled {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline std::size_t skipBlanks(std::string_view s, std::size_t from = 0) {
  while (from < s.size() && isBlank(s[from])) ++from;
  return from;
}

inline std::uint64_t eightAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, 8);
  return word;
}

inline std::uint32_t fourAt(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  return word;
}

// Whether the n bytes at a and at b are the same. Labels are short: words compared in place cost
// less than a library call per line looked at.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8)
      if (eightAt(a + at) != eightAt(b + at)) return false;
    return eightAt(a + n - 8) == eightAt(b + n - 8);
  }
  if (n >= 4) return fourAt(a) == fourAt(b) && fourAt(a + n - 4) == fourAt(b + n - 4);
  for (std::size_t at = 0; at < n; ++at)
    if (a[at] != b[at]) return false;
  return true;
}

}  // namespace labelled

// True when the line, after leading blanks, begins with the key and the key is not merely the
// start of a longer word (a key ending in a letter, digit or "_" must be followed by something
// else). Inline: every field read tests a line or more with it.
// `keyEndsInWord` tells whether the key's last character is a word character.
inline bool lineHasLabel(std::string_view line, std::string_view key, bool keyEndsInWord) {
  using namespace labelled;
  const std::size_t start = skipBlanks(line);
  // Most lines differ from the key in their first or last character: no full comparison then.
  if (key.empty() || line.size() - start < key.size() || line[start] != key.front() ||
      line[start + key.size() - 1] != key.back() ||
      !sameBytes(line.data() + start, key.data(), key.size()))
    return false;
  const std::size_t after = start + key.size();
  return !keyEndsInWord || after >= line.size() || !isWordChar(line[after]);
}
inline bool lineHasLabel(std::string_view line, std::string_view key) {
  return lineHasLabel(line, key, !key.empty() && labelled::isWordChar(key.back()));
}

// The first line holding the label, a copy; the fallback when none does. The cursor is left on the
// found line, or past the last line.
std::string findKeyLine(List<std::string>& lines, const std::string& key,
                        const std::string& fallback);
// The same search; the found line itself (valid while the list is), or null.
const std::string* findKeyLineOrEmpty(List<std::string>& lines, const std::string& key);
bool hasKey(List<std::string>& lines, const std::string& key);
// True when the block holds one "object_type:" line and it names `type`: a block that runs into
// the next one (a lost closing brace) holds two.
bool isBlockOf(List<std::string>& lines, const std::string& type);

// The field's value: the text after the first blank that follows the label (trailing blanks kept);
// the text after the first blank of the fallback when the label is absent.
std::string readString(List<std::string>& lines, const std::string& key,
                       const std::string& fallback = std::string());
// The value read as strtol/strtoul in base 10 would; the default when the label is absent.
std::int32_t readInt(List<std::string>& lines, const std::string& key, std::int32_t fallback = 0);
std::uint32_t readUnsigned(List<std::string>& lines, const std::string& key,
                           std::uint32_t fallback = 0);

// The same readers for a block read by InFile::readBlock (no cursor to move).
bool hasKey(const LineBlock& block, LineBlock::Key key);
bool isBlockOf(const LineBlock& block, std::string_view type);
std::string readString(const LineBlock& block, LineBlock::Key key,
                       std::string_view fallback = std::string_view());
std::int32_t readInt(const LineBlock& block, LineBlock::Key key, std::int32_t fallback = 0);
std::uint32_t readUnsigned(const LineBlock& block, LineBlock::Key key, std::uint32_t fallback = 0);
// readString's value (empty when the label is absent), viewed in its line: no copy for a value
// that is taken apart at once.
std::string_view readValue(const LineBlock& block, LineBlock::Key key);

// The items of a list field, over its continuation lines, as one text: a blank, then every item
// with its comma, up to (not including) "EndOfList". Empty when the label is absent. A list that
// is not closed ends at the first line that is not one of its continuation lines.
std::string readIdList(List<std::string>& lines, const std::string& key);
std::string readIdList(const LineBlock& block, LineBlock::Key key);
// Appends every comma-ended item of a readIdList text to the list (a last item without its comma
// too).
void splitList(const std::string& text, List<std::string>& items);
// The same, appended to a vector.
void splitList(const std::string& text, std::vector<std::string>& items);
// Appends the item and a comma to the block text, first starting a continuation line with the
// prefix when the current line would pass 100 characters.
void writeIdList(std::string& block, const std::string& prefix, const std::string& item);
// The same, put on the line being written to the file.
void writeIdList(OutFile& file, std::string_view prefix, std::string_view item);

// Parses "(x,y)"; missing pieces read as 0.
IPoint readPoint(std::string_view text);
// "(x,y)" as written into a file.
std::string writePoint(const IPoint& point);
// The same, put on the line being written to the file.
void writePoint(OutFile& file, const IPoint& point);

// For a line as InFile::findLine returns it: the value after "key " up to the line end, and that
// value as a number.
std::string valueAfterKey(std::string_view line, std::string_view key);
std::int32_t intAfterKey(std::string_view line, std::string_view key);
