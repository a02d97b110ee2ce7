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
    iMoreSpans = std::move(other.iMoreSpans);
    other.iMoreSpans.clear();
    iMoreLabels = std::move(other.iMoreLabels);
    other.iMoreLabels.clear();
    if (!spilled()) {
      std::copy_n(other.iSpans.begin(), other.iCount, iSpans.begin());
      iTags = other.iTags;
    }
    iCount = std::exchange(other.iCount, 0);
  }
  return *this;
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
  // or goes on with a character that is not part of a word): the hashes rule out the rest. Blocks
  // are short, so comparing a byte of the hashes of all lines, sixteen at a time, costs less than
  // keeping a table of them for every block read.
  const std::uint32_t label = key.label();
  const auto holds = [&](std::size_t index) {
    return lineHasLabel((*this)[index], key.text(), key.endsInWord());
  };
  if (label == 0) {
    for (std::size_t index = from; index < iCount; ++index)
      if (holds(index)) return index;
    return npos;
  }
  if (spilled()) {
    for (std::size_t index = from; index < iCount; ++index)
      if (iMoreLabels[index] == label && holds(index)) return index;
    return npos;
  }
  if (from >= iCount) return npos;
  const std::uint8_t tag = tagOf(label);
  std::uint64_t same = 0;
#if defined(__SSE2__)
  // All kInline tags at once (those never filled are 0): the same work for every block, so that
  // no branch waits on where the line is.
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(tag));
  for (std::size_t index = 0; index < kInline; index += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&iTags[index]));
    same |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanted))))
            << index;
  }
#else
  for (std::size_t index = 0; index < iCount; ++index)
    same |= static_cast<std::uint64_t>(iTags[index] == tag) << index;
#endif
  // Only the block's own lines (a block moved into keeps the tags it held before).
  same &= ~(~std::uint64_t(0) << iCount) & ~std::uint64_t(0) << from;
  const char* const lines = text();
  for (; same != 0; same &= same - 1) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(same));
    if (lineHasLabel(std::string_view(lines + iSpans[at].offset, iSpans[at].length), key.text(),
                     key.endsInWord()))
      return at;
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

void LineBlock::spill() {
  iMoreSpans.reserve(2 * kInline);
  iMoreLabels.reserve(2 * kInline);
  iMoreSpans.assign(iSpans.begin(), iSpans.end());
  for (std::size_t index = 0; index < kInline; ++index)
    iMoreLabels.push_back(labelHash((*this)[index]));
}

inline bool LineBlock::takeLine(std::size_t& count, const char*& at, const char* feed,
                                const char* end, std::uint32_t label) {
  std::size_t length = static_cast<std::size_t>(feed - at);
  if (length > 0 && at[length - 1] == '\r') --length;
  if (count < kInline) {
    iSpans[count] =
        Span{static_cast<std::uint32_t>(at - iBase), static_cast<std::uint32_t>(length)};
    iTags[count] = tagOf(label);
    ++count;
  } else {
    iCount = count;
    addLine(static_cast<std::uint32_t>(at - iBase), static_cast<std::uint32_t>(length), label);
    count = iCount;
  }
  const bool closing = length == 1 && *at == '}';
  at = feed == end ? end : feed + 1;
  return closing;
}

inline void LineBlock::addLine(std::uint32_t offset, std::uint32_t length, std::uint32_t label) {
  if (iCount < kInline) {
    iSpans[iCount] = Span{offset, length};
    iTags[iCount] = tagOf(label);
  } else {
    if (iCount == kInline) spill();
    iMoreSpans.push_back(Span{offset, length});
    iMoreLabels.push_back(label);
  }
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

// The marks of 64 bytes, one bit per byte in memory order: a block's lines are cut from these
// (a line is some fifteen bytes on average).
struct Marks64 {
  std::uint64_t word = 0;
  std::uint64_t feed = 0;
};

inline Marks64 marksOf64(const char* at) {
  Marks64 marks;
  for (int part = 3; part >= 0; --part) {
    const Marks sixteen = marksOf16(at + 16 * part);
    marks.word = marks.word << 16 | sixteen.word;
    marks.feed = marks.feed << 16 | sixteen.feed;
  }
  return marks;
}

#endif

}  // namespace

LineBlock::Cut LineBlock::addLasting(std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  if (iBase == nullptr) iBase = begin;
  const char* at = begin;
  const char* feed = end;
  std::uint32_t label = 0;
  // Held in locals while lines are added: a tag stored through its byte could be iCount itself,
  // as far as the compiler knows, and would have it read back after every line.
  std::size_t count = iCount;
  std::size_t lines = 0;
  bool closed = false;
  // One line looked at byte by byte: one longer than 64 bytes, or one of the last few bytes.
  const auto cutOneLine = [&] {
    feed = at + lineEnd(std::string_view(at, static_cast<std::size_t>(end - at)), label);
    ++lines;
    closed = takeLine(count, at, feed, end, label);
  };
#if defined(__SSE2__)
  // 64 bytes at a time: each line feed among them ends a line, and the word marks give where the
  // line's leading word ends. The next 64 bytes start at the line left unfinished.
  for (const char* chunk = at; !closed && end - chunk >= 64; chunk = at) {
    const Marks64 marks = marksOf64(chunk);
    if (marks.feed == 0) {
      cutOneLine();
      continue;
    }
    for (std::uint64_t feeds = marks.feed; feeds != 0; feeds &= feeds - 1) {
      feed = chunk + std::countr_zero(feeds);
      if (*at == ' ' || *at == '\t') {
        label = labelHash(std::string_view(at, static_cast<std::size_t>(feed - at)));
      } else {
        const auto from = static_cast<unsigned>(at - chunk);
        label = wordHash(at, static_cast<std::size_t>(std::countr_one(marks.word >> from)));
      }
      ++lines;
      closed = takeLine(count, at, feed, end, label);
      if (closed) break;
    }
  }
#endif
  while (!closed && at < end) cutOneLine();
  iCount = count;
  Cut cut;
  cut.bytes = static_cast<std::size_t>(at - begin);
  cut.lines = lines;
  cut.closed = closed;
  cut.noFeed = lines > 0 && feed == end;
  return cut;
}
