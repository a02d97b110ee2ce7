#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct TraceState {
  std::mutex lock;
  bool initialised = false;
  bool enabled = false;
  std::FILE* out = nullptr;
  bool ownsOut = false;
  int captures = 0;
  std::vector<std::string> captured;
};

TraceState& state() {
  static TraceState s;
  return s;
}

void closeOutLocked(TraceState& s) {
  if (s.ownsOut && s.out) std::fclose(s.out);
  s.out = nullptr;
  s.ownsOut = false;
  s.enabled = false;
}

void openLocked(TraceState& s, const std::string& target) {
  closeOutLocked(s);
  if (target.empty() || target == "stderr") {
    s.out = stderr;
  } else {
    s.out = std::fopen(target.c_str(), "a");
    s.ownsOut = s.out != nullptr;
  }
  s.enabled = s.out != nullptr;
}

void initLocked(TraceState& s) {
  if (s.initialised) return;
  s.initialised = true;
  if (const char* env = std::getenv("KOVRA_TRACE"); env && *env) openLocked(s, env);
}

}  // namespace

void ITrace::write(const std::string& line) {
  TraceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  initLocked(s);
  if (s.captures > 0) s.captured.push_back(line);
  if (s.enabled && s.out) {
    std::fputs(line.c_str(), s.out);
    std::fputc('\n', s.out);
    std::fflush(s.out);
  }
}

bool ITrace::isEnabled() {
  TraceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  initLocked(s);
  return s.enabled || s.captures > 0;
}

void ITrace::enableToFile(const std::string& fileName) {
  TraceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.initialised = true;
  openLocked(s, fileName);
}

void ITrace::disable() {
  TraceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.initialised = true;
  closeOutLocked(s);
}

ITrace::Capture::Capture() {
  TraceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.captures++ == 0) s.captured.clear();
}

ITrace::Capture::~Capture() {
  TraceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (--s.captures == 0) s.captured.clear();
}

std::vector<std::string> ITrace::Capture::lines() const {
  TraceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.captured;
}

bool ITrace::Capture::contains(const std::string& text) const {
  for (const auto& l : lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void ITrace::Capture::clear() {
  TraceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  s.captured.clear();
}
