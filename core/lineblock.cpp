#include "core/lineblock.h"

#include <utility>

#include "core/fields.h"

LineBlock::LineBlock(LineBlock&& other) noexcept { *this = std::move(other); }

LineBlock& LineBlock::operator=(LineBlock&& other) noexcept {
  if (this != &other) {
    iBase = std::exchange(other.iBase, nullptr);
    iOwned = std::move(other.iOwned);
    other.iOwned.clear();
    iInline = other.iInline;
    iMore = std::move(other.iMore);
    other.iMore.clear();
    iCount = std::exchange(other.iCount, 0);
  }
  return *this;
}

std::string_view LineBlock::operator[](std::size_t index) const {
  const Line& line = index < kInline ? iInline[index] : iMore[index - kInline];
  return std::string_view(text() + line.offset, line.length);
}

std::uint32_t LineBlock::labelHash(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  std::uint32_t hash = 2166136261u;
  bool any = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      break;
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    any = true;
  }
  return !any ? 0 : hash == 0 ? 1 : hash;
}

std::size_t LineBlock::find(std::string_view key, std::size_t from) const {
  // A line holds a label only when it begins with the same word as the key (the key ends there,
  // or goes on with a character that is not part of a word): the hashes rule out the rest. A key
  // that begins with no word (or with a blank) is looked for line by line.
  const std::uint32_t label = key.empty() || key.front() == ' ' || key.front() == '\t'
                                  ? 0
                                  : labelHash(key);
  for (std::size_t index = from; index < iCount; ++index) {
    const Line& line = index < kInline ? iInline[index] : iMore[index - kInline];
    if (label != 0 && line.label != label) continue;
    if (lineHasLabel(std::string_view(text() + line.offset, line.length), key)) return index;
  }
  return npos;
}

void LineBlock::add(std::string_view line, bool lasting) {
  Line entry{0, static_cast<std::uint32_t>(line.size()), labelHash(line)};
  if (lasting) {
    if (iBase == nullptr) iBase = line.data();
    entry.offset = static_cast<std::uint32_t>(line.data() - iBase);
  } else {
    entry.offset = static_cast<std::uint32_t>(iOwned.size());
    iOwned.append(line);
  }
  if (iCount < kInline)
    iInline[iCount] = entry;
  else
    iMore.push_back(entry);
  ++iCount;
}
