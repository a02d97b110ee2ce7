#pragma once
// The exception family every layer throws. An exception carries a stack of texts (the first is
// the text it was raised with; callers may append context) and a numeric error id.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class IException : public std::exception {
 public:
  explicit IException(std::string text, std::uint32_t errorId = 0);
  ~IException() override = default;

  // The text raised with (index 0) or one appended later.
  const std::string& text(std::size_t index = 0) const;
  std::size_t textCount() const { return iTexts.size(); }
  IException& appendText(const std::string& text);
  void setText(const std::string& text);  // replaces the first text

  std::uint32_t errorId() const { return iErrorId; }
  void setErrorId(std::uint32_t id) { iErrorId = id; }

  // Where the exception was raised (set by the assertion macro; empty otherwise).
  void setLocation(std::string function, std::string file, int line);
  const std::string& function() const { return iFunction; }
  const std::string& file() const { return iFile; }
  int line() const { return iLine; }

  virtual const char* name() const { return "IException"; }
  const char* what() const noexcept override;

 private:
  std::vector<std::string> iTexts;
  std::uint32_t iErrorId;
  std::string iFunction;
  std::string iFile;
  int iLine = 0;
};

#define KOVRA_DECLARE_EXCEPTION(Child, Parent)                                \
  class Child : public Parent {                                               \
   public:                                                                    \
    explicit Child(std::string text, std::uint32_t errorId = 0)               \
        : Parent(std::move(text), errorId) {}                                 \
    const char* name() const override { return #Child; }                      \
  }

KOVRA_DECLARE_EXCEPTION(IAccessError, IException);
KOVRA_DECLARE_EXCEPTION(IInvalidParameter, IException);
KOVRA_DECLARE_EXCEPTION(IInvalidRequest, IException);
KOVRA_DECLARE_EXCEPTION(IResourceExhausted, IException);
KOVRA_DECLARE_EXCEPTION(INotContainsKeyException, IException);
KOVRA_DECLARE_EXCEPTION(IEmptyException, IException);
KOVRA_DECLARE_EXCEPTION(IAssertionFailure, IException);

namespace kovra {

// The text of a failed check.
std::string assertionText(const char* expression);

// Raises IAssertionFailure with assertionText(expression), the function, file and line; the
// failure is traced first.
[[noreturn]] void assertionFailed(const char* expression, const char* function, const char* file,
                                  int line);

}  // namespace kovra

// The one assertion of the program: always checked, in every build.
#define IASSERT(expr)                                                              \
  do {                                                                             \
    if (!(expr)) ::kovra::assertionFailed(#expr, __PRETTY_FUNCTION__, __FILE__, __LINE__); \
  } while (0)
