#include "model/attrlog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "agent/attrnames.h"
#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "model/host/host.h"
#include "model/netres.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

constexpr std::uint8_t kAttributeEvent = 120;

// What closes the first sentence of an event: a period, or the host piece and a period.
std::string closing(Host* host) {
  if (host == nullptr) return ".";
  return " " + resourceText(12139) + " " + resourceText(12140) + " " +
         host->getAttribute(RDE_Name) + ".";
}

void storeCopy(NetworkResource& device, const Attribute& value, Host* host) {
  if (host)
    device.setAttribute(value.clone(), *host);
  else
    device.setAttribute(value.clone());
}

}  // namespace

bool isTopologyAttributeOf(const ResourceId& resource, const std::string& attributeName) {
  const AttributeId id = AttributeMaps::byName().elementWithKey(attributeName).iEnum;
  for (bool hostSpecific : {true, false}) {
    const std::vector<AttributeId>& ids = AttrNames::getTopologyAttrs(resource, hostSpecific);
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return true;
  }
  return false;
}

std::uint8_t realStateCode(const Attribute& attribute) {
  if (auto* coded = dynamic_cast<const RealStateAttribute*>(&attribute))
    return static_cast<std::uint8_t>(coded->value());
  return static_cast<std::uint8_t>(readUnsignedValue(attribute.valueString()));
}

bool logAttributeChanges(NetworkResource& device, AttributeColl& stored, const AttributeColl& fresh,
                         const std::string& prefix, Host* host, bool storedWasFull,
                         bool freshIsFull) {
  return logAttributeChanges(device, stored, fresh, EventPrefix([&prefix] { return prefix; }),
                             host, storedWasFull, freshIsFull);
}

bool logAttributeChanges(NetworkResource& device, AttributeColl& stored, const AttributeColl& fresh,
                         const EventPrefix& eventPrefix, Host* host, bool storedWasFull,
                         bool freshIsFull) {
  // Both sets are in name order: one walk of the two pairs each name, copying only the names of
  // the values that changed or vanished (storing a value may replace objects of `stored`, so
  // they are found again by name as each is handled). A rediscovery of a large site finds nearly
  // every device unchanged: the digests of both sets tell most of those without the walk.
  if (stored.surelySame(fresh)) return true;
  struct Differing {
    std::string name;
    const Attribute* now;  // null: vanished
  };
  std::vector<Differing> differing;
  std::vector<const Attribute*> appeared;
  auto next = fresh.begin();
  for (const Attribute& old : stored) {
    for (; next != fresh.end() && next->name() < old.name(); ++next) appeared.push_back(&*next);
    if (next != fresh.end() && next->name() == old.name()) {
      if (!old.sameValue(*next)) differing.push_back({old.name(), &*next});
      ++next;
    } else {
      differing.push_back({old.name(), nullptr});
    }
  }
  for (; next != fresh.end(); ++next) appeared.push_back(&*next);
  if (differing.empty() && appeared.empty()) return true;
  const std::string& prefix = eventPrefix.text();

  const std::string deviceId = device.resourceId().asString();
  const std::string realStateName = resourceText(12035);
  auto log = [&](const std::string& text) {
    eventLog::instance().add(LoggedEvent(kAttributeEvent, text, deviceId, &device));
  };

  bool unchanged = true;
  std::vector<std::string> vanished;
  for (const Differing& entry : differing) {
    const std::string& name = entry.name;
    const Attribute* old = stored.find(name);
    if (old == nullptr) continue;
    if (entry.now != nullptr) {
      const Attribute& now = *entry.now;
      const std::string oldValue = old->displayValue();
      const std::string label = old->displayName();
      if (name == realStateName && host == nullptr)
        device.updateState(CE_AttributeChanged, realStateCode(now));
      const std::string text = prefix + resourceText(12125) + " " + label + " " +
                               resourceText(12126) + closing(host) + " " + resourceText(12127) +
                               " = " + oldValue + ", " + resourceText(12128) + " = " +
                               now.displayValue() + ".";
      storeCopy(device, now, host);
      log(text);
      unchanged = false;
    } else {
      const bool notAskedNow = storedWasFull && !freshIsFull && !device.topologyAttrs(name);
      if (!notAskedNow) {
        log(prefix + resourceText(12125) + " " + old->displayName() + " " + resourceText(12146) +
            closing(host));
        unchanged = false;
      }
      vanished.push_back(name);
    }
  }

  for (const Attribute* added : appeared) {
    const Attribute& now = *added;
    if (now.name() == realStateName && host == nullptr)
      device.updateState(CE_AttributeChanged, realStateCode(now));
    storeCopy(device, now, host);
    const bool notAskedBefore = !storedWasFull && freshIsFull && !device.topologyAttrs(now.name());
    if (!notAskedBefore) {
      log(prefix + resourceText(12125) + " " + now.displayName() + " " + resourceText(12145) +
          closing(host));
      unchanged = false;
    }
  }

  for (const std::string& name : vanished) stored.remove(name);
  return unchanged;
}

void traceTakenOver(const Attribute& value) {
  ITrace::write("Attribute name = " + value.name() + ", attribute value = " + value.valueString());
}

}  // namespace kovra
