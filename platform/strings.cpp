#include "platform/strings.h"

#include <cctype>
#include <limits>

#include "platform/exception.h"

namespace kovra {

namespace {
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Shared by toInt32 and toUInt32: skips blanks and a sign, accumulates digits up to `limit`.
struct Parsed {
  bool negative = false;
  bool overflow = false;
  std::uint64_t magnitude = 0;
};

Parsed parseDecimal(std::string_view s, std::uint64_t limit) {
  Parsed p;
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) p.negative = s[i++] == '-';
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (p.overflow) continue;
    p.magnitude = p.magnitude * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (p.magnitude > limit) p.overflow = true;
  }
  return p;
}
}  // namespace

std::size_t indexOf(std::string_view s, std::string_view what, std::size_t start) {
  if (start == 0) start = 1;
  if (start > s.size() + 1) return 0;
  auto pos = s.find(what, start - 1);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

std::size_t lastIndexOf(std::string_view s, std::string_view what) {
  auto pos = s.rfind(what);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

std::string subString(std::string_view s, std::size_t start, std::size_t length) {
  if (start == 0) start = 1;
  if (start > s.size()) return {};
  return std::string(s.substr(start - 1, length));
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool endsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

std::string stripLeading(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string stripTrailing(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && isSpace(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string strip(std::string_view s) { return stripTrailing(stripLeading(s)); }

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) ++i;
    std::size_t b = i;
    while (i < s.size() && !isSpace(s[i])) ++i;
    if (i > b) out.emplace_back(s.substr(b, i - b));
  }
  return out;
}

std::size_t numWords(std::string_view s) { return words(s).size(); }

std::string word(std::string_view s, std::size_t n) {
  auto w = words(s);
  return (n >= 1 && n <= w.size()) ? w[n - 1] : std::string();
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
  return s;
}

bool isDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isPrintable(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
  return true;
}

std::int32_t toInt32(std::string_view s) {
  Parsed p = parseDecimal(s, 2147483648ULL);
  if (p.negative) {
    if (p.overflow || p.magnitude >= 2147483648ULL) return std::numeric_limits<std::int32_t>::min();
    return -static_cast<std::int32_t>(p.magnitude);
  }
  if (p.overflow || p.magnitude > 2147483647ULL) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(p.magnitude);
}

std::uint32_t toUInt32(std::string_view s) {
  Parsed p = parseDecimal(s, 4294967295ULL);
  if (p.overflow) return std::numeric_limits<std::uint32_t>::max();
  auto v = static_cast<std::uint32_t>(p.magnitude);
  return p.negative ? static_cast<std::uint32_t>(0u - v) : v;
}

char* writeHexDigits(std::string_view bytes, char* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = kDigits[b >> 4];
    *out++ = kDigits[b & 0xf];
  }
  return out;
}

std::string toHex(std::string_view s) {
  std::string out(2 * s.size(), '\0');
  writeHexDigits(s, out.data());
  return out;
}

std::string fromHex(std::string_view hex) {
  auto val = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(val(hex[i]) * 16 + val(hex[i + 1])));
  return out;
}

std::string bitwiseXor(std::string_view a, std::string_view b) {
  IASSERT(a.size() == b.size());
  std::string out(a.size(), '\0');
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = static_cast<char>(a[i] ^ b[i]);
  return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace kovra
