#include "core/attrdesc.h"

#include "platform/exception.h"

namespace kovra {

namespace {

constexpr std::uint32_t kAllBits = 0xFFFFFFFFu;

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

AttrDesc::AttrDesc(const ll_attr_desc* wire) {
  if (wire == nullptr)
    throw IAccessError("AttrDesc constructor failed - NULL input pointer", kAllBits);
  iAttribute = static_cast<std::uint32_t>(wire->attribute);
  EnglishName = text(wire->EnglishName);
  Volatile = wire->Volatile;
  Readable = wire->Readable;
  Writeable = wire->Writeable;
  HostSpecific = wire->HostSpecific;
  EnglishDescription = text(wire->EnglishDescription);
  CatalogBaseName = text(wire->CatalogBaseName);
  NameSetNo = wire->NameSetNo;
  NameMsgNo = wire->NameMsgNo;
  DescriptionSetNo = wire->DescriptionSetNo;
  DescriptionMsgNo = wire->DescriptionMsgNo;
}

AttrNameList::AttrNameList(const ll_attr_id_list* wire) {
  if (wire == nullptr)
    throw IAccessError("AttrNameList constructor failed - NULL input pointer", kAllBits);
  if (wire->ll_attr_id_list_val != nullptr)
    iIdentifiers.assign(wire->ll_attr_id_list_val,
                        wire->ll_attr_id_list_val + wire->ll_attr_id_list_len);
}

ll_attr_id_list AttrNameList::idArray() const {
  ll_attr_id_list list{};
  if (!iIdentifiers.empty()) {
    list.ll_attr_id_list_len = static_cast<u_int>(iIdentifiers.size());
    // The wire form is written, never changed, through this pointer.
    list.ll_attr_id_list_val = const_cast<ll_attr_id*>(iIdentifiers.data());
  }
  return list;
}

ll_attr_id_list toAttrIdArray(const std::vector<AttributeId>& identifiers) {
  ll_attr_id_list list{};
  if (identifiers.empty()) return list;
  list.ll_attr_id_list_len = static_cast<u_int>(identifiers.size());
  list.ll_attr_id_list_val = new ll_attr_id[identifiers.size()];
  std::copy(identifiers.begin(), identifiers.end(), list.ll_attr_id_list_val);
  return list;
}

void releaseWireArray(ll_attr_id_list& list) {
  if (list.ll_attr_id_list_len > 0) delete[] list.ll_attr_id_list_val;
  list.ll_attr_id_list_len = 0;
  list.ll_attr_id_list_val = nullptr;
}

}  // namespace kovra
