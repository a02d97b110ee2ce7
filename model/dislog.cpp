#include "model/dislog.h"

#include "core/attrvocab.h"
#include "core/eventlog.h"
#include "model/netres.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

void logEvent(std::uint8_t type, const std::string& text) {
  eventLog::instance().add(LoggedEvent(type, text, std::string()));
}

void logDiscoveryError(const std::string& text) {
  logEvent(discoveryErrorEvent, text);
  ITrace::write(text);
}

std::string nameOf(const NetworkResource& resource) {
  try {
    return resource.getAttribute(RDE_Name);
  } catch (const IException&) {
    return std::string();
  }
}

}  // namespace kovra
