#include "core/checksum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/linefeed.h"
#include "core/linesum.h"
#include "core/outfile.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace fs = std::filesystem;

std::atomic<std::int32_t> StanzaCounter::iCount{1};

void StanzaCounter::reset() { iCount = 1; }
std::int32_t StanzaCounter::next() { return iCount.fetch_add(1); }
std::int32_t StanzaCounter::count() { return iCount.load(); }

namespace {

// The exclusive or of a line's whole runs of eight characters (two pieces each); `at` is set past
// them.
std::uint64_t wholeEights(const char* line, std::size_t size, std::size_t& at) {
  std::uint64_t wide = 0;
  for (at = 0; at + 8 <= size; at += 8) {
    std::uint64_t pieces;
    std::memcpy(&pieces, line + at, 8);
    wide ^= pieces;
  }
  return wide;
}

// The exclusive or of a line's 4-character pieces, the last filled up with blanks. Eight
// characters are taken at once: the two halves of the wide sum are the two pieces they hold.
std::uint32_t piecesOf(const char* line, std::size_t size) {
  std::size_t at;
  const std::uint64_t wide = wholeEights(line, size, at);
  std::uint32_t sum = static_cast<std::uint32_t>(wide) ^ static_cast<std::uint32_t>(wide >> 32);
  if (at + 4 <= size) {
    std::uint32_t piece;
    std::memcpy(&piece, line + at, 4);
    sum ^= piece;
    at += 4;
  }
  if (at < size) {
    // The last piece is put together in a register: bytes copied into a word in memory and read
    // back as a whole wait for every byte's store to land, which costs more than the summing.
    const std::size_t left = size - at;
    std::uint32_t piece = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint32_t byte = i < left ? static_cast<unsigned char>(line[at + i]) : ' ';
      piece |= byte << (std::endian::native == std::endian::little ? 8 * i : 24 - 8 * i);
    }
    sum ^= piece;
  }
  return sum;
}

// Lines of blanks only and the checksum line itself are not summed.
bool isSummed(std::string_view line) {
  if (line.empty()) return false;
  if (line.front() != ' ' && line.front() != 'c') return true;  // most lines
  return line.find_first_not_of(' ') != std::string_view::npos && !isChecksumLine(line);
}

}  // namespace

void FileChecksum::addLine(std::string_view line) {
  // The byte order does not matter to exclusive or.
  std::uint32_t sum;
  std::memcpy(&sum, iAccumulator.data(), 4);
  sum ^= piecesOf(line.data(), line.size());
  std::memcpy(iAccumulator.data(), &sum, 4);
}

namespace {

#if defined(__SSE2__)
// The sum of the lines of a whole buffer (a processor with SSE2 is little-endian): the line feeds
// are found 64 bytes at a time, and the last piece of a line is read as a whole word, masked and
// filled with blanks, wherever eight bytes can be read without passing the buffer's end.
std::uint32_t sumOfLines(std::string_view bytes, std::uint32_t sum) {
  static_assert(std::endian::native == std::endian::little);
  const char* const end = bytes.data() + bytes.size();
  const auto addLine = [&](const char* line, const char* feed) {
    if (feed > line && feed[-1] == '\r') --feed;
    const std::size_t size = static_cast<std::size_t>(feed - line);
    if (size == 0) return;
    if ((*line == ' ' || *line == 'c') && !isSummed(std::string_view(line, size))) return;
    const std::size_t whole = size & ~std::size_t(7);
    sum ^= whole == size || end - (line + whole) >= 8 ? kovra::piecesReadingPast(line, size)
                                                      : piecesOf(line, size);
  };
  const char* line = bytes.data();
  for (const char* chunk = bytes.data(); end - chunk >= 64; chunk += 64) {
    for (std::uint64_t feeds = kovra::lineFeedMask64(chunk); feeds != 0; feeds &= feeds - 1) {
      const char* feed = chunk + std::countr_zero(feeds);
      addLine(line, feed);
      line = feed + 1;
    }
  }
  while (line < end) {
    const char* feed = kovra::nextLineFeed(line, end);
    addLine(line, feed);
    line = feed == end ? end : feed + 1;
  }
  return sum;
}
#endif

}  // namespace

void FileChecksum::addFileLine(std::string_view line) {
  if (isSummed(line)) addLine(line);
}

