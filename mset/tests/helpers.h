#pragma once
// Small tools of the management-set tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/evhook.h"
#include "mset/netimage.h"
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

}  // namespace kovra::test
