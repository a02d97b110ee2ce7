// Hosts whose agents refuse, hang, answer garbage or speak another version, and the limit of
// attribute workers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "agent/agentowner.h"
#include "agent/tests/fakeowner.h"
#include "discover/tests/simfixture.h"
#include "model/host/agentver.h"
#include "model/host/host.h"
#include "model/disk/physdisk.h"
#include "platform/restext.h"

namespace discovertest {
namespace {

std::string withFault(const std::string& fault) {
  return "host 127.0.0.2\nhost 127.0.0.4\n" + fault +
         "\nadapter a0 host=127.0.0.2\nadapter b0 host=127.0.0.4\n"
         "disk d1\ndisk d2\ncable a0.1 d1.1\ncable d1.2 d2.1\ncable d2.2 a0.2\n"
         "disk e1\ncable b0.1 e1.1\ncable e1.2 b0.2\n";
}

bool logged(std::uint8_t type, const std::string& textStart) {
  for (const LoggedEvent& e : eventLog::instance().entries())
    if (e.type() == type && e.text().rfind(textStart, 0) == 0) return true;
  return false;
}

struct Fault {
  const char* name;
  const char* line;
};

class FaultyHost : public SimulatedHosts, public testing::WithParamInterface<Fault> {};

TEST_P(FaultyHost, IsReportedAndTheOtherHostIsDiscovered) {
  setRpcTimeoutBase(1);
  serve(agentsim::Scenario::parse(withFault(GetParam().line)));
  openSet({"127.0.0.2", "127.0.0.4"});
  setRpcTimeoutBase(1);
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iPhysicalDisks.size(), 2u);  // the good host's loop
  EXPECT_TRUE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "d1")));
  EXPECT_FALSE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "e1")));
  EXPECT_EQ(r->iHost.size(), 1u);
  // The agent that cannot be asked for its version leaves its host out, logged once: nothing
  // more is asked of it (its host resource neither), and its host goes missing.
  EXPECT_FALSE(logged(12, resourceText(12065) + "127.0.0.4"));
  EXPECT_TRUE(logged(11,
                     "Host 127.0.0.4 is left out of this discovery: its agent could not be "
                     "asked for its version ("));
  ASSERT_EQ(set->hostsNotReached().size(), 1u);
  EXPECT_EQ(set->hostsNotReached()[0].first, "127.0.0.4");
  EXPECT_FALSE(set->hostsNotReached()[0].second.empty());
  EXPECT_TRUE(set->host("127.0.0.4")->isMissing());
  EXPECT_FALSE(set->host("127.0.0.2")->isMissing());
  const std::vector<std::string> ids = funnel.ids();
  EXPECT_EQ(ids.back(), NetworkImages::discoverCompleteId);
}

INSTANTIATE_TEST_SUITE_P(
    EachFault, FaultyHost,
    testing::Values(Fault{"Refusing", "fault 127.0.0.4 refuse"},
                    Fault{"Hanging", "fault 127.0.0.4 delay 4000"},
                    Fault{"Dropping", "fault 127.0.0.4 drop"},
                    Fault{"Garbage", "fault 127.0.0.4 malformed"},
                    Fault{"Failing", "fault 127.0.0.4 status 8 \"no such thing\""}),
    [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// The set closes while its discovery waits on a call to a host whose agent hangs, wherever in
// the run that call is: the call is cut off, not made again, and the close returns. The time-out
// is an hour: a close that waited it out would hold the test until its program's time-out.
TEST_F(SimulatedHosts, ClosingTheSetCutsOffTheDiscoverysCallToAHungAgent) {
  struct Case {
    const char* what;
    const char* fault;
    int procedure;  // the call that hangs (0: the first)
  };
  const std::vector<Case> cases = {
      {"the version check", "fault 127.0.0.4 hang", 0},
      {"a primary-connection listing", "fault 127.0.0.4 hang proc=14", 14},
      {"the supported attributes of a type", "fault 127.0.0.4 hang proc=17", 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve(agentsim::Scenario::parse(withFault(c.fault)), true);
    openSet({"127.0.0.2", "127.0.0.4"});
    setRpcTimeoutBase(3600);
    agenttest::EventCapture agentLog;
    auto hungCalls = [&](const std::vector<agentsim::RecordedCall>& calls) {
      return std::count_if(calls.begin(), calls.end(), [&](const agentsim::RecordedCall& call) {
        return call.address == "127.0.0.4" && (c.procedure == 0 || call.procedure == c.procedure);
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
    ASSERT_EQ(hungCalls(calls), 1);
    set->close();
    EXPECT_FALSE(set->isOpened());
    std::vector<agentsim::RecordedCall> more = server->takeRecordedCalls();
    calls.insert(calls.end(), more.begin(), more.end());
    EXPECT_EQ(hungCalls(calls), 1);
    for (const std::string& text : agentLog.texts())
      EXPECT_EQ(text.find("127.0.0.4"), std::string::npos) << text;
    set->removeObserver(funnel);
    set.reset();
    server.reset();
  }
}

TEST_F(SimulatedHosts, AnAgentOfAnotherVersionIsReportedAndLeftOut) {
  serve(agentsim::Scenario::parse(
      "host 127.0.0.2\nhost 127.0.0.4 version=6.0.6\nadapter a0 host=127.0.0.2\n"
      "adapter b0 host=127.0.0.4\ndisk d1\ncable a0.1 d1.1\ncable d1.2 a0.2\n"
      "disk e1\ncable b0.1 e1.1\ncable e1.2 b0.2\n"));
  openSet({"127.0.0.2", "127.0.0.4"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(set->versionMismatch());
  const std::vector<std::string> ids = funnel.ids();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), NetworkImages::versionMismatchId), 1);
  // The failure and the host it was seen on read as one phrase, one blank between words.
  EXPECT_TRUE(logged(10, resourceText(12505) + " on host : 127.0.0.4"));
  EXPECT_TRUE(logged(10, resourceText(12504)));
  Host* old = set->host("127.0.0.4");
  EXPECT_TRUE(old->isMissing());
  EXPECT_FALSE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "e1")));
  EXPECT_TRUE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "d1")));
}

