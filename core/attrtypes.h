#pragma once
// The typed attribute values. Each class adds one kind of value to Attribute (attribute.h) and
// has a one-byte type code under which management-set files store it (attrfact.h re-creates
// the objects from there).
//
// Constructors, where a class has them:
//  - (AttributeId, value): by enumeration value; INotContainsKeyException (an IException) for a
//    value the attribute maps do not hold, and no object is made;
//  - (AttributeId, name, displayName, value): registers an unknown enumeration value first
//    (AttributeMaps::defineAttribute) and fails as that does; for the classes agents report;
//  - (name, valueText): from a management-set file; never fails (the form of the text is
//    described at each class, bad numbers read as 0 or their bound).
// Objects never change after construction. Who owns one is the holder's business; clone()
// gives the caller a new one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "core/attribute.h"
#include "core/resid.h"

namespace kovra {

// Number readings of value texts. Both skip leading white space, take an optional sign and the
// digits up to the first other character; no digits gives 0.
// Signed: read modulo 2^32, so that the unsigned decimal a coded value is written in reads back
// ("4294967295" gives -1); beyond -2147483648 .. 4294967295 the nearer signed bound.
std::int32_t readSignedValue(std::string_view text);
// Unsigned: as strtoul: above 4294967295 gives 4294967295, a minus negates modulo 2^32.
std::uint32_t readUnsignedValue(std::string_view text);

// One 32-bit number; T is std::int32_t or std::uint32_t. The text constructor reads a decimal
// number with readSignedValue or readUnsignedValue.
template <typename T>
class NumberAttribute : public Attribute {
 public:
  NumberAttribute(AttributeId id, T value) : Attribute(id), iValue(value) {}
  NumberAttribute(AttributeId id, const std::string& name, const std::string& displayName, T value)
      : Attribute(id, name, displayName), iValue(value) {}
  NumberAttribute(const std::string& name, const std::string& valueText);

  T value() const { return iValue; }
  // The display text of every number class follows from its class and number. The class is
  // told by where its name lies, which is one place for one class in the running program.
  void digestValue(AttributeDigest& digest) const override {
    digest.add(kDigestOfClassAndValue);
    digest.add(reinterpret_cast<std::uintptr_t>(typeid(*this).name()));
    digest.add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(iValue)));
  }

 protected:
  T iValue;
};

// A number shown through a table of texts: valueString is the number in unsigned decimal,
// displayValue the text of its table row (12051 for a number without a row). Signed classes
// match a rules text of digits whose number equals the value; unsigned ones never match.
template <typename T>
class CodedAttribute : public NumberAttribute<T> {
 public:
  using NumberAttribute<T>::NumberAttribute;
  std::string valueString() const override;
  std::string displayValue() const override;
  bool matches(const std::string& text) const override;

 protected:
  virtual std::uint32_t textId(std::uint32_t value) const = 0;
};

// A plain number: valueString and displayValue are the number in decimal (signed or unsigned
// as T); it matches a rules text of digits whose number equals the value.
template <typename T>
class PlainNumberAttribute : public NumberAttribute<T> {
 public:
  using NumberAttribute<T>::NumberAttribute;
  std::string valueString() const override;
  std::string displayValue() const override;
  bool matches(const std::string& text) const override;
};

#define KOVRA_CODED_ATTRIBUTE(Class, T)                       \
  class Class final : public CodedAttribute<T> {              \
   public:                                                    \
    using CodedAttribute<T>::CodedAttribute;                  \
    std::unique_ptr<Attribute> clone() const override;        \
    std::uint8_t typeCode() const override;                   \
                                                              \
   private:                                                   \
    std::uint32_t textId(std::uint32_t value) const override; \
  }

#define KOVRA_PLAIN_NUMBER_ATTRIBUTE(Class, T)           \
  class Class final : public PlainNumberAttribute<T> {   \
   public:                                               \
    using PlainNumberAttribute<T>::PlainNumberAttribute; \
    std::unique_ptr<Attribute> clone() const override;   \
    std::uint8_t typeCode() const override;              \
  }

