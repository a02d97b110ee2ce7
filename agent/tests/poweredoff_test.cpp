// Calls to a host that is powered off (agent/tests/ownnet.h): nothing at its address answers at
// all, neither the port mapper's query nor a connect.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/agentcall.h"
#include "agent/callgroup.h"
#include "agent/llaccess.h"
#include "agent/llstatus.h"
#include "core/connlist.h"
#include "fakeowner.h"
#include "ownnet.h"

using namespace kovra;
using agenttest::EventCapture;
using agenttest::FakeOwner;

namespace {

using agenttest::inOwnNetwork;
using agenttest::kAgentPort;
using agenttest::kOff;
using agenttest::OwnNetwork;

class PoweredOffHost : public testing::Test {
 protected:
  void TearDown() override { setRpcTimeoutBase(30); }
};

// Neither the port mapper's query nor the connect waits longer than the call's time-out (the
// library's own query would wait a minute), nor gives up before it, and the call is not made
// again once it lost its host: a host that is off costs a call one time-out. Its loss is the one
// thing it leaves; the failure names the port mapper's time-out in the library's words, with
// nothing before them.
TEST_F(PoweredOffHost, ACallWaitsOneTimeOutForTheQueryAndForTheConnectAndLosesItsHost) {
  struct Case {
    const char* what;
    bool portAnswered;
    const char* detail;  // of the failure; not checked when null
  };
  const Case cases[] = {
      {"the port mapper does not answer", false, "rpc: port mapper failure - timed out"},
      {"the connect gets no answer", true, nullptr},
  };
  constexpr std::uint32_t kTimeOut = 2;
  setRpcTimeoutBase(kTimeOut);
  inOwnNetwork([&](OwnNetwork& network) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      FakeOwner owner;
      LLAccess off(kOff, true, &owner);
      EventCapture events;
      std::optional<IAccessError> raised;
      network.drain();
      const auto start = std::chrono::steady_clock::now();
      std::thread caller([&] {
        try {
          off.listResources(ResourceId(1, 8, 0));
        } catch (const IAccessError& e) {
          raised = e;
        }
      });
      if (c.portAnswered) {
        const std::vector<std::uint8_t> query = network.packetTo(17, 111);
        ASSERT_FALSE(query.empty());
        network.answerPortQuery(query);
        EXPECT_FALSE(network.packetTo(6, kAgentPort).empty());
      }
      caller.join();
      const auto took = std::chrono::steady_clock::now() - start;
      // One time-out: not one more (a second attempt), nor the wait to the next resend.
      EXPECT_GE(took, std::chrono::seconds(kTimeOut));
      EXPECT_LT(took, std::chrono::seconds(kTimeOut) + std::chrono::milliseconds(1500));
      ASSERT_TRUE(raised.has_value());
      EXPECT_EQ(raised->errorId(), static_cast<std::uint32_t>(kStatusNoHandle));
      ASSERT_GE(raised->textCount(), 2u);
      if (c.detail != nullptr) {
        EXPECT_EQ(raised->text(1), std::string(kOff) + " : " + c.detail + ". ");
      }
      EXPECT_EQ(owner.reports(), std::vector<bool>{false});
      EXPECT_EQ(events.texts(), std::vector<std::string>());
    }
  });
}

