#include "core/eventlog.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "core/infile.h"
#include "core/outfile.h"
#include "platform/exception.h"
#include "platform/strings.h"

namespace kovra {

const INotificationId eventLog::eventLogged = "eventLog::eventLogged";
const INotificationId eventLog::logCleared = "eventLog::logCleared";
const INotificationId eventLog::logRestored = "eventLog::logRestored";

namespace {

std::atomic<LoggedEvent::Labeller> gLabeller{nullptr};

std::string timeStampOf(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char date[64];
  char time[32];
  if (std::strftime(date, sizeof date, "%Y %a %b %d ", &local) == 0) date[0] = '\0';
  if (std::strftime(time, sizeof time, "%H:%M:%S", &local) == 0) time[0] = '\0';
  return std::string(date) + time;
}

}  // namespace

std::uint8_t eventCategoryOf(std::uint8_t type) {
  switch (type) {
    case 10:
    case 11:
    case 12:
    case 13:
      return 10;
    case 30:
      return 12;
    case 40:
    case 41:
    case 42:
    case 43:
      return 13;
    case 110:
    case 111:
    case 112:
      return 20;
    case 120:
    case 121:
    case 122:
      return 21;
    case 130:
      return 22;
    default:
      return 11;
  }
}

void LoggedEvent::setLabeller(Labeller labeller) { gLabeller = labeller; }

LoggedEvent::LoggedEvent(std::uint8_t type, std::string text, std::string deviceId,
                         NetworkResource* resource)
    : iType(type),
      iCategory(eventCategoryOf(type)),
      iText(std::move(text)),
      iDeviceId(std::move(deviceId)),
      iResource(resource),
      iTime(std::time(nullptr)),
      iTimeStamp(timeStampOf(iTime)) {
  if (resource != nullptr)
    if (Labeller labeller = gLabeller.load()) iDeviceLabel = labeller(*resource);
}

eventLog::eventLog() { enableNotification(); }

eventLog& eventLog::instance() {
  static eventLog* log = new eventLog();
  return *log;
}

void eventLog::notifySwallowing(const INotificationId& id, std::any data) {
  try {
    notifyObservers(id, std::move(data));
  } catch (const IException&) {
  }
}

void eventLog::add(const LoggedEvent& event) {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  if (iHolder == std::this_thread::get_id()) {
    iHeld.push_back(event);
    return;
  }
  if (iDeferring) {
    iDeferred.push_back(event);
    return;
  }
  const LoggedEvent* outer = iCurrentEvent;  // an observer that logs in turn
  struct Restore {
    const LoggedEvent*& current;
    const LoggedEvent* previous;
    ~Restore() { current = previous; }
  } restore{iCurrentEvent, outer};
  if (iEntries.size() >= maxEntries) iEntries.pop_front();
  iEntries.push_back(
      Item{EventEntry{event.timeStamp() + " - " + event.text(), event.deviceId()}, event});
  iCurrentEvent = &event;
  notifySwallowing(eventLogged, event);
}

eventLog::Deferral::Deferral() {
  eventLog& log = instance();
  std::lock_guard<std::recursive_mutex> guard(log.iLock);
  log.iDeferring = true;
}

eventLog::Deferral::~Deferral() { release(); }

void eventLog::Deferral::release(const std::optional<LoggedEvent>& first) {
  if (iReleased) return;
  iReleased = true;
  eventLog& log = instance();
  // Under the lock throughout, so that no entry of another thread slips in between.
  std::lock_guard<std::recursive_mutex> guard(log.iLock);
  log.iDeferring = false;
  std::vector<LoggedEvent> waiting;
  waiting.swap(log.iDeferred);
  if (first) log.add(*first);
  for (const LoggedEvent& event : waiting) log.add(event);
}

eventLog::Hold::Hold() {
  eventLog& log = instance();
  std::lock_guard<std::recursive_mutex> guard(log.iLock);
  if (log.iHolder != std::thread::id()) return;
  log.iHolder = std::this_thread::get_id();
  iHolding = true;
}

eventLog::Hold::~Hold() {
  if (!iHolding) return;
  eventLog& log = instance();
  std::lock_guard<std::recursive_mutex> guard(log.iLock);
  log.iHolder = std::thread::id();
  log.iHeld.clear();
}

void eventLog::Hold::keep() {
  if (!iHolding) return;
  iHolding = false;
  eventLog& log = instance();
  // Under the lock throughout, so that no entry of another thread slips in between.
  std::lock_guard<std::recursive_mutex> guard(log.iLock);
  log.iHolder = std::thread::id();
  std::vector<LoggedEvent> waiting;
  waiting.swap(log.iHeld);
  for (const LoggedEvent& event : waiting) log.add(event);
}

void eventLog::clear() {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  iEntries.clear();
  notifySwallowing(logCleared);
}

LoggedEvent eventLog::currentEvent() const {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  if (iCurrentEvent == nullptr)
    assertionFailed("iCurrentEvent!=NULL", "eventLog::currentEvent() const", __FILE__, __LINE__);
  return *iCurrentEvent;
}

EventEntry eventLog::lastEntry() const {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  if (iEntries.empty()) throw IEmptyException("The event log is empty.");
  return iEntries.back().entry;
}

std::vector<EventEntry> eventLog::eventEntries() const {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  std::vector<EventEntry> all;
  all.reserve(iEntries.size());
  for (const Item& item : iEntries) all.push_back(item.entry);
  return all;
}

EventEntry eventLog::entryAt(std::size_t position) const {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  if (position == 0 || position > iEntries.size())
    throw IInvalidParameter("No event log entry at position " + std::to_string(position));
  return iEntries[position - 1].entry;
}

std::size_t eventLog::size() const {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  return iEntries.size();
}

std::vector<LoggedEvent> eventLog::entries() const {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  std::vector<LoggedEvent> events;
  for (const Item& item : iEntries)
    if (item.event) events.push_back(*item.event);
  return events;
}

void eventLog::trimToLimit() {
  while (iEntries.size() > maxEntries) iEntries.pop_front();
}

// Blanks at either end are escaped too: a reader strips them from values.
std::string eventLog::escapeValue(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool edge = i == 0 || i + 1 == text.size();
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '{' || c == '}' || c < 0x20 || c == 0x7f || (edge && c == ' ')) {
      static const char* digits = "0123456789abcdef";
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string eventLog::unescapeValue(const std::string& text) {
  auto hexDigit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[i + 1];
    if (next == '\\' || next == 'n' || next == 'r') {
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && hexDigit(text[i + 2]) >= 0 &&
               hexDigit(text[i + 3]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
      i += 3;
    } else {
      out += text[i];  // not an escape this writer makes: kept as it stands
    }
  }
  return out;
}

void eventLog::save(OutFile& file) const {
  std::string block = "{\nobject_type: EventLog\n";
  {
    std::lock_guard<std::recursive_mutex> guard(iLock);
    for (const Item& item : iEntries) {
      block += "EventText:" + escapeValue(item.entry.text) + "\n";
      block += "DeviceID:" + escapeValue(item.entry.deviceId) + "\n";
    }
  }
  block += "}\n";
  file.endLine(block);
}

namespace {

// The value after the first ":" of a line, blanks stripped, escapes undone.
std::string valueOf(const std::string& line) {
  const std::size_t colon = line.find(':');
  return eventLog::unescapeValue(
      strip(colon == std::string::npos ? std::string() : line.substr(colon + 1)));
}

}  // namespace

void eventLog::restore(InFile& file) {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  std::string line;
  do {
    line = file.readLine();
  } while (!file.fail() && line.find("object_type: EventLog") == std::string::npos);
  if (!file.fail()) {
    line = file.readLine();
    // A saved text holds no brace (they are escaped), so the first unlabelled line with one ends
    // the block; a labelled line is data even when an older writer left a brace in it.
    while (!file.fail()) {
      const bool text = line.find("EventText") != std::string::npos;
      if (!text && line.find('}') != std::string::npos) break;
      if (text) {
        EventEntry entry{valueOf(line), std::string()};
        line = file.readLine();
        if (!file.fail() && line.find("DeviceID") != std::string::npos) {
          entry.deviceId = valueOf(line);
          line = file.readLine();
        }
        iEntries.push_back(Item{std::move(entry), std::nullopt});
      } else {
        line = file.readLine();
      }
    }
    trimToLimit();
  }
  notifySwallowing(logRestored);
}

void eventLog::writeTextFile(const std::string& fileName) const {
  std::string text;
  {
    std::lock_guard<std::recursive_mutex> guard(iLock);
    for (const Item& item : iEntries) text += item.entry.text + "\n";
  }
  // Written beside the target and renamed over it: a failed write leaves the old file.
  const std::string temp = fileName + ".kovra-tmp";
  try {
    {
      OutFile out(temp);
      out.endLine(text);
    }
    std::error_code error;
    std::filesystem::rename(temp, fileName, error);
    if (error) {
      IAccessError failure("Failure in writing file.");
      failure.appendText(fileName + ": " + error.message());
      throw failure;
    }
  } catch (const IException&) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw;
  }
}

}  // namespace kovra
