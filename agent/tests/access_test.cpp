#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "agent/llaccess.h"
#include "core/connlist.h"
#include "core/resid.h"
#include "fakeowner.h"
#include "platform/exception.h"

using namespace kovra;

namespace {

// What a model test puts in place of a host's agent: a facade that reaches no agent (not live)
// and answers what the test says.
class FakeAgent : public LLAccess {
 public:
  FakeAgent(const std::string& hostName, AgentOwner* owner) : LLAccess(hostName, false, owner) {}
  std::unique_ptr<ResourceList> listResources(const ResourceId&) override {
    ++listCalls;
    ll_resource_id_list none{};
    return std::make_unique<ResourceList>(none);
  }
  int listCalls = 0;
};

TEST(AgentAccess, AFactoryLetsTestsStandInForTheAgent) {
  FakeAgent* made = nullptr;
  LLAccess::setFactory([&made](const std::string& name, bool, AgentOwner* owner) {
    auto fake = std::make_unique<FakeAgent>(name, owner);
    made = fake.get();
    return fake;
  });
  agenttest::FakeOwner owner;
  std::unique_ptr<LLAccess> access = LLAccess::create("host.example.test", true, &owner);
  LLAccess::setFactory(nullptr);
  ASSERT_EQ(access.get(), made);
  EXPECT_TRUE(access->listResources(ResourceId(1, 3, 0))->isEmpty());
  EXPECT_EQ(made->listCalls, 1);
  EXPECT_EQ(access->owner(), &owner);
  EXPECT_EQ(access->hostName(), "host.example.test");
  // Without a factory the real facade is made.
  std::unique_ptr<LLAccess> real = LLAccess::create("other.example.test", false, nullptr);
  EXPECT_EQ(dynamic_cast<FakeAgent*>(real.get()), nullptr);
}

TEST(AgentAccess, AFacadeThatIsNotLiveNeverReachesAnAgent) {
  agenttest::FakeOwner owner;
  LLAccess access("127.0.0.1", false, &owner);
  EXPECT_FALSE(access.testConnection());
  try {
    access.listResources(ResourceId(1, 3, 0));
    FAIL() << "no exception";
  } catch (const IAccessError& e) {
    EXPECT_EQ(e.text(), "listResources Failed RPC - Could not communicate with the host ");
    EXPECT_EQ(e.errorId(), 50u);
  }
}

TEST(AgentAccess, ALoadedHostGetsItsNameLater) {
  LLAccess access("", true, nullptr);
  EXPECT_EQ(access.hostName(), "");
  EXPECT_FALSE(access.testConnection());
  access.setHostName("a.example.test");
  EXPECT_EQ(access.hostName(), "a.example.test");
  EXPECT_EQ(access.shortHostName(), "a");
  EXPECT_EQ(access.domainName(), "example.test");
}

}  // namespace
