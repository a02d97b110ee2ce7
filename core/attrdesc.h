#pragma once
// AttrDesc and AttrNameList keep an agent's description of one attribute (procedure 16) and its
// list of supported attributes (procedure 17) after the wire reply is released; the agent client
// creates them and its caller owns them. toAttrIdArray and releaseWireArray make and free the
// identifier arrays that attribute requests carry.

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "core/attrvocab.h"
#include "core/llwire.h"

namespace kovra {

class AttrDesc {
 public:
  // Copies every field. A null pointer raises IAccessError.
  explicit AttrDesc(const ll_attr_desc* wire);

  void print(std::ostream& out = std::cout) const;

  std::uint32_t iAttribute = 0;
  std::string EnglishName;
  std::int32_t Volatile = 0;
  std::int32_t Readable = 0;
  std::int32_t Writeable = 0;
  std::int32_t HostSpecific = 0;
  std::string EnglishDescription;
  std::string CatalogBaseName;
  std::uint32_t NameSetNo = 0;
  std::uint32_t NameMsgNo = 0;
  std::uint32_t DescriptionSetNo = 0;
  std::uint32_t DescriptionMsgNo = 0;
};

class AttrNameList {
 public:
  // Copies the identifiers in wire order. A null pointer raises IAccessError.
  explicit AttrNameList(const ll_attr_id_list* wire);

  const std::vector<AttributeId>& identifiers() const { return iIdentifiers; }
  std::uint32_t count() const { return static_cast<std::uint32_t>(iIdentifiers.size()); }

  // The identifiers as a request carries them. The array belongs to this list: it is valid while
  // the list lives and is not released separately. Null when the list is empty.
  ll_attr_id_list idArray() const;

  void print(std::ostream& out = std::cout) const;

 private:
  std::vector<AttributeId> iIdentifiers;
};

// A new counted array holding the identifiers in order (null array when there are none); the
// caller releases it with releaseWireArray once the request has been sent.
ll_attr_id_list toAttrIdArray(const std::vector<AttributeId>& identifiers);
// Frees the array of a list made by toAttrIdArray and leaves the list empty.
void releaseWireArray(ll_attr_id_list& list);

}  // namespace kovra
