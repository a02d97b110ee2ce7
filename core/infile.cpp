#include "core/infile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/checksum.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace {

std::string_view withoutReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool blanksBefore(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

namespace kovra {

IAccessError damagedSetFile(const std::string& detail) {
  IAccessError error(kSetCorrupted);
  error.appendText(detail);
  return error;
}

IAccessError damagedSetFile(const std::string& fileName, std::size_t line,
                            const std::string& what) {
  return damagedSetFile(formatText(kTextDamagedNear, {fileName, std::to_string(line), what}));
}

}  // namespace kovra

void InFile::Window::Bytes::resize(std::size_t size) {
  IASSERT(iBorrowed == nullptr);
  if (size > iCapacity) {
    auto grown = std::make_unique_for_overwrite<char[]>(size);
    if (iSize > 0) std::memcpy(grown.get(), iBytes.get(), iSize);
    iBytes = std::move(grown);
    iCapacity = size;
  }
  iSize = size;
}

void InFile::Window::Bytes::dropFront(std::size_t count) {
  count = std::min(count, iSize);
  if (count < iSize) std::memmove(iBytes.get(), iBytes.get() + count, iSize - count);
  iSize -= count;
}

void InFile::Window::Bytes::releaseFront(std::size_t count) {
  IASSERT(iBorrowed == nullptr);
  count = std::min(count, iSize);
  const std::size_t kept = iSize - count;
  auto smaller = std::make_unique_for_overwrite<char[]>(kept);
  if (kept > 0) std::memcpy(smaller.get(), iBytes.get() + count, kept);
  iBytes = std::move(smaller);
  iSize = iCapacity = kept;
}

InFile::Window::Window(int fd, std::uint64_t offset, std::size_t window, std::size_t firstRead)
    : iFd(fd),
      iOffset(offset),
      iStart(offset),
      iWindow(std::max(window, std::size_t(1))),
      iFirstRead(firstRead) {
  refill();
}

InFile::Window::Window(std::string_view bytes)
    : iFd(-1),
      iOffset(0),
      iStart(0),
      iWindow(std::max(bytes.size(), std::size_t(1))),
      iFirstRead(0) {
  iData.borrow(bytes);
  iAtEnd = true;
}

bool InFile::Window::refill() {
  if (iAtEnd) return false;
  if (iPos > 0) {
    iData.dropFront(iPos);
    iStart += iPos;
    iPos = 0;
  }
  // The first read takes the whole file when it fits the window (one byte more shows the end); a
  // line longer than the window doubles what is read, so that it is not searched over and over.
  std::size_t want = iFirstRead > 0 ? iFirstRead : std::max(iWindow, iData.size());
  iFirstRead = 0;
  const std::size_t held = iData.size();
  iData.resize(held + want);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = ::pread(iFd, iData.writable() + held + got, want - got,
                        static_cast<off_t>(iStart + held + got));
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the file where it happened, as a stream would.
    if (n <= 0) {
      iAtEnd = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  iData.resize(held + got);
  return got > 0;
}

bool InFile::Window::next(std::string_view& line) {
  for (;;) {
    const char* begin = iData.data() + iPos;
    const std::size_t left = iData.size() - iPos;
    if (iScanned < left) {
      const void* feed = std::memchr(begin + iScanned, '\n', left - iScanned);
      if (feed != nullptr) {
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(feed) - begin);
        line = std::string_view(begin, length);
        iPos += length + 1;
        iScanned = 0;
        return true;
      }
      iScanned = left;
    }
    if (iAtEnd) {
      if (left == 0) return false;
      line = std::string_view(begin, left);
      iPos = iData.size();
      iScanned = 0;
      iNoFeed = true;
      return true;
    }
    refill();
  }
}

bool InFile::Window::next(std::string_view& line, std::uint32_t& label) {
  const std::size_t left = iData.size() - iPos;
  if (iScanned == 0 && left > 0) {
    const char* begin = iData.data() + iPos;
    const std::size_t length = LineBlock::lineEnd(std::string_view(begin, left), label);
    if (length < left) {
      line = std::string_view(begin, length);
      iPos += length + 1;
      return true;
    }
    iScanned = left;
  }
  // A line that runs past what is held (or the file's last, without a line feed).
  if (!next(line)) return false;
  label = LineBlock::labelHash(line);
  return true;
}

bool InFile::Window::cutBlock(LineBlock& block, std::size_t& lines) {
  const LineBlock::Cut cut = block.addLasting(std::string_view(iData).substr(iPos));
  iPos += cut.bytes;
  iScanned = 0;
  if (cut.noFeed) iNoFeed = true;
  lines += cut.lines;
  return cut.closed;
}

namespace {

// The first line of whole lines (each ending at a line feed, the last perhaps at the end) that
// lineHasLabel accepts: where it starts, and where its line feed is (npos when it has none).
struct Found {
  std::size_t start = std::string_view::npos;
  std::size_t feed = std::string_view::npos;
};

// Where the key first occurs in the text at or after `from`, or npos. The labels looked for this
// way (the stanza count, the checksum) lie at a file's ends: places are ruled out by their first
// and last characters, sixteen at a time and four such rounds tested together, before any is
// compared in full.
std::size_t findText(std::string_view text, std::string_view key, std::size_t from) {
#if defined(__SSE2__)
  if (key.size() >= 2) {
    const __m128i first = _mm_set1_epi8(key.front());
    const __m128i last = _mm_set1_epi8(key.back());
    const std::size_t lastAt = key.size() - 1;
    // The places among the sixteen from `at` where both characters stand.
    const auto both = [&](const char* at) {
      const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + lastAt));
      return _mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last));
    };
    const auto candidates = [&](std::size_t at, unsigned mask) {
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t candidate = at + static_cast<std::size_t>(std::countr_zero(mask));
        if (std::memcmp(text.data() + candidate + 1, key.data() + 1, key.size() - 2) == 0)
          return candidate;
      }
      return std::string_view::npos;
    };
    for (; from + lastAt + 64 <= text.size(); from += 64) {
      const char* at = text.data() + from;
      const __m128i a = both(at), b = both(at + 16), c = both(at + 32), d = both(at + 48);
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
      const __m128i rounds[] = {a, b, c, d};
      for (std::size_t round = 0; round < 4; ++round) {
        const std::size_t found =
            candidates(from + 16 * round, static_cast<unsigned>(_mm_movemask_epi8(rounds[round])));
        if (found != std::string_view::npos) return found;
      }
    }
    for (; from + lastAt + 16 <= text.size(); from += 16) {
      const std::size_t found =
          candidates(from, static_cast<unsigned>(_mm_movemask_epi8(both(text.data() + from))));
      if (found != std::string_view::npos) return found;
    }
  }
