// The diagnostic dumps: fixed layouts that whoever investigates an agent's answer relies on.
#include <gtest/gtest.h>

#include <sstream>

#include "core/attrdesc.h"
#include "core/connlist.h"
#include "core/connseq.h"
#include "core/tests/wirebuild.h"

using namespace kovra;
using kovra::testing::WireBuilder;

namespace {

const std::string kHeader = "TC,MAJ,MIN             DESCRIPTION                 RESOURCE\n";

std::string row(const ResourceId& id) {
  std::ostringstream out;
  id.print(out);
  return out.str();
}

template <class T>
std::string printed(const T& object) {
  std::ostringstream out;
  object.print(out);
  return out.str();
}

TEST(Dump, ResourceRowEndsWithTheBytesInShortLowerCaseHex) {
  const std::string r = row(ResourceId(2, 8, 1, "\x01\xab"));
  EXPECT_EQ(r,
            "2, 8, 1" + std::string(15, ' ') + typeDescription(8) + std::string(15, ' ') + "1ab\n");
  EXPECT_EQ(typeDescription(0), typeDescription(11));
  EXPECT_NE(typeDescription(3), typeDescription(7));
}

TEST(Dump, EmptyResourceListSaysSoAfterItsHeading) {
  ll_resource_id_list none{0, nullptr};
  EXPECT_EQ(printed(ResourceList(none)),
            "RESOURCELIST\n" + std::string(67, '-') + "\n" + kHeader + "There are no elements\n\n");
}

TEST(Dump, ConnectionRecordsByDataType) {
  WireBuilder w;
  struct Case {
    ll_conn_detail wire;
    std::string text;
  };
  const ResourceId a(1, 3, 0, "\x0a"), b(1, 7, 0, "\x0b");
  const Case cases[] = {
      {w.value(0, 12), "Conn Data Type = CDT_HostBusNumber: 12\n"},
      {w.value(1, 3), "Conn Data Type = CDT_HostBusSlotNumber: 3\n"},
      {w.value(2, 0), "Conn Data Type = CDT_Unused: 0\n"},
      {w.value(5, 4294967295u), "Conn Data Type = CDT_ScsiId: 4294967295\n"},
      {w.value(6, 2), "Conn Data Type = CDT_ArrayPosition: 2\n"},
      {w.uid(std::string("\x00\x1f\xa0", 3)), "Conn Data Type = CDT_LoopUID: 01fa0\n"},
      {w.value(9, 5), "FUBAR in ConnRecord::print()!!!!!!!!\n\n"},
      {w.cable(a, 1, b, 2), "Conn Data Type = CDT_LoopNetConn: \nRESOURCE1:\n" + kHeader + row(a) +
                                "   PORT1 = 1\n\nRESOURCE2:\n" + kHeader + row(b) +
                                "   PORT2 = 2\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(ConnRecord(c.wire)), c.text);
}

TEST(Dump, PrimaryConnectionListFramesEachEntry) {
  WireBuilder w;
  const ResourceId q(1, 3, 0, "\x01"), d(1, 7, 0, "\x02");
  PrimaryConnList list(w.primaries({w.entry(d, {w.value(0, 1)})}), q);
  const std::string dashes = std::string(64, '-') + "\n";
  EXPECT_EQ(printed(list),
            "\nPRIMARY CONNECTED LIST\n" + std::string(64, '*') + "\nQUERIED RESOURCE:\n" +
                kHeader + row(q) + dashes + "PRIMARY CONNECTION:\nCONNECTED RESOURCE:\n" + kHeader +
                row(d) + "CONNECTION RECORD\nConn Data Type = CDT_HostBusNumber: 1\n" + dashes);
  EXPECT_EQ(printed(PrimaryConnList(w.primaries({}), q)),
            "There are no Primary Connection elements!\n\n");
}

TEST(Dump, TreePrintShowsEachNodesLinksOnce) {
  WireBuilder w;
  const ResourceId q(1, 3, 0, "Q"), a(1, 7, 0, "A"), b(1, 7, 0, "B");
  // The root links to a; a and b are cabled to each other.
  PrimaryConnList list(w.primaries({w.entry(a, {w.cable(a, 1, b, 2)})}), q);
  ConnSequenceList graph(list);
  const std::string begin = "\n(->Connection Port List Beginning ...\n\n";
  const std::string end = "\n<-)Connection Port List End.\n\n";
  EXPECT_EQ(printed(graph),
            row(q) + begin + "Conn Resource (data type none) : " + a.asString() + "\n" + row(a) +
                begin + "Conn Data Type = CDT_LoopNetConn: Port - 1\n\n" + row(b) + begin +
                "Conn Data Type = CDT_LoopNetConn: Port - 2\n\n" + row(a) + end + end + end);
}

TEST(Dump, SequencesAndLinks) {
  WireBuilder w;
  const ResourceId q(1, 3, 0, "Q"), a(1, 7, 0, "A"), b(1, 7, 0, "B");
  PrimaryConnList list(w.primaries({w.entry(a, {w.cable(a, 1, b, 2)})}), q);
  ConnSequenceList graph(list);
  std::ostringstream out;
  printSequences(*graph.sequencesFrom(a), out);
  EXPECT_EQ(out.str(),
            "\nSEQUENCE OF SEQUENCES ... \n\n\nNUMBER OF SEQUENCES ...1\n\nSEQUENCE...\n" + row(a) +
                row(b));
  std::ostringstream links;
  printLinks(graph, b, links);
  EXPECT_EQ(
      links.str(),
      "\nCONNECTED DEVICES...\n\n\n\nConn Data Type = CDT_LoopNetConn: Port - 2\n\n" + row(a));
  std::ostringstream none;
  printLinks(graph, ResourceId(), none);
  printSequence({}, none);
  EXPECT_EQ(none.str(), "");
}

TEST(Dump, AttributeDescriptionAndNames) {
  char name[] = "Name", description[] = "The name", catalog[] = "cat";
  ll_attr_desc wire{5, name, 1, 1, 0, -1, description, catalog, 1, 2, 3, 4};
  EXPECT_EQ(printed(AttrDesc(&wire)),
            "5\nEnglishName : Name\nVolatile : 1\nReadable : 1\nWriteable : 0\n"
            "HostSpecific : 4294967295\nEnglishDescription : The name\nCatalogBaseName : cat\n"
            "NameSetNo : 1\nNameMsgNo : 2\nDescriptionSetNo : 3\nDescriptionMsgNo : 4\n");
  ll_attr_id ids[] = {5, -1, 10};
  ll_attr_id_list idList{3, ids};
  EXPECT_EQ(printed(AttrNameList(&idList)), "5429496729510");
}

TEST(Dump, TypeConnections) {
  ll_type_connection records[] = {{{1, 7, -1}, 12, 1}};
  ll_type_connection_list wire{1, records};
  EXPECT_EQ(printed(TypeConnectionList(wire)),
            "\nTechCode : 1\nMajorType : 7\nMinorType : -1\n\nCardinality :  12\nVolatile : 1\n");
}

}  // namespace
