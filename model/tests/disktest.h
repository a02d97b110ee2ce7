#pragma once
// What the disk model's tests add to the model's test helpers: recording the event log and a
// small rules file of disks and logical disks.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "model/tests/helpers.h"
#include "platform/notifier.h"

namespace kovra::disktest {

using test::countNotifications;
using test::kAssert;
using test::raisedText;

// A text attribute of that vocabulary number.
inline std::unique_ptr<Attribute> text(int id, const std::string& value) {
  return std::make_unique<StringAttribute>(id, value);
}

// The event-log entries added while it is alive.
class EventRecorder {
 public:
  EventRecorder()
      : iObserver([this](const INotificationEvent& e) {
          if (e.notificationId() != eventLog::eventLogged) return;
          std::lock_guard<std::mutex> guard(iLock);
          iEvents.push_back(std::any_cast<LoggedEvent>(e.eventData()));
        }) {
    eventLog::instance().addObserver(iObserver);
  }
  ~EventRecorder() { eventLog::instance().removeObserver(iObserver); }
  std::vector<LoggedEvent> events() {
    std::lock_guard<std::mutex> guard(iLock);
    return iEvents;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> texts;
    for (const LoggedEvent& e : events()) texts.push_back(e.text());
    return texts;
  }

 private:
  std::mutex iLock;
  std::vector<LoggedEvent> iEvents;
  IFunctionObserver iObserver;
};

inline const char* const kDiskRules =
    "{\n CLASS = PhysicalDisk\n NAME = Big\n ALIAS = LoopDisk\n DESC = Big Disk\n"
    " LONGDESC = A big disk\n IDPARM = RDE_VPD[BIG\\*]\n PORTS = 2\n MAXPORTSPEED = 40 MB/s\n"
    " ATTRIB = RDE_SizeInMB [9100, 18200]\n ATTRIB = RDE_DiskUse [1]\n}\n"
    "{\n CLASS = PhysicalDisk\n NAME = Bare\n DESC = Bare Disk\n IDPARM = RDE_VPD[BARE\\*]\n"
    " PORTS = 2\n}\n"
    "{\n CLASS = LogicalDisk\n NAME = Mirror\n ALIAS = Pair\n DESC = Mirror Array\n"
    " IDPARM = RDE_VPD[MIRROR\\*]\n ATTRIB = RDE_RaidLevel [1]\n}\n"
    "{\n CLASS = LogicalDisk\n NAME = Stripe\n DESC = Stripe Array\n IDPARM = "
    "RDE_VPD[STRIPE\\*]\n}\n";

}  // namespace kovra::disktest
