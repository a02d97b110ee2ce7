#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "agent/agentcall.h"
#include "agent/agentowner.h"
#include "agent/llclient.h"
#include "agent/llstatus.h"
#include "fakeowner.h"
#include "platform/exception.h"
#include "platform/trace.h"
#include "testserver.h"

using namespace kovra;
using agenttest::EventCapture;
using agenttest::FakeOwner;
using agenttest::TestArg;
using agenttest::TestReply;

namespace {

const char* testErrorText(const TestReply& reply) { return reply.u.errorText; }

const AgentProcedure<TestArg, TestReply> kTestProcedure{agenttest::test_procedure_1,
                                                        agenttest::xdr_TestReply, testErrorText};

using Numbers = std::vector<int>;

struct Converter {
  int* calls;
  bool fail = false;
  std::unique_ptr<Numbers> operator()(const TestArg&, const TestReply& reply) const {
    ++*calls;
    if (fail) throw IException("cannot build");
    return std::make_unique<Numbers>(reply.u.values.val, reply.u.values.val + reply.u.values.len);
  }
};

class AgentCall : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running());
    setRpcTimeoutBase(30);
    setRpcTimeout(0);
  }
  void TearDown() override { setRpcTimeoutBase(30); }

  // Calls procedure 11 of the agent on host; returns the numbers or rethrows.
  std::unique_ptr<Numbers> call(const std::string& host, AgentOwner* owner, TestArg arg,
                                const std::string& message = "listResources Failed",
                                bool log = true, bool failConversion = false) {
    LLClient client(host, true, nullptr, owner);
    return agentRpcResult<Numbers>(host, client, owner, arg, kTestProcedure,
                                   Converter{&conversions, failConversion}, message, 1, log);
  }

  IAccessError failure(const std::string& host, AgentOwner* owner, TestArg arg,
                       const std::string& message = "listResources Failed",
                       bool failConversion = false) {
    try {
      call(host, owner, arg, message, true, failConversion);
    } catch (const IAccessError& e) {
      return e;
    }
    ADD_FAILURE() << "no IAccessError";
    return IAccessError("none");
  }

  agenttest::TestServer server;
  int conversions = 0;
};

TEST_F(AgentCall, ASuccessfulReplyBecomesTheConvertedObject) {
  FakeOwner owner;
  auto numbers = call("127.0.0.1", &owner, {agenttest::kAnswer, 3});
  ASSERT_TRUE(numbers);
  EXPECT_EQ(*numbers, (Numbers{1, 2, 3}));
  EXPECT_EQ(conversions, 1);
  EXPECT_TRUE(owner.reports().empty());
}

TEST_F(AgentCall, AnEmptyReplyGivesAnEmptyResult) {
  auto numbers = call("127.0.0.1", nullptr, {agenttest::kAnswer, 0});
  ASSERT_TRUE(numbers);
  EXPECT_TRUE(numbers->empty());
}

TEST_F(AgentCall, AnAgentStatusFailsAfterThreeAttemptsWithItsText) {
  FakeOwner owner;
  EventCapture events;
  IAccessError e = failure("127.0.0.1", &owner, {agenttest::kStatus, 8});
  EXPECT_EQ(e.text(), "listResources Failed LL - No such device ");
  EXPECT_EQ(e.errorId(), 8u);
  EXPECT_EQ(e.text(1), "127.0.0.1 : the agent answered: agent says no. ");
  EXPECT_EQ(events.texts(),
            (std::vector<std::string>{"11 Communications failure for host owner.example.test"}));
}

TEST_F(AgentCall, StatusesWithoutATextOfTheirOwnReadAsUnknown) {
  for (int status : {11, 30}) {
    IAccessError e = failure("127.0.0.1", nullptr, {agenttest::kStatus, status});
    EXPECT_EQ(e.text(), "listResources Failed UNKNOWN ERROR CODE ") << status;
    EXPECT_EQ(e.errorId(), static_cast<std::uint32_t>(status));
  }
}

TEST_F(AgentCall, ALateAgentFailsWithTheTimeOutOfTheCall) {
  setRpcTimeoutBase(1);
  auto start = std::chrono::steady_clock::now();
  IAccessError e = failure("127.0.0.1", nullptr, {agenttest::kDelay, 20});
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(e.text(), "listResources Failed RPC - No results returned by RPC");
  EXPECT_EQ(e.errorId(), 53u);
  EXPECT_NE(e.text(1).find("Timed out"), std::string::npos) << e.text(1);
  EXPECT_LT(waited, std::chrono::seconds(15));  // not the agent's 20 seconds
}

TEST_F(AgentCall, ADroppedConnectionIsAClearFailure) {
  IAccessError e = failure("127.0.0.1", nullptr, {agenttest::kDrop, 0});
  EXPECT_EQ(e.errorId(), 53u);
  EXPECT_EQ(e.text(), "listResources Failed RPC - No results returned by RPC");
  EXPECT_NE(e.text(1).find("127.0.0.1 : the call failed: RPC: Unable to receive"),
            std::string::npos)
      << e.text(1);
}

