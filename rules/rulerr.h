#pragma once
// The rules-file error: the one failure every structural and value check of the rules reader
// raises (message 12560, error id 0). The reader appends where it happened as a further text.

#include "platform/exception.h"

namespace kovra {

inline constexpr std::uint32_t kRulesFileErrorText = 12560;

IException rulesFileError();
[[noreturn]] void throwRulesFileError();

// True when `e` is the rules-file error (its first text is message 12560).
bool isRulesFileError(const IException& e);

}  // namespace kovra
