#include "agent/attrnames.h"

#include <gtest/gtest.h>

#include <vector>

#include "agent/llaccess.h"
#include "core/resid.h"
#include "platform/exception.h"

using namespace kovra;
using Ids = std::vector<AttributeId>;

TEST(AttrNames, EachTopologyTypeHasItsTwoSets) {
  AttrNames::initialize();
  struct Case {
    std::uint32_t major;
    Ids hostSpecific;
    Ids base;
  };
  const Case cases[] = {
      {3, {RDE_Name, RDE_Local, RDE_RealState}, {RDE_Version, RDE_HostLabel}},
      {6, {RDE_Name, RDE_RealState}, {}},
      {15, {RDE_Name}, {RDE_SESFullInfo}},
      {7, {RDE_Name, RDE_RealState}, {RDE_VPD, RDE_ExternalLabel, RDE_SizeInMB, RDE_SerialNumber}},
  };
  for (const Case& c : cases) {
    ResourceId resource(3, c.major, 1, "ab");
    EXPECT_EQ(AttrNames::getTopologyAttrs(resource, true), c.hostSpecific) << c.major;
    EXPECT_EQ(AttrNames::getTopologyAttrs(resource, false), c.base) << c.major;
  }
}

TEST(AttrNames, ATypeWithoutTopologyHasNoSet) {
  for (std::uint32_t major : {0u, 1u, 8u, 16u}) {
    try {
      AttrNames::getTopologyAttrs(ResourceId(1, major, 0), true);
      FAIL() << major;
    } catch (const IException& e) {
      EXPECT_EQ(e.text(), "AttrNames::getTopologyAttrs - called for unlisted res type");
      EXPECT_EQ(e.errorId(), 0u);
    }
  }
}

TEST(AttrNames, ASecondInitializeChangesNothing) {
  AttrNames::initialize();
  AttrNames::initialize();
  EXPECT_EQ(AttrNames::getTopologyAttrs(ResourceId(1, 15, 0), true), Ids{RDE_Name});
}

TEST(AttrNames, TheFacadeGivesTheTopologySetsWithoutAskingTheAgent) {
  LLAccess access("nowhere", false, nullptr);
  EXPECT_TRUE(access.topologyAttributeIds(false, ResourceId(3, 6, 1)).empty());
  EXPECT_EQ(access.topologyAttributeIds(true, ResourceId(3, 3, 2)),
            (Ids{RDE_Name, RDE_Local, RDE_RealState}));
}

TEST(ExcludedAttributes, DiagnosticsLogsAndCountersAreNeverGathered) {
  for (AttributeId id :
       {RDE_StdDiagnostic, RDE_AdvDiagnostic, RDE_Ela, RDE_ErrorLog, RDE_TopVersion, RDE_LogVersion,
        RDE_ErrVersion, RDE_NetdMode, RDE_ErrEventTime, RDE_EndStop})
    EXPECT_TRUE(isExcludedAttribute(id)) << id;
  for (AttributeId id : {RDE_Name, RDE_DiskUse, RDE_SerialNumber, RDE_AgentMajorVer})
    EXPECT_FALSE(isExcludedAttribute(id)) << id;
}
