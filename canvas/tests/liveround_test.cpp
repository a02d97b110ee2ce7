// A live set discovered from the simulated agent and drawn, saved, opened live in a new canvas
// and saved again: the same bytes, but for the save time and the checksum that covers it.
// clang-format off
// The agent's wire types name a member "slots": they come before Qt's keyword macros.
#include "discover/tests/simfixture.h"
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "canvas/tests/canvastest.h"
#include "canvas/tests/toolfix.h"
#include "canvas/base/viewprefs.h"
#include "core/eventlog.h"
#include "model/host/host.h"
#include "platform/exception.h"
#include "platform/testing/testtools.h"
#include "platform/testing/textlines.h"

namespace kovra::test {
namespace {

// A saved file as lines: the save time and the checksum digits masked, and the event log left
// out (the open adds its own entry to the log it restores).
std::vector<std::string> comparable(const std::string& fileName) {
  std::vector<std::string> kept;
  bool inLog = false;
  for (std::string line : linesOf(readWhole(fileName))) {
    if (line.find("object_type: EventLog") != std::string::npos) inLog = true;
    if (inLog) {
      if (line.starts_with("}")) inLog = false;
      continue;
    }
    if (line.find("checksum: ") != std::string::npos) line = "checksum: <digits>";
    if (line.starts_with("iLastSaveTime: ")) line = "iLastSaveTime: <time>";
    kept.push_back(line);
  }
  return kept;
}

struct LiveScenario {
  const char* file;
  std::vector<std::string> hosts;
};

class LiveRoundTrip : public CanvasFixture, public testing::WithParamInterface<LiveScenario> {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed";
    installDiscovery();
  }
  void SetUp() override {
    useShippedRules();
    setRpcTimeoutBase(5);
    setRpcTimeout(0);
    eventLog::instance().clear();
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    server = std::make_unique<agentsim::Server>(
        agentsim::Scenario::load(discovertest::scenarioPath(GetParam().file)), options);
    server->start();
    canvas->setMode(CM_Live);
    openSet(800, 600);
    for (const std::string& host : GetParam().hosts)
      ASSERT_NE(canvas->managementSet().addHost(host), nullptr) << host;
  }
  void TearDown() override {
    canvas->managementSet().waitForDiscovery();
    if (reader) reader->managementSet().waitForDiscovery();
    reader.reset();
    canvas.reset();
    server.reset();
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
  }

  // A new live canvas over the shipped rules with the file opened in it.
  void openLive(const std::string& fileName) {
    static RuleSet shipped(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul");
    reader = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, &shipped);
    reader->setQuestionHandler([](int, int) { return true; });
    reader->viewPort().resize(800, 600);
    reader->setFileName(fileName);
    reader->setAppPlanMode(0);
    reader->open();
  }

