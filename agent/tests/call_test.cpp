#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "agent/agentcall.h"
#include "agent/agentowner.h"
#include "agent/keptconn.h"
#include "agent/llclient.h"
#include "agent/llstatus.h"
#include "agent/procedures.h"
#include "core/connlist.h"
#include "fakeowner.h"
#include "platform/exception.h"
#include "simfixture.h"

using namespace kovra;
using agenttest::EventCapture;
using agenttest::FakeOwner;

namespace {

// Counts conversions of the adapter list of procedure 11, and fails them when asked.
struct Converter {
  int* calls;
  bool fail = false;
  std::unique_ptr<ResourceList> operator()(const ll_resource_type&,
                                           const ll_listresources_res& reply) const {
    ++*calls;
    if (fail) throw IException("cannot build");
    return std::make_unique<ResourceList>(reply.ll_listresources_res_u.resources);
  }
};

// Host 127.0.66.2 answers, 127.0.66.4 with status 8; 127.0.66.9 is not served at all.
class AgentCall : public agenttest::Agentsim {
 protected:
  std::unique_ptr<ResourceList> call(const std::string& host, AgentOwner* owner,
                                     const std::string& message = "listResources Failed",
                                     bool failConversion = false) {
    LLClient client(host, true, nullptr, owner);
    ll_resource_type adapters{0, 3, 0};
    return agentRpcResult<ResourceList>(host, client, owner, adapters, procedures::kListResources,
                                        Converter{&conversions, failConversion}, message, 1, true);
  }

  IAccessError callFailure(const std::string& host, AgentOwner* owner,
                           const std::string& message = "listResources Failed",
                           bool failConversion = false) {
    return failure([&] { call(host, owner, message, failConversion); });
  }

