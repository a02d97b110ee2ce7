#include "snmpagent/kovrasnmp.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "snmpagent/kovramib.h"
#include "snmpagent/sharedmem.h"

namespace kovra::snmp {

namespace {

std::uint32_t dwTimeZero = 0;
int hTrap_Event_Handle = -1;
std::thread threadHandle;
int initFlag = 0;
std::atomic<int> eventProcessed{1};

// The agent thread's stop: a flag and the wake-up of its pauses.
std::mutex stopLock;
std::condition_variable stopSignal;
bool stopRequested = false;

std::mutex logLock;
std::string logFolder;
std::string fileName;

// Pauses; false when the thread is to stop.
bool pause(std::chrono::milliseconds time) {
  std::unique_lock lock(stopLock);
  return !stopSignal.wait_for(lock, time, [] { return stopRequested; });
}

// The slot and copy of the record whose trap is out (slot -1: none). Only the agent thread touches
// them, and the close after joining that thread.
int pendingSlot = -1;
SNMPEvent pendingEvent;

// Why the agent does not serve the ring, as last logged: the initialisation sets it, then only the
// agent thread, which tries again on a schedule and logs each new reason once.
std::string notServing;
// The ring the agent serves, as it last looked (only the initialisation and the agent thread).
std::shared_ptr<SharedRing> servedRing;

// Serves the ring when it does not yet (or no longer: a ring removed or replaced is opened again
// on the next use); false when it cannot now.
bool serveRing() {
  if (agentServing() || enableSNMP()) {
    // A ring served after a failed start, or made again after the one served went away.
    const std::shared_ptr<SharedRing> ring = processRing();
    if (ring && ring != servedRing) {
      if (servedRing || !notServing.empty())
        logInfo(("The ring " + ring->path() + " is served now: events are forwarded.").c_str());
      servedRing = ring;
    }
    notServing.clear();
    return true;
  }
  const std::string why = processRingError();
  if (why != notServing) {
    logError(why.c_str());
    notServing = why;
  }
  return false;
}

// Records not sent because no kovra stores them (a category out of range): one line at most per
// kBadRecordPause, the next telling how many more came meanwhile, so that whoever writes them
// cannot fill the service's folder with the log. Only the agent thread touches it, and the close
// after joining that thread.
struct BadRecords {
  std::chrono::steady_clock::time_point lastLine;
  bool said = false;
  std::uint64_t unsaid = 0;

