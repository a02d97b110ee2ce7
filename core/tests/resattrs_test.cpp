// Get-attributes replies as attribute objects.
#include "core/resattrs.h"

#include <gtest/gtest.h>

#include "core/attrtypes.h"
#include "core/tests/attrmaps.h"
#include "core/tests/wirebuild.h"
#include "platform/exception.h"
#include "platform/trace.h"

using namespace kovra;
using kovra::testing::RoundTrip;
using kovra::testing::WireBuilder;

namespace {

const ResourceId kDisk(1, 7, 0, "\x01\x02");
const ResourceId kAdapter(1, 3, 2, "\x05");
const ResourceId kEnclosure(1, 15, 0, "\x0e");

ll_ses_info block(WireBuilder& w) {
  ll_ses_info b{};
  b.vpd = b.text1 = b.text2 = w.text("");
  b.productId = {w.text("V"), w.text("P"), w.text(""), w.text("S")};
  b.revision.text = w.text("3");
  for (auto& e : b.bypasses) e.vpd = w.text("");
  for (auto& e : b.powerSupplies) e.vpd = w.text("");
  for (auto& e : b.fans) e.vpd = w.text("");
  for (auto& e : b.displays) e.vpd = e.message = w.text("");
  for (auto& e : b.controllers) e.vpd = w.text("");
  b.slotCount = 2;
  b.slots[1].contents = 3;
  b.bypassCount = 2;
  b.bypasses[0] = {5, 0, 0, 0, 0, 0, 0, 1, {}, w.text("")};
  b.bypasses[1] = {1, 0, 0, 0, 0, 0, 1, 1, {}, w.text("")};
  return b;
}

ll_attr_value sesValue(WireBuilder& w) {
  ll_attr_value v = w.kindOnly(39);
  v.ll_attr_value_u.sesInfo = block(w);
  return v;
}

// A reply as the agent client holds it: sent through XDR and decoded.
class Reply : public ::testing::Test {
 protected:
  void build(const std::vector<ll_resource_attrs>& entries) {
    wire = std::make_unique<RoundTrip<ll_resource_attrs_list>>(xdr_ll_resource_attrs_list,
                                                               w.reply(entries));
    ASSERT_TRUE(wire->ok());
    buildAttrResults(results, **wire);
  }
  WireBuilder w;
  std::unique_ptr<RoundTrip<ll_resource_attrs_list>> wire;
  ResourceAttrsColl results;
};

TEST_F(Reply, AnEmptyReplyGivesAnEmptyCollection) {
  build({});
  EXPECT_TRUE(results.isEmpty());
  ll_resource_attrs_list absent{5, nullptr};
  buildAttrResults(results, absent);
  EXPECT_TRUE(results.isEmpty());
}

TEST_F(Reply, OneElementPerIdentifiedEntryInReplyOrderEnclosuresAsDrawers) {
  build({w.resource(kDisk, {w.attr(RDE_Name, {w.textValue("hdisk3")})}),
         w.resource(ResourceId(1, 7, 0, ""), {w.attr(RDE_Name, {w.textValue("lost")})}),
         w.resource(kEnclosure, {}), w.resource(kAdapter, {})});
  ASSERT_EQ(results.numberOfElements(), 3u);
  EXPECT_EQ(results.elementAt(0).resourceId(), kDisk);
  EXPECT_EQ(results.elementAt(1).resourceId(), kEnclosure);
  EXPECT_EQ(results.elementAt(2).resourceId(), kAdapter);
  EXPECT_EQ(dynamic_cast<GetAttrResultDrawer*>(&results.elementAt(0)), nullptr);
  EXPECT_NE(dynamic_cast<GetAttrResultDrawer*>(&results.elementAt(1)), nullptr);
  EXPECT_EQ(dynamic_cast<GetAttrResultDrawer*>(&results.elementAt(2)), nullptr);
  EXPECT_EQ(results.elementAt(0).attributes().elementWithKey("RDE_Name").displayValue(), "hdisk3");
  EXPECT_EQ(&results.elementWithKey(kAdapter), &results.elementAt(2));
  EXPECT_THROW(results.elementWithKey(ResourceId()), INotContainsKeyException);
}

TEST_F(Reply, AnEnclosureDecodesItsStatusBlockAndDropsTheSummary) {
  build({w.resource(
      kEnclosure,
      {w.attr(RDE_Name, {w.textValue("encl")}), w.attr(RDE_SESSummaryInfo, {w.textValue("sum")}),
       w.attr(RDE_SESFullInfo, {sesValue(w)}), w.attr(RDE_LocationString, {})})});
  auto& drawer = dynamic_cast<GetAttrResultDrawer&>(results.elementAt(0));
  const AttributeColl& attrs = drawer.attributes();
  EXPECT_NE(attrs.find("RDE_Name"), nullptr);
  EXPECT_EQ(attrs.find("RDE_SESSummaryInfo"), nullptr);
  EXPECT_EQ(attrs.find("RDE_SESFullInfo"), nullptr);
  EXPECT_EQ(attrs.find("RDE_LocationString"), nullptr);
  EXPECT_EQ(attrs.elementWithKey("SDE_PRODID").displayValue(), "V\nP\n\nS\n");
  EXPECT_EQ(attrs.elementWithKey("SDE_BAYCONTENTS_1").valueString(), "3");
  EXPECT_EQ(drawer.bays().size(), 2u);
  EXPECT_EQ(drawer.resilStates(), (std::vector<ResiliencyState>{{1, 1}}));
  EXPECT_EQ(attrs.elementWithKey("SDE_FAILURESUMMARY").valueString(), "Bypass 2 failure");
}

TEST_F(Reply, TheStatusAttributesOfOtherResourcesAreOrdinaryAttributes) {
  build({w.resource(kDisk, {w.attr(RDE_SESSummaryInfo, {w.textValue("sum")}),
                            w.attr(RDE_SESFullInfo, {sesValue(w)})}),
         w.resource(kEnclosure, {w.attr(RDE_SESFullInfo, {w.textValue("not a block")})})});
  const AttributeColl& disk = results.elementAt(0).attributes();
  EXPECT_EQ(disk.elementWithKey("RDE_SESSummaryInfo").valueString(), "sum");
  EXPECT_EQ(disk.find("RDE_SESFullInfo"), nullptr) << "a status block makes no attribute";
  EXPECT_EQ(disk.find("SDE_PRODID"), nullptr);
  auto& drawer = dynamic_cast<GetAttrResultDrawer&>(results.elementAt(1));
  EXPECT_EQ(drawer.attributes().elementWithKey("RDE_SESFullInfo").valueString(), "not a block");
  EXPECT_TRUE(drawer.bays().empty());
}

TEST_F(Reply, AFailedAttributeStopsAnEnclosureButNotThePlainResourceAfterIt) {
  // The name 91002 is taken by 91001, so the attribute 91002 cannot be registered.
  kovra::testing::ForgetAttributes forget{91001, 91002};
  AttributeMaps::defineAttribute(91001, "91002", "91002");
  ITrace::Capture trace;
  const std::vector<ll_attr> attrs = {
      w.attr(RDE_Name, {w.textValue("a")}), w.attr(RDE_LocationString, {w.textValue("b")}),
      w.attr(91002, {w.textValue("c")}), w.attr(RDE_SerialNumber, {w.textValue("d")})};
  build({w.resource(kEnclosure, attrs)});
  ASSERT_EQ(results.numberOfElements(), 1u);
  EXPECT_EQ(results.elementAt(0).attributes().numberOfElements(), 2u);
  EXPECT_TRUE(trace.contains("Exception on GetAttrResultDrawer ctor"));

  auto plain = w.reply({w.resource(kDisk, attrs)});
  EXPECT_THROW(buildAttrResults(results, plain), IException);
}

TEST_F(Reply, ClonesAreWholeAfterTheOriginalIsGone) {
  build({w.resource(kEnclosure, {w.attr(RDE_Name, {w.textValue("encl")}),
                                 w.attr(RDE_SESFullInfo, {sesValue(w)})}),
         w.resource(kDisk, {w.attr(RDE_Name, {w.textValue("hdisk1")})}), w.resource(kAdapter, {})});
  ResourceAttrsColl copy;
  copy.copyFrom(results);
  const auto& original = dynamic_cast<const GetAttrResultDrawer&>(results.elementAt(0));
  const std::vector<BayRecord> bays = original.bays();
  const std::vector<ResiliencyState> states = original.resilStates();
  const std::size_t attributes = original.attributes().numberOfElements();
  results.removeAll();

  ASSERT_EQ(copy.numberOfElements(), 3u);
  const auto& clone = dynamic_cast<const GetAttrResultDrawer&>(copy.elementAt(0));
  EXPECT_EQ(clone.resourceId(), kEnclosure);
  EXPECT_EQ(clone.bays(), bays);
  EXPECT_EQ(clone.resilStates(), states);
  EXPECT_EQ(clone.attributes().numberOfElements(), attributes);
  EXPECT_EQ(clone.attributes().elementWithKey("RDE_Name").displayValue(), "encl");
  EXPECT_EQ(copy.elementAt(1).attributes().elementWithKey("RDE_Name").displayValue(), "hdisk1");
  EXPECT_EQ(copy.elementAt(2).resourceId(), kAdapter);

  copy.copyFrom(copy);
  ASSERT_EQ(copy.numberOfElements(), 6u);
  EXPECT_EQ(copy.elementAt(3).resourceId(), kEnclosure);
  EXPECT_EQ(copy.elementAt(5).resourceId(), kAdapter);
}

TEST_F(Reply, AKeptAttributeOutlivesItsReply) {
  build({w.resource(kDisk, {w.attr(RDE_Name, {w.textValue("hdisk7")})})});
  std::unique_ptr<Attribute> kept = results.elementAt(0).attributes().take("RDE_Name");
  results.removeAll();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->displayValue(), "hdisk7");
}

}  // namespace