KOVRA_CODED_ATTRIBUTE(TempStatusAttribute, std::int32_t);   // 0x18 SDE_TEMPSTATUS
KOVRA_CODED_ATTRIBUTE(BypassStateAttribute, std::int32_t);  // 0x19 SDE_BYPASSSTATE_i
KOVRA_CODED_ATTRIBUTE(FanSpeedAttribute, std::int32_t);     // 0x1a SDE_FANSPEED_i
KOVRA_CODED_ATTRIBUTE(SesCodeAttribute, std::int32_t);      // 0x1e made only from files
KOVRA_CODED_ATTRIBUTE(BayContentsAttribute, std::int32_t);  // 0x1f SDE_BAYCONTENTS_i
KOVRA_CODED_ATTRIBUTE(DbStateAttribute, std::int32_t);      // 0x21 RDE_DbState
KOVRA_CODED_ATTRIBUTE(BypassModeAttribute, std::int32_t);   // 0x31 SDE_BYPASSMODE_i
KOVRA_CODED_ATTRIBUTE(BaySwapAttribute, std::int32_t);      // 0x32 SDE_BAY_SWAP_nn
KOVRA_CODED_ATTRIBUTE(CableTypeAttribute, std::int32_t);    // 0x33 SDE_BAY_CABLETYPEA/B_nn
KOVRA_CODED_ATTRIBUTE(RealStateAttribute, std::uint32_t);   // 0x24 RDE_RealState
KOVRA_CODED_ATTRIBUTE(RaidLevelAttribute, std::uint32_t);   // 0x2c RDE_RaidLevel
KOVRA_CODED_ATTRIBUTE(DiskUseAttribute, std::uint32_t);     // 0x2d RDE_DiskUse
KOVRA_CODED_ATTRIBUTE(OsTypeAttribute, std::uint32_t);      // 0x2e RDE_OSType

KOVRA_PLAIN_NUMBER_ATTRIBUTE(SesValueAttribute, std::int32_t);   // 0x23 enclosure numbers
KOVRA_PLAIN_NUMBER_ATTRIBUTE(IntegerAttribute, std::int32_t);    // 0x25 signed numbers
KOVRA_PLAIN_NUMBER_ATTRIBUTE(UnsignedAttribute, std::uint32_t);  // 0x23 unsigned numbers
KOVRA_PLAIN_NUMBER_ATTRIBUTE(VersionAttribute, std::uint32_t);   // 0x2f RDE_Version

#undef KOVRA_CODED_ATTRIBUTE
#undef KOVRA_PLAIN_NUMBER_ATTRIBUTE

// 0x20, a flag: valueString in signed decimal, displayValue text 12004 for 0 and 12003 for any
// other value; matches like a signed number.
class FlagAttribute final : public NumberAttribute<std::int32_t> {
 public:
  using NumberAttribute::NumberAttribute;
  std::unique_ptr<Attribute> clone() const override;
  std::string valueString() const override;
  std::string displayValue() const override;
  bool matches(const std::string& text) const override;
  std::uint8_t typeCode() const override;
};

// The names of the enclosure numbers that SesValueAttribute holds (SDE_TEMPERATURE, the four
// temperature limits, SDE_SESINFOVERSION and the seven SDE_MAX* counts).
bool isSesValueName(const std::string& name);

// One text; valueString and displayValue are the text. The text constructor takes the value
// text as it is. Matches a rules text that equals the text exactly.
class TextAttribute : public Attribute {
 public:
  TextAttribute(AttributeId id, std::string value) : Attribute(id), iValue(std::move(value)) {}
  TextAttribute(AttributeId id, const std::string& name, const std::string& displayName,
                std::string value)
      : Attribute(id, name, displayName), iValue(std::move(value)) {}
  TextAttribute(const std::string& name, const std::string& valueText)
      : Attribute(name), iValue(valueText) {}

  const std::string& value() const { return iValue; }
  std::string valueString() const override { return iValue; }
  std::string displayValue() const final { return iValue; }
  bool matches(const std::string& text) const override { return text == iValue; }
  // The display text, without a copy of it.
  void digestValue(AttributeDigest& digest) const final {
    digest.add(kDigestOfDisplay);
    digest.add(iValue);
  }

 protected:
  std::string iValue;
};

// 0x27, a text reported by agents or set by the model; matches a rules pattern (pattern.h).
class StringAttribute final : public TextAttribute {
 public:
  using TextAttribute::TextAttribute;
  std::unique_ptr<Attribute> clone() const override;
  bool matches(const std::string& text) const override;
  std::uint8_t typeCode() const override;
};

#define KOVRA_TEXT_ATTRIBUTE(Class)                    \
  class Class final : public TextAttribute {           \
   public:                                             \
    using TextAttribute::TextAttribute;                \
    std::unique_ptr<Attribute> clone() const override; \
    std::uint8_t typeCode() const override;            \
  }

