#include "core/attrtypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "platform/restext.h"

using namespace kovra;

namespace {
std::string T(std::uint32_t id) { return resourceText(id); }
}  // namespace

TEST(CodedAttributes, DisplayTextsByValue) {
  struct Case {
    std::unique_ptr<Attribute> attribute;
    std::uint32_t text;
  };
  Case cases[] = {
      {std::make_unique<TempStatusAttribute>(SDE_TEMPSTATUS, 0), 12566},
      {std::make_unique<TempStatusAttribute>(SDE_TEMPSTATUS, 4), 12570},
      {std::make_unique<TempStatusAttribute>(SDE_TEMPSTATUS, 5), 12051},
      {std::make_unique<BypassStateAttribute>(SDE_BYPASSSTATE_0, 1), 12572},
      {std::make_unique<BypassStateAttribute>(SDE_BYPASSSTATE_0, 2), 12574},
      {std::make_unique<BypassStateAttribute>(SDE_BYPASSSTATE_0, 3), 12051},
      {std::make_unique<FanSpeedAttribute>(SDE_FANSPEED_1, 0), 12575},
      {std::make_unique<FanSpeedAttribute>(SDE_FANSPEED_1, 8), 12583},
      {std::make_unique<FanSpeedAttribute>(SDE_FANSPEED_1, 9), 12051},
      {std::make_unique<SesCodeAttribute>(RDE_Name, 3), 12587},
      {std::make_unique<BayContentsAttribute>(SDE_BAYCONTENTS_3, 0), 12589},
      {std::make_unique<BayContentsAttribute>(SDE_BAYCONTENTS_3, 3), 12592},
      {std::make_unique<BayContentsAttribute>(SDE_BAYCONTENTS_3, -1), 12051},
      {std::make_unique<FlagAttribute>(RDE_Local, 0), 12004},
      {std::make_unique<FlagAttribute>(RDE_Local, 1), 12003},
      {std::make_unique<FlagAttribute>(RDE_Local, 7), 12003},
      {std::make_unique<FlagAttribute>(RDE_Local, -1), 12003},
      {std::make_unique<DbStateAttribute>(RDE_DbState, 2), 12048},
      {std::make_unique<DbStateAttribute>(RDE_DbState, 3), 12051},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 0u), 12020},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 4u), 12024},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 5u), 12025},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 12u), 12032},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 13u), 12036},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 14u), 12033},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 15u), 12034},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 16u), 12037},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 21u), 12042},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 22u), 12051},
      {std::make_unique<RaidLevelAttribute>(RDE_RaidLevel, 14u), 12204},
      {std::make_unique<RaidLevelAttribute>(RDE_RaidLevel, 15u), 12051},
      {std::make_unique<DiskUseAttribute>(RDE_DiskUse, 4u), 12214},
      {std::make_unique<DiskUseAttribute>(RDE_DiskUse, 5u), 12051},
      {std::make_unique<OsTypeAttribute>(RDE_OSType, 2u), 12222},
      {std::make_unique<OsTypeAttribute>(RDE_OSType, 3u), 12224},
      {std::make_unique<OsTypeAttribute>(RDE_OSType, 9u), 12230},
      {std::make_unique<OsTypeAttribute>(RDE_OSType, 10u), 12223},
      {std::make_unique<OsTypeAttribute>(RDE_OSType, 11u), 12051},
      {std::make_unique<BypassModeAttribute>(SDE_BYPASSMODE_2, 3), 12596},
      {std::make_unique<BypassModeAttribute>(SDE_BYPASSMODE_2, 4), 12598},
      {std::make_unique<BypassModeAttribute>(SDE_BYPASSMODE_2, 5), 12051},
      {std::make_unique<BaySwapAttribute>(SDE_BAY_SWAP_01, 2), 12853},
      {std::make_unique<BaySwapAttribute>(SDE_BAY_SWAP_01, 3), 12051},
      {std::make_unique<CableTypeAttribute>(SDE_BAY_CABLETYPEA_02, 3), 12857},
      {std::make_unique<CableTypeAttribute>(SDE_BAY_CABLETYPEB_20, 4), 12051},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(hasResourceText(c.text)) << c.text;
    EXPECT_EQ(c.attribute->displayValue(), T(c.text))
        << c.attribute->name() << " = " << c.attribute->valueString();
  }
  // The texts of neighbouring codes differ, so a wrong row would show.
  EXPECT_NE(T(12024), T(12025));
  EXPECT_NE(T(12003), T(12004));
}