  int conversions = 0;
};

TEST_F(AgentCall, ASuccessfulReplyBecomesTheConvertedObject) {
  FakeOwner owner;
  auto adapters = call("127.0.66.2", &owner);
  ASSERT_TRUE(adapters);
  EXPECT_EQ(adapters->numberOfElements(), 1u);  // its own adapter
  EXPECT_EQ(conversions, 1);
  EXPECT_TRUE(owner.reports().empty());
}

TEST_F(AgentCall, AnAgentStatusFailsAfterThreeAttemptsWithItsText) {
  FakeOwner owner;
  EventCapture events;
  std::uint64_t before = server->calls();
  IAccessError e = callFailure("127.0.66.4", &owner);
  EXPECT_EQ(server->calls() - before, 3u);
  EXPECT_EQ(e.text(), "listResources Failed LL - No such device ");
  EXPECT_EQ(e.errorId(), 8u);
  EXPECT_EQ(e.text(1), "127.0.66.4 : the agent answered: no such thing. ");
  EXPECT_EQ(events.texts(),
            (std::vector<std::string>{"11 Communications failure for host owner.example.test"}));
}

// However a call fails (refused, timed out, closed without a reply, a reply no decoder reads,
// a status of the agent's own trouble) its owner is lost once, told why in the call's own words,
// and that loss is the one trace the call leaves in the log; an agent that answers about the thing
// asked (no such device) keeps it, and the call's failure is logged. A call that got no reply has
// the library's call error on standard error, behind the host's name.
TEST_F(AgentCall, AnAgentThatDoesNotAnswerUsefullyLosesItsOwner) {
  struct Case {
    const char* what;
    const char* host;
    bool lost;
    const char* callError;  // on standard error; none when empty
    const char* why;        // told with the loss
  };
  const std::vector<Case> cases = {
      {"no such device", "127.0.66.4", false, "", ""},
      {"timed out", "127.0.66.5", true, "127.0.66.5: RPC: Timed out",
       "the call failed: RPC: Timed out"},
      {"closed without a reply", "127.0.66.6", true, "127.0.66.6: RPC: Unable to receive",
       "the call failed: RPC: Unable to receive"},
      {"a reply no decoder reads", "127.0.66.7", true, "127.0.66.7: RPC: Can't decode result",
       "the call failed: RPC: Can't decode result"},
      {"refused", "127.0.66.8", true, "", "The storage network agents are not active for the host"},
      {"the agent's own trouble", "127.0.66.3", true, "", "the agent answered: busy"},
  };
  server->update([](agentsim::Scenario& s) {
    s.hosts[1].faults.push_back(agentsim::Fault{agentsim::FaultKind::status, 0, 0, 6, "busy"});
  });
  setRpcTimeoutBase(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeOwner owner;
    EventCapture events;
    testing::internal::CaptureStderr();
    callFailure(c.host, &owner);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(owner.reports(), c.lost ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_EQ(owner.whys(), c.lost ? std::vector<std::string>{c.why} : std::vector<std::string>{});
    EXPECT_EQ(
        events.texts(),
        c.lost ? std::vector<std::string>{}
               : std::vector<std::string>{"11 Communications failure for host owner.example.test"});
    if (*c.callError == 0)
      EXPECT_EQ(errors.find("RPC: "), std::string::npos) << errors;
    else
      EXPECT_NE(errors.find(c.callError), std::string::npos) << errors;
  }
}

// A failure older than the owner's return (found again by another caller after the call began)
// does not lose it, however the call failed; the same failure with no return meanwhile does.
TEST_F(AgentCall, AFailureOlderThanTheOwnersReturnDoesNotLoseIt) {
  server->update([](agentsim::Scenario& s) {
    s.hosts[1].faults.push_back(agentsim::Fault{agentsim::FaultKind::status, 0, 0, 6, "busy"});
  });
  setRpcTimeoutBase(1);
  for (const char* host : {"127.0.66.5", "127.0.66.6", "127.0.66.7", "127.0.66.8", "127.0.66.3"}) {
    for (const bool foundMeanwhile : {true, false}) {
      SCOPED_TRACE(std::string(host) + (foundMeanwhile ? ", found meanwhile" : ""));
      FakeOwner owner;
      owner.iFoundMeanwhile = foundMeanwhile;
      testing::internal::CaptureStderr();
      callFailure(host, &owner);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(owner.reports(), foundMeanwhile ? std::vector<bool>{} : std::vector<bool>{false});
    }
  }
}

// A lost owner is found again by an answer, not by a connection the agent took and never
// answered on.
TEST_F(AgentCall, OnlyAnAnswerFindsALostOwnerAgain) {
  FakeOwner owner;
  owner.iMissing = true;
  EventCapture events;
  callFailure("127.0.66.6", &owner);  // connected, then closed without a reply
  EXPECT_EQ(owner.reports(), std::vector<bool>{});
  EXPECT_TRUE(owner.iMissing);
  EXPECT_EQ(events.texts(), std::vector<std::string>{});  // lost already: nothing logged
  EXPECT_TRUE(call("127.0.66.2", &owner));
  EXPECT_EQ(owner.reports(), std::vector<bool>{true});
}

// A host lost, before the call or by its first attempt, is not asked again while it stays lost: a
// hung agent costs a poll or a discovery one time-out, not three. One that answers on that first
// attempt is found again and asked as any other.
TEST_F(AgentCall, AHostLostIsAskedOnceWhileItStaysLost) {
  struct Case {
    const char* what;
    const char* host;
    bool lostBefore;
    std::uint64_t calls;
    std::vector<bool> reports;
  };
  const std::vector<Case> cases = {
      {"lost, and it hangs", "127.0.66.5", true, 1, {}},
      {"lost, and it closes without a reply", "127.0.66.6", true, 1, {}},
      {"lost, and it answers about the thing asked", "127.0.66.4", true, 3, {true}},
      {"not lost, and it hangs", "127.0.66.5", false, 1, {false}},
  };
  setRpcTimeoutBase(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeOwner owner;
    owner.iMissing = c.lostBefore;
    const std::uint64_t before = server->calls();
    testing::internal::CaptureStderr();
    callFailure(c.host, &owner);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(server->calls() - before, c.calls);
    EXPECT_EQ(owner.reports(), c.reports);
  }
}

TEST_F(AgentCall, AConverterThatThrowsGivesStatus52AndTheNextAttempt) {
  FakeOwner owner;
  IAccessError e = callFailure("127.0.66.2", &owner, "listResources Failed", true);
  EXPECT_EQ(e.errorId(), 52u);
  EXPECT_EQ(e.text(), "listResources Failed RPC - Could not create results object ");
  EXPECT_EQ(conversions, 3);
}

TEST_F(AgentCall, ANameWithoutADotNeverReachesTheLibrary) {
  FakeOwner owner;
  EventCapture events;
  IAccessError e = callFailure("myhost", &owner);
  EXPECT_EQ(e.errorId(), 50u);
  EXPECT_EQ(e.text(), "listResources Failed RPC - Could not communicate with the host ");
  EXPECT_EQ(e.text(1), "myhost : Could not communicate with the host or Invalid host name. ");
  // Lost by the first attempt, and not asked again: the loss is all it leaves.
  EXPECT_EQ(events.texts(), std::vector<std::string>{});
  EXPECT_EQ(owner.reports(), (std::vector<bool>{false}));
}

TEST_F(AgentCall, TheEventCounterReadOfAHostItLosesIsTriedOnce) {
  FakeOwner owner;
  std::uint64_t before = server->calls();
  testing::internal::CaptureStderr();
  callFailure("127.0.66.6", &owner, "getEventCounters Failed");
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(server->calls() - before, 1u);
  EXPECT_EQ(owner.reports(), (std::vector<bool>{false}));
}

// A host recorded as missing had its loss logged when it went: no call for it logs another
// failure while it stays down, whoever makes it.
TEST_F(AgentCall, NoCallForAHostMissingAlreadyLogsAFailure) {
  struct Case {
    const char* message;
    bool discovery;
  };
  for (const Case& c : {Case{"listResources Failed", false}, Case{"listResources Failed", true},
                        Case{"getEventCounters Failed", false}}) {
    SCOPED_TRACE(c.message);
    FakeOwner owner;
    owner.iMissing = true;
    EventCapture events;
    std::optional<DiscoveryCallScope> discovery;
    if (c.discovery) discovery.emplace();
    callFailure("myhost", &owner, c.message);
    EXPECT_EQ(events.texts(), std::vector<std::string>{});
    EXPECT_TRUE(owner.iMissing);
  }
}

TEST_F(AgentCall, WithoutAnOwnerOneAttemptIsMadeExceptForTheEventCounters) {
  {
    EventCapture events;
    callFailure("myhost", nullptr);
    // A failure with no owner names the host.
    EXPECT_EQ(events.texts(),
              (std::vector<std::string>{"11 Client Connection failure for host myhost",
                                        "11 Communications failure for host myhost"}));
  }
  EventCapture events;
  callFailure("myhost", nullptr, "getEventCounters Failed");
  EXPECT_EQ(events.count("11 Client Connection failure for host myhost"), 3u);
}

TEST_F(AgentCall, AnOwnerWithoutANameIsNamedByTheHost) {
  FakeOwner owner;
  owner.iHasName = false;
  EventCapture events;
  callFailure("127.0.66.4", &owner);
  EXPECT_EQ(events.texts(),
            (std::vector<std::string>{"11 Communications failure for host 127.0.66.4"}));
}

TEST_F(AgentCall, TheDiscoverysOwnCallsStopOnAKillRequest) {
  FakeOwner owner;
  owner.iKillRequested = true;
  owner.iDiscoveryKilled = true;
  {
    DiscoveryCallScope discovery;
    IAccessError e = callFailure("127.0.66.2", &owner);
    EXPECT_EQ(e.errorId(), 0xFFFFFFFFu);
    EXPECT_EQ(e.text(), "listResources Failed UNKNOWN ERROR CODE ");
    EXPECT_EQ(conversions, 0);  // the agent was not asked
    // The event-counter read is still made.
    EXPECT_TRUE(call("127.0.66.2", &owner, "getEventCounters Failed"));
  }
  EXPECT_TRUE(owner.iKillRequested);  // calls never clear the request
  // Calls of the window, the poller and the property windows are not the discovery's.
  EXPECT_TRUE(call("127.0.66.2", &owner));
}

TEST_F(AgentCall, AClosedManagementSetMakesNoCall) {
  FakeOwner owner;
  owner.iOpen = false;
  IAccessError e = callFailure("127.0.66.2", &owner, "getEventCounters Failed");
  EXPECT_EQ(e.errorId(), 0xFFFFFFFFu);
  EXPECT_EQ(conversions, 0);
}

TEST_F(AgentCall, AMissingOwnerWhoseAgentAnswersIsFoundAgain) {
  FakeOwner owner;
  owner.iMissing = true;
  EXPECT_TRUE(call("127.0.66.2", &owner));
  EXPECT_EQ(owner.reports(), (std::vector<bool>{true}));
  EXPECT_FALSE(owner.iMissing);
}

TEST_F(AgentCall, AnUnregisteredAgentFailsAtHandleCreation) {
  server.reset();
  // No other test process may register the program while this one checks that none is.
  kovra::agentsim::RegistrationLock hold;
  FakeOwner owner;
  IAccessError e = callFailure("127.0.66.2", &owner);
  EXPECT_EQ(e.errorId(), 50u);
  EXPECT_EQ(e.text(1), "127.0.66.2 : The storage network agents are not active for the host. ");
  EXPECT_TRUE(owner.iMissing);
}

// One listResources call through the client, its conversions counted in `count`.
// A host of the fixture's scenario that no other test in this program asks: its connections are
// the ones this test's client makes.
const char* const kOwnHost = "127.0.66.66";

std::unique_ptr<ResourceList> callOn(LLClient& client, AgentOwner* owner, int& count) {
  ll_resource_type adapters{0, 3, 0};
  return agentRpcResult<ResourceList>(client.hostName(), client, owner, adapters,
                                      procedures::kListResources, Converter{&count},
                                      "listResources Failed", 1, true);
}

TEST_F(AgentCall, CallsOfOneClientShareItsKeptConnectionsFromAnyThread) {
  LLClient client(kOwnHost, true, nullptr, nullptr);
  const std::uint64_t accepted = server->connectionsAcceptedAt(kOwnHost);
  const std::uint64_t calls = server->calls();
  int count = 0;
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(callOn(client, nullptr, count));
  EXPECT_EQ(server->connectionsAcceptedAt(kOwnHost) - accepted, 1u)
      << "one connection for every call";

  constexpr int kThreads = 4, kCalls = 25;
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      int mine = 0;
      for (int i = 0; i < kCalls; ++i)
        if (callOn(client, nullptr, mine)) ++answered;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answered.load(), kThreads * kCalls);
  EXPECT_LE(server->connectionsAcceptedAt(kOwnHost) - accepted, 1u + kThreads);
  EXPECT_EQ(server->calls() - calls, 20u + kThreads * kCalls) << "the agent sees the same calls";
}

TEST_F(AgentCall, TheNextCallTakesTheConnectionOpenedAheadOrOpensItsOwnWhenItWasGivenUp) {
  for (const bool opened : {true, false}) {
    SCOPED_TRACE(opened ? "opened ahead" : "given up");
    LLClient client(kOwnHost, true, nullptr, nullptr);
    client.keptConnections().expectOpening(kOwnHost);
    std::unique_ptr<ResourceList> listed;
    std::thread caller([&] {
      int count = 0;
      listed = callOn(client, nullptr, count);
    });
    // Later than the call, most often: the call waits for it rather than opens a second one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (opened)
      openConnectionAhead(client, kOwnHost);
    else
      client.keptConnections().opened(kOwnHost, KeptConnections::Kept());
    caller.join();
    EXPECT_TRUE(listed);
    EXPECT_EQ(client.keptConnections().idleCount(), 1u) << "one connection, kept after the call";
  }
}

TEST_F(AgentCall, AKeptConnectionTheAgentClosedGivesWayToAFreshOne) {
  LLClient client("127.0.66.2", true, nullptr, nullptr);  // no owner: one attempt per call
  int count = 0;
  ASSERT_TRUE(callOn(client, nullptr, count));
  EXPECT_EQ(client.keptConnections().idleCount(), 1u);
  // The agent restarts: the kept connection is closed at its end, and the port may change.
  server->stop();
  server->start();
  EXPECT_TRUE(callOn(client, nullptr, count)) << "the one attempt is made on a fresh connection";
  EXPECT_EQ(client.keptConnections().idleCount(), 1u);
}

TEST_F(AgentCall, AnAgentThatMovedToAnotherPortIsFoundThroughThePortMapperAgain) {
  LLClient client("127.0.66.2", true, nullptr, nullptr);  // no owner: one attempt per call
  int count = 0;
  ASSERT_TRUE(callOn(client, nullptr, count));
  const std::uint16_t first = server->port();
  EXPECT_EQ(client.keptConnections().port("127.0.66.2"), first);
  // The agent restarts on another port: nothing answers at the one the client kept.
  server.reset();
  for (std::uint16_t port = first + 1; !server || !server->registered(); ++port) {
    ASSERT_LT(port, first + 200) << "no free port after " << first;
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    options.port = port;
    server = std::make_unique<agentsim::Server>(agentsim::Scenario::parse(agenttest::kScenario),
                                                options);
    try {
      server->start();
    } catch (const std::runtime_error&) {
      server.reset();  // that port is taken
    }
  }
  EXPECT_TRUE(callOn(client, nullptr, count)) << "the one attempt reaches the agent's new port";
  EXPECT_EQ(client.keptConnections().port("127.0.66.2"), server->port());
}

TEST_F(AgentCall, AnAttemptThatTimesOutOnAKeptConnectionLeavesTheNextToAFreshOne) {
  FakeOwner owner;
  LLClient client(kOwnHost, true, nullptr, &owner);
  int count = 0;
  // Under the usual time-out: on a loaded machine a one-second one could expire here already and
  // leave a late connection behind.
  ASSERT_TRUE(callOn(client, &owner, count));
  ASSERT_EQ(client.keptConnections().idleCount(), 1u);
  setRpcTimeoutBase(1);
  // The agent stops answering while the connection is kept.
  server->update([](agentsim::Scenario& scenario) {
    for (agentsim::Host& host : scenario.hosts)
      if (host.address == kOwnHost)
        host.faults.push_back(agentsim::Fault{agentsim::FaultKind::delay, 0, 20000, 0, ""});
  });
  const std::uint64_t accepted = server->connectionsAcceptedAt(kOwnHost);
  const std::uint64_t calls = server->calls();
  IAccessError e = failure([&] { callOn(client, &owner, count); });
  EXPECT_EQ(e.errorId(), 53u);
  EXPECT_NE(e.text(1).find("Timed out"), std::string::npos) << e.text(1);
  EXPECT_EQ(server->calls() - calls, 1u) << "a host lost at its first attempt is not asked again";
  EXPECT_EQ(server->connectionsAcceptedAt(kOwnHost) - accepted, 0u)
      << "the attempt used the kept connection";
  EXPECT_EQ(client.keptConnections().idleCount(), 0u);
  // The connection that timed out is not used again: the next call opens a fresh one.
  const std::uint64_t acceptedAfter = server->connectionsAcceptedAt(kOwnHost);
  failure([&] { callOn(client, &owner, count); });
  EXPECT_EQ(server->connectionsAcceptedAt(kOwnHost) - acceptedAfter, 1u);
}

TEST(RpcTimeout, TheExtraIsCappedAndScalesWithTheFactor) {
  setRpcTimeout(250);
  EXPECT_EQ(rpcTimeoutExtra(), 100u);
  EXPECT_EQ(rpcCallTimeout(4), 520u);
  setRpcTimeout(0);
  EXPECT_EQ(rpcTimeoutExtra(), 0u);
  EXPECT_EQ(rpcCallTimeout(2), 60u);
  EXPECT_EQ(rpcCallTimeout(1), 30u);
}

}  // namespace

namespace {

TEST(Converters, AReplyWithoutAnEntryGivesTheResourceNoAttributes) {
  ll_getattr_res reply{};  // status 0 and an empty result list
  ResourceId disk(3, 7, 1, "d1");
  std::unique_ptr<ResourceAttrs> attrs = procedures::makeResourceAttrs(disk, reply);
  EXPECT_EQ(attrs->resourceId(), disk);
  EXPECT_TRUE(attrs->attributes().isEmpty());
  ResourceId enclosure(3, 15, 0, "e1");
  EXPECT_NE(
      dynamic_cast<GetAttrResultDrawer*>(procedures::makeResourceAttrs(enclosure, reply).get()),
      nullptr);
}

}  // namespace
