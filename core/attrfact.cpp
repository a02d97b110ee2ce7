#include "core/attrfact.h"

#include "core/attrtypes.h"

namespace kovra {

namespace {
template <class C>
std::unique_ptr<Attribute> make(const std::string& name, const std::string& valueText) {
  return std::make_unique<C>(name, valueText);
}
}  // namespace

std::unique_ptr<Attribute> makeAttribute(const std::string& name, std::uint8_t typeCode,
                                         const std::string& valueText) {
  switch (typeCode) {
    case 0x18:
      return make<TempStatusAttribute>(name, valueText);
    case 0x19:
      return make<BypassStateAttribute>(name, valueText);
    case 0x1a:
      return make<FanSpeedAttribute>(name, valueText);
    case 0x1b:
      return make<SesBytesAttribute>(name, valueText);
    case 0x1c:
      return make<ProductIdAttribute>(name, valueText);
    case 0x1d:
      return make<RevisionAttribute>(name, valueText);
    case 0x1e:
      return make<SesCodeAttribute>(name, valueText);
    case 0x1f:
      return make<BayContentsAttribute>(name, valueText);
    case 0x20:
      return make<FlagAttribute>(name, valueText);
    case 0x21:
      return make<DbStateAttribute>(name, valueText);
    case 0x22:
      return make<PortEntryAttribute>(name, valueText);
    case 0x23:
      // Both number classes share the code; the name tells the enclosure numbers apart so
      // that they come back signed, as they were saved.
      if (isSesValueName(name)) return make<SesValueAttribute>(name, valueText);
      return make<UnsignedAttribute>(name, valueText);
    case 0x24:
      return make<RealStateAttribute>(name, valueText);
    case 0x25:
      return make<IntegerAttribute>(name, valueText);
    case 0x26:
      return make<UidAttribute>(name, valueText);
    case 0x27:
      return make<StringAttribute>(name, valueText);
    case 0x28:
      return make<VpdAttribute>(name, valueText);
    case 0x29:
      return make<HostLabelAttribute>(name, valueText);
    case 0x2a:
      return make<TextBAttribute>(name, valueText);
    case 0x2b:
      return make<PvidAttribute>(name, valueText);
    case 0x2c:
      return make<RaidLevelAttribute>(name, valueText);
    case 0x2d:
      return make<DiskUseAttribute>(name, valueText);
    case 0x2e:
      return make<OsTypeAttribute>(name, valueText);
    case 0x2f:
      return make<VersionAttribute>(name, valueText);
    case 0x30:
      return make<ResourceEntryAttribute>(name, valueText);
    case 0x31:
      return make<BypassModeAttribute>(name, valueText);
    case 0x32:
      return make<BaySwapAttribute>(name, valueText);
    case 0x33:
      return make<CableTypeAttribute>(name, valueText);
    default:
      return nullptr;
  }
}

std::unique_ptr<Attribute> makeAttributeOldCode(const std::string& name, std::int32_t oldCode,
                                                const std::string& valueText) {
  // Old codes are numbered like the kinds of agent values; 6 never had a class.
  static constexpr std::uint8_t kCurrent[18] = {0x27, 0x23, 0x25, 0x20, 0x24, 0x21,
                                                0,    0x29, 0x22, 0x28, 0x26, 0x2a,
                                                0x2b, 0x2c, 0x2d, 0x2f, 0x30, 0x2e};
  if (oldCode < 0 || oldCode > 17 || kCurrent[oldCode] == 0) return nullptr;
  return makeAttribute(name, kCurrent[oldCode], valueText);
}

}  // namespace kovra
