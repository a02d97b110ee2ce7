#pragma once
// The checksum's sum of one line, eight characters at a time, for lines that lie in a buffer
// with at least eight readable bytes from the start of the line's last (partial) word.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kovra {

// The exclusive or of a line's words of eight characters, the last filled up with blanks to the
// end of its last 4-character piece (and zero past it): the halves of the result are the pieces
// the file checksum sums. The last word is read whole, up to 7 bytes past the line's end (the
// caller makes sure they are readable), and what lies past the end is replaced by blanks up to the
// end of its piece. Little-endian machines only.
inline std::uint64_t widePiecesReadingPast(const char* line, std::size_t size) {
  std::uint64_t wide = 0;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, line + at, 8);
    wide ^= word;
  }
  const std::size_t left = size - at;
  if (left > 0) {
    std::uint64_t word;
    std::memcpy(&word, line + at, 8);
    const std::uint64_t kept = ~std::uint64_t(0) >> (64 - 8 * left);
    const std::uint64_t pieces = left <= 4 ? 0xffffffffu : ~std::uint64_t(0);
    wide ^= (word & kept) | (0x2020202020202020u & pieces & ~kept);
  }
  return wide;
}

// The same folded: the two halves of the wide sum are the two pieces of each word.
inline std::uint32_t piecesReadingPast(const char* line, std::size_t size) {
  const std::uint64_t wide = widePiecesReadingPast(line, size);
  return static_cast<std::uint32_t>(wide) ^ static_cast<std::uint32_t>(wide >> 32);
}

}  // namespace kovra
