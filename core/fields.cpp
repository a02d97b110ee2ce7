#include "core/fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/outfile.h"
#include "platform/strings.h"

namespace {

using labelled::isBlank;
using labelled::isWordChar;
using labelled::skipBlanks;

// Where the first blank at or after `from` is; npos when there is none. Lines are short: a loop
// costs less than a library call.
std::size_t firstBlank(std::string_view line, std::size_t from) {
  for (std::size_t at = from; at < line.size(); ++at)
    if (line[at] == ' ') return at;
  return std::string_view::npos;
}

// Where the value of a label line starts: after the label, after its colon, after one blank.
std::size_t valueStart(std::string_view line, std::string_view key) {
  std::size_t at = skipBlanks(line) + key.size();
  if (at < line.size() && line[at] == ':' && (key.empty() || key.back() != ':')) ++at;
  if (at < line.size() && line[at] == ' ' && (key.empty() || key.back() != ' ')) ++at;
  return std::min(at, line.size());
}

// Where the item "EndOfList" starts in a list text (at its start or after a comma), or npos.
std::size_t endOfList(std::string_view text) {
  static constexpr std::string_view kEnd = "EndOfList";
  for (std::size_t at = text.find(kEnd); at != std::string_view::npos;
       at = text.find(kEnd, at + 1)) {
    if (at == 0 || text[at - 1] == ',') return at;
  }
  return std::string_view::npos;
}

}  // namespace

const std::string* findKeyLineOrEmpty(List<std::string>& lines, const std::string& key) {
  lines.setToFirst();
  while (const std::string* line = lines.current()) {
    if (lineHasLabel(*line, key)) return line;
    lines.next();
  }
  return nullptr;
}

std::string findKeyLine(List<std::string>& lines, const std::string& key,
                        const std::string& fallback) {
  const std::string* line = findKeyLineOrEmpty(lines, key);
  return line ? *line : fallback;
}

bool hasKey(List<std::string>& lines, const std::string& key) {
  return findKeyLineOrEmpty(lines, key) != nullptr;
}

bool isBlockOf(List<std::string>& lines, const std::string& type) {
  int types = 0;
  for (const std::string& line : lines)
    if (lineHasLabel(line, "object_type:")) ++types;
  return types == 1 && readString(lines, "object_type:") == type;
}

namespace {

// The text after the first blank at or after `from`; empty when there is none.
std::string afterFirstBlank(std::string_view s, std::size_t from = 0) {
  auto blank = firstBlank(s, from);
  return blank == std::string_view::npos ? std::string() : std::string(s.substr(blank + 1));
}

// Where the first blank after the start of the line's label is, for a line found holding the key:
// a key without a blank has none before its end, so the search starts there.
std::size_t labelBlank(std::string_view line, LineBlock::Key key) {
  return firstBlank(line, skipBlanks(line) + (key.hasBlank() ? 0 : key.text().size()));
}

// The value of a found label line: the text after the first blank that follows the label's start
// (leading blanks of the line do not count).
std::string_view valueView(std::string_view line, LineBlock::Key key) {
  const std::size_t blank = labelBlank(line, key);
  return blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
}

std::string stringValue(std::string_view line, LineBlock::Key key) {
  return std::string(valueView(line, key));
}

// The number after that blank (the whole line from the label on when there is no blank).
std::string_view numberText(std::string_view line, LineBlock::Key key) {
  const std::size_t blank = labelBlank(line, key);
  return blank == std::string_view::npos ? line.substr(skipBlanks(line)) : line.substr(blank + 1);
}

// The plain numbers the program writes (up to nine digits, nothing before them) read at once;
// false for anything else, which the full reading takes.
bool shortNumber(std::string_view text, std::uint32_t& value) {
  std::size_t at = 0;
  std::uint32_t number = 0;
  for (; at < text.size() && at < 10 && text[at] >= '0' && text[at] <= '9'; ++at)
    number = number * 10 + static_cast<std::uint32_t>(text[at] - '0');
  if (at == 0 || at == 10) return false;
  value = number;
  return true;
}

std::int32_t intValue(std::string_view line, LineBlock::Key key) {
  const std::string_view text = numberText(line, key);
  std::uint32_t value;
  return shortNumber(text, value) ? static_cast<std::int32_t>(value) : kovra::toInt32(text);
}

std::uint32_t unsignedValue(std::string_view line, LineBlock::Key key) {
  const std::string_view text = numberText(line, key);
  std::uint32_t value;
  return shortNumber(text, value) ? value : kovra::toUInt32(text);
}

// The items of a list field from its found line on; `next` gives each following line (false at
// the block's end).
template <class Next>
std::string collectIdList(std::string_view line, std::string_view key, Next next) {
  std::string result = " ";
  for (bool first = true;; first = false) {
    std::string_view text = line;
    if (first || lineHasLabel(text, key)) {
      text = text.substr(valueStart(text, key));
    } else if (!text.empty() && isBlank(text.front())) {
      // A continuation line indented by the writer: the indent is not part of the items.
      text = text.substr(skipBlanks(text));
    } else {
      break;  // the list was never closed; this line is the next field or the block's end
    }
    if (auto end = endOfList(text); end != std::string_view::npos) {
      result.append(text.substr(0, end));
      return result;
    }
    result.append(text);
    if (!next(line)) break;
  }
  return result;
}

}  // namespace

std::string readString(List<std::string>& lines, const std::string& key,
                       const std::string& fallback) {
  const std::string* line = findKeyLineOrEmpty(lines, key);
  return line ? stringValue(*line, key) : afterFirstBlank(fallback);
}

