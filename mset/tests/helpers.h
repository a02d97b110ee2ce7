#pragma once
// Small tools of the management-set tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mset/evhook.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/notifier.h"

namespace kovra::test {

inline const std::string kAssert =
    "The following expression must be true, but evaluated to false: ";

// The first text of what the action raises; "" when it raises nothing.
inline std::string raisedText(const std::function<void()>& action) {
  try {
    action();
  } catch (const IException& e) {
    return e.text();
  }
  return "";
}

// How many times the notifier sends that id while the action runs.
inline int countNotifications(INotifier& notifier, const INotificationId& id,
                              const std::function<void()>& action) {
  int count = 0;
  IFunctionObserver observer([&](const INotificationEvent& e) {
    if (e.notificationId() == id) ++count;
  });
  notifier.addObserver(observer);
  action();
  notifier.removeObserver(observer);
  return count;
}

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
