#pragma once
// Finding line feeds eight bytes at a time, for the readers that cut a whole file into lines
// (most lines are short, so a library search per line costs more than the search itself).

#include <bit>
#include <cstdint>
#include <cstring>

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

}  // namespace kovra
