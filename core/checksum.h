#pragma once
// What makes a management-set file self-checking: the save counter that numbers every object
// written (its Ref_Id), the stanza count line after the last block, the checksum kept in the
// file's first block, and the atomic save that writes that checksum and puts the file in place.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class InFile;
class OutFile;

// The program-wide save counter: 1 at start and after reset; next() hands out the value and
// counts on. Saves run one at a time; the counter is atomic only so that any thread may read it.
class StanzaCounter {
 public:
  static void reset();
  static std::int32_t next();
  static std::int32_t count();

 private:
  static std::atomic<std::int32_t> iCount;
};

// The first block of every management-set file as written: an empty line, "{", the 18 blanks
// that the checksum line replaces, "}", an empty line. VersionInfo::saveYourself writes it.
inline constexpr std::string_view kChecksumBlock = "\n{\n                  \n}\n\n";

// The checksum of a file's lines: every counted line is cut into pieces of 4 characters (the
// last filled up with blanks) and each piece is combined into the 4-character accumulator by
// exclusive or, starting from the file format's start constant.
class FileChecksum {
 public:
  void addLine(std::string_view line);
  // A line as the file holds it, without its line end: summed unless the reader leaves it out
  // (blank, or a checksum line).
  void addFileLine(std::string_view line);
  // Folds in the exclusive or of a counted line's pieces summed elsewhere (in the machine's byte
  // order, as the pieces lie in memory).
  void addPieces(std::uint32_t pieces) {
    std::uint32_t sum;
    std::memcpy(&sum, iAccumulator.data(), 4);
    sum ^= pieces;
    std::memcpy(iAccumulator.data(), &sum, 4);
  }
  // Every line of a file's bytes as a reader sees it: each ends at a line feed or at the end, a
  // carriage return before the line feed is dropped; blank lines and checksum lines are left out.
  void addLines(std::string_view bytes);
  // The exclusive or of the pieces summed so far: the sum without its start constant.
  std::uint32_t pieces() const {
    std::uint32_t sum, start;
    std::memcpy(&sum, iAccumulator.data(), 4);
    std::memcpy(&start, kStart.data(), 4);
    return sum ^ start;
  }
  const std::string& value() const { return iAccumulator; }  // 4 characters
  std::string digits() const;                                // 8 upper-case hex digits

 private:
  std::string iAccumulator = std::string(kStart);
  static constexpr std::string_view kStart = "KoVr";
};

// The checksum line itself, which the checksum leaves out: "checksum: " at the start of the line.
bool isChecksumLine(std::string_view line);

// Opening checks, before any block is read. readStanzaCount: the number of the first
// "STANZA_COUNT:" line. verifyChecksum: compares the stored checksum with the file's contents
// (writing both to standard output) and raises IAccessError text 14168 when they differ. Both
// raise the corruption IAccessError of InFile::findLine when their line is missing, and "Cannot
// open file." when the file cannot be read. Given an open file they use what it has read and
// leave its position as it was, so that an open reads the file once.
std::int32_t readStanzaCount(const std::string& fileName);
void verifyChecksum(const std::string& fileName);
std::int32_t readStanzaCount(InFile& file);
void verifyChecksum(InFile& file);

// The checksum of a file held whole (InFile::holdsWholeFile) in two halves: the sum of its bytes
// (InFile::heldBytes, which must outlive the object), cut at line feeds into parts that helper
// threads take in turn while the reading thread does other work; then what verifyChecksum gives,
// raises and writes, given on the reading thread. Used by the thread that made it, which finish()
// lets take the parts no helper has begun; the helpers are joined before the object is gone. (The
// stanza count line of such a file is found from its bytes at once: readStanzaCount.)
class OpeningScans {
 public:
  OpeningScans(std::string_view bytes, unsigned helpers);
  ~OpeningScans();
  OpeningScans(const OpeningScans&) = delete;
  OpeningScans& operator=(const OpeningScans&) = delete;

  // Sums every part not yet begun, waits for those under way and joins the helpers; raises what
  // a scan raised. The checksum is there once it returns.
  void finish();
  const std::string& checksum() const { return iChecksum; }  // InFile::computeChecksum's value

 private:
  struct Part {
    std::string_view bytes;      // whole lines
    std::size_t summedFrom = 0;  // the checksum leaves out the file's first byte
    std::uint32_t pieces = 0;
  };
  void scanParts();
  void joinHelpers();

  std::vector<Part> iParts;
  std::mutex iMutex;
  std::condition_variable iScanned;
  std::size_t iNext = 0;      // the first part no thread has taken
  std::size_t iFinished = 0;  // parts scanned
  std::exception_ptr iFailure;
  std::vector<std::thread> iHelpers;
  std::string iChecksum;
};
void verifyChecksum(InFile& file, const OpeningScans& scans);

// Saves a file so that a failure never damages the previous one. The caller writes the whole
// content (beginning with VersionInfo::saveYourself) through out(), a buffered file that keeps
// the checksum as it writes, or through an OutFile of its own on tempName() that it closes before
// committing (the checksum is then read back from the file). commit() writes the checksum in place
// into the temporary file, makes the file durable and renames it over the target. Destroying a
// save that was not committed removes the temporary file; the target is then as it was. A plain
// save (reports) has no checksum: commit() only makes the file durable and renames it. One
// thread uses an object.
class AtomicSave {
 public:
  enum class Content { checksummed, plain };
  // Reserves a temporary file beside the target; IAccessError "Cannot open file." when the
  // target's folder cannot take one.
  explicit AtomicSave(const std::string& target, Content content = Content::checksummed);
  ~AtomicSave();
  AtomicSave(const AtomicSave&) = delete;
  AtomicSave& operator=(const AtomicSave&) = delete;

  const std::string& target() const { return iTarget; }
  const std::string& tempName() const { return iTempName; }
  // The buffered writer of the temporary file, made on first use and owned by the save.
  OutFile& out();

  // IAccessError when the checksum cannot be written or the file cannot be put in place; the
  // target is then unchanged.
  void commit();

 private:
  std::string iTarget;  // the file the save replaces (a symbolic link's destination)
  std::string iTempName;
  std::unique_ptr<OutFile> iOut;
  Content iContent;
  bool iCommitted = false;
};
