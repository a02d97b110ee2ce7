#pragma once
// Setting a device's location string through the agents of the hosts that see it.

#include <memory>
#include <string>

#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/attrvocab.h"
#include "model/host/host.h"
#include "platform/exception.h"

namespace kovra {

// Asks the agent of each host to store the location string of the device. A host that takes it
// and whose record of the device shows another value gets the text in that record. When hosts
// are given and none takes it, the text is kept in `kept` all the same and IAccessError "Could
// not set location string" is raised.
template <class Holder>
void sendLocationString(Holder& device, const HostRefColl& hosts, const std::string& text,
                        std::string& kept) {
  int accepted = 0;
  for (Host* host : hosts) {
    try {
      if (!host->agentAccess().setLocationString(device.resourceId(), text)) continue;
    } catch (const IException&) {
      continue;
    }
    std::string current;
    try {
      current = device.hostAttribute(RDE_LocationString, host->getAttribute(RDE_Name));
    } catch (const IException&) {
      current.clear();
    }
    if (current != text)
      device.setAttribute(std::make_unique<StringAttribute>(RDE_LocationString, text), *host);
    ++accepted;
  }
  if (accepted == 0 && !hosts.empty()) {
    kept = text;
    throw IAccessError("Could not set location string");
  }
}

}  // namespace kovra
