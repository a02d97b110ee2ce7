#include "core/lineblock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/fields.h"
#include "core/linefeed.h"

LineBlock::LineBlock(LineBlock&& other) noexcept { *this = std::move(other); }

LineBlock& LineBlock::operator=(LineBlock&& other) noexcept {
  if (this != &other) {
    iBase = std::exchange(other.iBase, nullptr);
    iOwned = std::move(other.iOwned);
    other.iOwned.clear();
    std::copy_n(other.iInline.begin(), std::min(other.iCount, kInline), iInline.begin());
    iMore = std::move(other.iMore);
    other.iMore.clear();
    iCount = std::exchange(other.iCount, 0);
    iFirst = std::exchange(other.iFirst, {});
    iTabled = std::exchange(other.iTabled, true);
  }
  return *this;
}

std::string_view LineBlock::operator[](std::size_t index) const {
  const Line& line = entry(index);
  return std::string_view(text() + line.offset, line.length);
}

std::size_t LineBlock::lineEnd(std::string_view text, std::uint32_t& label) {
  // A line feed is no word character, so the word ends before it (or before a carriage return).
  const auto [start, end] = leadingWord(text);
  label = wordHash(text.data() + start, end - start);
  const char* feed = kovra::nextLineFeed(text.data() + end, text.data() + text.size());
  return static_cast<std::size_t>(feed - text.data());
}

std::size_t LineBlock::find(Key key, std::size_t from) const {
  // A line holds a label only when it begins with the same word as the key (the key ends there,
  // or goes on with a character that is not part of a word): the hashes rule out the rest.
  const std::uint32_t label = key.label();
  if (label != 0 && iTabled && from == 0) {
    // The table gives the first line of the key's hash; none there means no line holds it.
    for (std::size_t slot = slotOf(label);; slot = (slot + 1) % kSlots) {
      if (iFirst[slot] == 0) return npos;
      if (entry(iFirst[slot] - 1u).label == label) {
        from = iFirst[slot] - 1u;
        break;
      }
    }
  }
  for (std::size_t index = from; index < iCount; ++index) {
    const Line& line = entry(index);
    if (label != 0 && line.label != label) continue;
    if (lineHasLabel(std::string_view(text() + line.offset, line.length), key.text()))
      return index;
  }
  return npos;
}

void LineBlock::add(std::string_view line, bool lasting) { add(line, lasting, labelHash(line)); }

void LineBlock::add(std::string_view line, bool lasting, std::uint32_t label) {
  std::uint32_t offset;
  if (lasting) {
    if (iBase == nullptr) iBase = line.data();
    offset = static_cast<std::uint32_t>(line.data() - iBase);
  } else {
    offset = static_cast<std::uint32_t>(iOwned.size());
    iOwned.append(line);
  }
  addLine(offset, static_cast<std::uint32_t>(line.size()), label);
}

inline void LineBlock::addLine(std::uint32_t offset, std::uint32_t length, std::uint32_t label) {
  if (iCount >= kTabled) iTabled = false;
  if (iTabled && label != 0) {
    for (std::size_t slot = slotOf(label);; slot = (slot + 1) % kSlots) {
      if (iFirst[slot] == 0) {
        iFirst[slot] = static_cast<std::uint8_t>(iCount + 1);
        break;
      }
      if (entry(iFirst[slot] - 1u).label == label) break;  // not its first line
    }
  }
  const Line added{offset, length, label};
  if (iCount < kInline)
    iInline[iCount] = added;
  else
    iMore.push_back(added);
  ++iCount;
}

namespace {

#if defined(__SSE2__)
// Of 16 bytes, those that are word characters (as LineBlock's table has them) and those that are
// line feeds, one bit per byte.
struct Marks {
  std::uint32_t word;
  std::uint32_t feed;
};

inline Marks marksOf16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i digit = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  // x <= limit, unsigned, is min(x, limit) == x.
  const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
  const __m128i isScore = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
  const __m128i isWord = _mm_or_si128(_mm_or_si128(isLetter, isDigit), isScore);
  return Marks{
      static_cast<std::uint32_t>(_mm_movemask_epi8(isWord)),
      static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))))};
}

// The line at `at` cut with 32 bytes looked at at once: where its leading word ends and where its
// line feed is. False (nothing found) when fewer than 32 bytes are left, when the line begins with
// a blank or when its word is longer than 31: the byte-by-byte cut takes those.
inline bool cutWide(const char* at, const char* end, std::size_t& wordEnd, const char*& feed) {
  if (end - at < 32 || *at == ' ' || *at == '\t') return false;
  const Marks low = marksOf16(at);
  const Marks high = marksOf16(at + 16);
  const std::uint32_t word = low.word | high.word << 16;
  if (word == 0xFFFFFFFFu) return false;
  wordEnd = static_cast<std::size_t>(std::countr_one(word));
  // A line feed is no word character, so the first one lies at or after the word's end.
  const std::uint32_t feeds = low.feed | high.feed << 16;
  feed = feeds != 0 ? at + std::countr_zero(feeds) : kovra::nextLineFeed(at + 32, end);
  return true;
}
#else
inline bool cutWide(const char*, const char*, std::size_t&, const char*&) { return false; }
#endif

}  // namespace

LineBlock::Cut LineBlock::addLasting(std::string_view text) {
  Cut cut;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  if (iBase == nullptr) iBase = begin;
  for (const char* at = begin; at < end;) {
    std::uint32_t label;
    const char* feed;
    std::size_t wordEnd;
    if (cutWide(at, end, wordEnd, feed)) {
      label = wordHash(at, wordEnd);
    } else {
      const auto [start, stop] =
          leadingWord(std::string_view(at, static_cast<std::size_t>(end - at)));
      label = wordHash(at + start, stop - start);
      // A line feed is no word character, so the word ends before it (or before a carriage return).
      feed = kovra::nextLineFeed(at + stop, end);
    }
    std::size_t length = static_cast<std::size_t>(feed - at);
    if (length > 0 && at[length - 1] == '\r') --length;
    addLine(static_cast<std::uint32_t>(at - iBase), static_cast<std::uint32_t>(length), label);
    ++cut.lines;
    const bool closing = length == 1 && *at == '}';
    cut.noFeed = feed == end;
    at = cut.noFeed ? end : feed + 1;
    cut.bytes = static_cast<std::size_t>(at - begin);
    if (closing) {
      cut.closed = true;
      break;
    }
  }
  return cut;
}