#endif
  if (from >= text.size()) return std::string_view::npos;
  return text.find(key, from);
}

Found findLabelledLine(std::string_view region, std::string_view key) {
  for (std::size_t from = 0; !key.empty() && from < region.size();) {
    const std::size_t at = findText(region, key, from);
    if (at == std::string_view::npos) break;
    from = at + 1;
    const std::size_t feedBefore = region.rfind('\n', at);
    const std::size_t start = feedBefore == std::string_view::npos ? 0 : feedBefore + 1;
    if (!blanksBefore(region.substr(start, at - start))) continue;
    const std::size_t feed = region.find('\n', at);
    const std::string_view line =
        region.substr(start, feed == std::string_view::npos ? feed : feed - start);
    if (lineHasLabel(withoutReturn(line), key)) return Found{start, feed};
  }
  return Found{};
}

std::string_view lineAt(std::string_view region, const Found& found) {
  return withoutReturn(region.substr(
      found.start, found.feed == std::string_view::npos ? found.feed : found.feed - found.start));
}

}  // namespace

bool InFile::Window::findLabelled(std::string_view key, std::string_view& line,
                                  std::size_t& lines) {
  for (;;) {
    // Only whole lines are searched; a part line waits for the next read.
    std::string_view held = std::string_view(iData).substr(iPos);
    std::size_t end = held.size();
    if (!iAtEnd) {
      const std::size_t lastFeed = held.rfind('\n');
      end = lastFeed == std::string_view::npos ? 0 : lastFeed + 1;
    }
    const std::string_view region = held.substr(0, end);
    const Found found = findLabelledLine(region, key);
    if (found.start != std::string_view::npos) {
      lines +=
          static_cast<std::size_t>(std::count(region.begin(), region.begin() + found.start, '\n')) +
          1;
      line = lineAt(region, found);
      iNoFeed = found.feed == std::string_view::npos;
      iPos += iNoFeed ? region.size() : found.feed + 1;
      iScanned = 0;
      return true;
    }
    lines += static_cast<std::size_t>(std::count(region.begin(), region.end(), '\n'));
    iPos += region.size();
    iScanned = 0;
    if (iAtEnd) {
      if (!region.empty() && region.back() != '\n') {
        ++lines;
        iNoFeed = true;
      }
      return false;
    }
    refill();
  }
}

void InFile::Window::releaseRead() {
  if (!iAtEnd || iData.isBorrowed() || iPos == 0) return;
  iData.releaseFront(iPos);
  iStart += iPos;
  iPos = 0;
}

void InFile::Window::moveTo(std::size_t position, bool noFeed) {
  iPos = std::min(position, iData.size());
  iScanned = 0;
  iNoFeed = noFeed;
}

