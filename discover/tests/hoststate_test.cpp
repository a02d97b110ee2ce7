// A host's missing state and names change on the thread that meets the agent (here the discovery
// thread: its version check, and the agent client's reachability report) while the windows read
// them on theirs at any moment. Under the thread checker an unguarded read or write fails the run.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "discover/tests/hostpainter.h"
#include "discover/tests/simfixture.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

struct Change {
  const char* name;
  const char* hostLine;    // the changing host, 127.0.0.4, in the scenario the discovery meets
  bool refusedWhenOpened;  // its agent refuses until the discovery starts
  bool missingAfter;
  std::uint32_t stateText;  // the host's state text after the discovery
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

std::string scenarioWith(const std::string& hostLine, const std::string& fault) {
  return "host 127.0.0.2\n" + hostLine + "\n" + fault +
         "\nadapter a0 host=127.0.0.2\nadapter b0 host=127.0.0.4\n"
         "disk d1\ndisk d2\ncable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 a0.2\n"
         "disk e1\ncable b0.1 e1.1\ncable e1.2 b0.2\n";
}

class HostChangedByDiscovery : public SimulatedHosts, public testing::WithParamInterface<Change> {};

TEST_P(HostChangedByDiscovery, IsReadSafelyByAWindowMeanwhile) {
  const Change& c = GetParam();
  serve(agentsim::Scenario::parse(
      scenarioWith(c.hostLine, c.refusedWhenOpened ? "fault 127.0.0.4 refuse" : "")));
  openSet({"127.0.0.2", "127.0.0.4"});
  const Host* host = set->host("127.0.0.4");
  ASSERT_NE(host, nullptr);
  ASSERT_EQ(host->isMissing(), c.refusedWhenOpened);
  if (c.refusedWhenOpened) {
    server.reset();
    serve(agentsim::Scenario::parse(scenarioWith(c.hostLine, "")));
  }

  set->discover(true, false);
  HostPainter painter(*host);
  set->waitForDiscovery();
  const HostPicture& window = painter.stop();

  EXPECT_EQ(window.missing, c.missingAfter);
  EXPECT_EQ(window.agentMissing, c.missingAfter);
  EXPECT_EQ(window.state, resourceText(c.stateText));
  EXPECT_EQ(window.shortName, "127.0.0.4");
  EXPECT_EQ(window.address, "127.0.0.4");
  EXPECT_EQ(host->isMissing(), c.missingAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostChangedByDiscovery,
    testing::Values(
        // The version check takes an agent of another version out: the host goes missing.
        Change{"AnotherVersionGoesMissing", "host 127.0.0.4 version=6.0.6", false, true, 12270},
        // The agent answers again: the client's reachability report finds the host again, which
        // reads as suspect, and its names are looked up anew.
        Change{"AgentBackIsFoundAgain", "host 127.0.0.4", true, false, 12272}),
    [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// A host found again adds its domain to the set's list on the thread that found it, while a
// window asks the list (the default domain of a host typed in, whether there is only one).
TEST(DomainsOfTheSet, AreAddedOnOneThreadWhileAWindowReadsThem) {
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  constexpr int kDomains = 200;
  std::atomic<bool> added{false};
  std::thread finder([&] {
    for (int i = 0; i < kDomains; ++i) set.addDomain("d" + std::to_string(i) + ".example");
    added = true;
  });
  std::size_t seen = 0;
  do {
    const StringColl domains = set.domains();
    EXPECT_GE(domains.size(), seen);
    seen = domains.size();
    if (!set.singleDomain()) {
      EXPECT_EQ(set.defaultDomain(), "");
    }
  } while (!added.load());
  finder.join();
  const StringColl domains = set.domains();
  ASSERT_EQ(domains.size(), std::size_t{kDomains});
  EXPECT_EQ(domains.front(), "d0.example");
  EXPECT_EQ(domains.back(), "d199.example");
}

}  // namespace
}  // namespace discovertest
