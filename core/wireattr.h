#pragma once
// Decoding of one attribute of a get-attributes reply: its enumeration value and its values in
// the agent's wire form become at most one typed attribute object (attrtypes.h). The steps, in
// the order ResourceAttrs::addAttribute takes them: `value` picks the value, `rereadValue` turns
// a plain text or number of nine attributes into their preferred kind, `makeWireAttribute`
// builds the object. Everything here is safe from any thread.

#include <memory>
#include <optional>

#include "core/attribute.h"
#include "core/llwire.h"

namespace kovra {

// The wire kind that an attribute prefers among several values (RDE_VPD, RDE_HostLabel,
// RDE_PVID, RDE_RealState, RDE_DbState, RDE_OSType, RDE_RaidLevel, RDE_DiskUse, RDE_Version);
// none for every other attribute.
std::optional<ll_value_type> preferredKind(AttributeId id);

// The first value of the attribute's preferred kind, else the first value. The list must hold a
// value. The result shares the list's storage.
const ll_attr_value& value(AttributeId id, const ll_attr_value_list& values);

// The value to build from: a text (kind 0) of RDE_VPD, RDE_HostLabel or RDE_PVID, or an
// unsigned number (kind 1) of the six coded attributes, as the attribute's preferred kind; any
// other value unchanged. The result borrows the value's storage.
ll_attr_value rereadValue(AttributeId id, const ll_attr_value& v);

// A new attribute object of the class that belongs to the value's kind (0 to 17, less 6); null
// for the other kinds. An enumeration value the attribute maps do not hold is registered under
// its unsigned decimal number, which becomes the attribute's name and display name.
std::unique_ptr<Attribute> makeWireAttribute(AttributeId id, const ll_attr_value& v);

// All three steps; null when the list is empty or the chosen value's kind makes no object.
std::unique_ptr<Attribute> decodeWireAttribute(AttributeId id, const ll_attr_value_list& values);

}  // namespace kovra
