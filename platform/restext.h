#pragma once
// Texts by number: every text the program shows to users lives in resources/texts/*.txt (one
// "<number><TAB><text>" per line, "\n" and "\t" escapes, "#" starts a comment line) and is
// compiled in. An unknown number gives "<text N>", never a failure.

#include <cstdint>
#include <string>

namespace kovra {

std::string resourceText(std::uint32_t id);
bool hasResourceText(std::uint32_t id);

// resourceText with each "%1", "%2", ... replaced by the matching argument.
std::string formatText(std::uint32_t id, std::initializer_list<std::string> args);

}  // namespace kovra
