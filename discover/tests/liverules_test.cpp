// The types of a discovered live set (its hosts', networks' and loops' rules) survive a save and
// a live load unchanged, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discover/tests/simfixture.h"
#include "model/network/bus.h"
#include "model/network/network.h"
#include "mset/tests/planset.h"
#include "platform/testing/textlines.h"

namespace discovertest {
namespace {

using kovra::test::firstDifference;

// The rule's NAME, or a note that the object has none.
template <class T>
std::string ruleOf(const T& object) {
  try {
    return object.ruleName();
  } catch (const std::exception&) {
    return "<no rule>";
  }
}

struct TypedScenario {
  const char* file;
  std::vector<std::string> hosts;
  const char* networkRule;  // of the one network discovery forms
};

class DiscoveredTypes : public SimulatedHosts, public testing::WithParamInterface<TypedScenario> {};

TEST_P(DiscoveredTypes, AreNamedByDiscoveryAndMergeAndKeptBySaveAndLiveLoad) {
  discoverScenario(GetParam().file, GetParam().hosts);
  std::vector<Network*> formed;
  for (Network* n : set->allNetworks())
    if (n != set->defaultNetwork()) formed.push_back(n);
  ASSERT_EQ(formed.size(), 1u);
  EXPECT_EQ(ruleOf(*formed.front()), GetParam().networkRule);
  ASSERT_FALSE(formed.front()->buses().empty());
  for (Bus* bus : formed.front()->buses()) EXPECT_EQ(ruleOf(*bus), "Loop");
  // The default network, empty, is typed as a loaded one is.
  EXPECT_EQ(ruleOf(*set->defaultNetwork()), "StorageNetwork");
  for (Host* host : set->hostList()) EXPECT_EQ(ruleOf(*host), "StorageHost");
  // A second discovery merges into the set and forms its networks and loops again.
  ASSERT_NE(discover(), nullptr);
  set->processDiscoverResults();
  const std::string first = test::saveSet(*set, "discovered.kls");

  // The agents still answer while the file is read: a live load asks each host's agent, and a
  // host whose agent is gone is loaded missing.
  NetworkImages loaded(NetworkImages::liveMode);
  test::loadSet(loaded, first);
  for (Host* host : loaded.hostList()) EXPECT_EQ(ruleOf(*host), "StorageHost");
  const std::string second = test::saveSet(loaded, "reloaded.kls");
  EXPECT_EQ(firstDifference(test::withoutSaveTime(test::readWhole(first)),
                            test::withoutSaveTime(test::readWhole(second))),
            "");
  loaded.close();
}

INSTANTIATE_TEST_SUITE_P(
    EachScenario, DiscoveredTypes,
    testing::Values(TypedScenario{"one-loop.scn", {"127.0.0.2"}, "SingleAdapterNetwork"},
                    TypedScenario{"shared-loop.scn", {"127.0.0.2", "127.0.0.3"}, "SharedNetwork"},
                    TypedScenario{"enclosure.scn", {"127.0.0.2"}, "SingleAdapterNetwork"}),
    [](const testing::TestParamInfo<TypedScenario>& info) {
      return scenarioName(info.param.file);
    });

}  // namespace
}  // namespace discovertest
