#pragma once
// Fields of the text report's rows, which are separated by "|" and end at the line end.

#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

// The text as one report field: a "|" becomes "/" and a line break a blank, so that no value
// can shift the columns of its row or split it.
std::string reportField(std::string_view text);

// What `get` answers for a row, or empty when it raises IException; then the trace line, when
// one is given, is written.
template <class Get>
std::string valueOrTrace(Get get, const std::string& traceText = std::string()) {
  try {
    return get();
  } catch (const IException&) {
    if (!traceText.empty()) ITrace::write(traceText);
    return std::string();
  }
}

}  // namespace kovra
