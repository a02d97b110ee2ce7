#include "core/connlist.h"

#include <span>

namespace kovra {

namespace {

// The elements of a counted wire array; none when the array is absent.
template <class T>
std::span<const T> wireArray(u_int count, const T* elements) {
  if (elements == nullptr) return {};
  return {elements, count};
}

ConnPort portFrom(const ll_port& wire) { return ConnPort{wire.kind, wire.number}; }

}  // namespace

ResourceList::ResourceList(const ll_resource_id_list& wire) {
  auto ids = wireArray(wire.ll_resource_id_list_len, wire.ll_resource_id_list_val);
  iElements.reserve(ids.size());
  for (const ll_resource_id& id : ids) iElements.emplace_back(id);
}

TypeConnectionList::TypeConnectionList(const ll_type_connection_list& wire) {
  auto records = wireArray(wire.ll_type_connection_list_len, wire.ll_type_connection_list_val);
  iElements.reserve(records.size());
  for (const ll_type_connection& r : records) {
    iElements.push_back(TypeConnection{static_cast<std::uint32_t>(r.type.TechCode),
                                       static_cast<std::uint32_t>(r.type.MajorType),
                                       r.type.MinorType, r.count, r.flag ? 1 : 0});
  }
}

ConnRecord::ConnRecord(const ll_conn_detail& wire) : iType(wire.kind) {
  const auto& arm = wire.ll_conn_detail_u;
  switch (wire.kind) {
    case CDT_HostBusNumber:
      iValue = arm.hostBusNumber;
      break;
    case CDT_HostBusSlotNumber:
      iValue = arm.hostBusSlotNumber;
      break;
    case CDT_Unused:
      iValue = arm.unused;
      break;
    case CDT_ScsiId:
      iValue = arm.scsiId;
      break;
    case CDT_ArrayPosition:
      iValue = arm.arrayPosition;
      break;
    case 9:
      iValue = arm.uint9;
      break;
    case CDT_LoopNetConn: {
      const ll_connection& c = arm.loopNetConn;
      iConnection = std::make_unique<LoopNetConnection>(LoopNetConnection{
          ResourceId(c.resource1), ResourceId(c.resource2), portFrom(c.port1), portFrom(c.port2)});
      break;
    }
    case CDT_LoopUID: {
      auto bytes = wireArray(arm.loopUid.ll_uid_len, arm.loopUid.ll_uid_val);
      iUid.emplace(bytes.begin(), bytes.end());
      break;
    }
    default:
      break;
  }
}

ConnRecordList::ConnRecordList(const ll_conn_detail_list& wire) {
  auto details = wireArray(wire.ll_conn_detail_list_len, wire.ll_conn_detail_list_val);
  iElements.reserve(details.size());
  for (const ll_conn_detail& d : details) iElements.emplace_back(d);
}

PrimaryConnList::PrimaryConnList(const ll_primary_conn_list& wire, const ResourceId& queried)
    : iQueried(queried) {
  auto entries = wireArray(wire.ll_primary_conn_list_len, wire.ll_primary_conn_list_val);
  iEntries.reserve(entries.size());
  for (const ll_primary_conn& e : entries)
    iEntries.push_back(PrimaryConn{ResourceId(e.resource), ConnRecordList(e.details)});
}

}  // namespace kovra
