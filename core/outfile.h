#pragma once
// Writing side of the management-set file and of the text reports. Each line feed in a text handed
// to endLine or put (and each line ended by endLine) is written as carriage return and line feed.
// A line is made of pieces (put) and ended by endLine(); the writers of the file's blocks put their
// fields straight into the file's buffer this way. A write-through file (the default) writes what
// each endLine call ended at once; a buffered one gathers it and writes in large blocks,
// reporting a write failure from the endLine that fills a block or from flush(). The checksum of
// the lines written is kept as they end (FileChecksum rules: blank lines and checksum lines left
// out). An object is used by one thread at a time and closes its file when destroyed. Management
// sets are saved through AtomicSave (core/checksum.h), never in place.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/checksum.h"

// What every line writer offers on top of its own put(text), endLine() and lineLength(): whole
// numbers in decimal exactly as std::to_string writes them (no stream, no locale), and a whole
// field line. A character is not a number here: put('x') does not compile.
template <class Lines>
class LineWriting {
 public:
  template <class T>
    requires std::integral<T> && (!std::is_same_v<T, char>) && (!std::is_same_v<T, char8_t>) &&
             (!std::is_same_v<T, char16_t>) && (!std::is_same_v<T, char32_t>) &&
             (!std::is_same_v<T, wchar_t>)
  Lines& put(T number) {
    if constexpr (std::is_same_v<T, bool>) {
      return put(number ? 1 : 0);
    } else {
      char digits[24];
      const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
      return self().putPlain(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
  }
  // "<label><value>" and the line's end: the usual field line of a block. The label holds no line
  // feed (it is not looked at for one).
  template <class T>
  void line(std::string_view label, const T& value) {
    self().putPlain(label);
    self().put(value);
    self().endLine();
  }

 private:
  Lines& self() { return static_cast<Lines&>(*this); }
};

// Lines gathered in a string, each ended by a line feed: a block's text before it reaches a file.
class TextLines : public LineWriting<TextLines> {
 public:
  explicit TextLines(std::string& text) : iText(text) {}
  using LineWriting<TextLines>::put;
  TextLines& put(std::string_view text) {
    iText.append(text);
    return *this;
  }
  void endLine() { iText += '\n'; }
  void endLine(std::string_view text) {
    put(text);
    endLine();
  }
  std::size_t lineLength() const {
    const std::size_t feed = iText.rfind('\n');
    return feed == std::string::npos ? iText.size() : iText.size() - feed - 1;
  }

 private:
  friend class LineWriting<TextLines>;
  TextLines& putPlain(std::string_view text) { return put(text); }
  std::string& iText;
};

class OutFile : public LineWriting<OutFile> {
 public:
  enum class Mode {
    replace,  // created when absent, emptied when present: the new content is the whole file
    update,   // created when absent, kept when present: writes overwrite from the start
  };
  enum class Buffering { writeThrough, blocks };

  // IAccessError "Cannot open file." (the file name and the reason appended) when the file cannot
  // be opened for writing.
  explicit OutFile(const std::string& fileName, Mode mode = Mode::replace,
                   Buffering buffering = Buffering::writeThrough);
  // Writes what a buffered file still holds; a failure then is lost, so savers call flush() first.
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Adds text to the line being written; a line feed in it ends that line there.
  using LineWriting<OutFile>::put;
  OutFile& put(std::string_view text) { return putText<true>(text); }
  // Ends the line being written (an empty line when nothing was put). A write-through file writes
  // it now. IAccessError "Failure in writing file." when not all of it reached the file.
  void endLine();
  // Writes the text and a line end: put(text), then endLine().
  void endLine(std::string_view text) {
    put(text);
    endLine();
  }
  // The characters put on the line being written so far.
  std::size_t lineLength() const { return iSize - iLineStart; }
  // Writes whatever a buffered file holds; IAccessError "Failure in writing file." as endLine.
  void flush();

  // Writes "checksum: " and the 8 digits over bytes 5 to 22 of the file, leaving every other byte
  // and the length as they are (a buffered file is flushed first). IAccessError "Failure in
  // writing file." when that fails.
  void writeChecksum(const std::string& digits);
  // Flushes and makes the file's content durable; IAccessError "Failure in writing file.".
  void sync();

  // The checksum of every line ended so far.
  const FileChecksum& checksum() {
    iChecksum.addPieces(static_cast<std::uint32_t>(iWidePieces) ^
                        static_cast<std::uint32_t>(iWidePieces >> 32));
    iWidePieces = 0;
    return iChecksum;
  }
  const std::string& fileName() const { return iFileName; }

 private:
  friend class LineWriting<OutFile>;
  // Most pieces are 4 to 16 characters: two words that may overlap hold the whole piece. They
  // are looked at for a line feed and copied as they are, which is cheaper than a call.
  template <class Word>
  struct Ends {
    explicit Ends(std::string_view text) {
      std::memcpy(&first, text.data(), sizeof(Word));
      std::memcpy(&last, text.data() + text.size() - sizeof(Word), sizeof(Word));
    }
    bool hasLineFeed() const { return hasFeed(first) || hasFeed(last); }
    void copyTo(char* to, std::size_t size) const {
      std::memcpy(to, &first, sizeof(Word));
      std::memcpy(to + size - sizeof(Word), &last, sizeof(Word));
    }
    static bool hasFeed(Word word) {
      constexpr Word kOnes = static_cast<Word>(~Word(0)) / 0xff;
      const Word x = word ^ (kOnes * '\n');
      return ((x - kOnes) & ~x & (kOnes * 0x80)) != 0;  // a byte of x is zero
    }
    Word first, last;
  };
  // The text; with kChecked a line feed in it ends the line there, without it there is none.
  template <bool kChecked>
  OutFile& putText(std::string_view text) {
    const std::size_t size = text.size();
    if (size >= 8 && size <= 16) return putByEnds<kChecked>(text, Ends<std::uint64_t>(text));
    if (size >= 4 && size < 8) return putByEnds<kChecked>(text, Ends<std::uint32_t>(text));
    if (kChecked && size != 0 && std::memchr(text.data(), '\n', size) != nullptr)
      return putLines(text);
    if (size > iCapacity - iSize) makeRoom(size);
    if (size != 0) std::memcpy(iBuffer.get() + iSize, text.data(), size);
    iSize += size;
    return *this;
  }
  template <bool kChecked, class Word>
  OutFile& putByEnds(std::string_view text, const Ends<Word>& ends) {
    if (kChecked && ends.hasLineFeed()) return putLines(text);
    if (text.size() > iCapacity - iSize) makeRoom(text.size());
    ends.copyTo(iBuffer.get() + iSize, text.size());
    iSize += text.size();
    return *this;
  }
  OutFile& putPlain(std::string_view text) { return putText<false>(text); }
  OutFile& putLines(std::string_view text);
  void finishLine();
  void makeRoom(std::size_t more);
  void writeAll(const char* data, std::size_t size);

  std::string iFileName;
  int iFd = -1;
  bool iBuffered = false;
  // Converted text not yet written: bytes [iWritten, iSize) are still to go; the line being
  // written starts at iLineStart (it stays in the buffer whole, for its checksum).
  std::unique_ptr<char[]> iBuffer;
  std::size_t iCapacity = 0;
  std::size_t iSize = 0;
  std::size_t iLineStart = 0;
  std::size_t iWritten = 0;
  // The lines' pieces summed eight characters at a time, not yet folded into iChecksum.
  std::uint64_t iWidePieces = 0;
  FileChecksum iChecksum;
};