KOVRA_TEXT_ATTRIBUTE(HostLabelAttribute);  // 0x29 RDE_HostLabel
KOVRA_TEXT_ATTRIBUTE(TextBAttribute);      // 0x2a
KOVRA_TEXT_ATTRIBUTE(PvidAttribute);       // 0x2b RDE_PVID

#undef KOVRA_TEXT_ATTRIBUTE

// A byte count and a text: valueString is the text, "&" and the count in unsigned decimal;
// displayValue is the text. The text constructor reads "<text>\n<count>": the count from
// after the last line feed, the text before it; without a line feed the whole value is the
// text and its length the count.
class CountedTextAttribute : public Attribute {
 public:
  std::uint32_t count() const { return iCount; }
  const std::string& text() const { return iText; }
  std::string valueString() const override;
  std::string displayValue() const final { return iText; }
  // The display text, without a copy of it.
  void digestValue(AttributeDigest& digest) const final {
    digest.add(kDigestOfDisplay);
    digest.add(iText);
  }

 protected:
  CountedTextAttribute(AttributeId id, std::uint32_t count, std::string text)
      : Attribute(id), iCount(count), iText(std::move(text)) {}
  CountedTextAttribute(AttributeId id, const std::string& name, const std::string& displayName,
                       std::uint32_t count, std::string text)
      : Attribute(id, name, displayName), iCount(count), iText(std::move(text)) {}
  CountedTextAttribute(const std::string& name, const std::string& valueText);

  // Pattern match on the text, and the comparison of texts that ignores letter case and
  // surrounding blanks, for the classes that use them.
  bool matchesPattern(const std::string& pattern) const;
  bool sameFoldedText(const Attribute& other) const;

  std::uint32_t iCount;
  std::string iText;
};

// 0x1b, enclosure bytes; made only from files. Matches a rules pattern; sameValue ignores
// letter case and surrounding blanks.
class SesBytesAttribute final : public CountedTextAttribute {
 public:
  SesBytesAttribute(const std::string& name, const std::string& valueText)
      : CountedTextAttribute(name, valueText) {}
  std::unique_ptr<Attribute> clone() const override;
  bool matches(const std::string& text) const override { return matchesPattern(text); }
  bool sameValue(const Attribute& other) const override { return sameFoldedText(other); }
  std::uint8_t typeCode() const override;
};

// 0x26, an agent's unique id: the count of bytes sent, and the bytes up to the first zero
// byte. Matches a rules text equal to the text.
class UidAttribute final : public CountedTextAttribute {
 public:
  UidAttribute(AttributeId id, std::string_view bytes);
  UidAttribute(AttributeId id, const std::string& name, const std::string& displayName,
               std::string_view bytes);
  UidAttribute(const std::string& name, const std::string& valueText)
      : CountedTextAttribute(name, valueText) {}
  std::unique_ptr<Attribute> clone() const override;
  bool matches(const std::string& text) const override { return text == iText; }
  std::uint8_t typeCode() const override;
};

// 0x28, vital product data: every byte sent, each line feed or unprintable character made a
// blank. From a file only the first <count> characters are cleaned (never beyond the text).
// Matches a rules pattern; sameValue ignores letter case and surrounding blanks.
class VpdAttribute final : public CountedTextAttribute {
 public:
  VpdAttribute(AttributeId id, std::string_view bytes);
  VpdAttribute(AttributeId id, const std::string& name, const std::string& displayName,
               std::string_view bytes);
  VpdAttribute(const std::string& name, const std::string& valueText);
  std::unique_ptr<Attribute> clone() const override;
  bool matches(const std::string& text) const override { return matchesPattern(text); }
  bool sameValue(const Attribute& other) const override { return sameFoldedText(other); }
  std::uint8_t typeCode() const override;
};

// 0x1d, an enclosure's revision text and the kind word its status block sends with it (carried
// by copies, never shown, compared or saved). valueString and displayValue are the text; it
// matches a rules text of digits whose number, written back in decimal, equals the text.
class RevisionAttribute final : public Attribute {
 public:
  RevisionAttribute(AttributeId id, std::string text, std::int32_t kind = 0)
      : Attribute(id), iText(std::move(text)), iKind(kind) {}
  RevisionAttribute(const std::string& name, const std::string& valueText)
      : Attribute(name), iText(valueText) {}

