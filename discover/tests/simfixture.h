#pragma once
// Test support: a live management set whose hosts' agents are the simulated agent of a scenario,
// registered with rpcbind for the length of one test, and a record of what the set's progress
// funnel notifies.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agent/agentcall.h"
#include "agent/llaccess.h"
#include "core/eventlog.h"
#include "discover/discover.h"
#include "model/discres.h"
#include "model/host/host.h"
#include "mset/netimage.h"
#include "mset/progress.h"
#include "platform/notifier.h"
#include "rules/ruleset.h"
#include "tools/agentsim/server.h"

namespace discovertest {

using namespace kovra;

inline std::string scenarioPath(const std::string& file) {
  return std::string(KOVRA_SOURCE_DIR) + "/resources/scenarios/" + file;
}

// Every notification of the set, in order, with the status text at that moment.
class FunnelRecord : public IObserver {
 public:
  void dispatchNotificationEvent(const INotificationEvent& event) override {
    std::lock_guard<std::mutex> lock(iLock);
    iIds.push_back(event.notificationId());
  }
  std::vector<std::string> ids() const {
    std::lock_guard<std::mutex> lock(iLock);
    return iIds;
  }

 private:
  mutable std::mutex iLock;
  std::vector<std::string> iIds;
};

// Holds the discovery thread in the report notified with `id` (its start report by default)
// until the test lets it go.
class HoldAt : public IObserver {
 public:
  explicit HoldAt(const INotificationId& id = NetworkImages::discoverStartedId) : iId(id) {}
  void dispatchNotificationEvent(const INotificationEvent& event) override {
    if (event.notificationId() != iId) return;
    std::unique_lock<std::mutex> lock(iLock);
    iHeld = true;
    iChanged.notify_all();
    // Bounded only so that a broken build fails instead of hanging.
    iChanged.wait_for(lock, std::chrono::seconds(120), [this] { return iReleased; });
  }
  void waitUntilHeld() {
    std::unique_lock<std::mutex> lock(iLock);
    iChanged.wait(lock, [this] { return iHeld; });
  }
  // The same, false when nothing came within the bound.
  bool waitUntilHeld(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(iLock);
    return iChanged.wait_for(lock, bound, [this] { return iHeld; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(iLock);
    iReleased = true;
    iChanged.notify_all();
  }

 private:
  const INotificationId& iId;
  std::mutex iLock;
  std::condition_variable iChanged;
  bool iHeld = false;
  bool iReleased = false;
};

// A test name from a scenario file: "one-loop.scn" gives "oneloop".
inline std::string scenarioName(std::string file) {
  file = file.substr(0, file.find('.'));
  std::erase(file, '-');
  return file;
}

// Only 127.0.0.2 is typed in; the adapter b0 of 127.0.0.3 (minor type 1) is on the loop of a0,
// and its host label names 127.0.0.3.
inline constexpr const char* kRemoteAdapter = R"(
host 127.0.0.2
host 127.0.0.3
adapter a0 host=127.0.0.2
adapter b0 host=127.0.0.3 minor=1
disk d1
disk d2
cable a0.1 d1.1
cable d1.2 b0.1
cable b0.2 d2.1
cable d2.2 a0.2
)";

// b0 off the loop of a0 (d1 cabled straight to d2): 127.0.0.2 no longer meets it.
inline void takeTheRemoteAdapterOut(agentsim::Scenario& s) {
  const std::size_t b0 = *s.resourceByName("b0");
  std::erase_if(s.cables, [b0](const agentsim::Cable& c) { return c.end1 == b0 || c.end2 == b0; });
  agentsim::Cable direct;
  direct.end1 = *s.resourceByName("d1");
  direct.port1 = 2;
  direct.end2 = *s.resourceByName("d2");
  direct.port2 = 1;
  s.cables.push_back(direct);
}

// b0 on the loop of a0 again.
inline void bringTheRemoteAdapterIn(agentsim::Scenario& s) {
  s = agentsim::Scenario::parse(kRemoteAdapter);
}

class SimulatedHosts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(agentsim::ensureRpcbind()) << "rpcbind is needed";
    installDiscovery();
    static RuleSet shipped(std::string(KOVRA_SOURCE_DIR) + "/resources/kovra.rul");
    NetworkImages::setRules(&shipped);
  }

  void SetUp() override {
    setRpcTimeoutBase(5);
    setRpcTimeout(0);
    eventLog::instance().clear();
  }
  void TearDown() override {
    if (set) {
      set->waitForDiscovery();
      set->removeObserver(funnel);
      set.reset();
    }
    server.reset();
    setRpcTimeoutBase(30);
    eventLog::instance().clear();
  }

  // With record, the agent keeps every call it reads (agentsim::Server::takeRecordedCalls).
  void serve(const agentsim::Scenario& scenario, bool record = false) {
    agentsim::ServerOptions options;
    options.registerWithRpcbind = true;
    options.record = record;
    server = std::make_unique<agentsim::Server>(scenario, options);
    server->start();
  }
  void serveFile(const std::string& file) { serve(agentsim::Scenario::load(scenarioPath(file))); }
  // A scenario file's name, or the text of a scenario.
  void serveScenario(const std::string& fileOrText) {
    if (fileOrText.find('\n') == std::string::npos)
      serveFile(fileOrText);
    else
      serve(agentsim::Scenario::parse(fileOrText));
  }

  // Serves a scenario file, or the text of a scenario, and returns it.
  agentsim::Scenario serveScenarioOf(const std::string& fileOrText) {
    agentsim::Scenario scenario = fileOrText.find('\n') == std::string::npos
                                      ? agentsim::Scenario::load(scenarioPath(fileOrText))
                                      : agentsim::Scenario::parse(fileOrText);
    serve(scenario);
    return scenario;
  }

  // An open live set with these hosts, observed by the funnel record.
  void openSet(const std::vector<std::string>& hosts) {
    set = std::make_unique<NetworkImages>(NetworkImages::liveMode);
    set->open();
    set->addObserver(funnel);
    for (const std::string& name : hosts) {
      Host* host = set->addHost(name);
      ASSERT_NE(host, nullptr) << name;
      // The set tries a new host's agent in the background; the tests start from its answer.
      try {
        host->agentAccess().testConnection();
      } catch (const IException&) {
      }
    }
  }

  // One whole discovery; the queued result set (null when none was queued).
  DiscoverResults* discover(bool full = true) {
    set->discover(full, false);
    set->waitForDiscovery();
    return set->firstPendingResults();
  }

  // Serves the scenario file, discovers these hosts in a new set and merges the results.
  DiscoverLists discoverScenario(const std::string& file, const std::vector<std::string>& hosts) {
    serveFile(file);
    openSet(hosts);
    EXPECT_NE(discover(), nullptr) << file;
    return set->processDiscoverResults();
  }

  std::unique_ptr<agentsim::Server> server;
  std::unique_ptr<NetworkImages> set;
  FunnelRecord funnel;
};

}  // namespace discovertest
