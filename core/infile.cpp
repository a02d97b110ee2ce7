#include "core/infile.h"

#include <filesystem>
#include <system_error>

#include "core/checksum.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace {

bool blanksOnly(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

InFile::InFile(const std::string& fileName) : iFileName(fileName) {
  std::error_code ec;
  bool isDirectory = std::filesystem::is_directory(fileName, ec);
  if (!isDirectory) iStream.open(fileName, std::ios::in | std::ios::binary);
  if (isDirectory || !iStream.is_open() || iStream.fail()) {
    kovra::raiseFileProblem(kovra::kCannotOpenFile, fileName, isDirectory ? EISDIR : errno);
  }
}

InFile::~InFile() = default;

std::string InFile::readLine() {
  std::string line;
  if (!std::getline(iStream, line)) return std::string();
  ++iLineNumber;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

unsigned InFile::fail() const { return iStream.fail() ? 1u : 0u; }

std::unique_ptr<List<std::string>> InFile::readObject() {
  auto lines = std::make_unique<List<std::string>>();
  std::size_t firstLine = iLineNumber + 1;
  for (;;) {
    std::string line = readLine();
    if (fail()) {
      throw IAccessError(
          kovra::formatText(kovra::kTextBlockNotClosed, {iFileName, std::to_string(firstLine)}));
    }
    bool closing = line == "}";
    lines->append(std::move(line));
    if (closing) return lines;
  }
}

std::string InFile::findLine(const std::string& key) {
  while (!iStream.fail() && !iStream.eof()) {
    std::string line = readLine();
    if (fail()) break;
    if (lineHasLabel(line, key)) return line + "\n";
  }
  throw IAccessError(kovra::kSetCorrupted);
}

std::string InFile::computeChecksum() {
  auto saved = iStream.rdstate();
  std::streampos position = saved == std::ios::goodbit ? iStream.tellg() : std::streampos(-1);

  FileChecksum sum;
  iStream.clear();
  iStream.seekg(1);
  std::string line;
  while (iStream.good() && std::getline(iStream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (isChecksumLine(line) || blanksOnly(line)) continue;
    sum.addLine(line);
  }

  iStream.clear();
  if (position != std::streampos(-1)) {
    iStream.seekg(position);
  } else {
    iStream.seekg(0, std::ios::end);
    iStream.setstate(saved);
  }
  return sum.value();
}
