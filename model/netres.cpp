#include "model/netres.h"

#include "core/eventlog.h"
#include "model/host/host.h"
#include "platform/exception.h"

namespace kovra {

namespace {

std::string labelOf(const NetworkResource& resource) {
  try {
    return resource.displayName();
  } catch (const IException&) {
    return std::string();
  }
}

// Every program that makes model objects links this file, so the log names them from the start.
[[maybe_unused]] const bool kLabellerInstalled = (LoggedEvent::setLabeller(&labelOf), true);

}  // namespace

const INotificationId NetworkResource::stateChangedId = "NetworkResource::stateChangedId";
const INotificationId NetworkResource::syncChangedId = "NetworkResource::syncChangedId";

bool NetworkResource::discoverHostUnasked() const {
  try {
    const Host* host = discoverHost();
    return host != nullptr && host->unasked();
  } catch (const IException&) {
    return false;
  }
}

bool NetworkResource::setSync(bool value) {
  if (iInSync.exchange(value) == value) return false;
  notify(syncChangedId);
  return true;
}

}  // namespace kovra
