#pragma once
// The attribute listing the adapter and disk windows show: the device's own attributes, then
// each host's, one aligned "name: value" line per attribute. Reads the model as it is now; a
// failure of the model passes through. Also the blank-on-failure rule of the properties
// getters. No Qt.

#include <cstdint>
#include <string>

#include "model/fwd.h"
#include "platform/exception.h"

namespace kovra {

std::string attributeListing(Device& device);

// A value the named host reports for the device, as it is shown (a state by its name, not its
// number); "" when no host of that name sees the device. Raises the model's failure when the
// host's record lacks the attribute (`owner` names the device kind in it).
std::string shownForHost(Device& device, int attributeId, const std::string& host,
                         const std::string& owner);

// Whether a label-type list (texts) holds the label type of that text number.
bool showsLabelType(const StringColl& labelTypes, std::uint32_t labelType);

// What a properties getter answers: the value, or the blank value (an empty text or list) when
// the model raises; the failure is not shown anywhere.
template <class Read>
auto blankOnFailure(Read read) -> decltype(read()) {
  try {
    return read();
  } catch (const IException&) {
    return {};
  }
}

}  // namespace kovra
