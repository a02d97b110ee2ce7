// Rules queries and the fixed choice lists of the management set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "mset/netimage.h"
#include "mset/tests/helpers.h"
#include "platform/restext.h"
#include "rules/ruleset.h"

namespace kovra {
namespace {

using test::kAssert;
using test::raisedText;

const char* const kRules = R"(VERSION = 1.30
{
  CLASS        = Controller
  NAME         = RA
  DESC         = RAID Adapter
  LONGDESC     = An adapter with RAID
  MAXPORTSPEED = 40 MB/s
  ATTRIB       = RDE_CacheSize [0, 4, 32]
  ATTRIB       = RDE_SupportedRaid [RAID0 RAID1 RAID5, None]
}
{
  CLASS        = Controller
  NAME         = Plain
  DESC         = Plain Adapter
  LONGDESC     = An adapter without RAID
  MAXPORTSPEED = 20 MB/s
}
{
  CLASS        = PhysicalDisk
  NAME         = Big
  DESC         = Big Disk
  LONGDESC     = A big disk
  MAXPORTSPEED = 20 MB/s
  ATTRIB       = RDE_SizeInMB [1000, 2000]
}
{
  CLASS        = PhysicalDisk
  NAME         = Odd
  DESC         = Odd Disk
  LONGDESC     = A disk of no size
  MAXPORTSPEED = 10 MB/s
}
{
  CLASS        = Connection
  NAME         = C1
  DESC         = Copper 1
  LONGDESC     = One metre of copper
  CATEGORY     = Copper
  MAXPORTSPEED = 20 MB/s
}
{
  CLASS        = Connection
  NAME         = F1
  DESC         = Fibre 1
  LONGDESC     = One metre of fibre
  CATEGORY     = Fibre
  MAXPORTSPEED = 40 MB/s
}
{
  CLASS        = Connection
  NAME         = C2
  DESC         = Copper 2
  LONGDESC     = Two metres of copper
  CATEGORY     = Copper
  MAXPORTSPEED = 20 MB/s
}
)";

class RulesQueries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string name =
        testing::TempDir() + "mset_rules_" + std::to_string(::getpid()) + ".rul";
    std::ofstream(name, std::ios::binary) << kRules;
    iLoaded = std::make_unique<RuleSet>(name);
  }
  static void TearDownTestSuite() { iLoaded.reset(); }
  void SetUp() override { NetworkImages::setRules(iLoaded.get()); }
  void TearDown() override { NetworkImages::setRules(nullptr); }
  static inline std::unique_ptr<RuleSet> iLoaded;
};

TEST_F(RulesQueries, DescriptionsAndPortSpeedsComeFromTheRuleFoundByDescOrName) {
  EXPECT_EQ(NetworkImages::adapterDescription("RAID Adapter"), "An adapter with RAID");
  EXPECT_EQ(NetworkImages::adapterDescription("Plain"), "An adapter without RAID");
  EXPECT_EQ(NetworkImages::adapterPortSpeed("RA"), "40 MB/s");
  EXPECT_EQ(NetworkImages::diskDescription("Big Disk"), "A big disk");
  EXPECT_EQ(NetworkImages::diskPortSpeed("Odd"), "10 MB/s");
  EXPECT_EQ(NetworkImages::cableDescription("Fibre 1"), "One metre of fibre");
  EXPECT_EQ(raisedText([] { NetworkImages::adapterDescription("nothing"); }),
            "Controller Rule Not Found");
  EXPECT_EQ(raisedText([] { NetworkImages::diskPortSpeed(""); }), "Physical Disk Rule Not Found");
  EXPECT_EQ(raisedText([] { NetworkImages::cableDescription("x"); }), "Connection Rule Not Found");
  EXPECT_EQ(raisedText([] { NetworkImages::drawerDescription("x"); }), "Drawer Rule Not Found");
}

