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

OutFile::OutFile(const std::string& fileName, Mode mode) : iFileName(fileName) {
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (mode == Mode::replace ? O_TRUNC : 0);
  do {
    iFd = ::open(fileName.c_str(), flags, 0666);
  } while (iFd < 0 && errno == EINTR);
  if (iFd < 0) kovra::raiseFileProblem(kovra::kCannotOpenFile, fileName, errno);
}

OutFile::~OutFile() {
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

void OutFile::endLine(const std::string& text) {
  // The whole text in one write, so that a block reaches the file in one piece.
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "\r\n";
  writeAll(out.data(), out.size());
}

void OutFile::writeChecksum(const std::string& digits) {
  IASSERT(digits.size() == 8);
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
