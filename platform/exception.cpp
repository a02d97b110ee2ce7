#include "platform/exception.h"

#include "platform/trace.h"

IException::IException(std::string text, std::uint32_t errorId) : iErrorId(errorId) {
  iTexts.push_back(std::move(text));
}

const std::string& IException::text(std::size_t index) const {
  static const std::string empty;
  return index < iTexts.size() ? iTexts[index] : empty;
}

IException& IException::appendText(const std::string& text) {
  iTexts.push_back(text);
  return *this;
}

void IException::setText(const std::string& text) { iTexts.front() = text; }

void IException::setLocation(std::string function, std::string file, int line) {
  iFunction = std::move(function);
  iFile = std::move(file);
  iLine = line;
}

const char* IException::what() const noexcept { return iTexts.front().c_str(); }

namespace kovra {

std::string assertionText(const char* expression) {
  return std::string("The following expression must be true, but evaluated to false: ") +
         expression;
}

void assertionFailed(const char* expression, const char* function, const char* file, int line) {
  IAssertionFailure failure(assertionText(expression));
  failure.setLocation(function, file, line);
  ITrace::write(failure.text() + " in " + function + " (" + file + ":" + std::to_string(line) +
                ")");
  throw failure;
}

}  // namespace kovra