// A connection test of a host that is off tells why it failed in the very words a call that met
// the same failure loses its host with, whether the port mapper's query or the connect got no
// answer.
TEST_F(PoweredOffHost, AConnectionTestNamesTheFailureAsACallDoes) {
  constexpr std::uint32_t kTimeOut = 1;
  setRpcTimeoutBase(kTimeOut);
  inOwnNetwork([&](OwnNetwork& network) {
    for (const bool portAnswered : {false, true}) {
      SCOPED_TRACE(portAnswered ? "the connect gets no answer" : "the port mapper does not answer");
      const auto answerThePortMapper = [&] {
        if (!portAnswered) return;
        const std::vector<std::uint8_t> query = network.packetTo(17, 111);
        ASSERT_FALSE(query.empty());
        network.answerPortQuery(query);
      };
      FakeOwner owner;
      LLAccess off(kOff, true, &owner);
      network.drain();
      std::thread caller([&] {
        try {
          off.listResources(ResourceId(1, 8, 0));
        } catch (const IAccessError&) {
        }
      });
      ASSERT_NO_FATAL_FAILURE(answerThePortMapper());
      caller.join();
      ASSERT_EQ(owner.whys().size(), 1u);
      const std::string callWhy = owner.whys().front();
      EXPECT_FALSE(callWhy.empty());

      std::mutex lock;
      std::condition_variable told;
      std::optional<std::pair<bool, std::string>> tested;
      network.drain();
      LLAccess(kOff, true, nullptr).testConnectionLater([&](bool reached, const std::string& why) {
        std::lock_guard<std::mutex> guard(lock);
        tested.emplace(reached, why);
        told.notify_all();
      });
      ASSERT_NO_FATAL_FAILURE(answerThePortMapper());
      std::unique_lock<std::mutex> guard(lock);
      ASSERT_TRUE(told.wait_for(guard, std::chrono::seconds(kTimeOut + 30),
                                [&] { return tested.has_value(); }));
      EXPECT_FALSE(tested->first);
      EXPECT_EQ(tested->second, callWhy);
    }
  });
}

// A call that waits for the connection a discovery opens ahead to a host that is off takes that
// opening's failure as its own attempt's: it asks the port mapper no second time (a discovery
// would wait one time-out for the opening and another for its first call), loses the host once,
// and names the port mapper's time-out.
TEST_F(PoweredOffHost, ACallWaitingForTheOpeningAheadTakesItsFailureAndAsksNoMore) {
  setRpcTimeoutBase(1);
  inOwnNetwork([&](OwnNetwork& network) {
    FakeOwner owner;
    LLAccess off(kOff, true, &owner);
    EventCapture events;
    network.drain();
    ASSERT_TRUE(off.expectConnectionAhead());
    std::optional<IAccessError> raised;
    // The call waits for the opening, which takes the call's time-out to fail.
    std::thread caller([&] {
      try {
        off.listResources(ResourceId(1, 8, 0));
      } catch (const IAccessError& e) {
        raised = e;
      }
    });
    std::thread opening([&] { off.openConnectionAhead(true); });
    opening.join();
    caller.join();
    ASSERT_TRUE(raised.has_value());
    ASSERT_GE(raised->textCount(), 2u);
    EXPECT_EQ(raised->text(1), std::string(kOff) + " : rpc: port mapper failure - timed out. ");
    EXPECT_EQ(network.sentSoFar(17, 111), 1u);
    EXPECT_EQ(owner.reports(), std::vector<bool>{false});
    EXPECT_EQ(events.texts(), std::vector<std::string>());
  });
}

// A call of a group waiting on the port mapper's query or on the connect is cut off by the
// group's cancel at once: the time-out is an hour, which a cancel that did not reach the wait
// would leave the test to wait out. A call cut off is no failure of its host.
TEST_F(PoweredOffHost, ACancelCutsOffTheQueryAndTheConnect) {
  setRpcTimeoutBase(3600);
  inOwnNetwork([&](OwnNetwork& network) {
    for (const bool portAnswered : {false, true}) {
      SCOPED_TRACE(portAnswered ? "connecting" : "asking the port mapper");
      FakeOwner owner;
      LLAccess off(kOff, true, &owner);
      EventCapture events;
      AgentCallGroup group;
      std::optional<IAccessError> raised;
      network.drain();
      std::thread caller([&] {
        AgentCallScope scope(&group);
        try {
          off.listResources(ResourceId(1, 8, 0));
        } catch (const IAccessError& e) {
          raised = e;
        }
      });
      const std::vector<std::uint8_t> query = network.packetTo(17, 111);
      EXPECT_FALSE(query.empty());
      if (portAnswered && !query.empty()) {
        network.answerPortQuery(query);
        EXPECT_FALSE(network.packetTo(6, kAgentPort).empty());
      }
      group.cancel();
      caller.join();
      ASSERT_TRUE(raised.has_value());
      EXPECT_EQ(raised->errorId(), static_cast<std::uint32_t>(kStatusCancelled));
      EXPECT_EQ(owner.reports(), std::vector<bool>{});
      EXPECT_EQ(events.texts(), std::vector<std::string>());
    }
  });
}

}  // namespace
