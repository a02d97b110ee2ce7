#pragma once
// Reading side of the management-set file (and of the program's other text files): lines, object
// blocks, a line found by its label, the file checksum. Lines end at a line feed; a carriage return
// before it is dropped; a line of any length is read whole. An object is used by one thread at a
// time and closes its file when destroyed.

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>

#include "core/list.h"

class InFile {
 public:
  // Opens the file for reading; IAccessError "Cannot open file." (the file name and the reason
  // appended as a second text) when it cannot be read.
  explicit InFile(const std::string& fileName);
  ~InFile();
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;

  // The next line without its line end; at end of file the empty text, and fail() turns true.
  std::string readLine();
  // Nonzero once a read found nothing (end of file) or the stream broke.
  unsigned fail() const;

  // The lines of the next object block, from the current position up to and including the line
  // that is exactly "}" (empty lines kept). IAccessError when the file ends before that line.
  std::unique_ptr<List<std::string>> readObject();

  // Reads on to the first line that begins (after leading blanks) with the key and returns it with
  // "\n" appended. IAccessError with the corruption text when no later line does.
  std::string findLine(const std::string& key);

  // The 4-character checksum of the whole file, whatever the current position (which it keeps).
  std::string computeChecksum();

  const std::string& fileName() const { return iFileName; }
  // Lines read so far by this object (for messages naming where a problem is).
  std::size_t lineNumber() const { return iLineNumber; }

 private:
  std::string iFileName;
  std::ifstream iStream;
  std::size_t iLineNumber = 0;
};
