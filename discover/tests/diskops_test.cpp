// What disks ask of the agents, against the simulated agent: the disks of a discovery run their
// diagnostics, take a location string, light their lamps and refresh what the agents report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "agent/llaccess.h"
#include "core/attrvocab.h"
#include "core/resattrs.h"
#include "discover/tests/simfixture.h"
#include "model/disk/logdisk.h"
#include "model/disk/physdisk.h"
#include "model/network/network.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

// The shipped two-host scenario with diagnostics results for two of its disks.
std::string scenarioWithDiagnostics() {
  std::ifstream shipped(scenarioPath("shared-loop.scn"));
  std::stringstream text;
  text << shipped.rdbuf();
  text << "attr d1 RDE_StdDiagnostic text 0x0\nattr d3 RDE_StdDiagnostic text 0x5\n";
  const std::string name =
      testing::TempDir() + "kovra_diskops_" + std::to_string(getpid()) + ".scn";
  std::ofstream(name, std::ios::binary) << text.str();
  return name;
}

PhysicalDisk* diskNamed(DiscoverResults& results, const std::string& rid) {
  for (PhysicalDisk* disk : results.iPhysicalDisks)
    if (disk->resourceId().Rid == rid) return disk;
  return nullptr;
}

TEST_F(SimulatedHosts, DisksAskTheirAgents) {
  serve(agentsim::Scenario::load(scenarioWithDiagnostics()));
  openSet({"127.0.0.2", "127.0.0.3"});
  DiscoverResults* results = discover();
  ASSERT_NE(results, nullptr);
  PhysicalDisk* d1 = diskNamed(*results, "d1");
  PhysicalDisk* d3 = diskNamed(*results, "d3");
  ASSERT_TRUE(d1 && d3);
  ASSERT_EQ(d1->aliasHosts().size(), 2u) << "both hosts see the shared loop";
  eventLog::instance().clear();

  EXPECT_EQ(d1->runStandardDiagnostics(), "0x0");
  EXPECT_EQ(eventLog::instance().size(), 0u);
  EXPECT_EQ(d3->runStandardDiagnostics(), "0x5");
  ASSERT_EQ(eventLog::instance().size(), 1u);
  EXPECT_EQ(eventLog::instance().entries()[0].type(), 110);
  EXPECT_EQ(eventLog::instance().entries()[0].text(),
            d3->displayName() + resourceText(12102) + "0x5");

  d1->setLocationString("rack 9, shelf 2");
  EXPECT_EQ(d1->locationString(), "rack 9, shelf 2");
  for (Host* host : d1->aliasHosts())
    EXPECT_EQ(d1->hostAttribute(RDE_LocationString, host->getAttribute(RDE_Name)),
              "rack 9, shelf 2");
  d1->refresh();
  EXPECT_EQ(d1->locationString(), "rack 9, shelf 2");

  ASSERT_EQ(results->iLogicalDisks.size(), 1u);
  LogicalDisk* array = results->iLogicalDisks.elements()[0];
  EXPECT_EQ(array->physicalDisks().size(), 4u);
  array->setIdentify(true);
  EXPECT_EQ(array->identify(), 1);

  // What the agent now reports, asked by a facade of its own (whose list of attributes to ask
  // for is new, so it holds the ones written since the discovery).
  LLAccess agent("127.0.0.3", true, nullptr);
  std::unique_ptr<ResourceAttrs> now = agent.getBaseAttributes(d1->resourceId(), true);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->attributes().elementWithKey("RDE_LocationString").valueString(),
            "rack 9, shelf 2");
  EXPECT_EQ(now->attributes().elementWithKey("RDE_Identify").valueString(), "1");
  array->setIdentify(false);
  EXPECT_EQ(agent.getBaseAttributes(d1->resourceId(), true)
                ->attributes()
                .elementWithKey("RDE_Identify")
                .valueString(),
            "0");
}

// A disk's Refresh reads the same values as a discovery does: refreshing an unchanged disk and
// discovering the site again afterwards writes no event, however often it is done. The shipped
// scenario's disks are of a technology whose disk use only their records for each host carry.
TEST_F(SimulatedHosts, RefreshingADiskAndDiscoveringAgainChangeNothing) {
  serve(agentsim::Scenario::load(scenarioPath("shared-loop.scn")));
  openSet({"127.0.0.2", "127.0.0.3"});
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  PhysicalDisk* disk = nullptr;
  for (Network* network : set->allNetworks())
    if (!network->physicalDisks().empty()) disk = network->physicalDisks().at(1);
  ASSERT_NE(disk, nullptr);
  const std::string use = disk->diskUse();
  eventLog::instance().clear();
  for (int round = 0; round < 2; ++round) {
    disk->refresh();
    ASSERT_NE(discover(), nullptr);
    set->processDiscoverResults();
  }
  std::string events;
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.type() == 120) events += e.text() + "\n";
  EXPECT_EQ(events, "");
  EXPECT_EQ(disk->diskUse(), use);
}

}  // namespace
}  // namespace discovertest
