#include "core/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/filetexts.h"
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
  if (iBuffered) iPending.reserve(kBlockSize + kBlockSize / 4);
}

OutFile::~OutFile() {
  try {
    flush();
  } catch (const IException&) {
    // Nobody is left to tell; a saver has flushed before and seen the failure.
  }
  if (iFd >= 0) ::close(iFd);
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

void OutFile::endLine(std::string_view text) {
  // One pass: each line is copied with its line end and summed as a reader will see it.
  for (;;) {
    const std::size_t feed = text.find('\n');
    const std::string_view line = text.substr(0, feed);
    const std::size_t start = iPending.size();
    iPending.append(line);
    iPending += "\r\n";
    // A line that begins with neither a blank nor a "c" is neither blank nor a checksum line: it
    // is summed as it stands (the reader drops only the carriage return added here); any other
    // goes through the full rules.
    if (!line.empty() && line.front() != ' ' && line.front() != 'c') {
      iChecksum.addLine(line);
    } else {
      iChecksum.addLines(std::string_view(iPending).substr(start));
    }
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  // A write-through file writes the whole text in one call, so a block reaches the file whole.
  if (!iBuffered || iPending.size() >= kBlockSize) flush();
}

void OutFile::flush() {
  if (iPending.empty()) return;
  std::string pending;
  pending.swap(iPending);
  // What failed to be written is dropped: a later flush must not write it after other text.
  writeAll(pending.data(), pending.size());
  // A block file is large and about to be made durable: its blocks start on their way to the disk
  // while the next ones are made, so the final sync waits for little. Only a hint; any failure
  // shows in that sync.
  if (iBuffered) (void)::sync_file_range(iFd, 0, 0, SYNC_FILE_RANGE_WRITE);
  pending.clear();
  iPending.swap(pending);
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
