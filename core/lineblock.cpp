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

std::size_t LineBlock::find(std::string_view key, std::size_t from) const {
  for (std::size_t index = from; index < iCount; ++index)
    if (lineHasLabel((*this)[index], key)) return index;
  return npos;
}

void LineBlock::add(std::string_view line, bool lasting) {
  Line entry{0, static_cast<std::uint32_t>(line.size())};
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