TEST_F(AgentCall, AMalformedReplyIsAClearFailure) {
  IAccessError e = failure("127.0.0.1", nullptr, {agenttest::kMalformed, 0});
  EXPECT_EQ(e.errorId(), 53u);
  EXPECT_NE(e.text(1).find("decode"), std::string::npos) << e.text(1);
}

TEST_F(AgentCall, AConverterThatThrowsGivesStatus52AndTheNextAttempt) {
  FakeOwner owner;
  IAccessError e =
      failure("127.0.0.1", &owner, {agenttest::kAnswer, 2}, "listResources Failed", true);
  EXPECT_EQ(e.errorId(), 52u);
  EXPECT_EQ(e.text(), "listResources Failed RPC - Could not create results object ");
  EXPECT_EQ(conversions, 3);
}

TEST_F(AgentCall, ANameWithoutADotNeverReachesTheLibrary) {
  FakeOwner owner;
  EventCapture events;
  IAccessError e = failure("myhost", &owner, {agenttest::kAnswer, 1});
  EXPECT_EQ(e.errorId(), 50u);
  EXPECT_EQ(e.text(), "listResources Failed RPC - Could not communicate with the host ");
  EXPECT_EQ(e.text(1), "myhost : Could not communicate with the host or Invalid host name. ");
  EXPECT_EQ(events.count("11 Client Connection failure for host owner.example.test"), 3u);
  EXPECT_EQ(events.count("11 Communications failure for host owner.example.test"), 1u);
  EXPECT_EQ(events.texts().size(), 4u);
  EXPECT_EQ(owner.reports(), (std::vector<bool>{false}));  // missing after the first attempt
}

TEST_F(AgentCall, TheEventCounterReadOfAMissingHostIsTriedOnce) {
  FakeOwner owner;
  EventCapture events;
  failure("myhost", &owner, {agenttest::kAnswer, 1}, "getEventCounters Failed");
  EXPECT_EQ(events.count("11 Client Connection failure for host owner.example.test"), 1u);
}

TEST_F(AgentCall, WithoutAnOwnerOneAttemptIsMadeExceptForTheEventCounters) {
  {
    EventCapture events;
    failure("myhost", nullptr, {agenttest::kAnswer, 1});
    // A failure with no owner names the host.
    EXPECT_EQ(events.texts(),
              (std::vector<std::string>{"11 Client Connection failure for host myhost",
                                        "11 Communications failure for host myhost"}));
  }
  EventCapture events;
  failure("myhost", nullptr, {agenttest::kAnswer, 1}, "getEventCounters Failed");
  EXPECT_EQ(events.count("11 Client Connection failure for host myhost"), 3u);
}

TEST_F(AgentCall, AnOwnerWithoutANameIsNamedByTheHost) {
  FakeOwner owner;
  owner.iHasName = false;
  EventCapture events;
  failure("127.0.0.1", &owner, {agenttest::kStatus, 4});
  EXPECT_EQ(events.texts(),
            (std::vector<std::string>{"11 Communications failure for host 127.0.0.1"}));
}

TEST_F(AgentCall, TheDiscoverysOwnCallsStopOnAKillRequest) {
  FakeOwner owner;
  owner.iKillRequested = true;
  owner.iDiscoveryKilled = true;
  {
    DiscoveryCallScope discovery;
    IAccessError e = failure("127.0.0.1", &owner, {agenttest::kAnswer, 1});
    EXPECT_EQ(e.errorId(), 0xFFFFFFFFu);
    EXPECT_EQ(e.text(), "listResources Failed UNKNOWN ERROR CODE ");
    EXPECT_EQ(conversions, 0);  // the agent was not asked
    // The event-counter read is still made.
    EXPECT_TRUE(call("127.0.0.1", &owner, {agenttest::kAnswer, 1}, "getEventCounters Failed"));
  }
  EXPECT_TRUE(owner.iKillRequested);  // calls never clear the request
  // Calls of the window, the poller and the property windows are not the discovery's.
  EXPECT_TRUE(call("127.0.0.1", &owner, {agenttest::kAnswer, 1}));
}

TEST_F(AgentCall, AClosedManagementSetMakesNoCall) {
  FakeOwner owner;
  owner.iOpen = false;
  IAccessError e = failure("127.0.0.1", &owner, {agenttest::kAnswer, 1}, "getEventCounters Failed");
  EXPECT_EQ(e.errorId(), 0xFFFFFFFFu);
  EXPECT_EQ(conversions, 0);
}

TEST_F(AgentCall, AMissingOwnerWhoseAgentAnswersIsFoundAgain) {
  FakeOwner owner;
  owner.iMissing = true;
  EXPECT_TRUE(call("127.0.0.1", &owner, {agenttest::kAnswer, 1}));
  EXPECT_EQ(owner.reports(), (std::vector<bool>{true}));
  EXPECT_FALSE(owner.iMissing);
}

TEST_F(AgentCall, AnUnregisteredAgentFailsAtHandleCreation) {
  server.stop();
  FakeOwner owner;
  IAccessError e = failure("127.0.0.1", &owner, {agenttest::kAnswer, 1});
  EXPECT_EQ(e.errorId(), 50u);
  EXPECT_EQ(e.text(1), "127.0.0.1 : The storage network agents are not active for the host. ");
  EXPECT_TRUE(owner.iMissing);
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
