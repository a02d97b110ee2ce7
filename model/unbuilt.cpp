#include "model/unbuilt.h"

namespace kovra {

void unbuiltOperation(const char* operation) {
  throw IInvalidRequest(std::string(operation) + " is not available for this kind of object yet");
}

}  // namespace kovra
