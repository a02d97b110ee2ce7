#pragma once
// The header block of a management-set file: on which system and with which versions of the
// program, the build and the rules file it was written, and whether it holds a live ("Real") or a
// planned ("Planned") configuration. Copied member-wise; versions compare as texts, byte by byte.

#include <string>

class InFile;
class OutFile;

class VersionInfo {
 public:
  // The running program's record; netMode is "Real" or "Planned".
  explicit VersionInfo(const std::string& netMode);
  // The record of a file, read from its next block (absent fields read as empty texts).
  // IAccessError when the file ends inside the block.
  explicit VersionInfo(InFile& file);

  // Writes the checksum block and the header as the first text of a new file.
  void saveYourself(OutFile& file) const;
  // This is the running program's record. Raises IInvalidRequest, naming what is too new, when the
  // program cannot read a file with the given header; true otherwise.
  bool checkCompatibility(const VersionInfo& fromFile, bool planMode) const;
  // The four version lines of a report header.
  void writeVersions(OutFile& file) const;

  std::string iObjectType;
  std::string iOSType;
  std::string iOSVersion;
  std::string iRuleVersion;
  std::string iLoadVersion;
  std::string iKovraVersion;
  std::string iNetMode;
};
