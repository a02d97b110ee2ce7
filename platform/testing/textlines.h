#pragma once
// Saved texts compared line by line: a failure names the first line where two texts part
// instead of printing both whole.

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace kovra::test {

// The lines of a text, without their line feeds (a carriage return before one stays).
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first line where two texts part, with its number; empty when they are the same.
inline std::string firstDifference(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string lineA = i < a.size() ? a[i] : "<end>";
    const std::string lineB = i < b.size() ? b[i] : "<end>";
    if (lineA != lineB)
      return "line " + std::to_string(i + 1) + ": \"" + lineA + "\" / \"" + lineB + "\"";
  }
  return std::string();
}

inline std::string firstDifference(const std::string& a, const std::string& b) {
  return firstDifference(linesOf(a), linesOf(b));
}

}  // namespace kovra::test
