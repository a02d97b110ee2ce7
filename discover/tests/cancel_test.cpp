// A discovery cancelled while its calls to a host whose agent hangs are in flight, wherever in
// the run they are: the calls are cut off and the discovery ends killed, and nothing is logged of
// the host, which is neither lost nor left out. The time-out is an hour: a cancel that did not
// reach the calls would hold the test until its program's time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "agent/tests/fakeowner.h"
#include "discover/tests/simfixture.h"
#include "model/host/host.h"

namespace discovertest {
namespace cancelled {
namespace {

constexpr const char* kHung = "127.0.0.4";

std::string scenarioWith(const std::string& fault) {
  return "host 127.0.0.2\nhost 127.0.0.4\n" + fault +
         "\nadapter a0 host=127.0.0.2\nadapter b0 host=127.0.0.4\n"
         "disk d1\ndisk d2\ncable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 a0.2\n"
         "disk e1\ncable b0.1 e1.1\ncable e1.2 b0.2\n";
}

TEST_F(SimulatedHosts, ADiscoveryCancelledWhileItsCallsWaitLogsNothingOfTheCallsItCutOff) {
  struct Case {
    const char* what;
    const char* fault;
    int procedure;  // the call that hangs (0: the first)
  };
  const std::vector<Case> cases = {
      {"the version check", "fault 127.0.0.4 hang", 0},
      {"a primary-connection listing", "fault 127.0.0.4 hang proc=14", 14},
      {"the attributes of a device", "fault 127.0.0.4 hang proc=15", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve(agentsim::Scenario::parse(scenarioWith(c.fault)), true);
    openSet({"127.0.0.2", kHung});
    setRpcTimeoutBase(3600);
    const std::size_t logged = eventLog::instance().size();
    agenttest::EventCapture agentLog;
    auto hungCalls = [&](const std::vector<agentsim::RecordedCall>& calls) {
      return std::count_if(calls.begin(), calls.end(), [&](const agentsim::RecordedCall& call) {
        return call.address == kHung && (c.procedure == 0 || call.procedure == c.procedure);
      });
    };
    std::vector<agentsim::RecordedCall> calls;
    ASSERT_NE(set->discover(true, false), NetworkImages::DiscoverId());
    // Bounded only so that a broken build fails instead of hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (hungCalls(calls) == 0 && std::chrono::steady_clock::now() < end) {
      std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
      calls.insert(calls.end(), more.begin(), more.end());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(hungCalls(calls), 1);
    set->killDiscover();
    set->waitForDiscovery();
    EXPECT_TRUE(set->discoveryKilled());
    const std::vector<LoggedEvent> entries = eventLog::instance().entries();
    for (std::size_t i = logged; i < entries.size(); ++i)
      EXPECT_EQ(entries[i].text().find(kHung), std::string::npos) << entries[i].text();
    for (const std::string& text : agentLog.texts())
      EXPECT_EQ(text.find(kHung), std::string::npos) << text;
    EXPECT_FALSE(set->host(kHung)->isMissing());
    EXPECT_TRUE(set->hostsNotReached().empty());
    set->processDiscoverResults();
    set->removeObserver(funnel);
    set.reset();
    server.reset();
  }
}

}  // namespace
}  // namespace cancelled
}  // namespace discovertest
