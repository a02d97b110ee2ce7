#include "canvas/gfx/stdcolor.h"

#include "platform/restext.h"

namespace kovra {

Color standardColor(int k) { return paletteColor(k); }

std::vector<std::string> standardColorNames() {
  std::vector<std::string> names;
  names.reserve(kStandardColors);
  for (int k = 0; k < kStandardColors; ++k) names.push_back(resourceText(kFirstColorNameId + k));
  return names;
}

Color colorForName(const std::string& name) {
  for (int k = 0; k < kStandardColors; ++k) {
    if (resourceText(kFirstColorNameId + k) == name) return standardColor(k);
  }
  return standardColor(0);
}

std::string nameForColor(Color color) {
  for (int k = 0; k < kStandardColors; ++k) {
    if (standardColor(k) == color) return resourceText(kFirstColorNameId + k);
  }
  return resourceText(kFirstColorNameId);
}

}  // namespace kovra
