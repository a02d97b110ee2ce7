#pragma once
// Texts of the management-set file streams: the literal failure texts that stored behaviour and
// callers compare, and the numbers of our own texts (resources/texts/core.txt).

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/exception.h"

namespace kovra {

inline constexpr const char* kCannotOpenFile = "Cannot open file.";
inline constexpr const char* kFailureInWriting = "Failure in writing file.";
inline constexpr const char* kSetCorrupted =
    " The Management Set file has been corrupted.\nUnable to open the Management Set.";

inline constexpr std::uint32_t kTextFileProblem = 29001;      // %1 file, %2 reason
inline constexpr std::uint32_t kTextBlockNotClosed = 29002;   // %1 file, %2 line
inline constexpr std::uint32_t kTextNoChecksumBlock = 29003;  // %1 file
inline constexpr std::uint32_t kTextCannotReplace = 29004;    // %1 target, %2 reason
inline constexpr std::uint32_t kTextChecksumMismatch = 14168;
inline constexpr std::uint32_t kTextDamagedNear = 29005;  // %1 file, %2 line, %3 what is wrong

// The failure of a management-set file that cannot be read as it stands: the corruption text
// first, then `detail`, which says which file, where and what is wrong.
IAccessError damagedSetFile(const std::string& detail);
// The same with text 29005 as the detail.
IAccessError damagedSetFile(const std::string& fileName, std::size_t line, const std::string& what);

// Raises IAccessError with the literal text, and text 29001 naming the file and the system's
// reason for the error number as its second text.
[[noreturn]] void raiseFileProblem(const char* text, const std::string& fileName, int error);

}  // namespace kovra