  static std::string more(std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " more record" : " more records") +
           " with a category index out of range " + (n == 1 ? "was" : "were") + " not sent.";
  }
  void seen(std::int32_t category) {
    const auto now = std::chrono::steady_clock::now();
    if (said && now - lastLine < kBadRecordPause) {
      ++unsaid;
      return;
    }
    std::string line =
        "A record with the category index " + std::to_string(category) + " is not sent.";
    if (unsaid > 0) line += " Before it, " + more(unsaid);
    logError(line.c_str());
    said = true;
    unsaid = 0;
    lastLine = now;
  }
  // Tells the count still unsaid once its pause is over (or at once, `now`).
  void flush(bool now) {
    if (unsaid == 0 || (!now && std::chrono::steady_clock::now() - lastLine < kBadRecordPause))
      return;
    logError(more(unsaid).c_str());
    unsaid = 0;
    lastLine = std::chrono::steady_clock::now();
  }
};
BadRecords badRecords;

// The ring's lock held by someone else past the agent's bounded wait: said once, with the holder
// when the system tells it, and once more when the lock is had again.
bool lockHeld = false;

void lockNotHad() {
  if (lockHeld) return;
  lockHeld = true;
  const std::shared_ptr<SharedRing> ring = processRing();
  const std::string holder = ring ? ring->lockHolder() : std::string();
  const std::string line = "The lock of the ring " + (ring ? ring->path() : ringPath()) +
                           " has been held for more than " + std::to_string(kTakeWait.count()) +
                           " ms" + (holder.empty() ? "" : " by " + holder) +
                           ": no record can be taken or stored while it is held.";
  logError(line.c_str());
}

void lockHad() {
  if (!lockHeld) return;
  lockHeld = false;
  logInfo("The lock of the ring is free again: events are forwarded.");
}

// A record leaves the ring only once the service has taken its trap: a stop or a reload of the
// service before that finds it still there.
void SNMPEventThreadFunction() {
  SNMPEvent event;
  std::memset(&event, 0, sizeof event);
  for (;;) {
    if (eventProcessed.load(std::memory_order_acquire) != 1) {
      if (!pause(kIdlePause)) return;
      continue;
    }
    if (!serveRing()) {
      if (!pause(kRetryPause)) return;
      continue;
    }
    badRecords.flush(false);
    if (pendingSlot >= 0) {
      if (!dropSNMPEvent(pendingSlot, pendingEvent)) {
        lockNotHad();
        if (!pause(kIdlePause)) return;
        continue;
      }
      pendingSlot = -1;
    }
    int slot = -1;
    const int found = peekSNMPEvent(&event, slot);
    if (found < 0) lockNotHad();
    if (found >= 0) lockHad();
    if (found != 1) {
      if (!pause(kIdlePause)) return;
      continue;
    }
    if (event.eventCategoryIndex < 0 || event.eventCategoryIndex > 255) {
      // Not a record any kovra stores: written into the ring by someone else.
      badRecords.seen(event.eventCategoryIndex);
      if (!dropSNMPEvent(slot, event) && !pause(kIdlePause)) return;
      continue;
    }
    initTrap(event);
    pendingSlot = slot;
    pendingEvent = event;
    eventProcessed.store(0, std::memory_order_release);
    const std::uint64_t one = 1;
    if (write(hTrap_Event_Handle, &one, sizeof one) != sizeof one)
      logError("The trap event cannot be set.");
    if (!pause(kTrapPause)) return;
  }
}

// Opens the log in its folder for appending (emptied first when `restart` and it has grown past
// kLogLimit); -1 when there is no folder, it is not a folder of the
// running user (or, for root, of the service root works for), or the log is a link or has other
// names. A log root makes in another user's folder is given to that user, who writes it once
// the service has dropped root.
int openLog(bool restart) {
  std::lock_guard guard(logLock);
  if (logFolder.empty() || fileName.empty()) return -1;
  const int folder = open(logFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat place {};
  int fd = -1;
  const uid_t me = geteuid();
  if (fstat(folder, &place) == 0 && (place.st_uid == me || me == 0) && (place.st_mode & 0002) == 0)
    fd = openat(folder, fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                0640);
  close(folder);
  if (fd < 0) return -1;
  struct stat log {};
  if (fstat(fd, &log) != 0 || !S_ISREG(log.st_mode) || log.st_nlink != 1 ||
      (log.st_uid != me && log.st_uid != place.st_uid)) {
    close(fd);
    return -1;
  }
  // A failure of either is not worth losing the line for: nothing else to tell it to.
  if (me == 0 && log.st_uid == 0 && place.st_uid != 0 && fchown(fd, place.st_uid, place.st_gid)) {
  }
  if (restart && log.st_size > kLogLimit && ftruncate(fd, 0) != 0) {
  }
  return fd;
}

// Every line is checked against kLogLimit as it is written: a log that would grow past it starts
// afresh, saying so, whatever writes to it and however often.
void writeLog(bool restart, const std::string& text) {
  const int fd = openLog(restart);
  if (fd < 0) return;
  std::string lines = text;
  struct stat log {};
  if (fstat(fd, &log) == 0 && log.st_size + static_cast<off_t>(text.size()) > kLogLimit &&
      ftruncate(fd, 0) == 0)
    lines = ">> INFO  -  The log had reached " + std::to_string(kLogLimit) +
            " bytes and was started afresh.\n" + text;
  if (write(fd, lines.data(), lines.size()) < 0) {
    // Nothing else to tell it to.
  }
  close(fd);
}

}  // namespace

std::uint32_t tickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

void setLogFolder(const std::string& folder) {
  std::lock_guard guard(logLock);
  logFolder = folder;
}

std::string logFileName() {
  std::lock_guard guard(logLock);
  if (logFolder.empty() || fileName.empty()) return std::string();
  return logFolder + "/" + fileName;
}

void logInit(const char* logFileName) {
  {
    std::lock_guard guard(logLock);
    // A name only: the log stays inside its folder.
    fileName = std::strchr(logFileName, '/') ? std::string() : logFileName;
  }
  writeLog(true, ">> =================================================\n");
}

void logError(const char* pstring) { writeLog(false, std::string(">> ERROR - ") + pstring + "\n"); }

void logInfo(const char* pstring) { writeLog(false, std::string(">> INFO  -  ") + pstring + "\n"); }

}  // namespace kovra::snmp

using namespace kovra::snmp;