  const std::string& text() const { return iText; }
  std::int32_t kind() const { return iKind; }
  std::unique_ptr<Attribute> clone() const override;
  std::string valueString() const override { return iText; }
  std::string displayValue() const override { return iText; }
  bool matches(const std::string& text) const override;
  std::uint8_t typeCode() const override;

 private:
  std::string iText;
  std::int32_t iKind = 0;
};

// 0x1c, an enclosure's four product texts. valueString and displayValue are each text followed
// by a line feed; the text constructor reads the four texts before the first four line feeds.
// Matches a rules pattern against the four texts joined.
class ProductIdAttribute final : public Attribute {
 public:
  ProductIdAttribute(AttributeId id, std::string text1, std::string text2, std::string text3,
                     std::string text4);
  ProductIdAttribute(const std::string& name, const std::string& valueText);
  // By name with the four texts as they are (a text may hold line feeds of its own).
  ProductIdAttribute(const std::string& name, std::string text1, std::string text2,
                     std::string text3, std::string text4);

  const std::string& text(int n) const;  // n from 1 to 4
  std::unique_ptr<Attribute> clone() const override;
  std::string valueString() const override { return displayValue(); }
  std::string displayValue() const override;
  bool matches(const std::string& text) const override;
  std::uint8_t typeCode() const override;

 private:
  std::string iText1, iText2, iText3, iText4;
};

// 0x22, one entry of an agent's port-entry list; made only from files. valueString and
// displayValue are position, port kind, port number and text, each followed by a line feed.
// The text constructor reads them back counting from the end (the text after the last line
// feed, the three numbers in the three fields before it). Never matches.
class PortEntryAttribute final : public Attribute {
 public:
  PortEntryAttribute(const std::string& name, const std::string& valueText);

  std::int32_t position() const { return iPosition; }
  std::uint32_t portKind() const { return iPortKind; }
  std::uint32_t portNumber() const { return iPortNumber; }
  const std::string& text() const { return iText; }
  std::unique_ptr<Attribute> clone() const override;
  std::string valueString() const override { return displayValue(); }
  std::string displayValue() const override;
  bool matches(const std::string&) const override { return false; }
  std::uint8_t typeCode() const override;

 private:
  std::int32_t iPosition = 0;
  std::uint32_t iPortKind = 0;
  std::uint32_t iPortNumber = 0;
  std::string iText;
};

// An agent's port-entry list. The entries the agent sends are not read: the list stays empty.
// valueString and displayValue are "not implemented"; it keeps the base's type code 0x27 and
// never matches.
class PortEntryListAttribute final : public Attribute {
 public:
  explicit PortEntryListAttribute(AttributeId id) : Attribute(id) {}
  PortEntryListAttribute(AttributeId id, const std::string& name, const std::string& displayName)
      : Attribute(id, name, displayName) {}

  const std::vector<PortEntryAttribute>& entries() const { return iEntries; }
  std::unique_ptr<Attribute> clone() const override;
  std::string valueString() const override;
  std::string displayValue() const override;
  bool matches(const std::string&) const override { return false; }

 private:
  std::vector<PortEntryAttribute> iEntries;
};

// 0x30, an agent's resource entry: the second number of its position and its text; the
// resource itself is not kept (iResourceId stays empty). The text constructor reads nothing.
// valueString and displayValue are "not implemented"; never matches.
class ResourceEntryAttribute final : public Attribute {
 public:
  ResourceEntryAttribute(AttributeId id, std::int32_t position, std::string text)
      : Attribute(id), iPosition(position), iText(std::move(text)) {}
  ResourceEntryAttribute(AttributeId id, const std::string& name, const std::string& displayName,
                         std::int32_t position, std::string text)
      : Attribute(id, name, displayName), iPosition(position), iText(std::move(text)) {}
  ResourceEntryAttribute(const std::string& name, const std::string& /*valueText*/)
      : Attribute(name) {}

  std::int32_t position() const { return iPosition; }
  const ResourceId& resourceId() const { return iResourceId; }
  const std::string& text() const { return iText; }
  std::unique_ptr<Attribute> clone() const override;
  std::string valueString() const override;
  std::string displayValue() const override;
  bool matches(const std::string&) const override { return false; }
  std::uint8_t typeCode() const override;

 private:
  std::int32_t iPosition = 0;
  ResourceId iResourceId;
  std::string iText;
};

}  // namespace kovra