struct Versions {
  const char* version;
  int code;
};

class VersionCheck : public SimulatedHosts, public testing::WithParamInterface<Versions> {};

TEST_P(VersionCheck, ClassifiesTheAgentsVersionValues) {
  serve(agentsim::Scenario::parse(std::string("host 127.0.0.2 version=") + GetParam().version +
                                  "\nadapter a0 host=127.0.0.2\n"));
  openSet({"127.0.0.2"});
  Host* host = set->host("127.0.0.2");
  EXPECT_EQ(checkAgentVersion(*host), GetParam().code);
  EXPECT_EQ(discoverController(*set).checkVersions(*host), GetParam().code != -1);
  EXPECT_EQ(host->isMarked() != 0, GetParam().code != -1);
}

INSTANTIATE_TEST_SUITE_P(Table, VersionCheck,
                         testing::Values(Versions{"5.3.8", -1}, Versions{"6.0.6", 12504},
                                         Versions{"4.3.7", 12506}, Versions{"5.4.9", 12508},
                                         Versions{"5.2.7", 12510}, Versions{"5.3.9", 12512}));

TEST_F(SimulatedHosts, NeverMoreThanEightAttributeWorkersRunAndEveryHostIsServed) {
  std::string text;
  for (int h = 0; h < 12; ++h) {
    const std::string host = "127.0.0." + std::to_string(10 + h);
    const std::string a = "a" + std::to_string(h), d = "d" + std::to_string(h);
    text += "host " + host + "\nadapter " + a + " host=" + host + "\ndisk " + d + "\ncable " + a +
            ".1 " + d + ".1\ncable " + d + ".2 " + a + ".2\n";
    text += "attr " + d + " RDE_VPD vpd \"FJELL-D9100 SN3000" + std::to_string(10 + h) + "\"\n";
  }
  serve(agentsim::Scenario::parse(text));
  std::vector<std::string> hosts;
  for (int h = 0; h < 12; ++h) hosts.push_back("127.0.0." + std::to_string(10 + h));
  openSet(hosts);
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->iHost.size(), 12u);
  EXPECT_EQ(r->iPhysicalDisks.size(), 12u);
  const DiscoverController& c = discoverController(*set);
  EXPECT_EQ(c.workerSlots(), 8);
  // How many overlapped depends on the machine; the bench measures it.
  EXPECT_LE(c.peakWorkers(), 8);
  EXPECT_GE(c.peakWorkers(), 1);
  EXPECT_EQ(c.finishedHosts(), 12);
  EXPECT_EQ(c.runningWorkers(), 0);
  // Both passes' 24 workers ran on threads made once: a thread costs more than a host's calls.
  EXPECT_GE(c.threadsMade(), 1);
  EXPECT_LE(c.threadsMade(), 8);
  // Every disk got its base attributes from its host.
  for (PhysicalDisk* d : r->iPhysicalDisks) EXPECT_FALSE(d->VPD().empty()) << d->resourceId().Rid;
}

// A healthy discovery of every shipped scenario is whole: no host left out and no call failed, so
// its end shows the tick.
class ShippedScenario : public SimulatedHosts, public testing::WithParamInterface<const char*> {};

