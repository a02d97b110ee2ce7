// Networks discovered from the simulated agent and laid out: every device and cable drawn (the
// blanks an enclosure's empty slots hold on its loop among them), nothing on top of anything
// else, and the same places again after a second discovery.
#include <gtest/gtest.h>

#include "discover/tests/simfixture.h"
#include "layout/netlay.h"
#include "layout/tests/plainviews.h"

namespace discovertest {
namespace {

using kovra::test::PlainViews;

struct Scenario {
  const char* file;
  std::vector<std::string> hosts;
  std::size_t devices;
  std::size_t cables;
  bool again;  // whether a second discovery is laid out too
};

std::vector<Network*> networksOf(NetworkImages& set) {
  std::vector<Network*> nets;
  for (Network* n : set.allNetworks())
    if (n != set.defaultNetwork()) nets.push_back(n);
  return nets;
}

// Places, by unique id, of every device of every network laid out afresh.
std::map<std::string, LayoutPoint> layOutAll(NetworkImages& set, std::size_t& devices,
                                             std::size_t& cables) {
  std::map<std::string, LayoutPoint> at;
  devices = cables = 0;
  for (Network* net : networksOf(set)) {
    PlainViews views(*net);
    layoutNetworkViews(*net, views.views());
    EXPECT_EQ(kovra::test::layoutFault(views), "") << net->name();
    devices += views.iDevices.size();
    cables += views.iCables.size();
    EXPECT_EQ(views.iCables.size(), net->connections().size());
    for (const auto& d : views.iDevices) at[d->iDevice->uniqueId()] = d->iCentre;
  }
  return at;
}

class DiscoveredLayout : public SimulatedHosts, public testing::WithParamInterface<Scenario> {};

TEST_P(DiscoveredLayout, DrawsEveryDeviceAndCableApartAndTheSameAgain) {
  discoverScenario(GetParam().file, GetParam().hosts);
  std::size_t devices = 0, cables = 0;
  const auto first = layOutAll(*set, devices, cables);
  EXPECT_EQ(devices, GetParam().devices);
  EXPECT_EQ(cables, GetParam().cables);
  if (!GetParam().again) return;

  ASSERT_NE(discover(), nullptr);
  const DiscoverLists lists = set->processDiscoverResults();
  EXPECT_TRUE(lists.iNewDevices.empty());
  EXPECT_EQ(layOutAll(*set, devices, cables), first);
}

INSTANTIATE_TEST_SUITE_P(
    EachScenario, DiscoveredLayout,
    testing::Values(Scenario{"one-loop.scn", {"127.0.0.2"}, 9, 9, true},
                    Scenario{"shared-loop.scn", {"127.0.0.2", "127.0.0.3"}, 10, 10, true},
                    Scenario{"enclosure.scn", {"127.0.0.2"}, 13, 13, true},
                    Scenario{"broken-loop.scn", {"127.0.0.2"}, 9, 8, true},
                    Scenario{"large.scn",
                             {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6",
                              "127.0.0.7", "127.0.0.8", "127.0.0.9", "127.0.0.10", "127.0.0.11",
                              "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.15", "127.0.0.16",
                              "127.0.0.17"},
                             2064,
                             2064,
                             false}),
    [](const testing::TestParamInfo<Scenario>& info) { return scenarioName(info.param.file); });

}  // namespace
}  // namespace discovertest
