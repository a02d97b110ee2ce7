#include "core/attrtypes.h"

#include <cctype>
#include <limits>

#include "core/pattern.h"
#include "platform/restext.h"
#include "platform/strings.h"

namespace kovra {

namespace {

constexpr std::uint32_t kUnknownValueText = 12051;
const char* const kNotImplemented = "not implemented";

std::string unsignedDecimal(std::uint32_t value) { return std::to_string(value); }
std::string signedDecimal(std::int32_t value) { return std::to_string(value); }

// A rules text matches a number only when it is all digits and reads as that number.
bool matchesSigned(const std::string& text, std::int32_t value) {
  return isDigits(text) && toInt32(text) == value;
}
bool matchesUnsigned(const std::string& text, std::uint32_t value) {
  return isDigits(text) && toUInt32(text) == value;
}

// Row lookup of the display-text tables: `first` is the text of value 0 and the values up to
// `last` follow in order.
std::uint32_t inRun(std::uint32_t value, std::uint32_t last, std::uint32_t first) {
  return value <= last ? first + value : kUnknownValueText;
}

std::string stripBlanks(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::int32_t readSignedValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t magnitude = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (overflow) continue;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[i] - '0');
    overflow = magnitude > 4294967295ULL;
  }
  if (negative) {
    if (overflow || magnitude > 2147483648ULL) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(magnitude));
  }
  if (overflow) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
}

std::uint32_t readUnsignedValue(std::string_view text) { return toUInt32(text); }

template <typename T>
NumberAttribute<T>::NumberAttribute(const std::string& name, const std::string& valueText)
    : Attribute(name) {
  if constexpr (std::is_signed_v<T>)
    iValue = readSignedValue(valueText);
  else
    iValue = readUnsignedValue(valueText);
}

template <typename T>
std::string CodedAttribute<T>::valueString() const {
  return unsignedDecimal(static_cast<std::uint32_t>(this->iValue));
}

template <typename T>
std::string CodedAttribute<T>::displayValue() const {
  return resourceText(textId(static_cast<std::uint32_t>(this->iValue)));
}

template <typename T>
bool CodedAttribute<T>::matches(const std::string& text) const {
  if constexpr (std::is_signed_v<T>)
    return matchesSigned(text, this->iValue);
  else
    return false;
}

template <typename T>
std::string PlainNumberAttribute<T>::valueString() const {
  return std::to_string(this->iValue);
}

template <typename T>
std::string PlainNumberAttribute<T>::displayValue() const {
  return std::to_string(this->iValue);
}

template <typename T>
bool PlainNumberAttribute<T>::matches(const std::string& text) const {
  if constexpr (std::is_signed_v<T>)
    return matchesSigned(text, this->iValue);
  else
    return matchesUnsigned(text, this->iValue);
}

template class NumberAttribute<std::int32_t>;
template class NumberAttribute<std::uint32_t>;
template class CodedAttribute<std::int32_t>;
template class CodedAttribute<std::uint32_t>;
template class PlainNumberAttribute<std::int32_t>;
template class PlainNumberAttribute<std::uint32_t>;

#define KOVRA_CLONE_AND_CODE(Class, code)                                                    \
  std::unique_ptr<Attribute> Class::clone() const { return std::make_unique<Class>(*this); } \
  std::uint8_t Class::typeCode() const { return code; }

KOVRA_CLONE_AND_CODE(TempStatusAttribute, 0x18)
KOVRA_CLONE_AND_CODE(BypassStateAttribute, 0x19)
KOVRA_CLONE_AND_CODE(FanSpeedAttribute, 0x1a)
KOVRA_CLONE_AND_CODE(SesBytesAttribute, 0x1b)
KOVRA_CLONE_AND_CODE(ProductIdAttribute, 0x1c)
KOVRA_CLONE_AND_CODE(RevisionAttribute, 0x1d)
KOVRA_CLONE_AND_CODE(SesCodeAttribute, 0x1e)
KOVRA_CLONE_AND_CODE(BayContentsAttribute, 0x1f)
KOVRA_CLONE_AND_CODE(FlagAttribute, 0x20)
KOVRA_CLONE_AND_CODE(DbStateAttribute, 0x21)
KOVRA_CLONE_AND_CODE(PortEntryAttribute, 0x22)
KOVRA_CLONE_AND_CODE(UnsignedAttribute, 0x23)
KOVRA_CLONE_AND_CODE(SesValueAttribute, 0x23)
KOVRA_CLONE_AND_CODE(RealStateAttribute, 0x24)
KOVRA_CLONE_AND_CODE(IntegerAttribute, 0x25)
KOVRA_CLONE_AND_CODE(UidAttribute, 0x26)
KOVRA_CLONE_AND_CODE(StringAttribute, 0x27)
KOVRA_CLONE_AND_CODE(VpdAttribute, 0x28)
KOVRA_CLONE_AND_CODE(HostLabelAttribute, 0x29)
KOVRA_CLONE_AND_CODE(TextBAttribute, 0x2a)
KOVRA_CLONE_AND_CODE(PvidAttribute, 0x2b)
KOVRA_CLONE_AND_CODE(RaidLevelAttribute, 0x2c)
KOVRA_CLONE_AND_CODE(DiskUseAttribute, 0x2d)
KOVRA_CLONE_AND_CODE(OsTypeAttribute, 0x2e)
KOVRA_CLONE_AND_CODE(VersionAttribute, 0x2f)
KOVRA_CLONE_AND_CODE(ResourceEntryAttribute, 0x30)
KOVRA_CLONE_AND_CODE(BypassModeAttribute, 0x31)
KOVRA_CLONE_AND_CODE(BaySwapAttribute, 0x32)
KOVRA_CLONE_AND_CODE(CableTypeAttribute, 0x33)