TEST_P(ShippedScenario, IsDiscoveredWhole) {
  const agentsim::Scenario scenario = agentsim::Scenario::load(scenarioPath(GetParam()));
  serve(scenario);
  std::vector<std::string> hosts;
  for (const agentsim::Host& h : scenario.hosts) hosts.push_back(h.address);
  openSet(hosts);
  ASSERT_NE(discover(), nullptr);
  EXPECT_TRUE(set->hostsNotReached().empty());
  for (const NetworkImages::FailedCalls& c : set->failedCalls())
    ADD_FAILURE() << c.host << ": " << c.count << " (" << c.why << ")";
  EXPECT_TRUE(set->discoveryWhole());
  set->processDiscoverResults();
  EXPECT_EQ(set->statusText(), resourceText(12085));
}

INSTANTIATE_TEST_SUITE_P(Each, ShippedScenario,
                         testing::Values("one-loop.scn", "shared-loop.scn", "enclosure.scn",
                                         "broken-loop.scn", "large.scn"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return scenarioName(info.param);
                         });

// Calls of a host whose agent answers with an error: the discovery goes on with what it got, is
// not whole, and its end says how many calls failed and through which host, in the status and in
// the log.
TEST_F(SimulatedHosts, CallsThatFailForGoodAreCountedByHostAtTheEnd) {
  serve(agentsim::Scenario::parse(withFault("fault 127.0.0.4 status 5 \"busy\" proc=14")), true);
  openSet({"127.0.0.2", "127.0.0.4"});
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "d1")));
  // The host answered its version check: it takes part, only its listings failed.
  EXPECT_TRUE(set->hostsNotReached().empty());
  // An agent that tells of its own trouble has stopped answering usefully: its host is lost, once.
  EXPECT_TRUE(set->host("127.0.0.4")->isMissing());
  std::size_t listings = 0;  // its listings: once lost, each is asked once
  for (const agentsim::RecordedCall& call : server->takeRecordedCalls())
    if (call.address == "127.0.0.4" && call.procedure == 14) ++listings;
  ASSERT_GE(listings, 1u);
  const std::vector<NetworkImages::FailedCalls> failed = set->failedCalls();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].host, "127.0.0.4");
  EXPECT_EQ(failed[0].count, listings);
  EXPECT_NE(failed[0].why.find("busy"), std::string::npos) << failed[0].why;
  EXPECT_FALSE(set->discoveryWhole());
  set->processDiscoverResults();
  const std::string status = set->statusText();
  EXPECT_EQ(status, formatText(12095, {resourceText(12085), std::to_string(failed[0].count),
                                       formatText(12096, {"127.0.0.4",
                                                          std::to_string(failed[0].count),
                                                          failed[0].why})}));
  EXPECT_TRUE(logged(41, status));
}

// Two hosts left out for two reasons: the end names each with its own reason.
TEST_F(SimulatedHosts, HostsLeftOutForDifferentReasonsAreNamedEachWithItsOwn) {
  setRpcTimeoutBase(1);
  serve(agentsim::Scenario::parse(withFault("fault 127.0.0.4 refuse") +
                                  "host 127.0.0.5\nfault 127.0.0.5 status 5 \"agent busy\"\n"
                                  "adapter c0 host=127.0.0.5\n"));
  openSet({"127.0.0.2", "127.0.0.4", "127.0.0.5"});
  ASSERT_NE(discover(), nullptr);
  const auto leftOut = set->hostsNotReached();
  ASSERT_EQ(leftOut.size(), 2u);
  EXPECT_EQ(leftOut[0].first, "127.0.0.4");
  EXPECT_EQ(leftOut[1].first, "127.0.0.5");
  EXPECT_NE(leftOut[0].second, leftOut[1].second);
  EXPECT_NE(leftOut[1].second.find("agent busy"), std::string::npos) << leftOut[1].second;
  EXPECT_EQ(leftOut[0].second.find("agent busy"), std::string::npos) << leftOut[0].second;
  set->processDiscoverResults();
  const std::string status = set->statusText();
  EXPECT_NE(status.find("127.0.0.4 (" + leftOut[0].second + ")"), std::string::npos) << status;
  EXPECT_NE(status.find("127.0.0.5 (" + leftOut[1].second + ")"), std::string::npos) << status;
  EXPECT_TRUE(logged(41, status));
  EXPECT_TRUE(logged(11, formatText(12093, {"127.0.0.4", leftOut[0].second})));
  EXPECT_TRUE(logged(11, formatText(12093, {"127.0.0.5", leftOut[1].second})));
}