std::int32_t readInt(List<std::string>& lines, const std::string& key, std::int32_t fallback) {
  const std::string* line = findKeyLineOrEmpty(lines, key);
  return line ? intValue(*line, key) : fallback;
}

std::uint32_t readUnsigned(List<std::string>& lines, const std::string& key,
                           std::uint32_t fallback) {
  const std::string* line = findKeyLineOrEmpty(lines, key);
  return line ? unsignedValue(*line, key) : fallback;
}

std::string readIdList(List<std::string>& lines, const std::string& key) {
  const std::string* line = findKeyLineOrEmpty(lines, key);
  if (!line) return std::string();
  return collectIdList(*line, key, [&](std::string_view& following) {
    lines.next();
    const std::string* current = lines.current();
    if (current) following = *current;
    return current != nullptr;
  });
}

bool hasKey(const LineBlock& block, LineBlock::Key key) {
  return block.find(key) != LineBlock::npos;
}

bool isBlockOf(const LineBlock& block, std::string_view type) {
  // Exactly one type line: the block's labels are looked up, not every line compared.
  static constexpr LineBlock::Key kType = "object_type:";
  const std::size_t at = block.find(kType);
  return at != LineBlock::npos && block.find(kType, at + 1) == LineBlock::npos &&
         stringValue(block[at], kType) == type;
}

std::string readString(const LineBlock& block, LineBlock::Key key, std::string_view fallback) {
  const std::size_t at = block.find(key);
  return at != LineBlock::npos ? stringValue(block[at], key) : afterFirstBlank(fallback);
}

std::string_view readValue(const LineBlock& block, LineBlock::Key key) {
  const std::size_t at = block.find(key);
  return at != LineBlock::npos ? valueView(block[at], key) : std::string_view();
}

std::int32_t readInt(const LineBlock& block, LineBlock::Key key, std::int32_t fallback) {
  const std::size_t at = block.find(key);
  return at != LineBlock::npos ? intValue(block[at], key) : fallback;
}

std::uint32_t readUnsigned(const LineBlock& block, LineBlock::Key key, std::uint32_t fallback) {
  const std::size_t at = block.find(key);
  return at != LineBlock::npos ? unsignedValue(block[at], key) : fallback;
}

std::string readIdList(const LineBlock& block, LineBlock::Key key) {
  std::size_t at = block.find(key);
  if (at == LineBlock::npos) return std::string();
  return collectIdList(block[at], key.text(), [&](std::string_view& following) {
    if (++at >= block.size()) return false;
    following = block[at];
    return true;
  });
}

namespace {

// Hands every comma-ended item of a readIdList text to `take` (a last item without its comma too).
template <class Take>
void forEachListItem(const std::string& text, Take take) {
  auto blank = text.find(' ');
  std::string_view rest(text);
  if (blank != std::string::npos) rest = rest.substr(blank + 1);
  while (!rest.empty()) {
    auto comma = rest.find(',');
    if (comma == std::string_view::npos) {
      take(rest);
      break;
    }
    take(rest.substr(0, comma));
    rest = rest.substr(comma + 1);
  }
}

}  // namespace

void splitList(const std::string& text, List<std::string>& items) {
  forEachListItem(text, [&](std::string_view item) { items.append(std::string(item)); });
}

void splitList(const std::string& text, std::vector<std::string>& items) {
  forEachListItem(text, [&](std::string_view item) { items.emplace_back(item); });
}

namespace {

template <class Lines>
void putIdListItem(Lines& out, std::string_view prefix, std::string_view item) {
  if (out.lineLength() + item.size() + 1 > 100) {
    out.endLine();
    out.put(prefix);
  }
  out.put(item).put(",");
}

}  // namespace

void writeIdList(std::string& block, const std::string& prefix, const std::string& item) {
  TextLines lines(block);
  putIdListItem(lines, prefix, item);
}

void writeIdList(OutFile& file, std::string_view prefix, std::string_view item) {
  putIdListItem(file, prefix, item);
}

IPoint readPoint(std::string_view text) {
  std::size_t start = !text.empty() && text.front() == '(' ? 1 : 0;
  auto comma = text.find(',', start);
  IPoint point;
  point.x = kovra::toInt32(
      text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
  if (comma != std::string_view::npos) {
    auto close = text.find(')', comma + 1);
    point.y = kovra::toInt32(text.substr(
        comma + 1, close == std::string_view::npos ? std::string_view::npos : close - comma - 1));
  }
  return point;
}

std::string writePoint(const IPoint& point) {
  return "(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")";
}

void writePoint(OutFile& file, const IPoint& point) {
  file.put("(").put(point.x).put(",").put(point.y).put(")");
}

std::string valueAfterKey(std::string_view line, std::string_view key) {
  auto at = line.find(key);
  if (at == std::string_view::npos) return std::string();
  std::string_view part = line.substr(at);
  auto blank = part.find(' ');
  if (blank == std::string_view::npos) return std::string();
  std::string_view value = part.substr(blank + 1);
  value = value.substr(0, value.find('\n'));
  if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  return std::string(value);
}

std::int32_t intAfterKey(std::string_view line, std::string_view key) {
  auto at = line.find(key);
  if (at == std::string_view::npos) return 0;
  std::string_view part = line.substr(at);
  auto blank = part.find(' ');
  return blank == std::string_view::npos ? 0 : kovra::toInt32(part.substr(blank + 1));
}
