#include "snmpagent/sharedmem.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace kovra::snmp {

namespace {

std::atomic_ref<std::int32_t> enabledFlag(SharedBlock& block) {
  return std::atomic_ref<std::int32_t>(block.ring.SNMPEnabled);
}

void copyText(char* out, const char* in, std::size_t size) {
  const std::size_t n = strnlen(in, size - 1);
  std::memcpy(out, in, n);
  out[n] = '\0';
}

timespec deadlineAfter(std::chrono::milliseconds wait) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long ns = now.tv_nsec + (wait.count() % 1000) * 1000000LL;
  now.tv_sec += wait.count() / 1000 + ns / 1000000000LL;
  now.tv_nsec = ns % 1000000000LL;
  return now;
}

}  // namespace

void initBlock(SharedBlock& block) {
  std::memset(static_cast<void*>(&block), 0, sizeof block);
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&block.lock, &attributes);
  pthread_mutexattr_destroy(&attributes);
  block.size = sizeof block;
  resetRing(block.ring);
  std::atomic_ref<std::uint32_t>(block.magic).store(kBlockMagic, std::memory_order_release);
}

bool ringConsistent(const RingData& ring) {
  return ring.frontPosition >= 1 && ring.frontPosition <= kRingSlots && ring.tailPosition >= 0 &&
         ring.tailPosition < kRingSlots;
}

void resetRing(RingData& ring) {
  ring.frontPosition = kRingSlots;
  ring.tailPosition = 0;
}

void eventCopy(SNMPEvent* pEventOut, const SNMPEvent& eventIn) {
  copyText(pEventOut->kovraHostName, eventIn.kovraHostName, sizeof eventIn.kovraHostName);
  copyText(pEventOut->kovraProcessID, eventIn.kovraProcessID, sizeof eventIn.kovraProcessID);
  copyText(pEventOut->kovraVersion, eventIn.kovraVersion, sizeof eventIn.kovraVersion);
  copyText(pEventOut->kovraManagementSetName, eventIn.kovraManagementSetName,
           sizeof eventIn.kovraManagementSetName);
  copyText(pEventOut->eventTimeStamp, eventIn.eventTimeStamp, sizeof eventIn.eventTimeStamp);
  copyText(pEventOut->eventCategory, eventIn.eventCategory, sizeof eventIn.eventCategory);
  copyText(pEventOut->eventType, eventIn.eventType, sizeof eventIn.eventType);
  copyText(pEventOut->eventText, eventIn.eventText, sizeof eventIn.eventText);
  copyText(pEventOut->eventDevice, eventIn.eventDevice, sizeof eventIn.eventDevice);
  pEventOut->eventCategoryIndex = eventIn.eventCategoryIndex;
}

StoreResult queueStore(SharedBlock& block, const SNMPEvent& eventIn) {
  RingData& ring = block.ring;
  if (!ringConsistent(ring)) resetRing(ring);
  if (ring.frontPosition == ring.tailPosition + 1) return StoreResult::full;
  if (eventIn.kovraHostName[0] == '\0') return StoreResult::refused;
  eventCopy(&ring.list[ring.tailPosition], eventIn);
  ring.tailPosition = ring.tailPosition + 1 == kRingSlots ? 0 : ring.tailPosition + 1;
  return StoreResult::stored;
}

int queueRetrieve(SharedBlock& block, SNMPEvent& eventOut) {
  RingData& ring = block.ring;
  if (!ringConsistent(ring)) {
    resetRing(ring);
    return 0;
  }
  const int read = ring.frontPosition == kRingSlots ? 0 : ring.frontPosition;
  if (read == ring.tailPosition) return 0;
  eventCopy(&eventOut, ring.list[read]);
  // No wrap here: after slot 199 the position is 200, read as slot 0 by the next retrieval.
  ring.frontPosition = read + 1;
  ++block.taken;
  return 1;
}

