#include "core/attrfact.h"

#include <gtest/gtest.h>

#include <string>
#include <typeindex>

#include "core/attrtypes.h"

using namespace kovra;

TEST(MakeAttribute, ClassOfEveryTypeCode) {
  struct Case {
    std::uint8_t code;
    std::type_index type;
  };
  const Case cases[] = {
      {0x18, typeid(TempStatusAttribute)},    {0x19, typeid(BypassStateAttribute)},
      {0x1a, typeid(FanSpeedAttribute)},      {0x1b, typeid(SesBytesAttribute)},
      {0x1c, typeid(ProductIdAttribute)},     {0x1d, typeid(RevisionAttribute)},
      {0x1e, typeid(SesCodeAttribute)},       {0x1f, typeid(BayContentsAttribute)},
      {0x20, typeid(FlagAttribute)},          {0x21, typeid(DbStateAttribute)},
      {0x22, typeid(PortEntryAttribute)},     {0x23, typeid(UnsignedAttribute)},
      {0x24, typeid(RealStateAttribute)},     {0x25, typeid(IntegerAttribute)},
      {0x26, typeid(UidAttribute)},           {0x27, typeid(StringAttribute)},
      {0x28, typeid(VpdAttribute)},           {0x29, typeid(HostLabelAttribute)},
      {0x2a, typeid(TextBAttribute)},         {0x2b, typeid(PvidAttribute)},
      {0x2c, typeid(RaidLevelAttribute)},     {0x2d, typeid(DiskUseAttribute)},
      {0x2e, typeid(OsTypeAttribute)},        {0x2f, typeid(VersionAttribute)},
      {0x30, typeid(ResourceEntryAttribute)}, {0x31, typeid(BypassModeAttribute)},
      {0x32, typeid(BaySwapAttribute)},       {0x33, typeid(CableTypeAttribute)},
  };
  for (const Case& c : cases) {
    auto a = makeAttribute("RDE_Name", c.code, "1");
    ASSERT_TRUE(a) << int(c.code);
    const Attribute& made = *a;
    EXPECT_EQ(std::type_index(typeid(made)), c.type) << int(c.code);
    EXPECT_EQ(a->name(), "RDE_Name");
    if (c.code != 0x22) {
      EXPECT_EQ(a->typeCode(), c.code);
    }
  }
  EXPECT_FALSE(makeAttribute("RDE_Name", 0x17, "1"));
  EXPECT_FALSE(makeAttribute("RDE_Name", 0x34, "1"));
  EXPECT_FALSE(makeAttribute("RDE_Name", 0, "1"));
  EXPECT_FALSE(makeAttribute("RDE_Name", 0xff, "1"));
}

TEST(MakeAttribute, EnclosureNumbersComeBackSigned) {
  auto a = makeAttribute("SDE_TEMPERATURE", 0x23, "-5");
  ASSERT_TRUE(dynamic_cast<SesValueAttribute*>(a.get()));
  EXPECT_EQ(dynamic_cast<SesValueAttribute&>(*a).value(), -5);
  auto b = makeAttribute("RDE_SizeInMB", 0x23, "-5");
  ASSERT_TRUE(dynamic_cast<UnsignedAttribute*>(b.get()));
  EXPECT_EQ(dynamic_cast<UnsignedAttribute&>(*b).value(), 4294967291u);
}

TEST(MakeAttribute, NumberForms) {
  struct Case {
    std::uint8_t code;
    const char* text;
    std::int64_t value;
  };
  const Case cases[] = {
      {0x18, " 42abc", 42},     {0x18, "abc", 0},
      {0x18, "-7", -7},         {0x18, "99999999999", 2147483647},
      {0x18, "4294967295", -1}, {0x20, "-3", -3},
      {0x25, "4294967291", -5}, {0x33, "2", 2},
      {0x24, "-1", 4294967295}, {0x24, "4294967296", 4294967295},
      {0x2f, "17", 17},         {0x23, "99999999999", 4294967295},
  };
  for (const Case& c : cases) {
    auto a = makeAttribute("RDE_Name", c.code, c.text);
    ASSERT_TRUE(a);
    std::int64_t got;
    if (auto* s = dynamic_cast<NumberAttribute<std::int32_t>*>(a.get()))
      got = s->value();
    else
      got = dynamic_cast<NumberAttribute<std::uint32_t>&>(*a).value();
    EXPECT_EQ(got, c.value) << int(c.code) << " [" << c.text << "]";
  }
}