void FileChecksum::addLines(std::string_view bytes) {
  std::uint32_t sum;
  std::memcpy(&sum, iAccumulator.data(), 4);
#if defined(__SSE2__)
  sum = sumOfLines(bytes, sum);
#else
  const char* end = bytes.data() + bytes.size();
  for (const char* at = bytes.data(); at < end;) {
    const char* feed = kovra::nextLineFeed(at, end);
    std::string_view line(at, static_cast<std::size_t>(feed - at));
    at = feed == end ? end : feed + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (isSummed(line)) sum ^= piecesOf(line.data(), line.size());
  }
#endif
  std::memcpy(iAccumulator.data(), &sum, 4);
}

std::string FileChecksum::digits() const { return kovra::toHex(iAccumulator); }

bool isChecksumLine(std::string_view line) {
  std::size_t start = line.find_first_not_of(' ');
  return start != std::string_view::npos && line.substr(start).starts_with("checksum: ");
}

std::int32_t readStanzaCount(const std::string& fileName) {
  InFile file(fileName);
  return readStanzaCount(file);
}

std::int32_t readStanzaCount(InFile& file) {
  return intAfterKey(file.findLineFromStart("STANZA_COUNT:"), "STANZA_COUNT:");
}

void verifyChecksum(const std::string& fileName) {
  InFile file(fileName);
  verifyChecksum(file);
}

namespace {

// The stored checksum is looked for, and written, before the file is summed: a file without one
// is refused having written nothing.
template <class Sum>
void compareChecksums(InFile& file, Sum computedSum) {
  std::string stored = valueAfterKey(file.findLineFromStart("checksum:"), "checksum:");
  ITrace::write("The write checksum is: " + stored);
  std::string computed = kovra::toHex(computedSum());
  ITrace::write("The new checksum is: " + computed);
  if (stored != computed) throw IAccessError(kovra::resourceText(kovra::kTextChecksumMismatch));
}

}  // namespace

void verifyChecksum(InFile& file) {
  compareChecksums(file, [&file] { return file.computeChecksum(); });
}

namespace {

// A part is worth a helper's taking from this size on; a file is cut into at most kMostParts, so
// that a helper that gets no processor for a while holds up little.
constexpr std::size_t kPartSize = std::size_t(256) << 10;
constexpr std::size_t kMostParts = 16;

}  // namespace

OpeningScans::OpeningScans(std::string_view bytes, unsigned helpers) {
  const std::size_t parts = std::clamp<std::size_t>(bytes.size() / kPartSize, 1, kMostParts);
  // Each part but the last ends just after a line feed: every line lies in one part, a line's
  // pieces depend on nothing before it, and exclusive or takes them in any order.
  const char* const end = bytes.data() + bytes.size();
  const char* from = bytes.data();
  for (std::size_t cut = 1; cut <= parts; ++cut) {
    const char* next = end;
    if (cut < parts) {
      const char* const feed =
          kovra::nextLineFeed(std::max(from + 1, bytes.data() + bytes.size() * cut / parts), end);
      next = feed == end ? end : feed + 1;
    }
    if (next == from) break;
    Part& part = iParts.emplace_back();
    part.bytes = std::string_view(from, static_cast<std::size_t>(next - from));
    part.summedFrom = from == bytes.data() ? 1 : 0;
    from = next;
    if (from == end) break;
  }
  if (iParts.size() < 2) return;  // nothing to share
  helpers = static_cast<unsigned>(std::min<std::size_t>(helpers, iParts.size() - 1));
  iHelpers.reserve(helpers);  // only starting a thread can fail below
  try {
    while (iHelpers.size() < helpers) iHelpers.emplace_back([this] { scanParts(); });
  } catch (const std::system_error&) {
    // No more threads to be had: those started and the reading thread share the parts.
  }
}

OpeningScans::~OpeningScans() {
  {
    const std::lock_guard<std::mutex> lock(iMutex);
    iNext = iParts.size();  // what no helper has begun is left
  }
  joinHelpers();
}

void OpeningScans::joinHelpers() {
  for (std::thread& helper : iHelpers) helper.join();
  iHelpers.clear();
}

