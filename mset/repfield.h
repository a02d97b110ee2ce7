#pragma once
// Text reports are rows of fields separated by "|", one row per line. A field taken from the
// model or from an agent (a name, a description) could hold either; escaped, it cannot break its
// row: "\" becomes "\\", "|" becomes "\|", a carriage return "\r" and a line feed "\n". Every
// other character stays, so plain fields read as before.

#include <string>
#include <string_view>

namespace kovra {

std::string reportField(std::string_view text);

}  // namespace kovra
