// Calls in a group (agent/callgroup.h) cancelled while they wait on an agent that takes calls and
// never answers. The call time-out here is an hour: a cancel that did not cut the call off would
// hold the test until the test program's own time-out stops it.
#include "agent/callgroup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/agentcall.h"
#include "agent/llaccess.h"
#include "agent/llstatus.h"
#include "core/connlist.h"
#include "fakeowner.h"
#include "simfixture.h"

using namespace kovra;
using agenttest::EventCapture;
using agenttest::FakeOwner;

namespace {

constexpr const char* kHung = "127.0.66.66";

class CallGroup : public agenttest::Agentsim {
 protected:
  void SetUp() override {
    Agentsim::SetUp();
    setRpcTimeoutBase(3600);
    server->update([](agentsim::Scenario& s) {
      agentsim::Fault hang;
      hang.kind = agentsim::FaultKind::hang;
      for (agentsim::Host& host : s.hosts)
        if (host.address == kHung) host.faults.push_back(hang);
    });
  }

  // Makes the call on a thread of its own in the group, cancels the group once the agent holds
  // the call, and gives what the call raised (none when it returned).
  std::optional<IAccessError> cancelledWhileHung(const std::function<void()>& call) {
    const std::uint64_t before = server->calls();
    std::optional<IAccessError> raised;
    std::thread caller([&] {
      AgentCallScope scope(&group);
      try {
        call();
      } catch (const IAccessError& e) {
        raised = e;
      }
    });
    while (server->calls() == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    group.cancel();
    caller.join();
    return raised;
  }

  AgentCallGroup group;
};

// The call cut off ends at once as cancelled, whatever path it took to the agent: it is not
// made again, nothing is logged, and its host is not lost.
TEST_F(CallGroup, ACallCutOffWhileItWaitsEndsAsCancelledAndIsNoFailureOfItsHost) {
  struct Case {
    const char* what;
    std::function<void(LLAccess&)> call;
    const char* failure;
  };
  const std::vector<Case> cases = {
      {"one call", [](LLAccess& a) { a.listResources(ResourceId(0, 3, 0)); },
       "listResources Failed"},
      {"the event-counter read, tried again after other failures",
       [](LLAccess& a) { a.getEventCounters(kAdapter0, true); }, "getEventCounters Failed"},
      {"calls pipelined on one connection",
       [](LLAccess& a) {
         a.primaryListingsOf({kAdapter0, kDisk1, kDisk2})->next();
       },
       "listPrimaryConnectedAny Failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeOwner owner;
    LLAccess hung(kHung, true, &owner);
    EventCapture events;
    const std::uint64_t before = server->calls();
    const std::uint64_t connections = server->connectionsAcceptedAt(kHung);
    std::optional<IAccessError> raised = cancelledWhileHung([&] { c.call(hung); });
    ASSERT_TRUE(raised.has_value());
    EXPECT_EQ(raised->errorId(), static_cast<std::uint32_t>(kStatusCancelled));
    EXPECT_EQ(raised->text(0).rfind(c.failure, 0), 0u) << raised->text(0);
    EXPECT_EQ(server->calls(), before + 1);
    EXPECT_EQ(server->connectionsAcceptedAt(kHung), connections + 1);
    EXPECT_TRUE(events.texts().empty());
    EXPECT_TRUE(owner.reports().empty());
    EXPECT_FALSE(owner.iMissing);
    group.reopen();
  }
}

// A cancelled group makes none of its calls until it is reopened; calls outside it go on.
TEST_F(CallGroup, ACancelledGroupRefusesItsCallsUntilReopened) {
  FakeOwner owner;
  LLAccess answering("127.0.66.2", true, &owner);
  EventCapture events;
  const ResourceId adapters(0, 3, 0);
  group.cancel();
  const std::uint64_t before = server->calls();
  {
    AgentCallScope scope(&group);
    try {
      answering.listResources(adapters);
      ADD_FAILURE() << "the call was made";
    } catch (const IAccessError& e) {
      EXPECT_EQ(e.errorId(), static_cast<std::uint32_t>(kStatusCancelled));
    }
    EXPECT_EQ(server->calls(), before);
    {
      AgentCallScope outside(nullptr);
      EXPECT_NE(answering.listResources(adapters), nullptr);
    }
    group.reopen();
    EXPECT_NE(answering.listResources(adapters), nullptr);
  }
  EXPECT_EQ(server->calls(), before + 2);
  EXPECT_TRUE(events.texts().empty());
  EXPECT_TRUE(owner.reports().empty());
}

}  // namespace
