#pragma once
// ResourceId: the name under which an agent knows one resource. A plain value: copies are
// independent, nothing here throws. Its text form "<tech>,<major>,<minor>,<hex bytes>" is what
// management-set files store under "iResourceId: " (with the byte count under "iRidLength: ").

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>

struct ll_resource_id;

namespace kovra {

class ResourceId {
 public:
  ResourceId() = default;
  // Type 0, 0, 0 with the given identifier bytes (the program's own identifiers).
  explicit ResourceId(std::string rid) : Rid(std::move(rid)) {}
  ResourceId(std::uint32_t techCode, std::uint32_t majorType, std::int32_t minorType,
             std::string rid = {})
      : TechCode(techCode), MajorType(majorType), MinorType(minorType), Rid(std::move(rid)) {}
  // Copies the type and exactly the wire's counted bytes (none when the buffer is absent).
  explicit ResourceId(const ll_resource_id& wire);

  // TechCode, MajorType, MinorType in decimal and the bytes as upper-case hex, joined by commas.
  std::string asString() const;

  // Same type; the bytes read as one big-endian number plus one, keeping the byte count. When
  // every byte is 0xFF the result gains a leading 0x01 byte, except that eight 0xFF bytes wrap to
  // eight zero bytes; an empty identifier gives the single byte 0x01.
  ResourceId successor() const;

  // Fills the wire form. It borrows this object's bytes: valid while this object lives unchanged.
  void toWire(ll_resource_id& wire) const;

  // Adapters (3), logical disks (6), physical disks (7) and enclosures (15).
  bool isTopologyType() const;

  // The diagnostic row: type, its description and the bytes in lower-case hex without padding.
  void print() const;  // to standard output
  void print(std::ostream& out) const;

  friend bool operator==(const ResourceId&, const ResourceId&) = default;
  friend std::strong_ordering operator<=>(const ResourceId&, const ResourceId&) = default;

  std::uint32_t TechCode = 0;
  std::uint32_t MajorType = 0;
  std::int32_t MinorType = 0;
  std::string Rid;  // any byte values, zero bytes included
};

// Sets `target` from a stored text form and its stored byte count; never fails. Type fields read
// as the C library reads decimals (TechCode and MajorType unsigned, so every written value reads
// back); a missing or empty field reads as 0 with the ones after it, and the bytes then stay as
// they were. The bytes are the hex after the third comma, cut to `ridLength` and never longer
// than what the text carried, so a damaged count cannot inflate the identifier.
void readResourceId(ResourceId& target, std::string_view text, std::int32_t ridLength);

// The description text of a major type, shown in diagnostic rows.
std::string typeDescription(std::uint32_t majorType);

}  // namespace kovra
