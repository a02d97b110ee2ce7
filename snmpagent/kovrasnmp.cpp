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

void SNMPEventThreadFunction() {
  SNMPEvent event;
  std::memset(&event, 0, sizeof event);
  for (;;) {
    if (eventProcessed.load(std::memory_order_acquire) != 1) {
      if (!pause(kIdlePause)) return;
      continue;
    }
    if (getSNMPEvent(&event) != 1) {
      if (!pause(kIdlePause)) return;
      continue;
    }
    initTrap(event);
    eventProcessed.store(0, std::memory_order_release);
    const std::uint64_t one = 1;
    if (write(hTrap_Event_Handle, &one, sizeof one) != sizeof one)
      logError("The trap event cannot be set.");
    if (!pause(kTrapPause)) return;
  }
}

// Opens the log in its folder for writing; -1 when there is no folder, it is not a folder of
// the running user, or the log is a link.
int openLog(int flags) {
  std::lock_guard guard(logLock);
  if (logFolder.empty() || fileName.empty()) return -1;
  const int folder = open(logFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat status {};
  int fd = -1;
  if (fstat(folder, &status) == 0 && status.st_uid == geteuid() && (status.st_mode & 0002) == 0)
    fd =
        openat(folder, fileName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, 0640);
  close(folder);
  return fd;
}

void writeLog(int flags, const std::string& text) {
  const int fd = openLog(flags);
  if (fd < 0) return;
  if (write(fd, text.data(), text.size()) < 0) {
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
  writeLog(O_TRUNC, ">> =================================================\n");
}

void logError(const char* pstring) {
  writeLog(O_APPEND, std::string(">> ERROR - ") + pstring + "\n");
}

void logInfo(const char* pstring) {
  writeLog(O_APPEND, std::string(">> INFO  -  ") + pstring + "\n");
}

}  // namespace kovra::snmp

using namespace kovra::snmp;

extern "C" int SnmpExtensionInit(std::uint32_t dwTimeZeroReference, int* hPollForTrapEvent,
                                 AsnObjectIdentifier* supportedView) {
  logInit("kovrasnmp.log");
  logInfo("SnmpExtensionInit() function is called by SNMP service.");
  if (initFlag == 1) return 1;  // the agent runs already: one thread, one event
  dwTimeZero = dwTimeZeroReference;
  const int event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (event < 0) {
    logError("CreateEvent fails.");
    return 0;
  }
  *hPollForTrapEvent = event;
  hTrap_Event_Handle = event;
  initObjectIDs();
  eventProcessed.store(1);
  {
    std::lock_guard guard(stopLock);
    stopRequested = false;
  }
  try {
    threadHandle = std::thread(SNMPEventThreadFunction);
  } catch (const std::system_error&) {
    logError("\nCreateThread fails.");
    return 0;
  }
  initFlag = 1;
  // Without the ring the agent has nothing to do: it stops again and says why.
  if (!enableSNMP()) {
    const std::string error = processRingError();
    SnmpExtensionClose();
    logError(error.c_str());
    return 0;
  }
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
  disableSNMP();
  {
    std::lock_guard guard(stopLock);
    stopRequested = true;
  }
  stopSignal.notify_all();
  if (threadHandle.joinable()) threadHandle.join();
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
