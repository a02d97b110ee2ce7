#pragma once
// The program's trace facility: one line per call. Off by default; the environment variable
// KOVRA_TRACE switches it on ("stderr", or a file name to append to). Tests capture the lines
// with ITrace::Capture. Safe to call from any thread; lines are never interleaved.

#include <string>
#include <vector>

class ITrace {
 public:
  static void write(const std::string& line);
  static bool isEnabled();

  // Switch tracing on to a file (empty name: standard error) or off, overriding the environment.
  static void enableToFile(const std::string& fileName);
  static void disable();

  // While alive, every traced line is also kept here (tracing need not be switched on).
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;  // some line holds the text
    void clear();
  };
};
