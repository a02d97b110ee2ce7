#include "core/wireattr.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/attrtypes.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

namespace {

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

std::string_view bytes(const char* data, u_int count) {
  return data ? std::string_view(data, count) : std::string_view();
}

// Builds A from the enumeration value and the value arguments; when the attribute maps do not
// hold the value, registers it under its number first.
template <class A, class... Args>
std::unique_ptr<Attribute> make(AttributeId id, const Args&... args) {
  try {
    return std::make_unique<A>(id, args...);
  } catch (const IException&) {
    const std::string name = std::to_string(static_cast<std::uint32_t>(id));
    return std::make_unique<A>(id, name, name, args...);
  }
}

}  // namespace

std::optional<ll_value_type> preferredKind(AttributeId id) {
  switch (id) {
    case RDE_VPD:
      return 9;
    case RDE_HostLabel:
      return 7;
    case RDE_PVID:
      return 12;
    case RDE_RealState:
      return 4;
    case RDE_DbState:
      return 5;
    case RDE_OSType:
      return 17;
    case RDE_RaidLevel:
      return 13;
    case RDE_DiskUse:
      return 14;
    case RDE_Version:
      return 15;
    default:
      return std::nullopt;
  }
}

const ll_attr_value& value(AttributeId id, const ll_attr_value_list& values) {
  IASSERT(values.ll_attr_value_list_len > 0 && values.ll_attr_value_list_val != nullptr);
  const ll_attr_value* first = values.ll_attr_value_list_val;
  if (auto kind = preferredKind(id)) {
    for (u_int i = 0; i < values.ll_attr_value_list_len; ++i)
      if (first[i].type == *kind) return first[i];
  }
  return *first;
}

ll_attr_value rereadValue(AttributeId id, const ll_attr_value& v) {
  ll_attr_value r = v;
  if (v.type == 0) {
    const char* s = v.ll_attr_value_u.text;
    switch (id) {
      case RDE_VPD:
        r.type = 9;
        r.ll_attr_value_u.vpd.ll_bytes_len = s ? static_cast<u_int>(std::strlen(s)) : 0;
        r.ll_attr_value_u.vpd.ll_bytes_val = const_cast<char*>(s);
        break;
      case RDE_HostLabel:
        r.type = 7;
        r.ll_attr_value_u.hostLabel = const_cast<char*>(s);
        break;
      case RDE_PVID:
        r.type = 12;
        r.ll_attr_value_u.pvid = const_cast<char*>(s);
        break;
      default:
        break;
    }
  } else if (v.type == 1) {
    const u_int word = v.ll_attr_value_u.uintValue;
    switch (id) {
      case RDE_DbState:
        r.type = 5;
        r.ll_attr_value_u.dbState = static_cast<int>(word);
        break;
      case RDE_RealState:
        r.type = 4;
        r.ll_attr_value_u.realState = static_cast<int>(word);
        break;
      case RDE_DiskUse:
        r.type = 14;
        r.ll_attr_value_u.diskUse = static_cast<int>(word);
        break;
      case RDE_Version:
        r.type = 15;
        r.ll_attr_value_u.versionNumber = word;
        break;
      case RDE_RaidLevel:
        r.type = 13;
        r.ll_attr_value_u.raidLevel = static_cast<int>(word);
        break;
      case RDE_OSType:
        r.type = 17;
        r.ll_attr_value_u.osType = static_cast<int>(word);
        break;
      default:
        break;
    }
  }
  return r;
}

std::unique_ptr<Attribute> makeWireAttribute(AttributeId id, const ll_attr_value& v) {
  const auto& arm = v.ll_attr_value_u;
  switch (v.type) {
    case 0:
      return make<StringAttribute>(id, text(arm.text));
    case 1:
      return make<UnsignedAttribute>(id, std::uint32_t{arm.uintValue});
    case 2:
      return make<IntegerAttribute>(id, std::int32_t{arm.intValue});
    case 3:
      return make<FlagAttribute>(id, std::int32_t{arm.flag});
    case 4:
      return make<RealStateAttribute>(id, static_cast<std::uint32_t>(arm.realState));
    case 5:
      return make<DbStateAttribute>(id, std::int32_t{arm.dbState});
    case 7:
      return make<HostLabelAttribute>(id, text(arm.hostLabel));
    case 8:
      return make<PortEntryListAttribute>(id);
    case 9:
      return make<VpdAttribute>(id, bytes(arm.vpd.ll_bytes_val, arm.vpd.ll_bytes_len));
    case 10:
      return make<UidAttribute>(id, bytes(arm.uid.ll_uid_val, arm.uid.ll_uid_len));
    case 11:
      return make<TextBAttribute>(id, text(arm.textB));
    case 12:
      return make<PvidAttribute>(id, text(arm.pvid));
    case 13:
      return make<RaidLevelAttribute>(id, static_cast<std::uint32_t>(arm.raidLevel));
    case 14:
      return make<DiskUseAttribute>(id, static_cast<std::uint32_t>(arm.diskUse));
    case 15:
      return make<VersionAttribute>(id, std::uint32_t{arm.versionNumber});
    case 16:
      return make<ResourceEntryAttribute>(id, std::int32_t{arm.resourceEntry.position.second},
                                          text(arm.resourceEntry.text));
    case 17:
      return make<OsTypeAttribute>(id, static_cast<std::uint32_t>(arm.osType));
    default:
      return nullptr;
  }
}

std::unique_ptr<Attribute> decodeWireAttribute(AttributeId id, const ll_attr_value_list& values) {
  if (values.ll_attr_value_list_len == 0 || values.ll_attr_value_list_val == nullptr)
    return nullptr;
  return makeWireAttribute(id, rereadValue(id, value(id, values)));
}

}  // namespace kovra
