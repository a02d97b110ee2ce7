#pragma once
// Finding line feeds many bytes at a time (sixteen where the processor compares that many at once,
// else eight), for the readers that cut a whole file into lines: most lines are short, so a
// library search per line costs more than the search itself.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kovra {

// 0x80 in exactly the bytes of the word that are line feeds (no carry crosses from one byte into
// the next, so every byte is told right).
inline std::uint64_t lineFeedBytes(std::uint64_t word) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  word ^= 0x0A0A0A0A0A0A0A0Aull;  // a line feed becomes a zero byte
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The number of bytes before the first marked one, in memory order; `marks` is not zero.
inline int bytesBefore(std::uint64_t marks) {
  return (std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                     : std::countl_zero(marks)) /
         8;
}

// The first line feed in [from, end), or end when there is none.
inline const char* nextLineFeed(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  while (end - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (const int feeds = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)); feeds != 0)
      return from + std::countr_zero(static_cast<unsigned>(feeds));
    from += 16;
  }
#endif
  while (end - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    if (const std::uint64_t feeds = lineFeedBytes(word); feeds != 0)
      return from + bytesBefore(feeds);
    from += 8;
  }
  while (from < end && *from != '\n') ++from;
  return from;
}

#if defined(__SSE2__)
// The line feeds among the 64 bytes at `at`, one bit per byte in memory order (bit 0 the first).
inline std::uint64_t lineFeedMask64(const char* at) {
  const __m128i feed = _mm_set1_epi8('\n');
  std::uint64_t mask = 0;
  for (int part = 3; part >= 0; --part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    mask = mask << 16 |
           static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
  }
  return mask;
}
#endif

}  // namespace kovra