extern "C" int SnmpExtensionInit(std::uint32_t dwTimeZeroReference, int* hPollForTrapEvent,
                                 AsnObjectIdentifier* supportedView) {
  logInit("kovrasnmp.log");
  logInfo("SnmpExtensionInit() function is called by SNMP service.");
  if (initFlag == 1) {
    // The agent runs already: one thread, one event, handed out again.
    *hPollForTrapEvent = hTrap_Event_Handle;
    return 1;
  }
  // Without the ring the agent starts all the same and says why: its thread tries again on a
  // schedule, and says when it serves the ring.
  notServing.clear();
  servedRing.reset();
  if (enableSNMP()) {
    servedRing = processRing();
  } else {
    notServing = processRingError();
    logError(notServing.c_str());
  }
  dwTimeZero = dwTimeZeroReference;
  const int event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (event < 0) {
    logError("CreateEvent fails.");
    disableSNMP();
    return 0;
  }
  hTrap_Event_Handle = event;
  initObjectIDs();
  eventProcessed.store(1);
  pendingSlot = -1;
  {
    std::lock_guard guard(stopLock);
    stopRequested = false;
  }
  try {
    threadHandle = std::thread(SNMPEventThreadFunction);
  } catch (const std::system_error&) {
    logError("\nCreateThread fails.");
    close(event);
    hTrap_Event_Handle = -1;
    disableSNMP();
    return 0;
  }
  *hPollForTrapEvent = event;
  initFlag = 1;
  return 1;
}

extern "C" int SnmpExtensionInitEx(AsnObjectIdentifier* sSupportedView) { return 0; }

extern "C" int SnmpExtensionTrap(AsnObjectIdentifier* pEnterprise, int* pGenericTrap,
                                 int* pSpecificTrap, std::uint32_t* pTimeStamp,
                                 RFC1157VarBindList* pVariableBindings) {
  if (eventProcessed.load(std::memory_order_acquire) != 0) return 0;
  // The service gets bindings of its own: the names copied, the value buffers handed over, so
  // the agent thread's next trap cannot touch what the service still sends.
  auto* list = static_cast<RFC1157VarBind*>(
      SnmpUtilMemAlloc(static_cast<std::uint32_t>(kBindings * sizeof(RFC1157VarBind))));
  if (list == nullptr) return 0;
  for (int i = 0; i < kBindings; ++i) {
    RFC1157VarBind& mine = VariableBindingslist[i];
    SnmpUtilOidCpy(&list[i].name, &mine.name);
    list[i].value = mine.value;
    mine.value.string = {};
  }
  pEnterprise->idLength = 7;
  pEnterprise->ids = enterprise_oid;
  *pGenericTrap = genericTrap;
  *pSpecificTrap = specificTrap;
  *pTimeStamp = static_cast<std::uint32_t>(tickCount() - dwTimeZero) / 10u;
  pVariableBindings->list = list;
  pVariableBindings->len = kBindings;
  eventProcessed.store(1, std::memory_order_release);
  return 1;
}

extern "C" int SnmpExtensionQuery(unsigned char requestType, RFC1157VarBindList* variableBindings,
                                  int* errorStatus, int* errorIndex) {
  return 1;
}

extern "C" void SnmpExtensionClose(void) {
  if (initFlag != 1) return;
  {
    std::lock_guard guard(stopLock);
    stopRequested = true;
  }
  stopSignal.notify_all();
  if (threadHandle.joinable()) threadHandle.join();
  // A trap the service took leaves the ring now; one it did not take stays for the next agent.
  if (pendingSlot >= 0 && eventProcessed.load() == 1) dropSNMPEvent(pendingSlot, pendingEvent);
  pendingSlot = -1;
  const LeftInRemovedRings left = keepRecordsOfRemovedRings();
  if (left.kept > 0)
    logInfo((std::to_string(left.kept) +
             " records still waiting in a removed ring are kept in the ring " + left.ring +
             " for the next start.")
                .c_str());
  if (left.left > 0)
    logError((std::to_string(left.left) +
              " records still waiting in a removed ring cannot be kept for the next start (" +
              left.why + "): they are lost when the service ends.")
                 .c_str());
  badRecords.flush(true);
  badRecords = BadRecords();
  lockHeld = false;
  servedRing.reset();
  disableSNMP();
  close(hTrap_Event_Handle);
  hTrap_Event_Handle = -1;
  clearBindings();
  eventProcessed.store(1);
  initFlag = 0;
  logInfo("Kovra extension agent is detached by SNMP Service.");
}

namespace {

// The library's unload without a close from the service (a process that ends without detaching
// its modules): the thread still must not outlive the code it runs.
struct DetachAtUnload {
  ~DetachAtUnload() { SnmpExtensionClose(); }
} detachAtUnload;

}  // namespace
