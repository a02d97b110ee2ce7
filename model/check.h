#pragma once
// The program's assertion with the expression given as text, for checks whose text is part of
// the behaviour (callers and tests compare it) and does not read as C++ here.

#include "platform/exception.h"

#define KOVRA_CHECK(condition, text)                                                           \
  do {                                                                                         \
    if (!(condition)) ::kovra::assertionFailed(text, __PRETTY_FUNCTION__, __FILE__, __LINE__); \
  } while (0)
