#include "canvas/part.h"

namespace kovra {

part::~part() = default;

}  // namespace kovra