// The discovery after one that left a host out asks it again, and starts with nothing left out.
TEST_F(SimulatedHosts, TheNextDiscoveryStartsWithNoHostLeftOut) {
  setRpcTimeoutBase(1);
  serve(agentsim::Scenario::parse(withFault("fault 127.0.0.4 delay 600000")));
  openSet({"127.0.0.2", "127.0.0.4"});
  ASSERT_NE(discover(), nullptr);
  ASSERT_EQ(set->hostsNotReached().size(), 1u);
  set->processDiscoverResults();
  ASSERT_FALSE(set->discoveryWhole());
  server->reload(agentsim::Scenario::parse(withFault("")));
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(set->hostsNotReached().empty());
  EXPECT_TRUE(set->failedCalls().empty());
  EXPECT_TRUE(set->discoveryWhole());
  EXPECT_TRUE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "e1")));  // asked again
  set->processDiscoverResults();
  // Its return during the discovery counts as an agent event; nothing is left out.
  EXPECT_EQ(set->statusText(), resourceText(12083));
}

// A host whose agent takes the call and never answers costs the discovery one attempt of one call
// and no more, side by side with the host that answers.
TEST_F(SimulatedHosts, AHungHostCostsOneCallBesideTheOthersAndIsLeftOutWithItsReason) {
  setRpcTimeoutBase(2);
  serve(agentsim::Scenario::parse(withFault("fault 127.0.0.4 delay 600000")), true);
  openSet({"127.0.0.4", "127.0.0.2"});  // the hung host first
  DiscoverResults* r = discover();
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->iPhysicalDisks.containsKey(ResourceId(1, 7, 2, "d1")));
  const auto leftOut = set->hostsNotReached();
  ASSERT_EQ(leftOut.size(), 1u);
  EXPECT_EQ(leftOut[0].first, "127.0.0.4");
  EXPECT_FALSE(leftOut[0].second.empty());
  const std::vector<agentsim::RecordedCall> calls = server->takeRecordedCalls();
  std::vector<std::size_t> hung;  // places of the calls that reached 127.0.0.4
  std::size_t firstOther = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].address == "127.0.0.4") hung.push_back(i);
    if (calls[i].address == "127.0.0.2" && firstOther == calls.size()) firstOther = i;
  }
  EXPECT_EQ(hung.size(), 1u);  // lost at its first call, it is not asked again in the same call
  EXPECT_LT(firstOther, calls.size());
  set->processDiscoverResults();
  EXPECT_NE(set->statusText().find("127.0.0.4 (" + leftOut[0].second + ")"), std::string::npos)
      << set->statusText();
}

// The hosts' versions are asked side by side; what the agent client logs of an ask that failed
// reaches the log where that host's turn comes, right before its leaving out, in the order of
// the hosts, however the asks ended meanwhile.
TEST_F(SimulatedHosts, AFailedVersionAsksEntriesComeWithItsHostInTheOrderOfTheHosts) {
  // An agent that answers "no such thing" is there: the asks log their failure.
  serve(agentsim::Scenario::parse(
      "host 127.0.0.2\nhost 127.0.0.3\nhost 127.0.0.4\n"
      "fault 127.0.0.3 status 8 \"no such thing\"\nfault 127.0.0.4 status 8 \"no such thing\"\n"
      "adapter a0 host=127.0.0.2\ndisk d1\ncable a0.1 d1.1\ncable d1.2 a0.2\n"));
  openSet({"127.0.0.2", "127.0.0.3", "127.0.0.4"});
  setAgentEventSink([](std::uint32_t type, const std::string& text) {
    eventLog::instance().add(LoggedEvent(static_cast<std::uint8_t>(type), text, ""));
  });
  const std::size_t from = eventLog::instance().size();
  DiscoverResults* results = discover();
  setAgentEventSink(nullptr);
  ASSERT_NE(results, nullptr);
  const std::string failure = "Communications failure for host ";
  std::vector<std::string> ofTheAsks;
  const std::vector<LoggedEvent> entries = eventLog::instance().entries();
  for (std::size_t i = from; i < entries.size(); ++i) {
    const std::string& text = entries[i].text();
    if (text.rfind(failure, 0) == 0)
      ofTheAsks.push_back(text);
    else if (text.find(" is left out of this discovery") != std::string::npos)
      ofTheAsks.push_back(text.substr(0, text.find(" is left out")));
  }
  // What the calls before the version asks logged comes first; the asks' own entries end the log.
  ASSERT_GE(ofTheAsks.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(ofTheAsks.end() - 4, ofTheAsks.end()),
            (std::vector<std::string>{failure + "127.0.0.3", "Host 127.0.0.3",
                                      failure + "127.0.0.4", "Host 127.0.0.4"}))
      << ::testing::PrintToString(ofTheAsks);
}

}  // namespace
}  // namespace discovertest