  std::unique_ptr<agentsim::Server> server;
  std::unique_ptr<Canvas> reader;
  SavedViewPreferences keep;  // an open takes them from its file
};

TEST_P(LiveRoundTrip, ADiscoveredSetSavesOpensLiveAndSavesToTheSameBytes) {
  NetworkImages& set = canvas->managementSet();
  set.discover(true, false);
  set.waitForDiscovery();
  ASSERT_NE(set.firstPendingResults(), nullptr);
  canvas->processDiscover();
  ASSERT_FALSE(canvas->visibleStore().bitmaps().empty());
  const std::string first = tempName("live.kls");
  canvas->save(first);
  const std::string saved = readWhole(first);
  for (const char* line : {"iRule: StorageHost\r\n", "iRule: Loop\r\n", "object_type: VNetwork"})
    EXPECT_NE(saved.find(line), std::string::npos) << line;

  // The agent keeps answering while the file is opened: a live open asks every host's agent,
  // and a host whose agent is gone is opened missing.
  openLive(first);
  EXPECT_EQ(reader->openCase(), 2);
  EXPECT_EQ(reader->visibleStore().bitmaps().size(), canvas->visibleStore().bitmaps().size());
  EXPECT_EQ(reader->visibleStore().connections().size(),
            canvas->visibleStore().connections().size());
  const std::string second = tempName("live-again.kls");
  reader->save(second);
  EXPECT_EQ(firstDifference(comparable(first), comparable(second)), "");

  // Opened and saved once more, still the same.
  const std::string third = tempName("live-third.kls");
  openLive(second);
  reader->save(third);
  EXPECT_EQ(firstDifference(comparable(second), comparable(third)), "");
}

// A saved live set merged in live mode: into the set it was saved from, which holds its drawers
// already (refused, every view the file brought released once, the open set as it was), and into
// a new live set, which then draws all of it. The same file opened in plan mode keeps a host named
// by its address whole.
TEST_P(LiveRoundTrip, ASavedSetMergesIntoANewSetAndNotIntoItself) {
  NetworkImages& set = canvas->managementSet();
  set.discover(true, false);
  set.waitForDiscovery();
  ASSERT_NE(set.firstPendingResults(), nullptr);
  canvas->processDiscover();
  if (set.allDrawers().empty()) GTEST_SKIP() << "the scenario has no enclosure to merge";
  const auto devicesOf = [](Canvas& c) {
    return c.visibleStore().bitmaps().size() + c.rolledUpStore().bitmaps().size() +
           c.hiddenStore().bitmaps().size();
  };
  const std::size_t devices = devicesOf(*canvas);
  const std::string saved = tempName("merged.kls");
  canvas->save(saved);

  canvas->setMessageHandler([](int, const std::string&) {});
  canvas->setFileName(saved);
  canvas->setAppPlanMode(0);
  EXPECT_THROW(canvas->mergeManagementSet(), IAccessError);
  EXPECT_EQ(devicesOf(*canvas), devices);
  const std::string again = tempName("merged-again.kls");
  canvas->save(again);
  EXPECT_EQ(firstDifference(comparable(saved), comparable(again)), "");

  static RuleSet shipped(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul");
  reader = std::make_unique<Canvas>(14, nullptr, nullptr, nullptr, &shipped);
  reader->setQuestionHandler([](int, int) { return true; });
  reader->setMessageHandler([](int, const std::string&) {});
  reader->viewPort().resize(800, 600);
  reader->setMode(CM_Live);
  reader->newManagementSet();
  reader->setFileName(saved);
  reader->setAppPlanMode(0);
  reader->mergeManagementSet();
  EXPECT_EQ(devicesOf(*reader), devices);

  reader->setAppPlanMode(1);
  reader->open();
  EXPECT_EQ(reader->openCase(), 1);
  std::vector<std::string> names;
  for (Host* host : reader->managementSet().hostList()) {
    names.push_back(host->shortName());
    EXPECT_EQ(host->domainName(), "") << host->shortName();
  }
  EXPECT_EQ(names, GetParam().hosts);
}

// A saved live set merged in live mode into the set it was saved from: every network of the file
// holds devices the set has and is dropped whole, with the logical disks left in it once its
// devices' views went, so the set keeps exactly what it had (a set with drawers refuses the file
// before anything changes).
TEST_P(LiveRoundTrip, ASavedSetMergedIntoItsOwnSetLeavesTheSetAsItWas) {
  NetworkImages& set = canvas->managementSet();
  set.discover(true, false);
  set.waitForDiscovery();
  ASSERT_NE(set.firstPendingResults(), nullptr);
  canvas->processDiscover();
  const auto summary = [this] {
    std::vector<std::string> lines;
    for (const Network* n : canvas->managementSet().allNetworks()) {
      lines.push_back(n->name() + ": " + std::to_string(n->physicalDisks().size()) + " disks, " +
                      std::to_string(n->controllers().size()) + " adapters, " +
                      std::to_string(n->logicalDisks().size()) + " logical disks, " +
                      std::to_string(n->connections().size()) + " cables");
    }
    for (Host* host : canvas->managementSet().hostList()) lines.push_back("host " + host->shortName());
    std::size_t devices = 0;
    std::size_t cables = 0;
    for (VNetwork* store :
         {&canvas->visibleStore(), &canvas->hiddenStore(), &canvas->rolledUpStore()}) {
      devices += store->bitmaps().size();
      cables += store->connections().size();
    }
    lines.push_back(std::to_string(devices) + " device views, " + std::to_string(cables) +
                    " cable views");
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const std::vector<std::string> before = summary();
  const std::string saved = tempName("own-set.kls");
  canvas->save(saved);
  canvas->setMessageHandler([](int, const std::string&) {});
  canvas->setFileName(saved);
  canvas->setAppPlanMode(0);
  if (set.allDrawers().empty()) {
    EXPECT_NO_THROW(canvas->mergeManagementSet());
  } else {
    EXPECT_THROW(canvas->mergeManagementSet(), IAccessError);
  }
  EXPECT_EQ(summary(), before);
  EXPECT_TRUE(canvas->showList().empty());
}

INSTANTIATE_TEST_SUITE_P(EachScenario, LiveRoundTrip,
                         testing::Values(LiveScenario{"one-loop.scn", {"127.0.0.2"}},
                                         LiveScenario{"shared-loop.scn",
                                                      {"127.0.0.2", "127.0.0.3"}},
                                         LiveScenario{"enclosure.scn", {"127.0.0.2"}},
                                         LiveScenario{"two-loops-drawer.scn", {"127.0.0.2"}}),
                         [](const testing::TestParamInfo<LiveScenario>& info) {
                           return discovertest::scenarioName(info.param.file);
                         });

}  // namespace
}  // namespace kovra::test
