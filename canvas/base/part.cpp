#include "canvas/base/part.h"

namespace kovra {

part::~part() = default;

}  // namespace kovra