void OpeningScans::scanParts() {
  for (;;) {
    std::size_t taken;
    {
      const std::lock_guard<std::mutex> lock(iMutex);
      if (iNext >= iParts.size() || iFailure) return;
      taken = iNext++;
    }
    Part& part = iParts[taken];
    std::exception_ptr failure;
    try {
      if (part.bytes.size() > part.summedFrom) {
        FileChecksum sum;
        sum.addLines(part.bytes.substr(part.summedFrom));
        part.pieces = sum.pieces();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> lock(iMutex);
      if (failure && !iFailure) iFailure = failure;
      ++iFinished;
    }
    iScanned.notify_all();
  }
}

void OpeningScans::finish() {
  scanParts();
  {
    std::unique_lock<std::mutex> lock(iMutex);
    // Each part taken is counted once scanned, also after a failure.
    iScanned.wait(lock, [this] { return iFinished == iNext; });
  }
  joinHelpers();
  if (iFailure) std::rethrow_exception(iFailure);
  FileChecksum sum;
  for (const Part& part : iParts) sum.addPieces(part.pieces);
  iChecksum = sum.value();
}

void verifyChecksum(InFile& file, const OpeningScans& scans) {
  compareChecksums(file, [&scans] { return scans.checksum(); });
}

namespace {

std::string randomSuffix() {
  static std::atomic<unsigned> serial{0};
  thread_local std::mt19937 engine{std::random_device{}()};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%x-%x-%08x", static_cast<unsigned>(::getpid()),
                serial.fetch_add(1), static_cast<unsigned>(engine()));
  return buffer;
}

// The file a save replaces: a symbolic link is followed, so that the link stays a link.
std::string resolveTarget(const std::string& target) {
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) return resolved.string();
  }
  return target;
}

bool beginsWithChecksumBlock(const std::string& fileName) {
  static const std::string expected = "\r\n{\r\n" + std::string(18, ' ');
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (!file) return false;
  std::string head(expected.size(), '\0');
  std::size_t got = std::fread(head.data(), 1, head.size(), file);
  std::fclose(file);
  return got == expected.size() && head == expected;
}

void syncPath(const std::string& path, bool mustSucceed) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (mustSucceed) kovra::raiseFileProblem(kovra::kFailureInWriting, path, errno);
    return;
  }
  int rc = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (rc != 0 && mustSucceed) kovra::raiseFileProblem(kovra::kFailureInWriting, path, error);
}

}  // namespace

AtomicSave::AtomicSave(const std::string& target, Content content)
    : iTarget(resolveTarget(target)), iContent(content) {
  fs::path targetPath(iTarget);
  fs::path folder = targetPath.parent_path();
  std::string base = targetPath.filename().string();
  for (int attempt = 0;; ++attempt) {
    fs::path candidate = folder / ("." + base + ".kovra-" + randomSuffix());
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST && attempt < 100) continue;
      kovra::raiseFileProblem(kovra::kCannotOpenFile, iTarget, errno);
    }
    // The new file keeps the permissions of the one it replaces.
    struct stat info {};
    if (::stat(iTarget.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      (void)::fchmod(fd, info.st_mode & 07777);
    ::close(fd);
    iTempName = candidate.string();
    return;
  }
}

AtomicSave::~AtomicSave() {
  iOut.reset();
  if (!iCommitted) ::unlink(iTempName.c_str());
}

OutFile& AtomicSave::out() {
  IASSERT(!iCommitted);
  if (!iOut)
    iOut = std::make_unique<OutFile>(iTempName, OutFile::Mode::replace, OutFile::Buffering::blocks);
  return *iOut;
}

void AtomicSave::commit() {
  IASSERT(!iCommitted);
  if (iOut) iOut->flush();
  if (iContent == Content::plain) {
    if (iOut) {
      iOut->sync();
      iOut.reset();
    } else {
      syncPath(iTempName, true);
    }
  } else if (!beginsWithChecksumBlock(iTempName)) {
    IAccessError failure(kovra::kFailureInWriting);
    failure.appendText(kovra::formatText(kovra::kTextNoChecksumBlock, {iTarget}));
    throw failure;
  } else if (iOut) {
    // The lines were summed as they were written: the file is not read again.
    iOut->writeChecksum(iOut->checksum().digits());
    iOut->sync();
    iOut.reset();
  } else {
    std::string digits;
    {
      InFile file(iTempName);
      digits = kovra::toHex(file.computeChecksum());
    }
    {
      OutFile file(iTempName, OutFile::Mode::update);
      file.writeChecksum(digits);
    }
    syncPath(iTempName, true);
  }
  if (std::rename(iTempName.c_str(), iTarget.c_str()) != 0) {
    int error = errno;
    IAccessError failure(kovra::kFailureInWriting);
    failure.appendText(kovra::formatText(kovra::kTextCannotReplace,
                                         {iTarget, std::system_category().message(error)}));
    throw failure;
  }
  iCommitted = true;
  fs::path folder = fs::path(iTarget).parent_path();
  syncPath(folder.empty() ? std::string(".") : folder.string(), false);
}
