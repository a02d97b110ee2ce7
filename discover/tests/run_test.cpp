// Whole discoveries against the simulated agent.
#include <gtest/gtest.h>

#include <algorithm>

#include "discover/tests/simfixture.h"
#include "model/bus.h"
#include "model/connect.h"
#include "model/intcont.h"
#include "model/physdisk.h"

namespace discovertest {
namespace {

TEST_F(SimulatedHosts, OneLoopIsDiscoveredIntoTheResultSet) {
  serveFile("one-loop.scn");
  openSet({"127.0.0.2"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iHost.size(), 1u);
  EXPECT_EQ(r->iAdapters.size(), 1u);
  EXPECT_EQ(r->iPhysicalDisks.size(), 8u);
  ASSERT_EQ(r->iBuses.size(), 1u);
  EXPECT_EQ(r->iConnections.size(), 9u);  // adapter, eight disks, back to the adapter
  EXPECT_EQ(r->iBuses[0]->connections().size(), 9u);
  EXPECT_TRUE(r->iUnknowns.empty());
  for (IntController* a : r->iAdapters) EXPECT_EQ(a->discoverHost(), r->iHost.elements()[0]);

  const std::vector<std::string> ids = funnel.ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), NetworkImages::discoverStartedId);
  EXPECT_EQ(ids.back(), NetworkImages::discoverCompleteId);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), NetworkImages::discoverKilledId), 0);
}

}  // namespace
}  // namespace discovertest
