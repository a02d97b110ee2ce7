#include "core/pattern.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "platform/strings.h"

namespace kovra {

namespace {

constexpr char kStar = '\xff';
constexpr char kOne = '\xfe';

// Results already worked out during one top-level match. A star tries every occurrence of the
// text that follows it, and each try matches the rest of the pattern again; remembering the
// answers keeps a pattern with many stars from taking exponential time.
using Memo = std::map<std::pair<std::string, std::string>, bool>;

bool matches(const std::string& pattern, const std::string& value, Memo& memo);

std::string escaped(const std::string& pattern) {
  std::string p = replaceAll(pattern, "\\*", std::string(1, kStar));
  p = replaceAll(std::move(p), "\\?", std::string(1, kOne));
  return replaceAll(std::move(p), "\\\\", "\\");
}

bool isWildcard(char c) { return c == kStar || c == kOne; }

// Positions are 0-based here; the characters from a position past the end are the empty text.
std::string from(const std::string& s, std::size_t pos) {
  return pos < s.size() ? s.substr(pos) : std::string();
}

bool wildcard(const std::string& p, const std::string& v, Memo& memo) {
  std::size_t k = 0;
  while (k < p.size() && !isWildcard(p[k])) ++k;
  if (k == p.size()) return p == v;

  if (k > 0) {
    // The value is padded with blanks for the comparison with the text before the wildcard.
    std::string prefix = v.substr(0, std::min(k, v.size()));
    prefix.resize(k, ' ');
    if (!matches(p.substr(0, k), prefix, memo)) return false;
  }

  if (p[k] == kOne) {
    if (v.size() < k + 1) return false;
    return matches(from(p, k + 1), from(v, k + 1), memo);
  }

  std::size_t k2 = k + 1;
  while (k2 < p.size() && !isWildcard(p[k2])) ++k2;
  const std::string run = p.substr(k + 1, k2 - k - 1);
  if (run.empty()) return true;
  const std::string rest = from(p, k2);
  // The search starts at the value's first character, not behind the prefix, and goes on
  // behind each tried occurrence.
  std::size_t pos = 0;
  while (pos + 1 < v.size()) {
    std::size_t j = v.find(run, pos);
    if (j == std::string::npos) return false;
    std::size_t after = j + run.size();
    if (matches(rest, from(v, after), memo)) return true;
    pos = after;
  }
  return false;
}

bool matches(const std::string& pattern, const std::string& value, Memo& memo) {
  auto key = std::make_pair(pattern, value);
  if (auto it = memo.find(key); it != memo.end()) return it->second;
  bool result = wildcard(escaped(pattern), value, memo);
  memo.emplace(std::move(key), result);
  return result;
}

}  // namespace

bool patternMatches(const std::string& pattern, const std::string& value) {
  // Most rules' texts have no wildcard, or one star at their end: those are compared as they stand
  // (the text before the star against the value's start, padded with blanks), with no memo.
  const std::size_t special = pattern.find_first_of(std::string_view("\\\xff\xfe", 3));
  if (special == std::string::npos) return pattern == value;
  if (special + 2 == pattern.size() && pattern.compare(special, 2, "\\*") == 0) {
    const std::string_view prefix(pattern.data(), special);
    const std::size_t held = std::min(prefix.size(), value.size());
    return prefix.substr(0, held) == std::string_view(value).substr(0, held) &&
           prefix.find_first_not_of(' ', held) == std::string_view::npos;
  }
  Memo memo;
  return matches(pattern, value, memo);
}

bool wildcardMatch(const std::string& pattern, const std::string& value) {
  Memo memo;
  return wildcard(pattern, value, memo);
}

}  // namespace kovra
