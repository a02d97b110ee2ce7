#pragma once
// Small tools of the management-set tests.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "model/evhook.h"
#include "mset/netimage.h"
#include "platform/background.h"
#include "platform/exception.h"
#include "platform/notifier.h"
#include "platform/testing/testtools.h"

namespace kovra::test {

// Event services that write down what they are asked, and what the set held at that moment.
class RecordingServices : public EventServicesHook {
 public:
  explicit RecordingServices(std::vector<std::string>& log) : iLog(log) {}
  void start(NetworkImages& set) override {
    iSet = &set;
    iLog.push_back("start " + std::to_string(set.pollingInterval()));
  }
  // Notes how many networks and hosts the set still held when the services were stopped.
  void close() override {
    iLog.push_back("close " + std::to_string(iSet->allNetworks().size()) + " " +
                   std::to_string(iSet->hosts().size()));
  }
  void deregisterCont(Controller&) override { iLog.push_back("deregisterCont"); }
  void deregisterConts(Host&) override { iLog.push_back("deregisterConts"); }

 private:
  std::vector<std::string>& iLog;
  NetworkImages* iSet = nullptr;
};

// The test's thread stands for the window's in every test of this program: what other threads
// hand to the window (a host's connection test) waits here until a test takes it, so that no
// answer changes a set while the test changes it. What no test takes is dropped at the end.
class WindowThread : public ::testing::Environment {
 public:
  static WindowThread& instance() {
    static WindowThread* const thread = new WindowThread();
    return *thread;
  }
  void SetUp() override {
    setWindowPoster([this](std::function<void()> job) {
      {
        std::lock_guard<std::mutex> guard(iLock);
        iPosted.push_back(std::move(job));
        ++iHandedOver;
      }
      iChanged.notify_all();
    });
  }
  void TearDown() override {
    setWindowPoster({});
    std::lock_guard<std::mutex> guard(iLock);
    iPosted.clear();
  }
  // Waits (at most a minute) until a job is handed to the window or `done` holds; false when
  // neither came.
  bool waitForPosted(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> guard(iLock);
    for (int i = 0; i < 6000 && iPosted.empty() && !done(); ++i)
      iChanged.wait_for(guard, std::chrono::milliseconds(10));
    return !iPosted.empty() || done();
  }
  // How many jobs were handed to the window while the program ran.
  std::size_t handedOver() {
    std::lock_guard<std::mutex> guard(iLock);
    return iHandedOver;
  }
  // Runs the jobs handed over so far, in order, on the test's thread.
  void runPosted() {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard<std::mutex> guard(iLock);
      jobs.swap(iPosted);
    }
    for (auto& job : jobs) job();
  }

 private:
  WindowThread() = default;
  std::mutex iLock;
  std::condition_variable iChanged;
  std::deque<std::function<void()>> iPosted;
  std::size_t iHandedOver = 0;
};

// Installed once for the program, before its first test (the environment is not owned here:
// gtest deletes it at the end).
inline ::testing::Environment* const kWindowThread = [] {
  struct Installed : ::testing::Environment {
    void SetUp() override { WindowThread::instance().SetUp(); }
    void TearDown() override { WindowThread::instance().TearDown(); }
  };
  return ::testing::AddGlobalTestEnvironment(new Installed);
}();

}  // namespace kovra::test
