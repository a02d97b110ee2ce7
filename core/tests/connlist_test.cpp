#include "core/connlist.h"

#include <gtest/gtest.h>

#include "core/tests/wirebuild.h"

using namespace kovra;
using kovra::testing::RoundTrip;
using kovra::testing::WireBuilder;

namespace {

const ResourceId kAdapter(1, 3, 2, std::string("\x00\x11\x00", 3));
const ResourceId kDisk(1, 7, 0, "\xab\xcd");
const ResourceId kLoop(1, 10, 0, std::string(15, '\0'));

TEST(ResourceIdWire, CopiesTypeAndExactlyTheCountedBytes) {
  WireBuilder w;
  for (const ResourceId& r :
       {kAdapter, kDisk, kLoop, ResourceId(), ResourceId(4294967295u, 2147483648u, -7, "x")}) {
    RoundTrip<ll_resource_id> wire(xdr_ll_resource_id, w.id(r));
    ASSERT_TRUE(wire.ok()) << r.asString();
    EXPECT_EQ(ResourceId(*wire), r) << r.asString();
  }
}

TEST(ResourceIdWire, TheWireFormBorrowsTheBytes) {
  ll_resource_id wire{};
  kDisk.toWire(wire);
  EXPECT_EQ(wire.rid.ll_rid_len, 2u);
  EXPECT_EQ(wire.rid.ll_rid_val, kDisk.Rid.data());
  EXPECT_EQ(wire.type.MajorType, 7);
}

TEST(ResourceList, OneIdentifierPerWireElementInOrder) {
  WireBuilder w;
  RoundTrip<ll_resource_id_list> wire(xdr_ll_resource_id_list, w.idList({kDisk, kAdapter, kLoop}));
  ASSERT_TRUE(wire.ok());
  ResourceList list(*wire);
  EXPECT_EQ(list.elements(), (std::vector<ResourceId>{kDisk, kAdapter, kLoop}));

  RoundTrip<ll_resource_id_list> none(xdr_ll_resource_id_list, w.idList({}));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(ResourceList(*none).isEmpty());
}

TEST(TypeConnectionList, CopiesTypeCountAndFlag) {
  ll_type_connection records[] = {{{1, 7, -1}, 12, 1}, {{2, 15, 0}, 0, 0}};
  ll_type_connection_list wire{2, records};
  RoundTrip<ll_type_connection_list> decoded(xdr_ll_type_connection_list, wire);
  ASSERT_TRUE(decoded.ok());
  TypeConnectionList list(*decoded);
  ASSERT_EQ(list.numberOfElements(), 2u);
  const TypeConnection& first = list.elements()[0];
  EXPECT_EQ(first.TechCode, 1u);
  EXPECT_EQ(first.MajorType, 7u);
  EXPECT_EQ(first.MinorType, -1);
  EXPECT_EQ(first.Cardinality, 12u);
  EXPECT_EQ(first.Volatile, 1);
  EXPECT_EQ(list.elements()[1].Volatile, 0);
}

struct ValueCase {
  int kind;
  std::uint32_t keptValue;
};

TEST(ConnRecord, KeepsTheNumberOfNumberTypesOnly) {
  const ValueCase cases[] = {{0, 17}, {1, 17}, {2, 17}, {5, 17}, {6, 17}, {9, 17}, {8, 0}, {21, 0}};
  WireBuilder w;
  for (const auto& c : cases) {
    RoundTrip<ll_conn_detail> wire(xdr_ll_conn_detail, w.value(c.kind, 17));
    ASSERT_TRUE(wire.ok()) << c.kind;
    ConnRecord r(*wire);
    EXPECT_EQ(r.iType, c.kind);
    EXPECT_EQ(r.iValue, c.keptValue) << c.kind;
    EXPECT_FALSE(r.iConnection);
    EXPECT_FALSE(r.iUid);
  }
  ll_conn_detail seven{};
  seven.kind = 7;
  ConnRecord r(seven);
  EXPECT_EQ(r.iType, 7);
  EXPECT_EQ(r.iValue, 0u);
}

TEST(ConnRecord, CopiesTheCableAndTheUniqueId) {
  WireBuilder w;
  RoundTrip<ll_conn_detail> cable(xdr_ll_conn_detail, w.cable(kAdapter, 2, kDisk, 1, 5, 6));
  ASSERT_TRUE(cable.ok());
  ConnRecord r(*cable);
  ASSERT_TRUE(r.iConnection);
  EXPECT_EQ(r.iConnection->iResource1, kAdapter);
  EXPECT_EQ(r.iConnection->iResource2, kDisk);
  EXPECT_EQ(r.iConnection->iPort1.iNumber, 2u);
  EXPECT_EQ(r.iConnection->iPort1.iKind, 5);
  EXPECT_EQ(r.iConnection->iPort2.iNumber, 1u);
  EXPECT_EQ(r.iConnection->iPort2.iKind, 6);
  EXPECT_EQ(r.iValue, 0u);

  for (const std::string& bytes : {std::string("\x01\x00\x02", 3), std::string()}) {
    RoundTrip<ll_conn_detail> uid(xdr_ll_conn_detail, w.uid(bytes));
    ASSERT_TRUE(uid.ok());
    ConnRecord u(*uid);
    ASSERT_TRUE(u.iUid.has_value());
    EXPECT_EQ(*u.iUid, bytes);
  }
}

TEST(PrimaryConnList, CopiesTheQueriedResourceAndEveryEntryWithItsRecords) {
  WireBuilder w;
  auto wire = w.primaries(
      {w.entry(kDisk, {w.cable(kAdapter, 1, kDisk, 2), w.value(0, 3)}), w.entry(kLoop, {})});
  RoundTrip<ll_primary_conn_list> decoded(xdr_ll_primary_conn_list, wire);
  ASSERT_TRUE(decoded.ok());
  PrimaryConnList list(*decoded, kAdapter);
  EXPECT_EQ(list.queried(), kAdapter);
  ASSERT_EQ(list.numberOfElements(), 2u);
  EXPECT_EQ(list.entries()[0].iResource, kDisk);
  ASSERT_EQ(list.entries()[0].iRecords.numberOfElements(), 2u);
  EXPECT_EQ(list.entries()[0].iRecords.elements()[0].iType, CDT_LoopNetConn);
  EXPECT_EQ(list.entries()[0].iRecords.elements()[1].iValue, 3u);
  EXPECT_TRUE(list.entries()[1].iRecords.isEmpty());

  RoundTrip<ll_primary_conn_list> none(xdr_ll_primary_conn_list, w.primaries({}));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(PrimaryConnList(*none, kAdapter).isEmpty());
}

TEST(PrimaryConnList, AnAbsentArrayIsAnEmptyList) {
  ll_primary_conn_list wire{3, nullptr};
  EXPECT_TRUE(PrimaryConnList(wire, kAdapter).isEmpty());
  ll_resource_id_list ids{2, nullptr};
  EXPECT_TRUE(ResourceList(ids).isEmpty());
}

}  // namespace