#undef KOVRA_CLONE_AND_CODE

std::unique_ptr<Attribute> PortEntryListAttribute::clone() const {
  return std::make_unique<PortEntryListAttribute>(*this);
}

// Display-text tables of the coded classes. The gaps (no 12573, no 12597, 12035 skipped by
// the real states) are deliberate.

std::uint32_t TempStatusAttribute::textId(std::uint32_t v) const { return inRun(v, 4, 12566); }

std::uint32_t BypassStateAttribute::textId(std::uint32_t v) const {
  switch (v) {
    case 0:
      return 12571;
    case 1:
      return 12572;
    case 2:
      return 12574;
    default:
      return kUnknownValueText;
  }
}

std::uint32_t FanSpeedAttribute::textId(std::uint32_t v) const { return inRun(v, 8, 12575); }
std::uint32_t SesCodeAttribute::textId(std::uint32_t v) const { return inRun(v, 3, 12584); }
std::uint32_t BayContentsAttribute::textId(std::uint32_t v) const { return inRun(v, 3, 12589); }
std::uint32_t DbStateAttribute::textId(std::uint32_t v) const { return inRun(v, 2, 12046); }

std::uint32_t RealStateAttribute::textId(std::uint32_t v) const {
  if (v <= 12) return 12020 + v;
  switch (v) {
    case 13:
      return 12036;
    case 14:
      return 12033;
    case 15:
      return 12034;
    default:
      return v <= 21 ? 12037 + (v - 16) : kUnknownValueText;
  }
}

std::uint32_t RaidLevelAttribute::textId(std::uint32_t v) const { return inRun(v, 14, 12190); }
std::uint32_t DiskUseAttribute::textId(std::uint32_t v) const { return inRun(v, 4, 12210); }

std::uint32_t OsTypeAttribute::textId(std::uint32_t v) const {
  if (v <= 2) return 12220 + v;
  if (v <= 9) return 12224 + (v - 3);
  return v == 10 ? 12223 : kUnknownValueText;
}

std::uint32_t BypassModeAttribute::textId(std::uint32_t v) const {
  if (v <= 3) return 12593 + v;
  return v == 4 ? 12598 : kUnknownValueText;
}

std::uint32_t BaySwapAttribute::textId(std::uint32_t v) const { return inRun(v, 2, 12851); }
std::uint32_t CableTypeAttribute::textId(std::uint32_t v) const { return inRun(v, 3, 12854); }

std::string FlagAttribute::valueString() const { return signedDecimal(iValue); }
std::string FlagAttribute::displayValue() const {
  return resourceText(iValue == 0 ? 12004 : 12003);
}
bool FlagAttribute::matches(const std::string& text) const { return matchesSigned(text, iValue); }

