#pragma once
// Pattern matching of rules-file texts against attribute texts. In a pattern "\*" stands for a
// run of characters, "\?" for exactly one character and "\\" for one backslash; every other
// character, plain "*" and "?" included, stands for itself (letter case counts). Stateless: any
// thread.

#include <string>

namespace kovra {

// Whether the value matches the pattern (a rules-file text).
bool patternMatches(const std::string& pattern, const std::string& value);

// The matching proper, on a pattern whose star wildcards are the character 255 and whose
// one-character wildcards are the character 254 (as patternMatches leaves them).
bool wildcardMatch(const std::string& pattern, const std::string& value);

}  // namespace kovra