TEST(TypedAttributes, ValueTextsAndTypeCodes) {
  struct Case {
    std::unique_ptr<Attribute> attribute;
    std::string valueString;
    std::uint8_t typeCode;
  };
  Case cases[] = {
      {std::make_unique<TempStatusAttribute>(SDE_TEMPSTATUS, -1), "4294967295", 0x18},
      {std::make_unique<BayContentsAttribute>(SDE_BAYCONTENTS_0, -1), "4294967295", 0x1f},
      {std::make_unique<FlagAttribute>(RDE_Local, 7), "7", 0x20},
      {std::make_unique<FlagAttribute>(RDE_Local, -2), "-2", 0x20},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 13u), "13", 0x24},
      {std::make_unique<SesValueAttribute>(SDE_TEMPERATURE, -5), "-5", 0x23},
      {std::make_unique<UnsignedAttribute>(RDE_SizeInMB, 4294967295u), "4294967295", 0x23},
      {std::make_unique<IntegerAttribute>(RDE_QueueDepth, -5), "-5", 0x25},
      {std::make_unique<VersionAttribute>(RDE_Version, 0u), "0", 0x2f},
      {std::make_unique<StringAttribute>(RDE_Name, "disk 3"), "disk 3", 0x27},
      {std::make_unique<HostLabelAttribute>(RDE_HostLabel, "hdisk4"), "hdisk4", 0x29},
      {std::make_unique<TextBAttribute>(RDE_VGName, "vg"), "vg", 0x2a},
      {std::make_unique<PvidAttribute>(RDE_PVID, "00ab"), "00ab", 0x2b},
      {std::make_unique<RevisionAttribute>(SDE_REVISION, "1.2", 7), "1.2", 0x1d},
      {std::make_unique<UidAttribute>(RDE_VGID, std::string_view("abc\0efgh", 8)), "abc&8", 0x26},
      {std::make_unique<VpdAttribute>(RDE_VPD, std::string_view("AB\n\x01"
                                                                "C",
                                                                5)),
       "AB  C&5", 0x28},
      {std::make_unique<ProductIdAttribute>(SDE_PRODID, "V", "P", "", "S"), "V\nP\n\nS\n", 0x1c},
      {std::make_unique<PortEntryListAttribute>(RDE_Base), "not implemented", 0x27},
      {std::make_unique<ResourceEntryAttribute>(RDE_PrimaryAdapter, 3, "x"), "not implemented",
       0x30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.attribute->valueString(), c.valueString) << c.attribute->name();
    EXPECT_EQ(c.attribute->typeCode(), c.typeCode) << c.attribute->name();
    auto copy = c.attribute->clone();
    const Attribute& copied = *copy;
    const Attribute& original = *c.attribute;
    EXPECT_EQ(typeid(copied), typeid(original));
    EXPECT_EQ(copy->valueString(), c.valueString);
    EXPECT_EQ(copy->name(), c.attribute->name());
  }
}

TEST(TypedAttributes, CountedValuesKeepWhatTheAgentSent) {
  UidAttribute uid(RDE_VGID, std::string_view("abc\0efgh", 8));
  EXPECT_EQ(uid.count(), 8u);
  EXPECT_EQ(uid.text(), "abc");
  EXPECT_EQ(uid.displayValue(), "abc");

  VpdAttribute vpd(RDE_VPD, std::string_view("AB\n\x01"
                                             "C",
                                             5));
  EXPECT_EQ(vpd.count(), 5u);
  EXPECT_EQ(vpd.text(), "AB  C");

  VpdAttribute zero(RDE_VPD, std::string_view("A\0B", 3));
  EXPECT_EQ(zero.text(), "A B");
  VpdAttribute empty(RDE_VPD, std::string_view());
  EXPECT_EQ(empty.valueString(), "&0");
}

TEST(TypedAttributes, DisplayTextsOfStructuredValues) {
  ProductIdAttribute product(SDE_PRODID, "V", "P", "", "S");
  EXPECT_EQ(product.displayValue(), "V\nP\n\nS\n");
  auto copy = product.clone();
  auto& p = dynamic_cast<ProductIdAttribute&>(*copy);
  EXPECT_EQ(p.text(1), "V");
  EXPECT_EQ(p.text(3), "");
  EXPECT_EQ(p.text(4), "S");
  EXPECT_EQ(p.displayName(), product.displayName());

  RevisionAttribute revision(SDE_REVISION, "1.2", 9);
  EXPECT_EQ(revision.displayValue(), "1.2");
  EXPECT_EQ(dynamic_cast<RevisionAttribute&>(*revision.clone()).kind(), 9);

  PortEntryListAttribute list(RDE_Base);
  EXPECT_TRUE(list.entries().empty());
  EXPECT_EQ(list.displayValue(), "not implemented");
  EXPECT_TRUE(dynamic_cast<PortEntryListAttribute&>(*list.clone()).entries().empty());

  ResourceEntryAttribute entry(RDE_PrimaryAdapter, 4, "text");
  EXPECT_EQ(entry.position(), 4);
  EXPECT_EQ(entry.text(), "text");
  EXPECT_EQ(entry.resourceId(), ResourceId());
}

