#include "core/resid.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using kovra::readResourceId;
using kovra::ResourceId;

namespace {

struct TextCase {
  ResourceId id;
  std::string text;
};

TEST(ResourceIdText, WritesTypeInDecimalAndBytesInHex) {
  const TextCase cases[] = {
      {ResourceId(), "0,0,0,"},
      {ResourceId(1, 8, 0, std::string("\x0a\xff", 2)), "1,8,0,0AFF"},
      {ResourceId(3, 15, -1, "A"), "3,15,-1,41"},
      {ResourceId(4294967295u, 2147483648u, -2147483647 - 1, std::string("\0\0", 2)),
       "4294967295,2147483648,-2147483648,0000"},
      {ResourceId("node"), "0,0,0,6E6F6465"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.id.asString(), c.text);
}

struct ReadCase {
  std::string text;
  std::int32_t length;
  ResourceId expected;
};

TEST(ResourceIdText, ReadsTypeAndBytesWithTheStoredCount) {
  const std::string before("\x7f", 1);
  const ReadCase cases[] = {
      {"5,2,1,0102", 2, ResourceId(5, 2, 1, std::string("\x01\x02", 2))},
      {"5,2,1,0102", 1, ResourceId(5, 2, 1, std::string("\x01", 1))},
      {"5,2,1,0102", 0, ResourceId(5, 2, 1, "")},
      {"5,2,1,abCD", 2, ResourceId(5, 2, 1, "\xab\xcd")},
      {"3,15,-1,41", 1, ResourceId(3, 15, -1, "A")},
      {"0,0,0,", 0, ResourceId()},
      {" 7,+8,-9,00", 1, ResourceId(7, 8, -9, std::string("\0", 1))},
      // The unsigned fields read their whole range; beyond it a field reads as its bound.
      {"4294967295,2147483648,0,", 0, ResourceId(4294967295u, 2147483648u, 0, "")},
      {"99999999999,1,-99999999999,", 0, ResourceId(4294967295u, 1, -2147483647 - 1, "")},
      {"1,1,99999999999,", 0, ResourceId(1, 1, 2147483647, "")},
      {"-1,1x,,", 0, ResourceId(4294967295u, 1, 0, before)},
      // Missing or empty type fields give zeros and leave the bytes alone.
      {",2,1,AB", 1, ResourceId(0, 0, 0, before)},
      {"5,,1,AB", 1, ResourceId(5, 0, 0, before)},
      {"5,2,1", 1, ResourceId(5, 2, 0, before)},
      {"", 4, ResourceId(0, 0, 0, before)},
  };
  for (const auto& c : cases) {
    ResourceId id(9, 9, 9, before);
    readResourceId(id, c.text, c.length);
    EXPECT_EQ(id, c.expected) << c.text << " / " << c.length << " gave " << id.asString();
  }
}

TEST(ResourceIdText, ADamagedCountNeverInflatesTheBytes) {
  const ReadCase cases[] = {
      {"5,2,1,0102", 4, ResourceId(5, 2, 1, "\x01\x02")},
      {"5,2,1,0102", 2147483647, ResourceId(5, 2, 1, "\x01\x02")},
      {"5,2,1,0102", -3, ResourceId(5, 2, 1, "")},
      {"5,2,1,010", 2, ResourceId(5, 2, 1, "\x01")},
  };
  for (const auto& c : cases) {
    ResourceId id;
    readResourceId(id, c.text, c.length);
    EXPECT_EQ(id, c.expected) << c.text << " / " << c.length;
  }
}

TEST(ResourceIdText, WrittenIdentifiersReadBackEqual) {
  const ResourceId ids[] = {
      ResourceId(),
      ResourceId(1, 3, -1, std::string("\0\x01\0\xff\x80", 5)),
      ResourceId(2147483647u, 15, 2147483647, std::string(15, '\0')),
      ResourceId(4294967295u, 2147483648u, -2147483647 - 1, "\xff"),
      ResourceId("planned disk 7"),
  };
  for (const auto& id : ids) {
    ResourceId back;
    readResourceId(back, id.asString(), static_cast<std::int32_t>(id.Rid.size()));
    EXPECT_EQ(back, id) << id.asString();
  }
}

struct SuccessorCase {
  std::string rid;
  std::string next;
};

TEST(ResourceIdSuccessor, AddsOneToTheBytesAsABigEndianNumber) {
  const SuccessorCase cases[] = {
      {std::string("\x00\x09", 2), std::string("\x00\x0a", 2)},
      {std::string("\x00\xff", 2), std::string("\x01\x00", 2)},
      {"\xff", std::string("\x01\x00", 2)},
      {"", "\x01"},
      {std::string("\x00", 1), "\x01"},
      {"\x12\x34\x56\x78\x9a\xbc\xde", "\x12\x34\x56\x78\x9a\xbc\xdf"},
      {std::string(7, '\xff'), std::string("\x01") + std::string(7, '\0')},
      // Eight bytes are one 64-bit number: all ones wrap to zero.
      {std::string(8, '\xff'), std::string(8, '\0')},
      {std::string("\x00\x00\x00\x00\x00\x00\x00\xff", 8),
       std::string("\x00\x00\x00\x00\x00\x00\x01\x00", 8)},
      // Longer identifiers carry through every byte.
      {std::string("\x01\x00\x00\x00\x00\x00\x00\x00\xff", 9),
       std::string("\x01\x00\x00\x00\x00\x00\x00\x01\x00", 9)},
      {std::string("\x00") + std::string(14, '\xff'), std::string("\x01") + std::string(14, '\0')},
      {std::string(15, '\xff'), std::string("\x01") + std::string(15, '\0')},
  };
  for (const auto& c : cases) {
    ResourceId id(4, 7, -2, c.rid);
    ResourceId next = id.successor();
    EXPECT_EQ(next, ResourceId(4, 7, -2, c.next)) << id.asString() << " gave " << next.asString();
  }
}

TEST(ResourceIdType, TopologyTypesAreAdaptersDisksAndEnclosures) {
  for (std::uint32_t major = 0; major <= 16; ++major) {
    bool expected = major == 3 || major == 6 || major == 7 || major == 15;
    EXPECT_EQ(ResourceId(9, major, 9).isTopologyType(), expected) << major;
  }
}

TEST(ResourceIdPrint, RowShowsTypeDescriptionAndBytesInShortHex) {
  std::ostringstream out;
  ResourceId(1, 3, -2, std::string("\x01\xab\x00", 3)).print(out);
  out << 255;  // the stream is back to decimal
  const std::string blanks(15, ' ');
  EXPECT_EQ(out.str(), "1, 3, -2" + blanks + kovra::typeDescription(3) + blanks + "1ab0\n255");
}

}  // namespace