TEST(MakeAttribute, TextForms) {
  auto s = makeAttribute("RDE_Name", 0x27, "two words");
  EXPECT_EQ(dynamic_cast<StringAttribute&>(*s).value(), "two words");

  auto ses = makeAttribute("RDE_Name", 0x1b, "a\nb\n7");
  auto& bytes = dynamic_cast<SesBytesAttribute&>(*ses);
  EXPECT_EQ(bytes.text(), "a\nb");
  EXPECT_EQ(bytes.count(), 7u);

  auto uid = makeAttribute("RDE_VGID", 0x26, "0123abcd\n12");
  EXPECT_EQ(dynamic_cast<UidAttribute&>(*uid).text(), "0123abcd");
  EXPECT_EQ(dynamic_cast<UidAttribute&>(*uid).count(), 12u);

  auto vpd = makeAttribute("RDE_VPD", 0x28,
                           "AB\x01"
                           "CD\n5");
  EXPECT_EQ(dynamic_cast<VpdAttribute&>(*vpd).text(), "AB CD");
  EXPECT_EQ(dynamic_cast<VpdAttribute&>(*vpd).count(), 5u);
  auto vpd2 = makeAttribute("RDE_VPD", 0x28,
                            "AB\x01"
                            "CD\n2");
  EXPECT_EQ(dynamic_cast<VpdAttribute&>(*vpd2).text(),
            "AB\x01"
            "CD");  // only positions 1, 2
  auto vpdLong = makeAttribute("RDE_VPD", 0x28, "A\x01\n4000000000");
  EXPECT_EQ(dynamic_cast<VpdAttribute&>(*vpdLong).text(), "A ");  // cleaning stops at the text
  auto vpdNegative = makeAttribute("RDE_VPD", 0x28, "A\x01\n-3");
  EXPECT_EQ(dynamic_cast<VpdAttribute&>(*vpdNegative).text(), "A ");

  auto noLineFeed = makeAttribute("RDE_VGID", 0x26, "abc");
  EXPECT_EQ(dynamic_cast<UidAttribute&>(*noLineFeed).text(), "abc");
  EXPECT_EQ(dynamic_cast<UidAttribute&>(*noLineFeed).count(), 3u);

  auto product = makeAttribute("SDE_PRODID", 0x1c, "V\nP\n\nS\nignored");
  auto& p = dynamic_cast<ProductIdAttribute&>(*product);
  EXPECT_EQ(p.text(1), "V");
  EXPECT_EQ(p.text(2), "P");
  EXPECT_EQ(p.text(3), "");
  EXPECT_EQ(p.text(4), "S");
  auto shortProduct = makeAttribute("SDE_PRODID", 0x1c, "V");
  EXPECT_EQ(dynamic_cast<ProductIdAttribute&>(*shortProduct).text(1), "V");
  EXPECT_EQ(dynamic_cast<ProductIdAttribute&>(*shortProduct).text(2), "");

  auto port = makeAttribute("RDE_Name", 0x22, "junk\n-2\n3\n4\nport text");
  auto& e = dynamic_cast<PortEntryAttribute&>(*port);
  EXPECT_EQ(e.position(), -2);
  EXPECT_EQ(e.portKind(), 3u);
  EXPECT_EQ(e.portNumber(), 4u);
  EXPECT_EQ(e.text(), "port text");
  auto shortPort = makeAttribute("RDE_Name", 0x22, "9\ntext");
  EXPECT_EQ(dynamic_cast<PortEntryAttribute&>(*shortPort).portNumber(), 9u);
  EXPECT_EQ(dynamic_cast<PortEntryAttribute&>(*shortPort).portKind(), 0u);

  auto entry = makeAttribute("RDE_Name", 0x30, "anything");
  auto& r = dynamic_cast<ResourceEntryAttribute&>(*entry);
  EXPECT_EQ(r.resourceId(), ResourceId());
  EXPECT_EQ(r.text(), "");
}

TEST(MakeAttributeOldCode, MapsOldCodesToClasses) {
  struct Case {
    std::int32_t oldCode;
    std::uint8_t current;  // 0: nothing made
  };
  const Case cases[] = {{0, 0x27},  {1, 0x23},  {2, 0x25},  {3, 0x20},  {4, 0x24},  {5, 0x21},
                        {6, 0},     {7, 0x29},  {8, 0x22},  {9, 0x28},  {10, 0x26}, {11, 0x2a},
                        {12, 0x2b}, {13, 0x2c}, {14, 0x2d}, {15, 0x2f}, {16, 0x30}, {17, 0x2e},
                        {-1, 0},    {18, 0},    {0x127, 0}, {39, 0}};
  for (const Case& c : cases) {
    auto old = makeAttributeOldCode("RDE_Name", c.oldCode, "1");
    if (c.current == 0) {
      EXPECT_FALSE(old) << c.oldCode;
      continue;
    }
    ASSERT_TRUE(old) << c.oldCode;
    auto current = makeAttribute("RDE_Name", c.current, "1");
    const Attribute& fromOld = *old;
    const Attribute& fromCurrent = *current;
    EXPECT_EQ(typeid(fromOld), typeid(fromCurrent)) << c.oldCode;
  }
}

TEST(MakeAttribute, UnknownNameStillGivesAnObject) {
  auto a = makeAttribute("NotAName", 0x27, "x");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name(), "NotAName");
  EXPECT_EQ(a->displayName(), "NotAName");
}
