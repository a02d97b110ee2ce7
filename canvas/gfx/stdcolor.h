#pragma once
// The sixteen standard colours by number and their names (texts 14103 to 14118, colour k named by
// 14103 + k). Box colours are chosen and stored by these names; the names are frozen once written.
// Every list of colour names in the program comes from standardColorNames.

#include <string>
#include <vector>

#include "canvas/gfx/graphic.h"

namespace kovra {

inline constexpr int kStandardColors = 16;
inline constexpr int kFirstColorNameId = 14103;

// Colour k of 0 to 15 (paletteColor).
Color standardColor(int k);
// The 16 names, colour 0 first; the order is fixed and never sorted.
std::vector<std::string> standardColorNames();
// The colour of the first name equal to the text; colour 0 for any other text.
Color colorForName(const std::string& name);
// The name of the first standard colour with the same components; colour 0's name otherwise.
std::string nameForColor(Color color);

}  // namespace kovra
