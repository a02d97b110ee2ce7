#include "rules/numlist.h"

#include "platform/exception.h"
#include "platform/strings.h"
#include "rules/rulerr.h"

namespace kovra {

std::vector<std::int32_t> parseNumberList(const std::string& text) {
  std::vector<std::int32_t> result;
  std::size_t pos = 0;
  char previousSeparator = 0;
  std::int64_t previous = 0;
  for (;;) {
    std::size_t sep = text.find_first_of(",-", pos);
    std::string item =
        strip(text.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos));
    if (!item.empty() && !isDigits(item)) throw IException("String does not contain a character");
    std::int64_t number = toInt32(item);
    if (previousSeparator == '-') {
      if (number < previous) throw IException("Value is less than last value");
      if (number - previous > kMaxRuleRange - static_cast<std::int64_t>(result.size()))
        throwRulesFileError();
      for (std::int64_t v = previous + 1; v <= number; ++v)
        result.push_back(static_cast<std::int32_t>(v));
    } else {
      result.push_back(static_cast<std::int32_t>(number));
    }
    if (sep == std::string::npos) return result;
    previous = number;
    previousSeparator = text[sep];
    pos = sep + 1;
  }
}

}  // namespace kovra
