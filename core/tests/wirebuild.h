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

  // Attribute values: a text arm (kinds 0, 7, 11, 12, 24), a counted-bytes arm (9, 10, 36), a
  // 32-bit arm (the number, flag and enumeration kinds), or a kind with nothing set.
  ll_attr_value textValue(const std::string& s, int kind = 0) {
    ll_attr_value v{};
    v.type = kind;
    char* t = text(s);
    switch (kind) {
      case 0:
        v.ll_attr_value_u.text = t;
        break;
      case 7:
        v.ll_attr_value_u.hostLabel = t;
        break;
      case 11:
        v.ll_attr_value_u.textB = t;
        break;
      case 12:
        v.ll_attr_value_u.pvid = t;
        break;
      case 24:
        v.ll_attr_value_u.longText = t;
        break;
      default:
        break;
    }
    return v;
  }
  ll_attr_value bytesValue(const std::string& bytes, int kind = 9) {
    ll_attr_value v{};
    v.type = kind;
    const std::string& kept = iStrings.emplace_back(bytes);
    char* p = kept.empty() ? nullptr : const_cast<char*>(kept.data());
    auto n = static_cast<u_int>(kept.size());
    if (kind == 9) v.ll_attr_value_u.vpd = {n, p};
    if (kind == 10) v.ll_attr_value_u.uid = {n, p};
    if (kind == 36) v.ll_attr_value_u.bytes = {n, p};
    return v;
  }
  ll_attr_value word(int kind, u_int value) {
    ll_attr_value v{};
    v.type = kind;
    auto& u = v.ll_attr_value_u;
    auto i = static_cast<int>(value);
    switch (kind) {
      case 1:
        u.uintValue = value;
        break;
      case 2:
        u.intValue = i;
        break;
      case 3:
        u.flag = i;
        break;
      case 4:
        u.realState = i;
        break;
      case 5:
        u.dbState = i;
        break;
      case 13:
        u.raidLevel = i;
        break;
      case 14:
        u.diskUse = i;
        break;
      case 15:
        u.versionNumber = value;
        break;
      case 17:
        u.osType = i;
        break;
      case 18:
        u.uint18 = value;
        break;
      case 19:
        u.int19 = i;
        break;
      case 40:
        u.sesEnumE = i;
        break;
      default:
        break;
    }
    return v;
  }
  ll_attr_value kindOnly(int kind) {
    ll_attr_value v{};
    v.type = kind;
    return v;
  }

  ll_attr_value_list values(const std::vector<ll_attr_value>& vs) {
    auto& v = iValues.emplace_back(vs);
    return ll_attr_value_list{static_cast<u_int>(v.size()), v.empty() ? nullptr : v.data()};
  }
  ll_attr attr(int id, const std::vector<ll_attr_value>& vs) { return ll_attr{id, values(vs)}; }
  ll_attr_list attrs(const std::vector<ll_attr>& as) {
    auto& v = iAttrs.emplace_back(as);
    return ll_attr_list{static_cast<u_int>(v.size()), v.empty() ? nullptr : v.data()};
  }
  ll_resource_attrs resource(const ResourceId& r, const std::vector<ll_attr>& as) {
    return ll_resource_attrs{id(r), attrs(as)};
  }
  ll_resource_attrs_list reply(const std::vector<ll_resource_attrs>& rs) {
    auto& v = iResources.emplace_back(rs);
    return ll_resource_attrs_list{static_cast<u_int>(v.size()), v.empty() ? nullptr : v.data()};
  }

 private:
  std::deque<ResourceId> iIds;
  std::deque<std::vector<ll_resource_id>> iIdLists;
  std::deque<std::string> iStrings;
  std::deque<std::vector<ll_conn_detail>> iDetails;
  std::deque<std::vector<ll_primary_conn>> iEntries;
  std::deque<std::vector<ll_attr_value>> iValues;
  std::deque<std::vector<ll_attr>> iAttrs;
  std::deque<std::vector<ll_resource_attrs>> iResources;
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
