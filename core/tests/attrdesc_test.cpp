#include "core/attrdesc.h"

#include <gtest/gtest.h>

#include "core/tests/wirebuild.h"
#include "platform/exception.h"

using namespace kovra;
using kovra::testing::RoundTrip;

namespace {

TEST(AttrDesc, CopiesEveryFieldOfTheReply) {
  char name[] = "SizeInMB", description[] = "", catalog[] = "ssa.cat";
  ll_attr_desc wire{-2, name, 1, 0, 1, 1, description, catalog, 3, 4, 5, 4294967295u};
  RoundTrip<ll_attr_desc> decoded(xdr_ll_attr_desc, wire);
  ASSERT_TRUE(decoded.ok());
  AttrDesc d(&*decoded);
  EXPECT_EQ(d.iAttribute, 4294967294u);
  EXPECT_EQ(d.EnglishName, "SizeInMB");
  EXPECT_EQ(d.Volatile, 1);
  EXPECT_EQ(d.Readable, 0);
  EXPECT_EQ(d.Writeable, 1);
  EXPECT_EQ(d.HostSpecific, 1);
  EXPECT_EQ(d.EnglishDescription, "");
  EXPECT_EQ(d.CatalogBaseName, "ssa.cat");
  EXPECT_EQ(d.NameSetNo, 3u);
  EXPECT_EQ(d.NameMsgNo, 4u);
  EXPECT_EQ(d.DescriptionSetNo, 5u);
  EXPECT_EQ(d.DescriptionMsgNo, 4294967295u);
}

TEST(AttrDesc, NullRepliesAreAccessErrorsWithEveryIdBitSet) {
  struct Case {
    std::function<void()> make;
    const char* text;
  };
  const Case cases[] = {
      {[] { AttrDesc d(nullptr); }, "AttrDesc constructor failed - NULL input pointer"},
      {[] { AttrNameList l(nullptr); }, "AttrNameList constructor failed - NULL input pointer"},
  };
  for (const Case& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << "no exception for " << c.text;
    } catch (const IAccessError& e) {
      EXPECT_EQ(e.text(), c.text);
      EXPECT_EQ(e.errorId(), 0xFFFFFFFFu);
    }
  }
}

TEST(AttrNameList, KeepsTheIdentifiersInWireOrderAndLendsThemToRequests) {
  ll_attr_id ids[] = {5, 10000, -1, 38};
  ll_attr_id_list wire{4, ids};
  RoundTrip<ll_attr_id_list> decoded(xdr_ll_attr_id_list, wire);
  ASSERT_TRUE(decoded.ok());
  AttrNameList list(&*decoded);
  EXPECT_EQ(list.identifiers(), (std::vector<std::int32_t>{5, 10000, -1, 38}));
  EXPECT_EQ(list.count(), 4u);
  ll_attr_id_list lent = list.idArray();
  ASSERT_EQ(lent.ll_attr_id_list_len, 4u);
  EXPECT_EQ(lent.ll_attr_id_list_val[1], 10000);

  ll_attr_id_list none{0, nullptr};
  AttrNameList empty(&none);
  EXPECT_EQ(empty.count(), 0u);
  EXPECT_EQ(empty.idArray().ll_attr_id_list_val, nullptr);
}

TEST(AttrIdArray, MadeFromIdentifiersAndReleasedAfterTheRequest) {
  ll_attr_id_list list = toAttrIdArray({29, 10, 170003});
  ASSERT_EQ(list.ll_attr_id_list_len, 3u);
  EXPECT_EQ(list.ll_attr_id_list_val[0], 29);
  EXPECT_EQ(list.ll_attr_id_list_val[2], 170003);
  RoundTrip<ll_attr_id_list> sent(xdr_ll_attr_id_list, list);
  EXPECT_TRUE(sent.ok());
  releaseWireArray(list);
  EXPECT_EQ(list.ll_attr_id_list_val, nullptr);

  ll_attr_id_list empty = toAttrIdArray({});
  EXPECT_EQ(empty.ll_attr_id_list_len, 0u);
  EXPECT_EQ(empty.ll_attr_id_list_val, nullptr);
  releaseWireArray(empty);
}

}  // namespace
