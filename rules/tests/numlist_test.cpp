#include "rules/numlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exception.h"
#include "rules/drawport.h"
#include "rules/rulerr.h"

using kovra::parseNumberList;
using Numbers = std::vector<std::int32_t>;

namespace {

std::string errorOf(const std::string& text) {
  try {
    parseNumberList(text);
  } catch (const IException& e) {
    return e.text();
  }
  return "(no error)";
}

TEST(NumberList, ReadsNumbersAndRangesInOrder) {
  const std::pair<const char*, Numbers> cases[] = {
      {"1-4", {1, 2, 3, 4}}, {"1,3-5,8", {1, 3, 4, 5, 8}},
      {"5,3", {5, 3}},       {"2,2", {2, 2}},
      {"3-3", {3}},          {"1-3-5", {1, 2, 3, 4, 5}},
      {"1,", {1, 0}},        {",1", {0, 1}},
      {"-2", {0, 1, 2}},     {"", {0}},
      {" 7 , 8 ", {7, 8}},   {"99999999999", {2147483647}},
  };
  for (const auto& [text, numbers] : cases) EXPECT_EQ(parseNumberList(text), numbers) << text;
}

TEST(NumberList, RefusesBadItemsWithTheirTexts) {
  EXPECT_EQ(errorOf("4-2"), "Value is less than last value");
  EXPECT_EQ(errorOf("1,x"), "String does not contain a character");
  EXPECT_EQ(errorOf("1 2"), "String does not contain a character");
  EXPECT_EQ(errorOf("+2"), "String does not contain a character");
}

TEST(NumberList, RefusesARangeThatWouldExhaustMemory) {
  try {
    parseNumberList("1-2000000000");
    FAIL();
  } catch (const IException& e) {
    EXPECT_TRUE(kovra::isRulesFileError(e));
  }
  EXPECT_EQ(parseNumberList("1-10000").size(), 10000u);
  EXPECT_THROW(parseNumberList("0-10000"), IException);
  // The top of the 32-bit range does not overflow.
  EXPECT_EQ(parseNumberList("2147483646-2147483647"), (Numbers{2147483646, 2147483647}));
}

TEST(DrawerPort, ReadsSlotAndExternalPorts) {
  struct Case {
    const char* text;
    DrawerPort::PortType type;
    int id;
    int port;
  };
  const Case cases[] = {
      {"S3:2", DrawerPort::drawerSlot, 3, 2},
      {"S007:02", DrawerPort::drawerSlot, 7, 2},
      {"S:1", DrawerPort::drawerSlot, 0, 1},
      {"S1:", DrawerPort::drawerSlot, 1, 0},
      {"P4", DrawerPort::drawerExternal, 4, 0},
      {"P", DrawerPort::drawerExternal, 0, 0},
      {"S99999999999:1", DrawerPort::drawerSlot, 2147483647, 1},
  };
  for (const auto& c : cases) {
    DrawerPort p = kovra::parseDrawerPort(c.text);
    EXPECT_EQ(p.portType(), c.type) << c.text;
    EXPECT_EQ(p.ID(), c.id) << c.text;
    if (c.type == DrawerPort::drawerSlot) {
      EXPECT_EQ(p.portNumber(), c.port) << c.text;
    }
  }
}

TEST(DrawerPort, RefusesMalformedText) {
  for (const char* text : {"", "X2", "S2", "S1.1:1", "S1:+1", "S2:1:3", "P2:1", "s1:1", "P-1"}) {
    try {
      kovra::parseDrawerPort(text);
      ADD_FAILURE() << text;
    } catch (const IException& e) {
      EXPECT_EQ(e.text(), "String does not contain a valid Drawer Port") << text;
    }
  }
}

TEST(DrawerPort, ExternalPortHasNoPortNumberAndComparesWithoutIt) {
  DrawerPort external(DrawerPort::drawerExternal, 5, 3);
  try {
    external.portNumber();
    FAIL();
  } catch (const IException& e) {
    EXPECT_EQ(e.text(), "Received a request for port number for a port");
  }
  EXPECT_EQ(external, DrawerPort(DrawerPort::drawerExternal, 5, 0));
  EXPECT_FALSE(DrawerPort(DrawerPort::drawerSlot, 5, 3) ==
               DrawerPort(DrawerPort::drawerSlot, 5, 0));
}

}  // namespace
