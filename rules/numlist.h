#pragma once
// The number-list reader of the rules file: "," separated numbers and a-b ranges, in order.

#include <cstdint>
#include <string>
#include <vector>

namespace kovra {

// The most values that ranges may add to one number list; more are refused with the rules-file
// error so that a damaged file cannot exhaust memory.
inline constexpr std::int64_t kMaxRuleRange = 10000;

// "1-4,7" gives 1 2 3 4 7. An item with a character other than a digit throws IException "String
// does not contain a character"; a range that goes down throws "Value is less than last value".
// An empty item reads as 0; "1-3-5" extends from the end of the previous range.
std::vector<std::int32_t> parseNumberList(const std::string& text);

}  // namespace kovra
