#include "canvas/gfx/geom.h"

namespace kovra {

std::string Point::asString() const {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string Size::asString() const {
  return "(" + std::to_string(width) + ", " + std::to_string(height) + ")";
}

std::string Rect::asString() const {
  return "(" + std::to_string(iMinX) + ", " + std::to_string(iMinY) + ", " + std::to_string(iMaxX) +
         ", " + std::to_string(iMaxY) + ")";
}

}  // namespace kovra
