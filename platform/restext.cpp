#include "platform/restext.h"

#include <mutex>
#include <unordered_map>

#include "platform/strings.h"

extern const char* const kovraTextData;

namespace kovra {

namespace {

std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char n = s[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out.push_back(n == 'n' ? '\n' : n == 't' ? '\t' : '\\');
        ++i;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

const std::unordered_map<std::uint32_t, std::string>& table() {
  static const auto* texts = [] {
    auto* m = new std::unordered_map<std::uint32_t, std::string>();
    std::string_view data(kovraTextData);
    while (!data.empty()) {
      auto nl = data.find('\n');
      std::string_view line = data.substr(0, nl);
      data = nl == std::string_view::npos ? std::string_view() : data.substr(nl + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      auto tab = line.find('\t');
      if (line.empty() || line[0] == '#' || tab == std::string_view::npos) continue;
      std::string_view num = line.substr(0, tab);
      if (!isDigits(num)) continue;
      m->emplace(toUInt32(num), unescape(line.substr(tab + 1)));
    }
    return m;
  }();
  return *texts;
}

}  // namespace

std::string resourceText(std::uint32_t id) {
  const auto& t = table();
  auto it = t.find(id);
  return it != t.end() ? it->second : "<text " + std::to_string(id) + ">";
}

bool hasResourceText(std::uint32_t id) { return table().count(id) != 0; }

std::string formatText(std::uint32_t id, std::initializer_list<std::string> args) {
  std::string text = resourceText(id);
  std::size_t n = args.size();
  // Highest first, so that %1 does not eat the start of %10.
  for (auto it = std::rbegin(args); it != std::rend(args); ++it, --n)
    text = replaceAll(text, "%" + std::to_string(n), *it);
  return text;
}

}  // namespace kovra
