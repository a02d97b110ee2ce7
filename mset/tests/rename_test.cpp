// A host renamed while its connection test under its old name still waits.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "agent/llaccess.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "mset/tests/helpers.h"
#include "platform/exception.h"

namespace kovra {
namespace renamed {
namespace {

constexpr const char* kOld = "old.example";
constexpr const char* kNew = "new.example";

// The agents of the test: none answers under the old name, which keeps each test of it waiting
// until let go; the new name answers.
struct Agents {
  std::mutex lock;
  std::condition_variable changed;
  bool letGo = false;
  int oldTestsEnded = 0;
};

class Agent : public LLAccess {
 public:
  Agent(const std::string& name, AgentOwner* owner, std::shared_ptr<Agents> agents)
      : LLAccess(name, false, owner), iAgents(std::move(agents)) {}
  bool testConnection() override {
    if (hostName() != kOld) return true;
    std::unique_lock<std::mutex> guard(iAgents->lock);
    iAgents->changed.wait(guard, [this] { return iAgents->letGo; });
    ++iAgents->oldTestsEnded;
    iAgents->changed.notify_all();
    throw IAccessError("Could not Initialize Connection with the host\n", 0xFFFFFFFFu);
  }

 private:
  std::shared_ptr<Agents> iAgents;
};

// The test under the old name fails after the host took its new name (whose agent answered the
// rename's own test): what it found is of another name, and the renamed host is not lost.
TEST(RenamedHost, AConnectionTestThatFailsUnderTheOldNameLosesNotTheRenamedHost) {
  auto agents = std::make_shared<Agents>();
  LLAccess::setFactory([agents](const std::string& name, bool, AgentOwner* owner) {
    return std::make_unique<Agent>(name, owner, agents);
  });
  struct Restore {
    ~Restore() { LLAccess::setFactory({}); }
  } restore;
  NetworkImages set(NetworkImages::liveMode);
  set.open();
  test::WindowThread& window = test::WindowThread::instance();
  window.runPosted();  // what earlier tests left
  Host* host = set.addHost(kOld);
  ASSERT_NE(host, nullptr);
  host->setHostName(kNew, true);
  ASSERT_EQ(host->agentAccess().hostName(), kNew);
  const std::size_t before = window.handedOver();
  {
    std::unique_lock<std::mutex> guard(agents->lock);
    agents->letGo = true;
    agents->changed.notify_all();
    ASSERT_TRUE(agents->changed.wait_for(guard, std::chrono::minutes(1),
                                         [&] { return agents->oldTestsEnded > 0; }));
  }
  // Its answer is handed to the window after it ended.
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (window.handedOver() == before && std::chrono::steady_clock::now() < end)
    window.waitForPosted([] { return false; });
  ASSERT_GT(window.handedOver(), before);
  window.runPosted();
  EXPECT_FALSE(host->isMissing());
}

}  // namespace
}  // namespace renamed
}  // namespace kovra
