#pragma once
// Builds the in-memory wire form of agent replies for tests. Everything the records point to is
// kept alive by the builder, so a record stays valid as long as its builder.

#include <deque>
#include <string>
#include <vector>

#include "core/llwire.h"
#include "core/resid.h"

namespace kovra::testing {

class WireBuilder {
 public:
  ll_resource_id id(const ResourceId& r) {
    ll_resource_id wire{};
    iIds.emplace_back(r).toWire(wire);
    return wire;
  }

  ll_resource_id_list idList(const std::vector<ResourceId>& ids) {
    auto& v = iIdLists.emplace_back();
    for (const auto& r : ids) v.push_back(id(r));
    return ll_resource_id_list{static_cast<u_int>(v.size()), v.empty() ? nullptr : v.data()};
  }

  ll_conn_detail value(int kind, u_int v) {
    ll_conn_detail d{};
    d.kind = kind;
    switch (kind) {
      case 0:
        d.ll_conn_detail_u.hostBusNumber = v;
        break;
      case 1:
        d.ll_conn_detail_u.hostBusSlotNumber = v;
        break;
      case 2:
        d.ll_conn_detail_u.unused = v;
        break;
      case 5:
        d.ll_conn_detail_u.scsiId = v;
        break;
      case 6:
        d.ll_conn_detail_u.arrayPosition = v;
        break;
      case 8:
        d.ll_conn_detail_u.int8 = static_cast<int>(v);
        break;
      case 9:
        d.ll_conn_detail_u.uint9 = v;
        break;
      case 21:
        d.ll_conn_detail_u.uint21 = v;
        break;
      default:
        break;
    }
    return d;
  }

  ll_conn_detail cable(const ResourceId& a, u_int portA, const ResourceId& b, u_int portB,
                       int kindA = 0, int kindB = 0) {
    ll_conn_detail d{};
    d.kind = 3;
    d.ll_conn_detail_u.loopNetConn =
        ll_connection{id(a), ll_port{kindA, portA}, id(b), ll_port{kindB, portB}};
    return d;
  }

  ll_conn_detail uid(const std::string& bytes) {
    ll_conn_detail d{};
    d.kind = 4;
    const std::string& kept = iStrings.emplace_back(bytes);
    d.ll_conn_detail_u.loopUid.ll_uid_len = static_cast<u_int>(kept.size());
    d.ll_conn_detail_u.loopUid.ll_uid_val = kept.empty() ? nullptr : const_cast<char*>(kept.data());
    return d;
  }

  ll_conn_detail_list details(const std::vector<ll_conn_detail>& ds) {
    auto& v = iDetails.emplace_back(ds);
    return ll_conn_detail_list{static_cast<u_int>(v.size()), v.empty() ? nullptr : v.data()};
  }

  ll_primary_conn entry(const ResourceId& r, const std::vector<ll_conn_detail>& ds) {
    return ll_primary_conn{id(r), details(ds)};
  }

  ll_primary_conn_list primaries(const std::vector<ll_primary_conn>& es) {
    auto& v = iEntries.emplace_back(es);
    return ll_primary_conn_list{static_cast<u_int>(v.size()), v.empty() ? nullptr : v.data()};
  }

  char* text(const std::string& s) { return const_cast<char*>(iStrings.emplace_back(s).c_str()); }

 private:
  std::deque<ResourceId> iIds;
  std::deque<std::vector<ll_resource_id>> iIdLists;
  std::deque<std::string> iStrings;
  std::deque<std::vector<ll_conn_detail>> iDetails;
  std::deque<std::vector<ll_primary_conn>> iEntries;
};

// What the agent client would hold: the record encoded to XDR and decoded back.
template <class T>
class RoundTrip {
 public:
  RoundTrip(llwire::XdrRoutine<T> routine, const T& record) : iDecoded(routine) {
    auto bytes = llwire::encode(routine, record);
    iOk = !bytes.empty() && iDecoded.decode(bytes.data(), bytes.size());
  }
  bool ok() const { return iOk; }
  T& operator*() { return *iDecoded; }

 private:
  llwire::Decoded<T> iDecoded;
  bool iOk = false;
};

}  // namespace kovra::testing
