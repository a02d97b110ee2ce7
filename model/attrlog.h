#pragma once
// Taking over freshly gathered agent attributes into a device of the model, with one event-log
// entry (type 120) for every attribute that changed its value, vanished or appeared. Shared by
// every device class that keeps agent attributes. Runs on its caller's thread; the stored set
// must not be touched by another thread meanwhile.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/attrcoll.h"
#include "core/resid.h"
#include "model/fwd.h"
#include "platform/trace.h"

namespace kovra {

// Brings `stored` (the device's host-independent set, the set of its record for `host`, or a
// scratch set) in line with `fresh`: changed and new values are stored as copies through the
// device's setAttribute (with the host when one is given), vanished ones are taken out of
// `stored`. A changed or new RDE_RealState without a host also goes to the device's
// updateState (attribute changed). Every event text begins with `prefix`. When only one side
// came from a full gathering, values that a topology-only gathering does not ask for are taken
// over without an event. Answers true when no event was written. A host without RDE_Name raises
// its IException part way (what was handled before stays).
bool logAttributeChanges(NetworkResource& device, AttributeColl& stored, const AttributeColl& fresh,
                         const std::string& prefix, Host* host, bool storedWasFull,
                         bool freshIsFull);

// The beginning of a device's event texts, made the first time one of them is written: nearly
// every device of a rediscovery writes none. Made once, it stays as it was made.
class EventPrefix {
 public:
  explicit EventPrefix(std::function<std::string()> make) : iMake(std::move(make)) {}
  const std::string& text() const {
    if (!iText) iText = iMake();
    return *iText;
  }

 private:
  std::function<std::string()> iMake;
  mutable std::optional<std::string> iText;
};

// The same, the prefix made (before anything is stored) only when there is an event to write.
bool logAttributeChanges(NetworkResource& device, AttributeColl& stored, const AttributeColl& fresh,
                         const EventPrefix& prefix, Host* host, bool storedWasFull,
                         bool freshIsFull);

// Whether a topology-only gathering asks for the attribute of that name of a resource of that
// type (its host-specific list first, then its base list). INotContainsKeyException for a name
// the attribute maps do not hold; IException for a resource type without such lists.
bool isTopologyAttributeOf(const ResourceId& resource, const std::string& attributeName);

// The real-state code that an RDE_RealState value holds (its number; a value read from text as
// an unsigned decimal), cut to one byte.
std::uint8_t realStateCode(const Attribute& attribute);

// Traces the value taken over from the agent.
void traceTakenOver(const Attribute& value);

// Moves every value of `fresh`, in name order, into `stored` (replacing the value of the same
// name), each traced and first shown to `seen`; `fresh` ends empty.
template <class F>
void takeOverAll(AttributeColl& fresh, AttributeColl& stored, F&& seen) {
  // Asked once per set: asking takes the trace's lock, which every worker shares.
  const bool traced = ITrace::isEnabled();
  stored.takeOverFrom(fresh, [&seen, traced](const Attribute& value) {
    if (traced) traceTakenOver(value);
    seen(value);
  });
}

}  // namespace kovra
