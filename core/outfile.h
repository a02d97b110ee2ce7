#pragma once
// Writing side of the management-set file and of the text reports. Each line feed in a text handed
// to endLine (and the one added after it) is written as carriage return and line feed. A
// write-through file (the default) writes every text at once; a buffered one gathers them and
// writes in large blocks, reporting a write failure from the endLine that fills a block or from
// flush(). The checksum of the lines written is kept as they go (FileChecksum rules: blank lines
// and checksum lines left out). An object is used by one thread at a time and closes its file when
// destroyed. Management sets are saved through AtomicSave (core/checksum.h), never in place.

#include <string>
#include <string_view>

#include "core/checksum.h"

class OutFile {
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

  // Writes the text and a line end. IAccessError "Failure in writing file." when not all of it
  // reached the file.
  void endLine(std::string_view text);
  // Writes whatever a buffered file holds; IAccessError "Failure in writing file." as endLine.
  void flush();

  // Writes "checksum: " and the 8 digits over bytes 5 to 22 of the file, leaving every other byte
  // and the length as they are (a buffered file is flushed first). IAccessError "Failure in
  // writing file." when that fails.
  void writeChecksum(const std::string& digits);
  // Flushes and makes the file's content durable; IAccessError "Failure in writing file.".
  void sync();

  // The checksum of every line written so far.
  const FileChecksum& checksum() const { return iChecksum; }
  const std::string& fileName() const { return iFileName; }

 private:
  void writeAll(const char* data, std::size_t size);

  std::string iFileName;
  int iFd = -1;
  bool iBuffered = false;
  std::string iPending;  // converted text not yet written
  FileChecksum iChecksum;
};
