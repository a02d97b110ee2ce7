#pragma once
// Test support: an AgentOwner whose flags the test sets and whose reports it records, and the
// agent client's log entries caught while a test runs (used by the tests of the layers above too).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agent/agentowner.h"
#include "platform/exception.h"

namespace agenttest {

class FakeOwner : public kovra::AgentOwner {
 public:
  std::string agentOwnerName() const override {
    if (!iHasName) throw IException("no RDE_Name");
    return iName;
  }
  bool agentOwnerMissing() const override { return iMissing.load(); }
  void agentReachabilityChanged(bool reachable, const std::string& why) override {
    iMissing.store(!reachable);
    std::lock_guard<std::mutex> guard(iLock);
    iReports.push_back(reachable);
    iWhys.push_back(why);
  }
  bool agentSetOpen() const override { return iOpen.load(); }
  bool agentKillRequested() const override { return iKillRequested.load(); }
  bool agentDiscoveryKilled() const override { return iDiscoveryKilled.load(); }
  // With iFoundMeanwhile, the owner was found again (by another caller) between any two looks.
  std::uint64_t agentFoundCount() const override {
    return iFoundMeanwhile ? ++iFound : iFound.load();
  }

  std::vector<bool> reports() const {
    std::lock_guard<std::mutex> guard(iLock);
    return iReports;
  }
  // What each report said of why.
  std::vector<std::string> whys() const {
    std::lock_guard<std::mutex> guard(iLock);
    return iWhys;
  }

  std::string iName = "owner.example.test";
  bool iHasName = true;
  std::atomic<bool> iMissing{false};
  std::atomic<bool> iOpen{true};
  std::atomic<bool> iKillRequested{false};
  std::atomic<bool> iDiscoveryKilled{false};
  std::atomic<bool> iFoundMeanwhile{false};
  mutable std::atomic<std::uint64_t> iFound{0};

 private:
  mutable std::mutex iLock;
  std::vector<bool> iReports;
  std::vector<std::string> iWhys;
};

// Collects the agent client's event-log entries ("type text") while alive.
class EventCapture {
 public:
  EventCapture() : iShared(std::make_shared<Shared>()) {
    std::shared_ptr<Shared> shared = iShared;
    kovra::setAgentEventSink([shared](std::uint32_t type, const std::string& text) {
      std::lock_guard<std::mutex> guard(shared->lock);
      shared->texts.push_back(std::to_string(type) + " " + text);
    });
  }
  ~EventCapture() { kovra::setAgentEventSink(nullptr); }
  EventCapture(const EventCapture&) = delete;
  EventCapture& operator=(const EventCapture&) = delete;

  std::vector<std::string> texts() const {
    std::lock_guard<std::mutex> guard(iShared->lock);
    return iShared->texts;
  }
  std::size_t count(const std::string& text) const {
    const std::vector<std::string> all = texts();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), text));
  }

 private:
  struct Shared {
    std::mutex lock;
    std::vector<std::string> texts;
  };
  std::shared_ptr<Shared> iShared;
};

}  // namespace agenttest
