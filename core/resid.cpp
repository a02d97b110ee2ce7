#include "core/resid.h"

#include <charconv>
#include <cstring>
#include <iostream>

#include "core/llwire.h"
#include "platform/restext.h"
#include "platform/strings.h"

namespace kovra {

ResourceId::ResourceId(const ll_resource_id& wire)
    : TechCode(static_cast<std::uint32_t>(wire.type.TechCode)),
      MajorType(static_cast<std::uint32_t>(wire.type.MajorType)),
      MinorType(wire.type.MinorType) {
  if (wire.rid.ll_rid_val != nullptr) Rid.assign(wire.rid.ll_rid_val, wire.rid.ll_rid_len);
}

void ResourceId::toWire(ll_resource_id& wire) const {
  wire.type.TechCode = static_cast<ll_tech_code>(TechCode);
  wire.type.MajorType = static_cast<ll_major_type>(MajorType);
  wire.type.MinorType = MinorType;
  wire.rid.ll_rid_len = static_cast<u_int>(Rid.size());
  // The wire form only reads through this pointer.
  wire.rid.ll_rid_val = Rid.empty() ? nullptr : const_cast<char*>(Rid.data());
}

std::string ResourceId::asString() const {
  // Made in place, in one allocation: files write one for each object and discovery keys its
  // nodes by them.
  char numbers[3 * 12];
  char* end = numbers;
  for (const std::int64_t number :
       {std::int64_t(TechCode), std::int64_t(MajorType), std::int64_t(MinorType)}) {
    end = std::to_chars(end, numbers + sizeof numbers, number).ptr;
    *end++ = ',';
  }
  const std::size_t prefix = static_cast<std::size_t>(end - numbers);
  std::string text(prefix + 2 * Rid.size(), '\0');
  std::memcpy(text.data(), numbers, prefix);
  writeHexDigits(Rid, text.data() + prefix);
  return text;
}

ResourceId ResourceId::successor() const {
  ResourceId next = *this;
  std::string& bytes = next.Rid;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    auto b = static_cast<unsigned char>(bytes[i]);
    bytes[i] = static_cast<char>(b + 1);
    if (b != 0xFF) return next;
  }
  // Every byte carried out. Eight bytes are one 64-bit number and wrap to zero; any other length
  // grows by a leading 0x01 byte, as the number written out in full would.
  if (bytes.size() != 8) bytes.insert(bytes.begin(), '\x01');
  return next;
}

bool ResourceId::isTopologyType() const {
  return MajorType == 3 || MajorType == 6 || MajorType == 7 || MajorType == 15;
}

void readResourceId(ResourceId& target, std::string_view text, std::int32_t ridLength) {
  std::uint32_t* unsignedFields[] = {&target.TechCode, &target.MajorType};
  for (int field = 0; field < 3; ++field) {
    auto comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0) {
      for (int rest = field; rest < 2; ++rest) *unsignedFields[rest] = 0;
      target.MinorType = 0;
      return;
    }
    // The two unsigned fields read as unsigned so that every value written reads back equal.
    std::string_view digits = text.substr(0, comma);
    if (field < 2)
      *unsignedFields[field] = toUInt32(digits);
    else
      target.MinorType = toInt32(digits);
    text.remove_prefix(comma + 1);
  }
  std::string bytes = fromHex(text);
  std::size_t length = ridLength < 0 ? 0 : static_cast<std::size_t>(ridLength);
  if (bytes.size() > length) bytes.resize(length);
  target.Rid = std::move(bytes);
}

std::string typeDescription(std::uint32_t majorType) {
  std::uint32_t id = 12289;
  switch (majorType) {
    case 2:
      id = 12281;
      break;
    case 3:
      id = 12282;
      break;
    case 4:
      id = 12283;
      break;
    case 8:
      id = 12284;
      break;
    case 9:
      id = 12285;
      break;
    case 10:
      id = 12286;
      break;
    case 7:
      id = 12287;
      break;
    case 6:
      id = 12288;
      break;
    default:
      break;
  }
  return resourceText(id);
}

void ResourceId::print(std::ostream& out) const {
  const std::string blanks(15, ' ');
  out << TechCode << ", " << MajorType << ", " << MinorType << blanks << typeDescription(MajorType)
      << blanks << std::hex;
  for (char c : Rid) out << static_cast<unsigned>(static_cast<unsigned char>(c));
  out << std::dec << std::endl;
}

void ResourceId::print() const { print(std::cout); }

}  // namespace kovra