RingLock::RingLock(SharedBlock& block, std::chrono::milliseconds wait) : iBlock(block) {
  const timespec deadline = deadlineAfter(wait);
  // The real-time clock, as pthread_mutex_timedlock wants it: a clock step only moves the end of
  // a wait that is bounded either way.
  const int rc = pthread_mutex_timedlock(&block.lock, &deadline);
  if (rc == 0) {
    iLocked = true;
  } else if (rc == EOWNERDEAD) {
    // The holder died inside an operation: what it was changing cannot be trusted.
    resetRing(block.ring);
    pthread_mutex_consistent(&block.lock);
    iLocked = true;
    iOwnerDied = true;
  }
}

RingLock::~RingLock() {
  if (iLocked) pthread_mutex_unlock(&iBlock.lock);
}

namespace {

// Opening and initialising are serialised between processes by a lock on the object itself,
// which dies with its holder: a creator that crashed half-way leaves a block without its mark,
// which the next opener initialises again.
class FileLock {
 public:
  explicit FileLock(int fd) : iFd(fd) {
    for (int i = 0; i < 200; ++i) {
      if (flock(iFd, LOCK_EX | LOCK_NB) == 0) {
        iLocked = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~FileLock() {
    if (iLocked) flock(iFd, LOCK_UN);
  }
  bool locked() const { return iLocked; }

 private:
  int iFd;
  bool iLocked = false;
};

class Fd {
 public:
  explicit Fd(int fd) : iFd(fd) {}
  ~Fd() {
    if (iFd >= 0) close(iFd);
  }
  int get() const { return iFd; }

 private:
  int iFd;
};

std::string errorText(const std::string& what, const std::string& name) {
  return what + " " + name + ": " + std::strerror(errno);
}

bool findGroup(const std::string& group, gid_t& gid) {
  std::vector<char> buffer(16384);
  for (;;) {
    struct group entry {};
    struct group* found = nullptr;
    const int rc = getgrnam_r(group.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr) return false;
    gid = found->gr_gid;
    return true;
  }
}

bool applyGroup(int fd, const std::string& group, std::string& error) {
  if (group.empty()) return fchmod(fd, 0600) == 0;
  gid_t gid = 0;
  if (!findGroup(group, gid)) {
    error = "unknown group " + group;
    return false;
  }
  if (fchown(fd, static_cast<uid_t>(-1), gid) != 0) {
    error = errorText("cannot give the ring to group", group);
    return false;
  }
  return fchmod(fd, 0660) == 0;
}

}  // namespace

std::unique_ptr<SharedRing> SharedRing::open(const std::string& name, const std::string& group,
                                             std::string& error) {
  Fd fd(shm_open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    error = errorText("cannot open the ring", name);
    return nullptr;
  }
  FileLock lock(fd.get());
  if (!lock.locked()) {
    error = errorText("cannot lock the ring", name);
    return nullptr;
  }
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) {
    error = errorText("cannot look at the ring", name);
    return nullptr;
  }
  if ((status.st_mode & 0007) != 0) {
    error = "the ring " + name + " may be reached by others: not used";
    return nullptr;
  }
  const bool fresh = status.st_size == 0;
  if (fresh) {
    if (!applyGroup(fd.get(), group, error)) {
      if (error.empty()) error = errorText("cannot set the mode of the ring", name);
      shm_unlink(name.c_str());
      return nullptr;
    }
    if (ftruncate(fd.get(), sizeof(SharedBlock)) != 0) {
      error = errorText("cannot size the ring", name);
      shm_unlink(name.c_str());
      return nullptr;
    }
  } else if (status.st_size != static_cast<off_t>(sizeof(SharedBlock))) {
    error = "the shared object " + name + " is not a ring of this program";
    return nullptr;
  }
  void* address =
      mmap(nullptr, sizeof(SharedBlock), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (address == MAP_FAILED) {
    error = errorText("cannot map the ring", name);
    return nullptr;
  }
  auto* block = static_cast<SharedBlock*>(address);
  const std::uint32_t magic =
      std::atomic_ref<std::uint32_t>(block->magic).load(std::memory_order_acquire);
  if (fresh || magic != kBlockMagic || block->size != sizeof(SharedBlock)) initBlock(*block);
  return std::unique_ptr<SharedRing>(new SharedRing(block));
}

SharedRing::~SharedRing() { munmap(iBlock, sizeof(SharedBlock)); }

std::string ringName() {
  const char* name = std::getenv("KOVRASNMP_RING");
  return name && *name ? name : "/kovrasnmp";
}

namespace {

struct ProcessRing {
  std::mutex lock;
  std::unique_ptr<SharedRing> ring;
  std::string group;
  // The count of taken records when a full ring last made a send give up: while it has not
  // moved, the consumer is gone and a send need not wait again.
  bool stalled = false;
  std::uint32_t stalledAt = 0;
  std::string lastError;  // the last open's failure, told once on standard error
};

ProcessRing& processState() {
  static ProcessRing* state = new ProcessRing;  // outlives every thread that sends at exit
  return *state;
}

}  // namespace

SharedBlock* processRing() {
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  if (!state.ring) {
    std::string error;
    state.ring = SharedRing::open(ringName(), state.group, error);
    if (!state.ring) {
      if (error != state.lastError) std::fprintf(stderr, "kovrasnmp: %s\n", error.c_str());
      state.lastError = error;
      return nullptr;
    }
    state.lastError.clear();
  }
  return &state.ring->block();
}

std::string processRingError() {
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  return state.lastError;
}

void closeProcessRing() {
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  state.ring.reset();
  state.stalled = false;
}

bool enableSNMP() {
  SharedBlock* block = processRing();
  if (block == nullptr) return false;
  if (enabledFlag(*block).load() != 0) return true;
  {
    RingLock lock(*block, std::chrono::milliseconds(1000));
    resetRing(block->ring);
  }
  enabledFlag(*block).store(1);
  return true;
}

void disableSNMP() {
  SharedBlock* block = processRing();
  if (block != nullptr && enabledFlag(*block).load() == 1) enabledFlag(*block).store(0);
}

int getSNMPEvent(SNMPEvent* eventOut) {
  SharedBlock* block = processRing();
  if (block == nullptr) return 0;
  RingLock lock(*block, std::chrono::milliseconds(1000));
  if (!lock.locked()) return 0;
  return queueRetrieve(*block, *eventOut);
}

}  // namespace kovra::snmp

using namespace kovra::snmp;

extern "C" int isSNMPEnabled(void) {
  SharedBlock* block = processRing();
  return block == nullptr ? 0 : enabledFlag(*block).load();
}

extern "C" int setSNMPGroup(const char* group) {
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  state.group = group ? group : "";
  if (state.group.empty()) return 1;
  gid_t gid = 0;
  return findGroup(state.group, gid) ? 1 : 0;
}

extern "C" int getSNMPRingError(char* text, int size) {
  const std::string error = processRingError();
  if (text != nullptr && size > 0) {
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const std::size_t n = error.size() < room ? error.size() : room;
    std::memcpy(text, error.data(), n);
    text[n] = '\0';
  }
  return static_cast<int>(error.size());
}

extern "C" int sendSNMPEvent(SNMPEvent eventIn) {
  if (eventIn.kovraHostName[0] == '\0') return 0;
  SharedBlock* block = processRing();
  if (block == nullptr) return 0;
  ProcessRing& state = processState();
  const auto giveUp = std::chrono::steady_clock::now() + kFullRingWait;
  while (enabledFlag(*block).load() != 0) {
    std::uint32_t taken = 0;
    {
      RingLock lock(*block, kFullRingWait);
      if (!lock.locked()) return 0;
      switch (queueStore(*block, eventIn)) {
        case StoreResult::stored: {
          std::lock_guard guard(state.lock);
          state.stalled = false;
          return 1;
        }
        case StoreResult::refused:
          return 0;
        case StoreResult::full:
          break;
      }
      taken = block->taken;
    }
    {
      std::lock_guard guard(state.lock);
      if (state.stalled && state.stalledAt == taken) return 0;
      if (std::chrono::steady_clock::now() >= giveUp) {
        state.stalled = true;
        state.stalledAt = taken;
        return 0;
      }
    }
    std::this_thread::sleep_for(kFullRingPause);
  }
  return 0;
}
