#include "canvas/base/viewwins.h"

#include "platform/exception.h"

namespace kovra {
namespace {

ViewWindows* gWindows = nullptr;

}  // namespace

void installViewWindows(ViewWindows* windows) { gWindows = windows; }

ViewWindows* installedViewWindows() { return gWindows; }

ViewWindows& viewWindows() {
  IASSERT(gWindows != nullptr);
  return *gWindows;
}

}  // namespace kovra
