#include "model/netres.h"

namespace kovra {

const INotificationId NetworkResource::stateChangedId = "NetworkResource::stateChangedId";
const INotificationId NetworkResource::syncChangedId = "NetworkResource::syncChangedId";

bool NetworkResource::setSync(bool value) {
  if (iInSync == value) return false;
  iInSync = value;
  notify(syncChangedId);
  return true;
}

}  // namespace kovra
