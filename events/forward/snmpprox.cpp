#include "events/forward/snmpprox.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/eventlog.h"
#include "core/version.h"
#include "events/forward/queuethr.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {

std::mutex instanceLock;
std::unique_ptr<SNMPproxy> theInstance;

// Cut to the field, which always keeps its terminator; the rest of the field stays zero.
template <std::size_t N>
void fill(char (&field)[N], const std::string& text) {
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// What the library last said about opening the ring; empty when it opened.
std::string ringError() {
  std::string text(256, '\0');
  const int length = SNMPRingError(text.data(), static_cast<int>(text.size()));
  if (length >= static_cast<int>(text.size())) {
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    SNMPRingError(text.data(), static_cast<int>(text.size()));
  }
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The address of the first interface that is up and not the loopback, else of the loopback.
std::string firstAddress() {
  ifaddrs* all = nullptr;
  std::string found = "127.0.0.1";
  if (getifaddrs(&all) != 0) return found;
  for (const ifaddrs* entry = all; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
      found = text;
      break;
    }
  }
  freeifaddrs(all);
  return found;
}

}  // namespace

SNMPproxy& SNMPproxy::instance() {
  std::lock_guard guard(instanceLock);
  if (!theInstance) theInstance.reset(new SNMPproxy);
  return *theInstance;
}

void SNMPproxy::deleteInstance() {
  std::unique_ptr<SNMPproxy> gone;
  {
    std::lock_guard guard(instanceLock);
    gone = std::move(theInstance);
  }
}

SNMPproxy::SNMPproxy()
    // The build code alone: the whole version line is longer than the record's field.
    : iVersion(kVersionSuffix),
      iProcessId(std::to_string(::getpid())),
      iHostName(resolveHostName()) {
  eventLog::instance().addObserver(*this);
}

SNMPproxy::~SNMPproxy() {
  eventLog::instance().removeObserver(*this);
  QueueThread::deleteInstance();
}

std::string SNMPproxy::resolveHostName() {
  char name[200] = {};
  if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  addrinfo hints{};
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  std::string official;
  if (name[0] != '\0' && getaddrinfo(name, nullptr, &hints, &found) == 0 && found != nullptr) {
    if (found->ai_canonname) official = found->ai_canonname;
    freeaddrinfo(found);
  }
  // A name the resolver does not know (the machine's own name missing from /etc/hosts) must not
  // silence forwarding: every record needs a host name, so the system's name serves, and without
  // one the address of the first interface that is up.
  if (official.empty()) official = name;
  if (official.empty()) official = firstAddress();
  return official;
}

void SNMPproxy::setEnabled(int on) {
  const int state = on ? 1 : 0;
  // Events a closed kovra of this user could not forward go first, once forwarding is on.
  if (state == 1 && !iTookOver.exchange(true)) QueueThread::takeOverSaved();
  if (iForwarding.load() != state) iForwarding.store(state);
}

void SNMPproxy::checkForwarding() const {
  if (isSNMPEnabled() == 0) throw SNMPException(0, ringError());
  if (iForwarding.load() == 0) throw SNMPException(1);
}

void SNMPproxy::setManagementSetName(const std::string& name) {
  std::lock_guard guard(iNameLock);
  iManagementSetName = name;
}

std::string SNMPproxy::managementSetName() const {
  std::lock_guard guard(iNameLock);
  return iManagementSetName;
}

SNMPEvent SNMPproxy::record(const LoggedEvent& event) const {
  SNMPEvent record;
  std::memset(&record, 0, sizeof record);
  fill(record.kovraHostName, iHostName);
  fill(record.kovraProcessID, iProcessId);
  fill(record.kovraVersion, iVersion);
  fill(record.kovraManagementSetName, managementSetName());
  fill(record.eventTimeStamp, event.timeStamp());
  fill(record.eventCategory, resourceText(13150u + event.category()));
  fill(record.eventType, resourceText(13100u + event.type()));
  fill(record.eventText, event.text());
  fill(record.eventDevice, event.deviceLabel());
  record.eventCategoryIndex = event.category();
  return record;
}

void SNMPproxy::dispatchNotificationEvent(const INotificationEvent& notification) {
  if (iForwarding.load() == 0) return;
  if (notification.notificationId() != eventLog::eventLogged) return;
  ITrace::write(" SNMPproxy - dispatchNotificationEvent - eventLog::eventLogged event ...");
  const LoggedEvent event = eventLog::instance().currentEvent();
  // The forwarder's own failure report and the program's status notes never leave.
  if (event.type() == 13 || event.type() == 42 || event.type() == 43) return;
  QueueThread::instance().add(record(event));
}

}  // namespace kovra
