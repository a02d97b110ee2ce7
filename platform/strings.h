#pragma once
// String helpers with the behaviour the rest of the program relies on. Strings are std::string;
// positions given to and returned by these helpers are 1-based, and 0 means "not found".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovra {

// Position (from 1) of the first occurrence of `what` at or after `start`; 0 when absent.
std::size_t indexOf(std::string_view s, std::string_view what, std::size_t start = 1);
// Position of the last occurrence; 0 when absent.
std::size_t lastIndexOf(std::string_view s, std::string_view what);
// Characters from position `start` (1-based), at most `length` of them.
std::string subString(std::string_view s, std::size_t start,
                      std::size_t length = std::string::npos);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

// White space is blank, tab, carriage return, line feed, vertical tab and form feed.
std::string strip(std::string_view s);
std::string stripLeading(std::string_view s);
std::string stripTrailing(std::string_view s);

// Blank-separated words.
std::vector<std::string> words(std::string_view s);
std::size_t numWords(std::string_view s);
std::string word(std::string_view s, std::size_t n);  // n from 1; empty beyond the last

std::string upper(std::string_view s);
std::string lower(std::string_view s);
// Whether lower(a) == lower(b), without making either.
bool equalIgnoringCase(std::string_view a, std::string_view b);
std::string replaceAll(std::string s, std::string_view from, std::string_view to);

bool isDigits(std::string_view s);     // non-empty and only 0-9
bool isPrintable(std::string_view s);  // only printable ASCII (blank to tilde)

// As the C library's strtol in base 10 on a 32-bit long: leading white space, optional sign,
// digits up to the first non-digit; no digits gives 0; beyond the signed 32-bit range gives the
// nearer bound.
std::int32_t toInt32(std::string_view s);
// As strtoul in base 10 on a 32-bit long: as above, saturating at 4294967295; a leading minus
// negates the number modulo 2^32 (so "-1" gives 4294967295).
std::uint32_t toUInt32(std::string_view s);

// Each character as two upper-case hexadecimal digits, and back. fromHex ignores a trailing odd
// digit and treats a non-hex digit as 0.
std::string toHex(std::string_view s);
// toHex's digits written at `out` (room for two for each byte); returns the end of what it wrote.
char* writeHexDigits(std::string_view bytes, char* out);
std::string fromHex(std::string_view hex);

// Character-by-character exclusive or of two strings of equal length.
std::string bitwiseXor(std::string_view a, std::string_view b);

}  // namespace kovra
