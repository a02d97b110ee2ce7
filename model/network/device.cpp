#include "model/network/device.h"

#include "platform/exception.h"

namespace kovra {

ConnectionRefColl Device::connectionsComparedWith(Device& discovered, DiscoverResults& results) {
  ConnectionRefColl made;
  try {
    compareConnections(discovered, made, results);
  } catch (const IException&) {
    // What was made before the failure stays made and is handed on.
  }
  return made;
}

}  // namespace kovra
