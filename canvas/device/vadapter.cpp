#include "canvas/device/vadapter.h"

#include "model/host/host.h"
#include "model/host/intcont.h"
#include "platform/exception.h"

namespace kovra {

VAdapter::VAdapter(IntController* model, Point center, Canvas& canvas, bool snap)
    : VAdapterProps(canvas, model) {
  finishConstruction(center, snap);
}

IntController* VAdapter::adapter() const { return static_cast<IntController*>(physicalDevice()); }

std::string VAdapter::localHostName() const {
  // An adapter whose local host is not known yet raises: no host then.
  try {
    Host* host = adapter() ? adapter()->GetLocalHost() : nullptr;
    return host ? host->nameOr("") : std::string();
  } catch (const IException&) {
    return {};
  }
}

}  // namespace kovra
