#include "core/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "core/filetexts.h"
#include "core/linesum.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

void raiseFileProblem(const char* text, const std::string& fileName, int error) {
  IAccessError failure(text);
  failure.appendText(
      formatText(kTextFileProblem, {fileName, std::system_category().message(error)}));
  throw failure;
}

}  // namespace kovra

namespace {

// Large enough that a save of a big set takes a few hundred writes, not tens of thousands.
constexpr std::size_t kBlockSize = 1u << 20;

}  // namespace

OutFile::OutFile(const std::string& fileName, Mode mode, Buffering buffering)
    : iFileName(fileName), iBuffered(buffering == Buffering::blocks) {
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (mode == Mode::replace ? O_TRUNC : 0);
  do {
    iFd = ::open(fileName.c_str(), flags, 0666);
  } while (iFd < 0 && errno == EINTR);
  if (iFd < 0) kovra::raiseFileProblem(kovra::kCannotOpenFile, fileName, errno);
  // A block file fills its buffer before it writes; a write-through one holds one text at a time.
  iCapacity = iBuffered ? kBlockSize + kBlockSize / 4 : 4096;
  iBuffer.reset(new char[iCapacity]);
}

OutFile::~OutFile() {
  try {
    flush();
  } catch (const IException&) {
    // Nobody is left to tell; a saver has flushed before and seen the failure.
  }
  if (iFd >= 0) ::close(iFd);
}

void OutFile::makeRoom(std::size_t more) {
  std::size_t capacity = iCapacity;
  while (capacity - iSize < more) capacity *= 2;
  std::unique_ptr<char[]> larger(new char[capacity]);
  std::memcpy(larger.get(), iBuffer.get(), iSize);
  iBuffer = std::move(larger);
  iCapacity = capacity;
}

void OutFile::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(iFd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0)
      kovra::raiseFileProblem(kovra::kFailureInWriting, iFileName, written < 0 ? errno : ENOSPC);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

OutFile& OutFile::putLines(std::string_view text) {
  for (;;) {
    const std::size_t feed = text.find('\n');
    if (feed == std::string_view::npos) return putPlain(text);
    putPlain(text.substr(0, feed));
    finishLine();
    text.remove_prefix(feed + 1);
  }
}

void OutFile::finishLine() {
  // Room for the line end and for the word the sum reads past it.
  if (iCapacity - iSize < 8) makeRoom(8);
  const char* line = iBuffer.get() + iLineStart;
  const std::size_t size = iSize - iLineStart;
  std::memcpy(iBuffer.get() + iSize, "\r\n", 2);
  // Summed as a reader will see the line: the reader drops only the carriage return added here. A
  // line that begins with neither a blank nor a "c" is neither blank nor a checksum line.
  if (std::endian::native == std::endian::little && size > 0 && line[0] != ' ' && line[0] != 'c') {
    iWidePieces ^= kovra::widePiecesReadingPast(line, size);
  } else {
    iChecksum.addFileLine(std::string_view(line, size));
  }
  iSize += 2;
  iLineStart = iSize;
}

void OutFile::endLine() {
  finishLine();
  // A write-through file writes what one call ended in one write, so a block reaches the file whole.
  if (!iBuffered || iSize >= kBlockSize) flush();
}

void OutFile::flush() {
  if (iWritten == iSize) return;
  const std::size_t lineStart = iLineStart;
  const std::size_t size = iSize;
  try {
    writeAll(iBuffer.get() + iWritten, iSize - iWritten);
  } catch (const IException&) {
    // What failed to be written is dropped: a later flush must not write it after other text.
    iSize = iLineStart = iWritten = 0;
    throw;
  }
  // A block file is large and about to be made durable: its blocks start on their way to the disk
  // while the next ones are made, so the final sync waits for little. Only a hint; any failure
  // shows in that sync.
  if (iBuffered) (void)::sync_file_range(iFd, 0, 0, SYNC_FILE_RANGE_WRITE);
  // The line being written stays whole at the buffer's start (its bytes so far are in the file):
  // it is summed once it ends.
  const std::size_t open = size - lineStart;
  if (open > 0 && lineStart > 0) std::memmove(iBuffer.get(), iBuffer.get() + lineStart, open);
  iSize = iWritten = open;
  iLineStart = 0;
}

void OutFile::sync() {
  flush();
  if (::fsync(iFd) != 0) kovra::raiseFileProblem(kovra::kFailureInWriting, iFileName, errno);
}

void OutFile::writeChecksum(const std::string& digits) {
  IASSERT(digits.size() == 8);
  flush();
  const std::string text = "checksum: " + digits;
  struct stat info {};
  if (::fstat(iFd, &info) != 0) kovra::raiseFileProblem(kovra::kFailureInWriting, iFileName, errno);
  // Bytes 5 to 22 must already exist: the checksum never changes the file's length.
  if (info.st_size < 5 + static_cast<off_t>(text.size()))
    kovra::raiseFileProblem(kovra::kFailureInWriting, iFileName, EINVAL);
  const char* data = text.data();
  std::size_t size = text.size();
  off_t offset = 5;
  while (size > 0) {
    ssize_t written = ::pwrite(iFd, data, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0)
      kovra::raiseFileProblem(kovra::kFailureInWriting, iFileName, written < 0 ? errno : ENOSPC);
    data += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
}
