#pragma once
// SNMPproxy: the one forwarder of the process. It observes the event log and, while forwarding is
// switched on, turns every logged event (but the forwarder's own failure report and the status
// events 42 and 43) into an SNMPEvent record for the queue thread. It carries the facts about the
// sending program that every record repeats: the host's official name (or its own), the process id,
// the version text and the open management set's file name.
//
// Notifications arrive on whichever thread logs, under the log's lock; the proxy only reads its
// own members there (the set's name under a lock of its own) and appends to the queue. The other
// members are set on the window thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "events/snmpevent.h"
#include "platform/exception.h"
#include "platform/notifier.h"

namespace kovra {

class LoggedEvent;

// Forwarding that cannot work: reason 0, no SNMP agent enabled; reason 1, forwarding switched off.
// With reason 0, iRingError says why the ring shared with the agent could not be opened, when
// that is why; it is empty when the ring is open and no agent has enabled it.
class SNMPException : public IException {
 public:
  explicit SNMPException(std::uint8_t reason, std::string ringError = {})
      : IException("SNMP Exception"), iReason(reason), iRingError(std::move(ringError)) {}
  const char* name() const override { return "SNMPException"; }
  std::uint8_t iReason;
  std::string iRingError;
};

class SNMPproxy : public IObserver {
 public:
  // The one proxy, made on first use (it starts observing the event log then).
  static SNMPproxy& instance();
  // Stops it (no more events queued, the queue thread stopped and joined) and forgets it.
  static void deleteInstance();

  // Stores the new forwarding state. Switched on the first time, it first queues the events a
  // closed kovra of this user kept (QueueThread::takeOverSaved).
  void setEnabled(int on);
  int forwarding() const { return iForwarding.load(); }
  // Returns when forwarding can work; else SNMPException (reason 0, with the ring's failure
  // when there is one, before reason 1).
  void checkForwarding() const;

  void dispatchNotificationEvent(const INotificationEvent& event) override;

  void setManagementSetName(const std::string& name);
  std::string managementSetName() const;
  const std::string& processId() const { return iProcessId; }
  const std::string& version() const { return iVersion; }
  const std::string& hostName() const { return iHostName; }

  // The record an event becomes, with this proxy's facts.
  SNMPEvent record(const LoggedEvent& event) const;

  // The official name of the local host; the name the system gives when the resolver does not
  // know it, and an address of the host when there is no name at all. Never empty.
  static std::string resolveHostName();

  ~SNMPproxy() override;
  SNMPproxy(const SNMPproxy&) = delete;
  SNMPproxy& operator=(const SNMPproxy&) = delete;

 private:
  SNMPproxy();

  std::atomic<int> iForwarding{0};
  std::atomic<bool> iTookOver{false};  // the events kept by a closed kovra, once
  std::string iVersion;
  std::string iProcessId;
  mutable std::mutex iNameLock;
  std::string iManagementSetName;
  std::string iHostName;
};

}  // namespace kovra
