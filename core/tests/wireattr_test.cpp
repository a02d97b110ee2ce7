#include "core/wireattr.h"

#include <gtest/gtest.h>

#include <typeindex>

#include "core/attrtypes.h"
#include "core/tests/attrmaps.h"
#include "core/tests/wirebuild.h"

using namespace kovra;
using kovra::testing::WireBuilder;

namespace {

std::type_index typeOf(const Attribute& a) { return std::type_index(typeid(a)); }

TEST(WireAttribute, EachKindMakesItsClassFromItsValue) {
  WireBuilder w;
  ll_attr_value entry = w.kindOnly(16);
  entry.ll_attr_value_u.resourceEntry.position = {3, -4};
  entry.ll_attr_value_u.resourceEntry.text = w.text("bay");
  ll_attr_value ports = w.kindOnly(8);
  ll_port_entry threeEntries[3] = {};
  ports.ll_attr_value_u.portEntries = {3, threeEntries};
  struct Case {
    ll_attr_value v;
    std::type_index type;
    std::string valueString;
  };
  const Case cases[] = {
      {w.textValue("node1"), typeid(StringAttribute), "node1"},
      {w.word(1, 4294967295u), typeid(UnsignedAttribute), "4294967295"},
      {w.word(2, static_cast<u_int>(-5)), typeid(IntegerAttribute), "-5"},
      {w.word(3, 1), typeid(FlagAttribute), "1"},
      {w.word(4, 13), typeid(RealStateAttribute), "13"},
      {w.word(5, 2), typeid(DbStateAttribute), "2"},
      {w.textValue("label", 7), typeid(HostLabelAttribute), "label"},
      {ports, typeid(PortEntryListAttribute), "not implemented"},
      {w.bytesValue("AB\nC"), typeid(VpdAttribute), "AB C&4"},
      {w.bytesValue(std::string("ab\0c", 4), 10), typeid(UidAttribute), "ab&4"},
      {w.textValue("tb", 11), typeid(TextBAttribute), "tb"},
      {w.textValue("pv", 12), typeid(PvidAttribute), "pv"},
      {w.word(13, 5), typeid(RaidLevelAttribute), "5"},
      {w.word(14, 1), typeid(DiskUseAttribute), "1"},
      {w.word(15, 7), typeid(VersionAttribute), "7"},
      {entry, typeid(ResourceEntryAttribute), "not implemented"},
      {w.word(17, 10), typeid(OsTypeAttribute), "10"},
  };
  for (const Case& c : cases) {
    auto a = makeWireAttribute(RDE_Name, c.v);
    ASSERT_TRUE(a) << "kind " << c.v.type;
    EXPECT_EQ(typeOf(*a), c.type) << "kind " << c.v.type;
    EXPECT_EQ(a->name(), "RDE_Name");
    EXPECT_EQ(a->valueString(), c.valueString) << "kind " << c.v.type;
  }
  auto e = makeWireAttribute(RDE_Name, entry);
  EXPECT_EQ(static_cast<ResourceEntryAttribute&>(*e).position(), -4);
  EXPECT_EQ(static_cast<ResourceEntryAttribute&>(*e).text(), "bay");
  auto p = makeWireAttribute(RDE_Name, ports);
  EXPECT_TRUE(static_cast<PortEntryListAttribute&>(*p).entries().empty());
}

TEST(WireAttribute, KindsWithoutAClassMakeNothing) {
  WireBuilder w;
  for (int kind : {6, 18, 19, 24, 25, 33, 36, 39, 40}) {
    EXPECT_EQ(makeWireAttribute(RDE_Name, w.kindOnly(kind)), nullptr) << kind;
    EXPECT_EQ(decodeWireAttribute(RDE_Name, w.values({w.kindOnly(kind)})), nullptr) << kind;
  }
  EXPECT_EQ(decodeWireAttribute(RDE_VPD, w.values({})), nullptr);
}

struct PickCase {
  const char* what;
  AttributeId id;
  std::vector<ll_attr_value> values;
  std::type_index type;
  std::string valueString;
};

TEST(WireAttribute, PicksThePreferredKindAndRereadsPlainForms) {
  WireBuilder w;
  const PickCase cases[] = {
      {"VPD text", RDE_VPD, {w.textValue("ABC")}, typeid(VpdAttribute), "ABC&3"},
      {"VPD bytes", RDE_VPD, {w.bytesValue("XY")}, typeid(VpdAttribute), "XY&2"},
      {"VPD text then bytes",
       RDE_VPD,
       {w.textValue("ABC"), w.bytesValue("XY")},
       typeid(VpdAttribute),
       "XY&2"},
      {"VPD text then number",
       RDE_VPD,
       {w.textValue("ABC"), w.word(2, 1)},
       typeid(VpdAttribute),
       "ABC&3"},
      {"real state unsigned", RDE_RealState, {w.word(1, 13)}, typeid(RealStateAttribute), "13"},
      {"real state signed", RDE_RealState, {w.word(2, 13)}, typeid(IntegerAttribute), "13"},
      {"name unsigned then text",
       RDE_Name,
       {w.word(1, 9), w.textValue("x")},
       typeid(UnsignedAttribute),
       "9"},
      {"host label text", RDE_HostLabel, {w.textValue("h1")}, typeid(HostLabelAttribute), "h1"},
      {"PVID text", RDE_PVID, {w.textValue("00c1")}, typeid(PvidAttribute), "00c1"},
      {"db state", RDE_DbState, {w.word(1, 2)}, typeid(DbStateAttribute), "2"},
      {"disk use", RDE_DiskUse, {w.word(1, 3)}, typeid(DiskUseAttribute), "3"},
      {"version", RDE_Version, {w.word(1, 4000000000u)}, typeid(VersionAttribute), "4000000000"},
      {"RAID level", RDE_RaidLevel, {w.word(1, 5)}, typeid(RaidLevelAttribute), "5"},
      {"OS type", RDE_OSType, {w.word(1, 10)}, typeid(OsTypeAttribute), "10"},
      {"OS type preferred later",
       RDE_OSType,
       {w.word(2, 1), w.word(17, 3)},
       typeid(OsTypeAttribute),
       "3"},
  };
  for (const PickCase& c : cases) {
    auto a = decodeWireAttribute(c.id, w.values(c.values));
    ASSERT_TRUE(a) << c.what;
    EXPECT_EQ(typeOf(*a), c.type) << c.what;
    EXPECT_EQ(a->valueString(), c.valueString) << c.what;
  }
}

TEST(WireAttribute, AnUnknownEnumerationValueIsRegisteredOnceUnderItsNumber) {
  WireBuilder w;
  kovra::testing::ForgetAttributes forget{70000, -2};
  const std::size_t before = AttributeMaps::byEnum().numberOfElements();
  auto first = decodeWireAttribute(70000, w.values({w.textValue("x")}));
  ASSERT_TRUE(first);
  EXPECT_EQ(typeOf(*first), std::type_index(typeid(StringAttribute)));
  EXPECT_EQ(first->name(), "70000");
  EXPECT_EQ(first->displayName(), "70000");
  auto second = decodeWireAttribute(70000, w.values({w.word(1, 3)}));
  EXPECT_EQ(second->name(), "70000");
  EXPECT_EQ(AttributeMaps::byEnum().numberOfElements(), before + 1);
  EXPECT_EQ(AttributeMaps::byName().elementWithKey("70000").iEnum, 70000);

  auto negative = decodeWireAttribute(-2, w.values({w.word(2, 1)}));
  EXPECT_EQ(negative->name(), "4294967294");
}

}  // namespace