TEST(TypedAttributes, SameValueComparesDisplayTexts) {
  EXPECT_TRUE(FlagAttribute(RDE_Local, 1).sameValue(FlagAttribute(RDE_Local, 5)));
  EXPECT_FALSE(FlagAttribute(RDE_Local, 0).sameValue(FlagAttribute(RDE_Local, 5)));
  EXPECT_TRUE(VpdAttribute(RDE_VPD, " abc").sameValue(VpdAttribute(RDE_VPD, "ABC ")));
  EXPECT_FALSE(StringAttribute(RDE_Name, "abc").sameValue(StringAttribute(RDE_Name, "ABC")));
  EXPECT_TRUE(ResourceEntryAttribute(RDE_Base, 1, "a")
                  .sameValue(StringAttribute(RDE_Name, "not implemented")));
  EXPECT_TRUE(
      RealStateAttribute(RDE_RealState, 22u).sameValue(RealStateAttribute(RDE_RealState, 99u)));
}

TEST(TypedAttributes, MatchesRulesTexts) {
  struct Case {
    std::unique_ptr<Attribute> attribute;
    std::string text;
    bool match;
  };
  Case cases[] = {
      {std::make_unique<FlagAttribute>(RDE_Local, 1), "1", true},
      {std::make_unique<FlagAttribute>(RDE_Local, 1), "01", true},
      {std::make_unique<FlagAttribute>(RDE_Local, 1), "-1", false},
      {std::make_unique<FlagAttribute>(RDE_Local, 1), " 1", false},
      {std::make_unique<FlagAttribute>(RDE_Local, 1), "true", false},
      {std::make_unique<FlagAttribute>(RDE_Local, 1), "2", false},
      {std::make_unique<FlagAttribute>(RDE_Local, 1), "", false},
      {std::make_unique<IntegerAttribute>(RDE_QueueDepth, -1), "1", false},
      {std::make_unique<UnsignedAttribute>(RDE_SizeInMB, 4294967295u), "99999999999", true},
      {std::make_unique<SesValueAttribute>(SDE_MAXFAN, 2147483647), "99999999999", true},
      {std::make_unique<VersionAttribute>(RDE_Version, 3u), "3", true},
      {std::make_unique<BayContentsAttribute>(SDE_BAYCONTENTS_1, 2), "2", true},
      {std::make_unique<RealStateAttribute>(RDE_RealState, 3u), "3", false},
      {std::make_unique<OsTypeAttribute>(RDE_OSType, 1u), "1", false},
      {std::make_unique<HostLabelAttribute>(RDE_HostLabel, "node1"), "node1", true},
      {std::make_unique<HostLabelAttribute>(RDE_HostLabel, "node1"), "NODE1", false},
      {std::make_unique<UidAttribute>(RDE_VGID, "abc"), "abc", true},
      {std::make_unique<StringAttribute>(RDE_Name, "DISK-2"), "DISK\\*", true},
      {std::make_unique<VpdAttribute>(RDE_VPD, "PART 12"), "PART\\*", true},
      {std::make_unique<ProductIdAttribute>(SDE_PRODID, "AB", "CD", "", "E"), "ABCDE", true},
      {std::make_unique<ProductIdAttribute>(SDE_PRODID, "AB", "CD", "", "E"), "AB", false},
      {std::make_unique<RevisionAttribute>(SDE_REVISION, "12"), "12", true},
      {std::make_unique<RevisionAttribute>(SDE_REVISION, "12"), "012", true},
      {std::make_unique<RevisionAttribute>(SDE_REVISION, "012"), "012", false},
      {std::make_unique<RevisionAttribute>(SDE_REVISION, "1.2"), "1.2", false},
      {std::make_unique<PortEntryListAttribute>(RDE_Base), "not implemented", false},
      {std::make_unique<ResourceEntryAttribute>(RDE_Base, 0, ""), "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.attribute->matches(c.text), c.match)
        << c.attribute->name() << " [" << c.attribute->valueString() << "] vs [" << c.text << "]";
}

TEST(ReadSignedValue, ReadsModulo2To32) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {{"4294967295", -1},
                        {"2147483648", -2147483647 - 1},
                        {"-7", -7},
                        {" 42abc", 42},
                        {"abc", 0},
                        {"99999999999", 2147483647},
                        {"-2147483648", -2147483647 - 1},
                        {"-99999999999", -2147483647 - 1},
                        {"+5", 5},
                        {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(readSignedValue(c.text), c.value) << c.text;
}

TEST(CodedAttributes, EveryRowShowsItsOwnText) {
  // sameValue compares display texts, so two rows with one text would hide a change.
  std::set<std::string> seen;
  for (std::uint32_t v = 0; v <= 22; ++v)
    EXPECT_TRUE(seen.insert(RealStateAttribute(RDE_RealState, v).displayValue()).second) << v;
  seen.clear();
  for (std::uint32_t v = 0; v <= 11; ++v)
    EXPECT_TRUE(seen.insert(OsTypeAttribute(RDE_OSType, v).displayValue()).second) << v;
}
