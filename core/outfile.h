#pragma once
// Writing side of the management-set file and of the text reports. Every text handed to endLine
// reaches the file at once, each line feed in it (and the one added after it) written as carriage
// return and line feed. An object is used by one thread at a time and closes its file when
// destroyed. Management sets are saved through AtomicSave (core/checksum.h), never in place.

#include <string>

class OutFile {
 public:
  enum class Mode {
    replace,  // created when absent, emptied when present: the new content is the whole file
    update,   // created when absent, kept when present: writes overwrite from the start
  };

  // IAccessError "Cannot open file." (the file name and the reason appended) when the file cannot
  // be opened for writing.
  explicit OutFile(const std::string& fileName, Mode mode = Mode::replace);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Writes the text and a line end. IAccessError "Failure in writing file." when not all of it
  // reached the file.
  void endLine(const std::string& text);

  // Writes "checksum: " and the 8 digits over bytes 5 to 22 of the file, leaving every other byte
  // and the length as they are. IAccessError "Failure in writing file." when that fails.
  void writeChecksum(const std::string& digits);

  const std::string& fileName() const { return iFileName; }

 private:
  void writeAll(const char* data, std::size_t size);

  std::string iFileName;
  int iFd = -1;
};
