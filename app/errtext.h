#pragma once
// The whole text of a failure for a message box: every text it carries, one a line (a damaged
// file's refusal names the file and the line in its last text).

#include <string>

#include "platform/exception.h"

namespace kovra {

inline std::string allTexts(const IException& e) {
  std::string all = e.text();
  for (std::size_t i = 1; i < e.textCount(); ++i) all += "\n" + e.text(i);
  return all;
}

}  // namespace kovra
