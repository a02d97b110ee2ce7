#pragma once
// A point of the drawing plane in canvas units: an offset, either coordinate may be negative.

#include <cstdint>
#include <string>

struct IPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;

  friend bool operator==(const IPoint&, const IPoint&) = default;
  std::string asString() const { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
};
