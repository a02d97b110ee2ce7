#include "events/eventlog.h"

namespace kovra {

const INotificationId eventLog::eventLogged = "eventLog::eventLogged";
const INotificationId eventLog::logCleared = "eventLog::logCleared";

LoggedEvent::LoggedEvent(std::uint8_t type, std::string text, std::string deviceId,
                         NetworkResource* resource)
    : iType(type),
      iText(std::move(text)),
      iDeviceId(std::move(deviceId)),
      iResource(resource),
      iTime(std::time(nullptr)) {}

eventLog::eventLog() { enableNotification(); }

eventLog& eventLog::instance() {
  // Never destroyed: threads that log while the program ends still find it.
  static eventLog* log = new eventLog();
  return *log;
}

void eventLog::add(const LoggedEvent& event) {
  {
    std::lock_guard<std::mutex> guard(iLock);
    if (iEntries.size() >= maxEntries) iEntries.pop_front();
    iEntries.push_back(event);
  }
  notifyObservers(eventLogged, event);
}

void eventLog::clear() {
  {
    std::lock_guard<std::mutex> guard(iLock);
    iEntries.clear();
  }
  notifyObservers(logCleared);
}

std::vector<LoggedEvent> eventLog::entries() const {
  std::lock_guard<std::mutex> guard(iLock);
  return std::vector<LoggedEvent>(iEntries.begin(), iEntries.end());
}

std::size_t eventLog::size() const {
  std::lock_guard<std::mutex> guard(iLock);
  return iEntries.size();
}

}  // namespace kovra
