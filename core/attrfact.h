#pragma once
// Re-creating attribute objects from the lines of a management-set file: the class comes from
// the type code, the value from the value text (read by the class's text constructor). The
// caller owns what it gets; nothing is made (null) for a code without a class. Stateless.

#include <cstdint>
#include <memory>
#include <string>

#include "core/attribute.h"

namespace kovra {

// Current type codes 0x18 to 0x33. Code 0x23 makes an UnsignedAttribute, or a
// SesValueAttribute for the enclosure numbers that class holds (isSesValueName); code 0x27
// makes a StringAttribute.
std::unique_ptr<Attribute> makeAttribute(const std::string& name, std::uint8_t typeCode,
                                         const std::string& valueText);

// The value-type codes 0 to 17 of files older than "4.011"; 6, negative codes and codes above
// 17 make nothing.
std::unique_ptr<Attribute> makeAttributeOldCode(const std::string& name, std::int32_t oldCode,
                                                const std::string& valueText);

}  // namespace kovra
