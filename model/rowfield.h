#pragma once
// Fields of the text report's rows, which are separated by "|" and end at the line end.

#include <string>
#include <string_view>

namespace kovra {

// The text as one report field: a "|" becomes "/" and a line break a blank, so that no value
// can shift the columns of its row or split it.
std::string reportField(std::string_view text);

}  // namespace kovra