bool isSesValueName(const std::string& name) {
  static const char* const kNames[] = {
      "SDE_TEMPERATURE",    "SDE_TEMPHIFAIL", "SDE_TEMPHIWARN", "SDE_TEMPLOFAIL", "SDE_TEMPLOWARN",
      "SDE_SESINFOVERSION", "SDE_MAXFAN",     "SDE_MAXPSU",     "SDE_MAXRPSU",    "SDE_MAXSLOT",
      "SDE_MAXCONTROL",     "SDE_MAXDISPLAY", "SDE_MAXBYPASS"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

bool StringAttribute::matches(const std::string& text) const {
  return patternMatches(text, iValue);
}

CountedTextAttribute::CountedTextAttribute(const std::string& name, const std::string& valueText)
    : Attribute(name) {
  std::size_t nl = valueText.rfind('\n');
  if (nl == std::string::npos) {
    iText = valueText;
    iCount = static_cast<std::uint32_t>(valueText.size());
    return;
  }
  iText = valueText.substr(0, nl);
  iCount = static_cast<std::uint32_t>(readSignedValue(std::string_view(valueText).substr(nl + 1)));
}

std::string CountedTextAttribute::valueString() const {
  return iText + "&" + unsignedDecimal(iCount);
}

bool CountedTextAttribute::matchesPattern(const std::string& pattern) const {
  return patternMatches(pattern, iText);
}

bool CountedTextAttribute::sameFoldedText(const Attribute& other) const {
  return upper(stripBlanks(displayValue())) == upper(stripBlanks(other.displayValue()));
}

namespace {
std::string upToZero(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

// Line feeds and unprintable characters among the first `count` become blanks.
std::string cleaned(std::string text, std::size_t count) {
  count = std::min(count, text.size());
  for (std::size_t i = 0; i < count; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || !std::isprint(c)) text[i] = ' ';
  }
  return text;
}
}  // namespace

UidAttribute::UidAttribute(AttributeId id, std::string_view bytes)
    : CountedTextAttribute(id, static_cast<std::uint32_t>(bytes.size()), upToZero(bytes)) {}

UidAttribute::UidAttribute(AttributeId id, const std::string& name, const std::string& displayName,
                           std::string_view bytes)
    : CountedTextAttribute(id, name, displayName, static_cast<std::uint32_t>(bytes.size()),
                           upToZero(bytes)) {}

VpdAttribute::VpdAttribute(AttributeId id, std::string_view bytes)
    : CountedTextAttribute(id, static_cast<std::uint32_t>(bytes.size()),
                           cleaned(std::string(bytes), bytes.size())) {}

VpdAttribute::VpdAttribute(AttributeId id, const std::string& name, const std::string& displayName,
                           std::string_view bytes)
    : CountedTextAttribute(id, name, displayName, static_cast<std::uint32_t>(bytes.size()),
                           cleaned(std::string(bytes), bytes.size())) {}

VpdAttribute::VpdAttribute(const std::string& name, const std::string& valueText)
    : CountedTextAttribute(name, valueText) {
  iText = cleaned(std::move(iText), iCount);
}

bool RevisionAttribute::matches(const std::string& text) const {
  return isDigits(text) && unsignedDecimal(toUInt32(text)) == iText;
}

ProductIdAttribute::ProductIdAttribute(AttributeId id, std::string text1, std::string text2,
                                       std::string text3, std::string text4)
    : Attribute(id),
      iText1(std::move(text1)),
      iText2(std::move(text2)),
      iText3(std::move(text3)),
      iText4(std::move(text4)) {}

ProductIdAttribute::ProductIdAttribute(const std::string& name, std::string text1,
                                       std::string text2, std::string text3, std::string text4)
    : Attribute(name),
      iText1(std::move(text1)),
      iText2(std::move(text2)),
      iText3(std::move(text3)),
      iText4(std::move(text4)) {}

ProductIdAttribute::ProductIdAttribute(const std::string& name, const std::string& valueText)
    : Attribute(name) {
  // Each text ends at the next line feed; a text whose line feed is missing runs to the end.
  std::string* texts[] = {&iText1, &iText2, &iText3, &iText4};
  std::size_t pos = 0;
  for (std::string* t : texts) {
    if (pos > valueText.size()) break;
    std::size_t nl = valueText.find('\n', pos);
    *t = valueText.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? valueText.size() + 1 : nl + 1;
  }
}

const std::string& ProductIdAttribute::text(int n) const {
  switch (n) {
    case 1:
      return iText1;
    case 2:
      return iText2;
    case 3:
      return iText3;
    default:
      return iText4;
  }
}

std::string ProductIdAttribute::displayValue() const {
  return iText1 + "\n" + iText2 + "\n" + iText3 + "\n" + iText4 + "\n";
}

bool ProductIdAttribute::matches(const std::string& text) const {
  return patternMatches(text, iText1 + iText2 + iText3 + iText4);
}

PortEntryAttribute::PortEntryAttribute(const std::string& name, const std::string& valueText)
    : Attribute(name) {
  // Fields counted from the end: the text, then port number, port kind and position, each
  // field ending at its line feed; what stands in front of the position is ignored.
  std::vector<std::string_view> fields;
  std::string_view rest(valueText);
  for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
    fields.push_back(rest.substr(0, nl));
  iText = std::string(rest);
  std::size_t n = fields.size();
  if (n >= 1) iPortNumber = readUnsignedValue(fields[n - 1]);
  if (n >= 2) iPortKind = readUnsignedValue(fields[n - 2]);
  if (n >= 3) iPosition = readSignedValue(fields[n - 3]);
}

std::string PortEntryAttribute::displayValue() const {
  return signedDecimal(iPosition) + "\n" + unsignedDecimal(iPortKind) + "\n" +
         unsignedDecimal(iPortNumber) + "\n" + iText + "\n";
}

std::string PortEntryListAttribute::valueString() const { return kNotImplemented; }
std::string PortEntryListAttribute::displayValue() const { return kNotImplemented; }
std::string ResourceEntryAttribute::valueString() const { return kNotImplemented; }
std::string ResourceEntryAttribute::displayValue() const { return kNotImplemented; }

}  // namespace kovra
