#pragma once
// One object block of a text file as InFile::readBlock returns it: its lines, from the opening
// line up to and including the line that is exactly "}", each without its line end. The lines are
// views into what the file object read (or into the block's own copy when the file is read a
// window at a time), so a block stays valid while the InFile that read it lives, and reading one
// costs no allocation per line. Read-only; the field readers of core/fields.h take it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class LineBlock {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  LineBlock() = default;
  LineBlock(LineBlock&& other) noexcept;
  LineBlock& operator=(LineBlock&& other) noexcept;
  LineBlock(const LineBlock&) = delete;
  LineBlock& operator=(const LineBlock&) = delete;

  std::size_t size() const { return iCount; }
  bool isEmpty() const { return iCount == 0; }
  std::string_view operator[](std::size_t index) const {
    const Span& line = span(index);
    return std::string_view(text() + line.offset, line.length);
  }

  // A label looked for, with its labelHash worked out once: while compiling for a literal. Sixteen
  // bytes, so that it is handed over in registers: built in memory, it would be read back in
  // pieces other than those written, and every field read would wait for the stores.
  class Key {
   public:
    template <std::size_t N>
    consteval Key(const char (&text)[N]) : Key(std::string_view(text, N - 1), 0) {}
    // A pointer (not a literal array, which takes the constructor above as the closer match).
    template <class C>
    requires std::is_same_v<C, const char*> || std::is_same_v<C, char*> Key(C text)
        : Key(std::string_view(text), 0) {}
    // std::length_error for a text of 1 GiB or more: no label is that long.
    Key(std::string_view text) : Key(text, 0) {}
    Key(const std::string& text) : Key(std::string_view(text), 0) {}
    std::string_view text() const { return std::string_view(iData, iSize & kSizeBits); }
    // 0 for a key that begins with no word (or with a blank): it is looked for line by line.
    std::uint32_t label() const { return iLabel; }
    // Whether the key holds a blank.
    bool hasBlank() const { return (iSize & kHasBlank) != 0; }
    // Whether the key ends in a word character: a line holding it must not go on with one.
    bool endsInWord() const { return (iSize & kEndsInWord) != 0; }

   private:
    static constexpr std::uint32_t kHasBlank = std::uint32_t(1) << 31;
    static constexpr std::uint32_t kEndsInWord = std::uint32_t(1) << 30;
    static constexpr std::uint32_t kSizeBits = kEndsInWord - 1;
    static constexpr std::uint32_t sizeAndFlags(std::string_view text) {
      if (text.size() > kSizeBits) throw std::length_error("LineBlock::Key");
      return static_cast<std::uint32_t>(text.size()) |
             (text.find(' ') != std::string_view::npos ? kHasBlank : 0) |
             (!text.empty() && isWordChar(text.back()) ? kEndsInWord : 0);
    }
    constexpr Key(std::string_view text, int)
        : iData(text.data()),
          iSize(sizeAndFlags(text)),
          iLabel(text.empty() || text.front() == ' ' || text.front() == '\t' ? 0
                                                                             : labelHash(text)) {}
    const char* iData;
    std::uint32_t iSize;  // the text's length, with hasBlank and endsInWord in its top bits
    std::uint32_t iLabel;
  };
  static_assert(sizeof(Key) == 16);

  // The index of the first line at or after `from` that holds the label (lineHasLabel), or npos.
  std::size_t find(Key key, std::size_t from = 0) const;

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    Iterator(const LineBlock& block, std::size_t index) : iBlock(&block), iIndex(index) {}
    std::string_view operator*() const { return (*iBlock)[iIndex]; }
    Iterator& operator++() {
      ++iIndex;
      return *this;
    }
    bool operator==(const Iterator& other) const { return iIndex == other.iIndex; }

   private:
    const LineBlock* iBlock;
    std::size_t iIndex;
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, iCount); }

  // Building (InFile): lines are added in order. A lasting line lies in memory that outlives the
  // block, after the block's earlier lines (it is viewed); any other line is copied. One block
  // takes lines of one kind only.
  void add(std::string_view line, bool lasting);
  // The same with the line's labelHash already known (from lineEnd).
  void add(std::string_view line, bool lasting, std::uint32_t label);

  // The lines at the start of `text` up to and including the first that is exactly "}" (a
  // carriage return before a line feed dropped), added as lasting lines: the whole file held in
  // memory is cut here in one pass. What was taken: bytes, lines, whether that "}" line came, and
  // whether the last line taken ended at the text's end without a line feed.
  struct Cut {
    std::size_t bytes = 0;
    std::size_t lines = 0;
    bool closed = false;
    bool noFeed = false;
  };
  Cut addLasting(std::string_view text);

  // Where the line that begins the text ends (its line feed, or the text's end when it has none),
  // found in the same pass that takes the labelHash of that line.
  static std::size_t lineEnd(std::string_view text, std::uint32_t& label);
  // A hash of the word (letters, digits, "_") a text begins with after its blanks; 0 when it
  // begins with no word.
  static constexpr std::uint32_t labelHash(std::string_view text) {
    const auto [start, end] = leadingWord(text);
    return wordHash(text.data() + start, end - start);
  }

 private:
  static constexpr std::array<bool, 256> kWordChars = [] {
    std::array<bool, 256> word{};
    for (int c = 0; c < 256; ++c)
      word[c] =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return word;
  }();
  static constexpr bool isWordChar(char c) { return kWordChars[static_cast<unsigned char>(c)]; }
  // Where the word that begins the text after its blanks starts and ends.
  static constexpr std::pair<std::size_t, std::size_t> leadingWord(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const std::size_t start = at;
    while (at < text.size() && isWordChar(text[at])) ++at;
    return {start, at};
  }
  // Its length and three of its characters: labels that share a hash are merely compared in full.
  static constexpr std::uint32_t wordHash(const char* word, std::size_t length) {
    if (length == 0) return 0;
    return static_cast<std::uint32_t>(length) << 24 |
           std::uint32_t(static_cast<unsigned char>(word[0])) << 16 |
           std::uint32_t(static_cast<unsigned char>(word[length / 2])) << 8 |
           static_cast<unsigned char>(word[length - 1]);
  }

  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
  };
  // Blocks of up to kInline lines (nearly all) keep them inside the block, with a byte of each
  // line's labelHash for find to compare sixteen at once; a longer block moves them all into the
  // vectors, with the whole hashes.
  static constexpr std::size_t kInline = 48;
  static_assert(kInline % 16 == 0 && kInline <= 64);
  static constexpr std::uint8_t tagOf(std::uint32_t label) {
    return static_cast<std::uint8_t>((label * 2654435761u) >> 24);
  }

  void addLine(std::uint32_t offset, std::uint32_t length, std::uint32_t label);
  // Adds the lasting line from `at` to `feed` (a carriage return before it dropped) and moves `at`
  // past it; true when it is the closing "}". `count` stands for iCount until the caller stores it.
  bool takeLine(std::size_t& count, const char*& at, const char* feed, const char* end,
                std::uint32_t label);
  void spill();
  bool spilled() const { return !iMoreSpans.empty(); }

  const Span& span(std::size_t index) const {
    return spilled() ? iMoreSpans[index] : iSpans[index];
  }

  const char* text() const { return iBase != nullptr ? iBase : iOwned.data(); }

  const char* iBase = nullptr;  // where the viewed lines' offsets count from
  std::string iOwned;           // the copied lines, one after another
  // The first iCount are set; the rest stay unfilled (a block is made for every object read).
  std::array<Span, kInline> iSpans;
  // tagOf each line's labelHash: a line whose tag differs from a key's lacks it. Set to 0 at
  // first, as find compares them all.
  std::array<std::uint8_t, kInline> iTags{};
  std::vector<Span> iMoreSpans;
  std::vector<std::uint32_t> iMoreLabels;  // labelHash of each line, once spilled
  std::size_t iCount = 0;
};
