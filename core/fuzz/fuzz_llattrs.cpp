// Reads arbitrary text as the lines of an object block's LLAttrs field: no crash, hang or leak,
// and what was read, written and read again writes the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/attrcoll.h"
#include "core/buildinfo.h"
#include "core/llattrs.h"

namespace {

List<std::string> linesOf(const std::string& text) {
  List<std::string> lines;
  std::size_t start = 0;
  for (auto nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
    std::string line = text.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();  // as InFile reads lines
    lines.append(std::move(line));
    start = nl + 1;
  }
  if (start < text.size()) lines.append(text.substr(start));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  setLoadingSetVersion(flags & 1 ? "4.010" : "5.190");
  auto lines = linesOf(text);
  kovra::AttributeColl first;
  if (flags & 2)
    kovra::readLLAttrsBayFlags(first, lines);
  else
    kovra::readLLAttrs(first, lines);
  for (const kovra::Attribute& a : first) {
    (void)a.displayValue();
    (void)a.matches(a.valueString());
    if (!a.clone()->sameValue(a)) std::abort();
  }

  std::string once;
  kovra::writeLLAttrs(first, once);
  setLoadingSetVersion("5.190");
  auto again = linesOf(once);
  kovra::AttributeColl second;
  kovra::readLLAttrs(second, again);
  std::string twice;
  kovra::writeLLAttrs(second, twice);
  if (once != twice) std::abort();
  return 0;
}
