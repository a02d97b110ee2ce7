#pragma once
// Reading side of the management-set file (and of the program's other text files): lines, object
// blocks, a line found by its label, the file checksum. Lines end at a line feed; a carriage return
// before it is dropped; a line of any length is read whole. The file is read once into memory
// when it fits the window (else a window at a time), and every search and the checksum work on
// what was read. An object is used by one thread at a time and closes its file when destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/lineblock.h"
#include "core/list.h"

class InFile {
 public:
  // The most of a file held in memory at once; a larger file is read a window at a time. A set
  // of a thousand hosts saves some 370 MB: held whole, it is read once, and summed and checked on
  // helper threads while it is read; read a window at a time, it would be read again for the
  // stanza count, for the checksum and for the views' check, each time into memory the system must
  // first clear.
  static constexpr std::size_t kDefaultWindow = std::size_t(1024) << 20;
  // A file larger than its window is read this much at a time at most: a window's worth of
  // memory is held for each pass over it.
  static constexpr std::size_t kLargeFileWindow = std::size_t(256) << 20;

  // Opens the file for reading; IAccessError "Cannot open file." (the file name and the reason
  // appended as a second text) when it cannot be read.
  explicit InFile(const std::string& fileName, std::size_t window = kDefaultWindow);
  // A reader of bytes in memory that another object holds and keeps unchanged while this one lives,
  // as of a file of that name held whole: a second reader of a file held whole (heldBytes), which
  // another thread may use while the first reads on.
  InFile(const std::string& fileName, std::string_view bytes);
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  // The next line without its line end; at end of file the empty text, and fail() turns true.
  std::string readLine();
  // Nonzero once a read found nothing (end of file) or the file could not be read.
  unsigned fail() const;

  // The lines of the next object block, from the current position up to and including the line
  // that is exactly "}" (empty lines kept). IAccessError when the file ends before that line.
  std::unique_ptr<List<std::string>> readObject();
  // The same block as views (see LineBlock): no allocation per line. Valid while this object lives.
  LineBlock readBlock();

  // Reads on to the first line that begins (after leading blanks) with the key and returns it with
  // "\n" appended. IAccessError with the corruption text when no later line does.
  std::string findLine(const std::string& key);
  // The same from the start of the file, whatever the current position (which it keeps).
  std::string findLineFromStart(const std::string& key);

  // The 4-character checksum of the whole file, whatever the current position (which it keeps).
  std::string computeChecksum();

  // findLineFromStart and computeChecksum for a file held whole, from its bytes (heldBytes) alone:
  // another thread may run them while the object reads on. No line found: the empty text.
  static std::string lineFromStartOf(std::string_view bytes, std::string_view key);
  static std::string checksumOf(std::string_view bytes);

  // Where reading stands, to come back to after reading on: only a file held whole in memory can
  // go back (holdsWholeFile); rewind takes a mark of this object.
  struct Mark {
    std::size_t offset = 0;
    std::size_t lineNumber = 0;
    bool failed = false;
    bool noFeed = false;
  };
  bool holdsWholeFile() const { return iWindow->holdsAll(); }
  Mark mark() const;
  void rewind(const Mark& mark);
  // Every byte of a file held whole in memory (holdsWholeFile), valid while this object lives
  // (or until releaseRead); a mark's offset counts into them.
  std::string_view heldBytes() const;
  // Gives back the memory of the bytes read so far of a file whose every byte is in memory: they
  // are not read again, and what is built from what follows need not share the memory with them.
  // The file holds it whole no more (no earlier mark to go back to, no heldBytes), and blocks read
  // before become invalid; nothing else changes. Nothing to give back for a file read a window at a
  // time or for bytes another object holds.
  void releaseRead();

  const std::string& fileName() const { return iFileName; }
  // Lines read so far by this object (for messages naming where a problem is).
  std::size_t lineNumber() const { return iLineNumber; }

  // Bytes of the file from an offset, a window at a time, cut into lines (internal).
  class Window {
   public:
    Window(int fd, std::uint64_t offset, std::size_t window, std::size_t firstRead);
    // A window over bytes held elsewhere, all there is (see InFile's constructor from bytes).
    explicit Window(std::string_view bytes);
    // The next line without its line feed (a carriage return kept); false at the end.
    bool next(std::string_view& line);
    // The same, with the line's LineBlock::labelHash found in the same pass.
    bool next(std::string_view& line, std::uint32_t& label);
    // The lines of a block from here added to `block` (LineBlock::addLasting), for a window that
    // holds the rest; the lines taken are counted into `lines`. False when the bytes end first.
    bool cutBlock(LineBlock& block, std::size_t& lines);
    // Moves on to the first whole line that lineHasLabel(key) accepts; the lines passed over are
    // counted into `lines`. False, with everything passed over, when no line does.
    bool findLabelled(std::string_view key, std::string_view& line, std::size_t& lines);
    // Every byte of the file from the offset is in memory; all() gives them whatever was read.
    bool holdsAll() const { return iAtEnd && iStart == iOffset; }
    // Every byte from here to the file's end is in memory, where it stays until releaseRead.
    bool holdsRest() const { return iAtEnd; }
    // The bytes before the current position are given back (holdsRest, bytes of its own only).
    void releaseRead();
    std::string_view all() const { return iData; }
    // The last line taken had no line feed: nothing follows it.
    bool endedWithoutLineFeed() const { return iNoFeed; }
    // Where the next line starts, counted from the offset; and back there (holdsAll only).
    std::size_t position() const { return iPos; }
    void moveTo(std::size_t position, bool noFeed);

   private:
    // Bytes read, in one block that grows without clearing what a read is about to fill.
    class Bytes {
     public:
      const char* data() const { return iBorrowed ? iBorrowed : iBytes.get(); }
      // Where a read writes; bytes of their own only.
      char* writable() { return iBytes.get(); }
      std::size_t size() const { return iSize; }
      operator std::string_view() const { return std::string_view(data(), iSize); }
      // To `size` bytes: those held are kept, any added are unset until written.
      void resize(std::size_t size);
      void dropFront(std::size_t count);
      // The same, into a block of just the bytes kept, the larger one given back.
      void releaseFront(std::size_t count);
      bool isBorrowed() const { return iBorrowed != nullptr; }
      // Bytes another object holds: never written, resized or dropped.
      void borrow(std::string_view bytes) {
        iBorrowed = bytes.data();
        iSize = bytes.size();
      }

     private:
      const char* iBorrowed = nullptr;
      std::unique_ptr<char[]> iBytes;
      std::size_t iSize = 0;
      std::size_t iCapacity = 0;
    };

    bool refill();

    int iFd;
    std::uint64_t iOffset;  // of the first byte the window was made for
    std::uint64_t iStart;   // of iData's first byte
    std::size_t iWindow;
    std::size_t iFirstRead;
    Bytes iData;
    std::size_t iPos = 0;
    std::size_t iScanned = 0;  // bytes from iPos known to hold no line feed
    bool iAtEnd = false;
    bool iNoFeed = false;
  };

 private:
  std::string iFileName;
  int iFd = -1;
  std::size_t iWindowSize;
  std::size_t iFirstRead = 0;
  std::unique_ptr<Window> iWindow;
  bool iFailed = false;
  std::size_t iLineNumber = 0;
};
