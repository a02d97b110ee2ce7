#pragma once
// AttributeDigest: a 128-bit digest of a sequence of words and texts, in two lanes of 64 bits
// that mix each word differently. Each step is a permutation of a lane's state for the word
// taken, so two sequences give one digest only by a collision of both lanes. Made to tell sets of
// attributes apart without comparing them attribute by attribute; not meant to resist anyone
// who chooses the values to collide.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kovra {

class AttributeDigest {
 public:
  void add(std::uint64_t word) {
    iA = (iA ^ word) * 0x9e3779b97f4a7c15ull;
    iA ^= iA >> 29;
    iB = (iB + word) * 0xc2b2ae3d27d4eb4full;
    iB ^= iB >> 31;
  }
  // The text's length, then its bytes eight at a time (the last word filled with zeros).
  void add(std::string_view text) {
    add(static_cast<std::uint64_t>(text.size()));
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + at, 8);
      add(word);
    }
    if (at < text.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + at, text.size() - at);
      add(word);
    }
  }
  std::uint64_t first() const { return iA; }
  std::uint64_t second() const { return iB; }

 private:
  std::uint64_t iA = 0x243f6a8885a308d3ull;
  std::uint64_t iB = 0x13198a2e03707344ull;
};

}  // namespace kovra
