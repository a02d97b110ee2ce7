#pragma once
// The extension agent inside the SNMP service: its initialisation starts the agent thread, which
// takes one record at a time out of the shared ring, builds the trap and signals the trap event;
// the service then takes the trap through SnmpExtensionTrap on its own thread. The handshake is
// the flag eventProcessed (1: no trap pending, the agent thread may build the next; 0: a trap is
// ready and only SnmpExtensionTrap moves it back). A record leaves the ring only after the service
// has taken its trap. SnmpExtensionClose stops and joins the thread before the library may go
// away, and keeps what still waits in removed rings for the next start (or logs how many it could
// not keep). A second initialisation hands back the running agent's trap event.
//
// The log "kovrasnmp.log" is written only into a folder of the running user (given before the
// initialisation) or, for root, of the service's own user, whom a log root creates is given to;
// it is never a link or a file of several names. Each initialisation appends to it; it never
// grows past kLogLimit, and records of a category out of range are told at most once a minute.

#include <chrono>
#include <cstdint>
#include <string>

#include "snmpagent/snmpext.h"

namespace kovra::snmp {

// The folder of the log; it must be a real folder owned by the running user. Empty: no log.
void setLogFolder(const std::string& folder);
// The log's full name, empty when there is none.
std::string logFileName();

void logInit(const char* logFileName);
void logError(const char* pstring);
void logInfo(const char* pstring);

// The agent thread's pauses: an idle look into the ring once a second, at least this long
// between two traps.
constexpr std::chrono::milliseconds kIdlePause{1000};
constexpr std::chrono::milliseconds kTrapPause{300};
// How often an agent that cannot serve its ring (none there yet, another agent's, one it may not
// use) tries again.
constexpr std::chrono::milliseconds kRetryPause{1000};
// The log is kept over initialisations (a reload must not erase what came before it); it never
// grows past this size: a line that would take it further starts it afresh.
constexpr long kLogLimit = 1 << 20;
// At most one line per this pause about records that are not sent for their category.
constexpr std::chrono::minutes kBadRecordPause{1};

// Milliseconds of the monotonic clock (the tick count the time zero is given in).
std::uint32_t tickCount();

}  // namespace kovra::snmp
