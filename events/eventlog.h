#pragma once
// The program-wide event log: what the model, discovery and the polling tell the user about
// changes of the storage network, newest last, at most maxEntries (the oldest goes first). Any
// thread may add; the log's observers are told of each entry synchronously on the adding thread,
// after the entry is stored and outside the log's lock, so an observer may read the log.

#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/notifier.h"

namespace kovra {

class NetworkResource;

// One entry: an event type code, its text, the id of the device it concerns (may be empty) and
// the model object it concerns (may be null), stamped with the local date and time of its making.
// The resource names the object for the observers told of the entry; the log does not keep it
// alive, so it must not be followed once the entry is old.
class LoggedEvent {
 public:
  LoggedEvent(std::uint8_t type, std::string text, std::string deviceId,
              NetworkResource* resource = nullptr);

  std::uint8_t type() const { return iType; }
  const std::string& text() const { return iText; }
  const std::string& deviceId() const { return iDeviceId; }
  NetworkResource* resource() const { return iResource; }
  std::time_t time() const { return iTime; }

 private:
  std::uint8_t iType;
  std::string iText;
  std::string iDeviceId;
  NetworkResource* iResource;
  std::time_t iTime;
};

class eventLog : public INotifier {
 public:
  static const INotificationId eventLogged;  // "eventLog::eventLogged", data: the LoggedEvent
  static const INotificationId logCleared;   // "eventLog::logCleared"
  static constexpr std::size_t maxEntries = 1000;

  // The one log of the program, made on first use.
  static eventLog& instance();

  // Stores a copy of the event (the caller keeps its own) and tells the observers.
  void add(const LoggedEvent& event);
  void clear();
  std::vector<LoggedEvent> entries() const;
  std::size_t size() const;

 private:
  eventLog();

  mutable std::mutex iLock;
  std::deque<LoggedEvent> iEntries;
};

}  // namespace kovra