TEST_F(RulesQueries, TypeListsFollowTheFileAndCategoriesAreListedOnce) {
  EXPECT_EQ(NetworkImages::cableTypes(), (StringColl{"Copper 1", "Fibre 1", "Copper 2"}));
  EXPECT_EQ(NetworkImages::cableCategories(), (StringColl{"Copper", "Fibre"}));
  EXPECT_EQ(NetworkImages::cableTypes("Copper"), (StringColl{"Copper 1", "Copper 2"}));
  EXPECT_EQ(NetworkImages::supportedAdapterTypes(), (StringColl{"RAID Adapter", "Plain Adapter"}));
  EXPECT_EQ(NetworkImages::supportedDiskTypes(), (StringColl{"Big Disk", "Odd Disk"}));
  EXPECT_TRUE(NetworkImages::supportedDrawerTypes().empty());
}

TEST_F(RulesQueries, SizesCachesCapacityAndRaidLevels) {
  EXPECT_EQ(NetworkImages::diskSizes("Big Disk"), (StringColl{"1000", "2000"}));
  EXPECT_EQ(NetworkImages::diskCapacity("Big"), "1000");
  EXPECT_TRUE(NetworkImages::diskSizes("Odd Disk").empty());
  EXPECT_EQ(raisedText([] { NetworkImages::diskCapacity("Odd Disk"); }),
            kAssert + "atts.numberOfElements() != 0");
  EXPECT_EQ(NetworkImages::supportedCacheSizes("RA"), (StringColl{"0", "4", "32"}));
  EXPECT_EQ(NetworkImages::supportedRaidTypes("RA"), (StringColl{"RAID0", "RAID1", "RAID5"}));
  EXPECT_TRUE(NetworkImages::supportedRaidTypes("Plain").empty());
}

TEST_F(RulesQueries, TheDiskUsesAreSevenFixedTextsInOrder) {
  EXPECT_EQ(NetworkImages::supportedDiskUses(),
            (StringColl{"Non-RAID Disk", "Array Member", "Array Candidate", "HotSpare",
                        "Landscaping Rock", "Door Stop", "Boat Anchor"}));
}

TEST(RulesQueriesWithoutRules, EveryQueryFailsItsAssertion) {
  NetworkImages::setRules(nullptr);
  const std::vector<std::function<void()>> queries{
      [] { NetworkImages::cableTypes(); },         [] { NetworkImages::cableCategories(); },
      [] { NetworkImages::supportedDiskUses(); },  [] { NetworkImages::diskSizes("x"); },
      [] { NetworkImages::drawerPortSpeed("x"); }, [] { NetworkImages::supportedRaidTypes("x"); },
  };
  for (const auto& query : queries) EXPECT_EQ(raisedText(query), kAssert + "iRules != NULL");
}

TEST(PollingInterval, EveryChoiceGivesItsSecondsInLiveModeAndPlanModeIsOff) {
  EXPECT_EQ(NetworkImages::pollingTimeChoices(),
            (StringColl{resourceText(12530), resourceText(12528), resourceText(12531),
                        resourceText(12532), resourceText(12533), resourceText(12534),
                        resourceText(12535)}));
  const std::vector<std::pair<std::uint32_t, int>> table{{12530, 15},  {12528, 30},  {12531, 60},
                                                         {12532, 180}, {12533, 300}, {12534, 600},
                                                         {12535, 2000}};
  NetworkImages live(NetworkImages::liveMode);
  NetworkImages plan(NetworkImages::planMode);
  EXPECT_EQ(live.pollingInterval(), 30);  // a new set polls every 30 seconds
  for (auto [text, seconds] : table) {
    live.setPollingTime(resourceText(text));
    plan.setPollingTime(resourceText(text));
    EXPECT_EQ(live.pollingInterval(), seconds) << resourceText(text);
    EXPECT_EQ(plan.pollingInterval(), 2000) << resourceText(text);
  }
  for (const char* other : {"", "30", "every now and then"}) {
    live.setPollingTime(other);
    EXPECT_EQ(live.pollingInterval(), 2000) << other;
  }
}

TEST(PollingInterval, TheChoiceTextsAreDistinct) {
  StringColl choices = NetworkImages::pollingTimeChoices();
  std::sort(choices.begin(), choices.end());
  EXPECT_EQ(std::unique(choices.begin(), choices.end()), choices.end());
}

}  // namespace
}  // namespace kovra
