#pragma once
// The program-wide event log: what the model, discovery and the polling tell the user about
// changes of the storage network, as lines of text with a device identifier each, newest last, at
// most maxEntries (the oldest goes first). Any thread may add.
//
// Observers are told of each entry synchronously on the adding thread while the log's lock is
// held, so entries reach every observer in the order they were stored and currentEvent() cannot
// change under an observer. An observer may read the log (the lock is recursive) but must not wait
// for another thread that might want the lock: it copies what it needs and posts it on.

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/notifier.h"

class InFile;
class OutFile;

namespace kovra {

class NetworkResource;

// The category of an event type code (10 errors, 11 warnings, 12 recovered, 13 status, 20 model
// changes, 21 attribute changes, 22 returned devices).
std::uint8_t eventCategoryOf(std::uint8_t type);

// One event as reported: type code, its category, the message composed by the reporter, the id
// of the device it concerns (may be empty) and the model object it concerns (may be null),
// stamped with the local date and time of its making. The object is only named (deviceLabel) at
// construction and otherwise not followed: it may be gone by the time an entry is old.
class LoggedEvent {
 public:
  LoggedEvent(std::uint8_t type, std::string text, std::string deviceId,
              NetworkResource* resource = nullptr);

  std::uint8_t type() const { return iType; }
  std::uint8_t category() const { return iCategory; }
  const std::string& text() const { return iText; }
  const std::string& deviceId() const { return iDeviceId; }
  const std::string& deviceLabel() const { return iDeviceLabel; }
  NetworkResource* resource() const { return iResource; }
  std::time_t time() const { return iTime; }
  // "1999 Fri May 28 13:45:10": the C locale's names, local time.
  const std::string& timeStamp() const { return iTimeStamp; }

  // How a model object names itself for a LoggedEvent; installed by the model library (which
  // sits above this one), so that the log need not know the model's classes.
  using Labeller = std::string (*)(const NetworkResource&);
  static void setLabeller(Labeller labeller);

 private:
  std::uint8_t iType;
  std::uint8_t iCategory;
  std::string iText;
  std::string iDeviceId;
  std::string iDeviceLabel;
  NetworkResource* iResource;
  std::time_t iTime;
  std::string iTimeStamp;
};

// What the log keeps of one event: "<time stamp> - <text>" and the device identifier.
struct EventEntry {
  std::string text;
  std::string deviceId;
  bool hasDeviceId() const { return !deviceId.empty(); }
  friend bool operator==(const EventEntry&, const EventEntry&) = default;
};

class eventLog : public INotifier {
 public:
  static const INotificationId eventLogged;  // "eventLog::eventLogged", data: the LoggedEvent
  static const INotificationId logCleared;   // "eventLog::logCleared"
  static const INotificationId logRestored;  // "eventLog::logRestored"
  static constexpr std::size_t maxEntries = 1000;

  // The one log of the program, made on first use and never destroyed (threads that log while
  // the program ends still find it).
  static eventLog& instance();

  // Stores an entry made from the event (the caller keeps the event) and tells the observers.
  // Observer exceptions of the IException family are swallowed.
  void add(const LoggedEvent& event);
  // Removes every entry and tells the observers (also when it was empty).
  void clear();

  // The event being announced; only inside an observer of eventLogged on the adding thread,
  // otherwise the assertion "iCurrentEvent!=NULL" fails.
  LoggedEvent currentEvent() const;
  // The newest entry; IEmptyException when the log is empty.
  EventEntry lastEntry() const;

  // What the log keeps, oldest first.
  std::vector<EventEntry> eventEntries() const;
  EventEntry entryAt(std::size_t position) const;  // from 1; IInvalidParameter outside
  std::size_t size() const;
  // The events added (not restored) and still kept, as reported, oldest first.
  std::vector<LoggedEvent> entries() const;

  // Writes the log's block of a management-set file: "{", "object_type: EventLog", an
  // "EventText:" and a "DeviceID:" line per entry, "}" and an empty line. Line ends, braces,
  // backslashes and blanks at either end of a value are escaped, so that restore gives back the
  // same texts. A write failure passes on (IAccessError); the log is unchanged.
  void save(OutFile& file) const;
  // Reads the block from the file's current position and appends its entries, then keeps the
  // newest maxEntries; a file without the block adds nothing. Always tells logRestored.
  void restore(InFile& file);
  // Writes the entry texts, one line each, and an empty line to a file that replaces the named
  // one only once it is complete. IAccessError when it cannot be written; the old file stays.
  void writeTextFile(const std::string& fileName) const;

  // While a deferral lives, what is added waits in it, and is added in its order when the
  // deferral is released (at the latest when it ends), after the entry it is released with: what
  // happens while a management set is read is logged after the entry of its opening. One
  // deferral at a time; any thread may add meanwhile.
  class Deferral {
   public:
    Deferral();
    ~Deferral();
    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;
    // Adds `first` (when given), then what waited; from now on entries are added at once.
    void release(const std::optional<LoggedEvent>& first = std::nullopt);

   private:
    bool iReleased = false;
  };

  // While a hold lives, what its own thread adds waits in it, with the time it was made; other
  // threads add at once. keep() adds what waited, in its order, and from then on the thread adds
  // at once; a hold that ends unkept drops what waited, so that the log and its observers never
  // hear of what a step that was undone had logged. One hold at a time: a hold made while another
  // lives holds nothing of its own, and its thread's entries go as they would without it.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    void keep();

   private:
    bool iHolding = false;
  };

  // The value forms used by save and restore.
  static std::string escapeValue(const std::string& text);
  static std::string unescapeValue(const std::string& text);

 private:
  struct Item {
    EventEntry entry;
    std::optional<LoggedEvent> event;  // none for a restored entry
  };

  eventLog();
  void notifySwallowing(const INotificationId& id, std::any data = {});
  void trimToLimit();

  mutable std::recursive_mutex iLock;
  std::deque<Item> iEntries;
  const LoggedEvent* iCurrentEvent = nullptr;
  bool iDeferring = false;             // under iLock
  std::vector<LoggedEvent> iDeferred;  // under iLock
  std::thread::id iHolder;             // under iLock; none when no hold lives
  std::vector<LoggedEvent> iHeld;      // under iLock
};

}  // namespace kovra