InFile::InFile(const std::string& fileName, std::size_t window)
    : iFileName(fileName), iWindowSize(window) {
  do {
    iFd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  } while (iFd < 0 && errno == EINTR);
  if (iFd < 0) kovra::raiseFileProblem(kovra::kCannotOpenFile, fileName, errno);
  struct stat info {};
  int error = ::fstat(iFd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(iFd);
    kovra::raiseFileProblem(kovra::kCannotOpenFile, fileName, error);
  }
  const std::uint64_t size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  if (size >= iWindowSize) iWindowSize = std::min(iWindowSize, kLargeFileWindow);
  iFirstRead = static_cast<std::size_t>(std::min<std::uint64_t>(size + 1, iWindowSize));
  iWindow = std::make_unique<Window>(iFd, 0, iWindowSize, iFirstRead);
}

InFile::InFile(const std::string& fileName, std::string_view bytes)
    : iFileName(fileName), iWindowSize(kDefaultWindow), iWindow(std::make_unique<Window>(bytes)) {}

InFile::~InFile() {
  iWindow.reset();
  if (iFd >= 0) ::close(iFd);
}

std::string InFile::readLine() {
  std::string_view line;
  if (iFailed || !iWindow->next(line)) {
    iFailed = true;
    return std::string();
  }
  ++iLineNumber;
  return std::string(withoutReturn(line));
}

unsigned InFile::fail() const { return iFailed ? 1u : 0u; }

InFile::Mark InFile::mark() const {
  return Mark{iWindow->position(), iLineNumber, iFailed, iWindow->endedWithoutLineFeed()};
}

void InFile::rewind(const Mark& mark) {
  IASSERT(iWindow->holdsAll());
  iWindow->moveTo(mark.offset, mark.noFeed);
  iLineNumber = mark.lineNumber;
  iFailed = mark.failed;
}

std::string_view InFile::heldBytes() const {
  IASSERT(iWindow->holdsAll());
  return iWindow->all();
}

void InFile::releaseRead() { iWindow->releaseRead(); }

LineBlock InFile::readBlock() {
  LineBlock block;
  // Bytes held to the file's end are never read again, so their lines are viewed where they are.
  const bool lasting = iWindow->holdsRest();
  const std::size_t firstLine = iLineNumber + 1;
  const auto notClosed = [&] {
    iFailed = true;
    return kovra::damagedSetFile(
        kovra::formatText(kovra::kTextBlockNotClosed, {iFileName, std::to_string(firstLine)}));
  };
  if (lasting && !iFailed) {
    if (!iWindow->cutBlock(block, iLineNumber)) throw notClosed();
    return block;
  }
  for (std::string_view line;;) {
    std::uint32_t label = 0;
    if (iFailed || !iWindow->next(line, label)) throw notClosed();
    ++iLineNumber;
    line = withoutReturn(line);
    block.add(line, lasting, label);
    if (line == "}") return block;
  }
}

std::unique_ptr<List<std::string>> InFile::readObject() {
  auto lines = std::make_unique<List<std::string>>();
  for (std::string_view line : readBlock()) lines->append(std::string(line));
  return lines;
}

std::string InFile::findLine(const std::string& key) {
  std::string_view line;
  if (!iFailed && !iWindow->endedWithoutLineFeed() && iWindow->findLabelled(key, line, iLineNumber))
    return std::string(line) + "\n";
  iFailed = true;
  throw IAccessError(kovra::kSetCorrupted);
}

std::string InFile::lineFromStartOf(std::string_view bytes, std::string_view key) {
  const Found found = findLabelledLine(bytes, key);
  return found.start == std::string_view::npos ? std::string()
                                               : std::string(lineAt(bytes, found)) + "\n";
}

std::string InFile::findLineFromStart(const std::string& key) {
  if (iWindow->holdsAll()) {
    std::string line = lineFromStartOf(iWindow->all(), key);
    if (!line.empty()) return line;
    throw IAccessError(kovra::kSetCorrupted);
  }
  std::string_view line;
  std::size_t lines = 0;
  Window again(iFd, 0, iWindowSize, iFirstRead);
  if (again.findLabelled(key, line, lines)) return std::string(line) + "\n";
  throw IAccessError(kovra::kSetCorrupted);
}

std::string InFile::checksumOf(std::string_view bytes) {
  FileChecksum sum;
  // The sum starts after the first byte (the line end that opens every file).
  if (bytes.size() > 1) sum.addLines(bytes.substr(1));
  return sum.value();
}

std::string InFile::computeChecksum() {
  if (iWindow->holdsAll()) return checksumOf(iWindow->all());
  FileChecksum sum;
  Window again(iFd, 1, iWindowSize, iFirstRead);
  for (std::string_view line; again.next(line);) sum.addLines(line);
  return sum.value();
}
