#include "snmpagent/sharedmem.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace kovra::snmp {

namespace {

// The bytes of the shared object whose kernel locks stand for the ring's lock and for the
// agent's presence. Locks past the end of an object are allowed; these bytes are never read.
constexpr off_t kRingLockByte = 0;
constexpr off_t kAgentByte = 1;
// The holder of the ring's lock also holds this byte's lock as a lock of its process, which the
// kernel reports with the process's id to anybody who has the object open: the agent, running as
// its own user, cannot look into another user's processes to find who holds byte 0.
constexpr off_t kHolderByte = 2;

constexpr std::size_t kHeaderEnd = offsetof(SharedBlock, ring.SNMPEnabled);
constexpr std::size_t kEnabledEnd = offsetof(SharedBlock, ring.list);

// The block's bytes from the object into `copy`; those past the object's end read as zeros.
bool readBlock(int fd, SharedBlock& copy) {
  auto* bytes = reinterpret_cast<char*>(&copy);
  std::memset(bytes, 0, sizeof copy);
  std::size_t done = 0;
  while (done < sizeof copy) {
    const ssize_t n = pread(fd, bytes + done, sizeof copy - done, static_cast<off_t>(done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// `copy`'s bytes from `from` up to `to` into the object.
bool writeBlock(int fd, const SharedBlock& copy, std::size_t from, std::size_t to) {
  const auto* bytes = reinterpret_cast<const char*>(&copy);
  while (from < to) {
    const ssize_t n = pwrite(fd, bytes + from, to - from, static_cast<off_t>(from));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    from += static_cast<std::size_t>(n);
  }
  return true;
}

void copyText(char* out, const char* in, std::size_t size) {
  const std::size_t n = strnlen(in, size - 1);
  std::memcpy(out, in, n);
  out[n] = '\0';
}

int readSlot(const RingData& ring) {
  return ring.frontPosition == kRingSlots ? 0 : ring.frontPosition;
}

// One byte's lock by `command` (F_OFD_SETLK or F_SETLK), without waiting.
bool setOneByteLock(int fd, off_t byte, short type, int command) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return fcntl(fd, command, &lock) == 0;
}

// One byte's lock of the open file description `fd`, without waiting.
bool setByteLock(int fd, off_t byte, short type) {
  return setOneByteLock(fd, byte, type, F_OFD_SETLK);
}

// The process's own lock of one byte (a classic record lock, which names its process), without
// waiting.
bool setProcessLock(int fd, off_t byte, short type) {
  return setOneByteLock(fd, byte, type, F_SETLK);
}

// Tries for the byte's write lock until `end`, in short pauses.
bool lockByteUntil(int fd, off_t byte, std::chrono::steady_clock::time_point end) {
  std::chrono::milliseconds pause(1);
  for (;;) {
    if (setByteLock(fd, byte, F_WRLCK)) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, end - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(10));
  }
}

}  // namespace

void initBlock(SharedBlock& block) {
  std::memset(static_cast<void*>(&block), 0, sizeof block);
  block.size = sizeof block;
  resetRing(block.ring);
  std::atomic_ref<std::uint32_t>(block.magic).store(kBlockMagic, std::memory_order_release);
}

void repairHeader(SharedBlock& block) {
  if (!ringConsistent(block.ring)) resetRing(block.ring);
  block.size = sizeof block;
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

bool sameRecord(const SNMPEvent& a, const SNMPEvent& b) {
  const auto same = [](const auto& x, const auto& y) { return strncmp(x, y, sizeof x) == 0; };
  return same(a.kovraHostName, b.kovraHostName) && same(a.kovraProcessID, b.kovraProcessID) &&
         same(a.kovraVersion, b.kovraVersion) &&
         same(a.kovraManagementSetName, b.kovraManagementSetName) &&
         same(a.eventTimeStamp, b.eventTimeStamp) && same(a.eventCategory, b.eventCategory) &&
         same(a.eventType, b.eventType) && same(a.eventText, b.eventText) &&
         same(a.eventDevice, b.eventDevice) && a.eventCategoryIndex == b.eventCategoryIndex;
}

StoreResult queueStore(SharedBlock& block, const SNMPEvent& eventIn) {
  RingData& ring = block.ring;
  if (!ringConsistent(ring)) resetRing(ring);
  if (ring.frontPosition == ring.tailPosition + 1) return StoreResult::full;
  if (!storableEvent(eventIn)) return StoreResult::refused;
  eventCopy(&ring.list[ring.tailPosition], eventIn);
  // Only now, with the record whole: a writer that dies before this line loses nothing stored.
  ring.tailPosition = ring.tailPosition + 1 == kRingSlots ? 0 : ring.tailPosition + 1;
  return StoreResult::stored;
}

int queuePeek(SharedBlock& block, SNMPEvent& eventOut, int& slot) {
  RingData& ring = block.ring;
  if (!ringConsistent(ring)) {
    resetRing(ring);
    return 0;
  }
  const int read = readSlot(ring);
  if (read == ring.tailPosition) return 0;
  eventCopy(&eventOut, ring.list[read]);
  slot = read;
  return 1;
}

void queueDrop(SharedBlock& block, int slot, const SNMPEvent& peeked) {
  RingData& ring = block.ring;
  if (!ringConsistent(ring)) return;
  const int read = readSlot(ring);
  // The same slot may hold another record by now, after a reset of the ring.
  if (read != slot || read == ring.tailPosition) return;
  SNMPEvent there;
  std::memset(&there, 0, sizeof there);
  eventCopy(&there, ring.list[read]);
  if (!sameRecord(there, peeked)) return;
  // No wrap here: after slot 199 the position is 200, read as slot 0 by the next retrieval.
  ring.frontPosition = read + 1;
  ++block.taken;
}

int queueRetrieve(SharedBlock& block, SNMPEvent& eventOut) {
  int slot = 0;
  if (queuePeek(block, eventOut, slot) != 1) return 0;
  queueDrop(block, slot, eventOut);
  return 1;
}

int queuePrepend(SharedBlock& block, const SNMPEvent* records, int count) {
  RingData& ring = block.ring;
  if (!ringConsistent(ring)) resetRing(ring);
  const int read = readSlot(ring);
  const int held = (ring.tailPosition - read + kRingSlots) % kRingSlots;
  const int n = std::max(0, std::min(count, kRingSlots - 1 - held));
  int slot = (read - n + kRingSlots) % kRingSlots;
  const int first = slot;
  for (int i = 0; i < n; ++i, slot = (slot + 1) % kRingSlots)
    eventCopy(&ring.list[slot], records[i]);
  // As every read position: slot 0 is kRingSlots.
  ring.frontPosition = first == 0 ? kRingSlots : first;
  return n;
}

RingLock::RingLock(SharedRing& ring, std::chrono::milliseconds wait) : iRing(ring) {
  const auto end = std::chrono::steady_clock::now() + wait;
  iThreadLocked = ring.iThreads.takeUntil(end);
  if (!iThreadLocked) return;
  iLocked = lockByteUntil(ring.iFd, kRingLockByte, end);
  if (!iLocked) {
    ring.iThreads.give();
    iThreadLocked = false;
    return;
  }
  // Who holds it, for the agent's log only: nothing depends on having it.
  if (!setProcessLock(ring.iFd, kHolderByte, F_WRLCK)) {
  }
}

RingLock::~RingLock() {
  if (iLocked) setProcessLock(iRing.iFd, kHolderByte, F_UNLCK);
  if (iLocked) setByteLock(iRing.iFd, kRingLockByte, F_UNLCK);
  if (iThreadLocked) iRing.iThreads.give();
}

namespace {

class Fd {
 public:
  explicit Fd(int fd) : iFd(fd) {}
  ~Fd() {
    if (iFd >= 0) close(iFd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (iFd >= 0) close(iFd);
      iFd = other.release();
    }
    return *this;
  }
  int get() const { return iFd; }
  int release() { return std::exchange(iFd, -1); }

 private:
  int iFd;
};

// The byte lock held while a ring is made, or one found half made or damaged is mended, so that
// no opener mends what another is still making. A creator that dies half-way leaves an object of
// size 0, made again by the next opener.
class OpenLock {
 public:
  explicit OpenLock(int fd)
      : iFd(fd),
        iLocked(lockByteUntil(fd, kRingLockByte,
                              std::chrono::steady_clock::now() + std::chrono::seconds(2))) {}
  ~OpenLock() {
    if (iLocked) setByteLock(iFd, kRingLockByte, F_UNLCK);
  }
  bool locked() const { return iLocked; }

 private:
  int iFd;
  bool iLocked;
};

// `error` is the errno of the call that failed, taken straight after it: the look-ups that make
// the text may change errno.
std::string errorText(int error, const std::string& what, const std::string& name) {
  return what + " " + name + ": " + std::strerror(error);
}

// One entry of the user or group database by `get` (a get*_r function), with a buffer that grows
// while the entry does not fit; `use` is given the entry when there is one.
template <typename Entry, typename Key, typename Get, typename Use>
bool lookUp(Get get, Key key, Use use) {
  std::vector<char> buffer(16384);
  for (;;) {
    Entry entry{};
    Entry* result = nullptr;
    const int rc = get(key, &entry, buffer.data(), buffer.size(), &result);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || result == nullptr) return false;
    use(*result);
    return true;
  }
}

bool findGroup(const std::string& group, gid_t& gid) {
  return lookUp<struct group>(getgrnam_r, group.c_str(),
                              [&](const struct group& entry) { gid = entry.gr_gid; });
}

bool findUser(const std::string& user, uid_t& uid) {
  return lookUp<struct passwd>(getpwnam_r, user.c_str(),
                               [&](const struct passwd& entry) { uid = entry.pw_uid; });
}

// The names of a user and a group; the number when the database has no name for it.
std::string userName(uid_t uid) {
  std::string name = std::to_string(uid);
  lookUp<struct passwd>(getpwuid_r, uid, [&](const struct passwd& entry) { name = entry.pw_name; });
  return name;
}

std::string groupName(gid_t gid) {
  std::string name = std::to_string(gid);
  lookUp<struct group>(getgrgid_r, gid, [&](const struct group& entry) { name = entry.gr_name; });
  return name;
}

std::string belongsTo(const struct stat& status) {
  return "it belongs to " + userName(status.st_uid) + ", group " + groupName(status.st_gid);
}

// The owner and group of a name in `folder` this process may not open, for the message: the
// name's own (a link's, not its target's).
std::string ownerOf(int folder, const std::string& name) {
  struct stat status {};
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::string();
  return "; " + belongsTo(status);
}

// Who the ring must belong to.
struct Owner {
  uid_t uid;
  bool grouped;
  gid_t gid;
};

bool mayMake(const Owner& owner) { return geteuid() == 0 || geteuid() == owner.uid; }

constexpr const char* kFolderBase = "/run/kovrasnmp";

// A name that stays one step below the folder it is put in.
bool oneName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// What the administrator does so that the ring folder of a user unknown at snmpd's start, or
// removed since, is made without a restart of snmpd.
std::string folderAdvice(const std::string& folder, const Owner& owner) {
  return " (as root: add the line \"d " + folder + " " + (owner.grouped ? "2770 " : "0700 ") +
         userName(owner.uid) + " " + (owner.grouped ? groupName(owner.gid) : "-") +
         " -\" to /etc/tmpfiles.d/kovrasnmp.conf and run systemd-tmpfiles --create, or restart "
         "snmpd)";
}

// The step left when the folder of every user's ring folder is missing: the package ships the
// tmpfiles.d line that makes it at boot.
std::string baseAdvice() {
  return " (as root: systemd-tmpfiles --create kovrasnmp.conf makes it, from the line the package "
         "installs in tmpfiles.d)";
}

std::string folderOf(uid_t uid) {
  const char* given = std::getenv("KOVRASNMP_DIR");
  if (given && *given) {
    std::string folder = given;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
  }
  return std::string(kFolderBase) + "/" + userName(uid);
}

// Gives a folder or ring this process has just made to its owner and group, where it is not
// theirs already (a ring made in a folder of the group is of that group already).
bool giveTo(int fd, const Owner& owner) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return false;
  const uid_t user = status.st_uid == owner.uid ? static_cast<uid_t>(-1) : owner.uid;
  const gid_t group =
      !owner.grouped || status.st_gid == owner.gid ? static_cast<gid_t>(-1) : owner.gid;
  return (user == static_cast<uid_t>(-1) && group == static_cast<gid_t>(-1)) ||
         fchown(fd, user, group) == 0;
}

// The ring's folder, made when missing and this process may (root, or the user it is for): the
// user's, of the named group with the group's right to create names and set-group-ID, so that
// every ring made in it is of that group; 0700 without a group. Used only when it is a folder of
// the user in which nobody but the user and the named group may create names.
int openFolder(const Owner& owner, std::string& folder, std::string& error) {
  const bool standard = std::getenv("KOVRASNMP_DIR") == nullptr || !*std::getenv("KOVRASNMP_DIR");
  if (standard && !oneName(userName(owner.uid))) {
    error = "the user name " + userName(owner.uid) +
            " holds a / or is . or ..: it makes no ring folder";
    return -1;
  }
  folder = folderOf(owner.uid);
  const std::size_t slash = folder.rfind('/');
  const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
  const std::string leaf = folder.substr(slash + 1);
  if (standard && geteuid() == 0) {
    // Every user's folder lies in it: reachable by all, whatever root's umask.
    if (mkdir(parent.c_str(), 0755) == 0) {
      if (chmod(parent.c_str(), 0755) != 0) {
      }
    } else if (errno != EEXIST) {
      error = errorText(errno, "cannot create the folder", parent);
      return -1;
    }
  }
  Fd up(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (up.get() < 0) {
    const int failed = errno;
    error = errorText(failed, "cannot open the folder", parent) +
            (failed == ENOENT && standard ? baseAdvice() : "");
    return -1;
  }
  struct stat status {};
  if (standard &&
      (fstat(up.get(), &status) != 0 || status.st_uid != 0 || (status.st_mode & 0022) != 0)) {
    error = "the folder " + parent + " may be changed by others than root; " + belongsTo(status) +
            ": not used";
    return -1;
  }
  Fd dir(openat(up.get(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0 && errno == ENOENT && mayMake(owner)) {
    if (mkdirat(up.get(), leaf.c_str(), 0700) == 0) {
      Fd made(openat(up.get(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      int failed = made.get() < 0 ? errno : 0;
      if (!failed && !giveTo(made.get(), owner)) failed = errno;
      if (!failed && fchmod(made.get(), owner.grouped ? 02770 : 0700) != 0) failed = errno;
      if (failed) {
        unlinkat(up.get(), leaf.c_str(), AT_REMOVEDIR);
        error = errorText(failed,
                          "cannot give the ring folder to " + userName(owner.uid) +
                              (owner.grouped ? ", group " + groupName(owner.gid) : ""),
                          folder);
        return -1;
      }
      return made.release();
    }
    if (errno != EEXIST) {
      const int failed = errno;
      error = errorText(failed, "cannot create the ring folder", folder) +
              (standard ? folderAdvice(folder, owner) : "");
      return -1;
    }
    dir = Fd(openat(up.get(), leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (dir.get() < 0) {
    const int failed = errno;
    error = errorText(failed, "cannot open the ring folder", folder) +
            (failed == ENOENT && standard ? folderAdvice(folder, owner) : ownerOf(up.get(), leaf));
    return -1;
  }
  if (fstat(dir.get(), &status) != 0) {
    error = errorText(errno, "cannot look at the ring folder", folder);
    return -1;
  }
  if (status.st_uid != owner.uid) {
    error = "the ring folder " + folder + " belongs to " + userName(status.st_uid) + ", not to " +
            userName(owner.uid) + ": not used";
    return -1;
  }
  const bool groupWrites = (status.st_mode & 0020) != 0;
  if (groupWrites && (status.st_mode & 0002) == 0 && !owner.grouped) {
    // A folder made for a group (as snmpd makes it) opened by a side that names none.
    error = "the ring folder " + folder + " is made for group " + groupName(status.st_gid) +
            ", and no group is named for the ring (kovrasnmpgroup in the [kovra] section of "
            "kovra's profile, KOVRASNMP_GROUP for snmpd): not used";
    return -1;
  }
  if ((status.st_mode & 0002) != 0 ||
      (groupWrites && (!owner.grouped || status.st_gid != owner.gid))) {
    error = "others may create names in the ring folder " + folder + "; " + belongsTo(status) +
            ": not used";
    return -1;
  }
  return dir.release();
}

// A ring this process has just created exclusively: given to its owner and group, sized and
// initialised. Removed again when any step fails.
bool makeRing(int folder, const std::string& leaf, const std::string& name, int fd,
              const Owner& owner, std::string& error) {
  const auto fail = [&](int failed, const std::string& text) {
    error = errorText(failed, text, name);
    unlinkat(folder, leaf.c_str(), 0);
    return false;
  };
  if (!giveTo(fd, owner)) {
    const int failed = errno;  // before the look-ups of the names
    return fail(failed, "cannot give the ring to " + userName(owner.uid) +
                            (owner.grouped ? ", group " + groupName(owner.gid) : ""));
  }
  if (fchmod(fd, owner.grouped ? 0660 : 0600) != 0)
    return fail(errno, "cannot set the mode of the ring");
  if (ftruncate(fd, sizeof(SharedBlock)) != 0) return fail(errno, "cannot size the ring");
  auto block = std::make_unique<SharedBlock>();
  initBlock(*block);
  if (!writeBlock(fd, *block, 0, sizeof(SharedBlock))) return fail(errno, "cannot write the ring");
  return true;
}

std::uint32_t markOf(SharedBlock& block) {
  return std::atomic_ref<std::uint32_t>(block.magic).load(std::memory_order_acquire);
}

// An existing ring: used only when it is the owner's and the group's alone and of this program.
// Only one still being made, or damaged, waits for the opening lock: a process holding that lock
// cannot keep a good ring from being opened.
bool adoptRing(const std::string& name, int fd, const Owner& owner, std::string& error) {
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    error = errorText(errno, "cannot look at the ring", name);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "the ring " + name + " is not a file; " + belongsTo(status) + ": not used";
    return false;
  }
  if (status.st_uid != owner.uid) {
    error = "the ring " + name + " belongs to " + userName(status.st_uid) + ", not to " +
            userName(owner.uid) + ": not used";
    return false;
  }
  if (owner.grouped && status.st_gid != owner.gid) {
    error = "the ring " + name + " is of group " + groupName(status.st_gid) + ", not " +
            groupName(owner.gid) + ": not used";
    return false;
  }
  if ((status.st_mode & 0007) != 0) {
    error = "the ring " + name + " may be reached by others; " + belongsTo(status) + ": not used";
    return false;
  }
  std::optional<OpenLock> lock;
  const auto takeLock = [&] {
    lock.emplace(fd);
    if (!lock->locked()) error = errorText(errno, "cannot lock the ring", name);
    return lock->locked();
  };
  if (status.st_size == 0 && (!takeLock() || fstat(fd, &status) != 0)) {
    if (error.empty()) error = errorText(errno, "cannot look at the ring", name);
    return false;
  }
  const bool halfMade = status.st_size == 0;
  if (halfMade && ftruncate(fd, sizeof(SharedBlock)) != 0) {
    error = errorText(errno, "cannot size the ring", name);
    return false;
  }
  if (!halfMade && status.st_size != static_cast<off_t>(sizeof(SharedBlock))) {
    error = "the shared object " + name + " is not a ring of this program";
    return false;
  }
  auto block = std::make_unique<SharedBlock>();
  const auto damaged = [&] {
    return markOf(*block) != kBlockMagic || block->size != sizeof(SharedBlock);
  };
  const auto readFailed = [&] {
    error = errorText(errno, "cannot read the ring", name);
    return false;
  };
  if (!halfMade && !readBlock(fd, *block)) return readFailed();
  if (!halfMade && damaged() && !lock) {
    if (!takeLock()) return false;
    if (!readBlock(fd, *block)) return readFailed();
  }
  if (halfMade) {
    initBlock(*block);
    if (!writeBlock(fd, *block, 0, sizeof(SharedBlock))) return readFailed();
  } else if (damaged()) {
    // The records are kept: a damaged mark says nothing about them.
    repairHeader(*block);
    if (!writeBlock(fd, *block, 0, kHeaderEnd)) return readFailed();
  }
  return true;
}

}  // namespace

std::unique_ptr<SharedRing> SharedRing::open(const std::string& name, const RingAccess& access,
                                             std::string& error) {
  Owner owner{geteuid(), !access.group.empty(), static_cast<gid_t>(-1)};
  if (!access.user.empty() && !oneName(access.user)) {
    error = "the user name " + access.user + " holds a / or is . or ..: not used";
    return nullptr;
  }
  if (!access.user.empty() && !findUser(access.user, owner.uid)) {
    error = "unknown user " + access.user;
    return nullptr;
  }
  if (owner.grouped && !findGroup(access.group, owner.gid)) {
    error = "unknown group " + access.group;
    return nullptr;
  }
  const std::string leaf = name.substr(
      name.find_first_not_of('/') == std::string::npos ? name.size() : name.find_first_not_of('/'));
  if (leaf.empty() || leaf.find('/') != std::string::npos || leaf == "." || leaf == "..") {
    error = "the ring name " + name + " is not one name";
    return nullptr;
  }
  std::string folderName;
  Fd folder(openFolder(owner, folderName, error));
  if (folder.get() < 0) return nullptr;
  const std::string path = folderName + "/" + leaf;
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // Made here, or found made: an object removed in between is made again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (mayMake(owner)) {
      Fd made(openat(folder.get(), leaf.c_str(), kFlags | O_CREAT | O_EXCL, 0600));
      if (made.get() >= 0) {
        OpenLock lock(made.get());
        if (!makeRing(folder.get(), leaf, path, made.get(), owner, error)) return nullptr;
        return std::unique_ptr<SharedRing>(new SharedRing(path, made.release()));
      }
      if (errno != EEXIST) {
        error = errorText(errno, "cannot create the ring", path);
        return nullptr;
      }
    }
    Fd found(openat(folder.get(), leaf.c_str(), kFlags));
    if (found.get() < 0) {
      const int failed = errno;
      if (failed == ENOENT && mayMake(owner)) continue;
      error = failed == ENOENT
                  ? "the ring " + path + " is not there: kovra run by " + userName(owner.uid) +
                        " makes it"
                  : errorText(failed, "cannot open the ring", path) + ownerOf(folder.get(), leaf);
      return nullptr;
    }
    if (!adoptRing(path, found.get(), owner, error)) return nullptr;
    return std::unique_ptr<SharedRing>(new SharedRing(path, found.release()));
  }
  error = "the ring " + path + " keeps disappearing";
  return nullptr;
}

SharedRing::~SharedRing() {
  stopServing();
  close(iFd);
}

bool SharedRing::read(SharedBlock& copy) const { return readBlock(iFd, copy); }

bool SharedRing::write(const SharedBlock& copy, std::size_t from, std::size_t to) const {
  return writeBlock(iFd, copy, from, to);
}

bool SharedRing::update(std::chrono::milliseconds wait,
                        const std::function<void(SharedBlock&)>& change) {
  RingLock lock(*this, wait);
  if (!lock.locked()) return false;
  struct stat status {};
  if (fstat(iFd, &status) != 0 || !readBlock(iFd, *iRead)) return false;
  *iCopy = *iRead;
  if (status.st_size != static_cast<off_t>(sizeof(SharedBlock))) {
    // Cut short or grown by a process that may write it: sized again, and read as a ring whose
    // header may be damaged (the bytes that were cut read as zeros).
    if (ftruncate(iFd, sizeof(SharedBlock)) != 0) return false;
    repairHeader(*iCopy);
  }
  change(*iCopy);
  const auto changed = [&](std::size_t from, std::size_t to) {
    return std::memcmp(reinterpret_cast<const char*>(iRead.get()) + from,
                       reinterpret_cast<const char*>(iCopy.get()) + from, to - from) != 0;
  };
  const auto writeChanged = [&](std::size_t from, std::size_t to) {
    return !changed(from, to) || writeBlock(iFd, *iCopy, from, to);
  };
  bool written = true;
  for (int slot = 0; slot < kRingSlots; ++slot) {
    const std::size_t from = offsetof(SharedBlock, ring.list) + slot * sizeof(SNMPEvent);
    written = writeChanged(from, from + sizeof(SNMPEvent)) && written;
  }
  // The positions only once the records are whole; the flag, which the agent sets without the
  // ring's lock, only when the change was to it.
  return written && writeChanged(0, kHeaderEnd) && writeChanged(kHeaderEnd, kEnabledEnd);
}

void SharedRing::setEnabled(std::int32_t enabled) const {
  static_assert(kEnabledEnd - kHeaderEnd == sizeof enabled);
  while (pwrite(iFd, &enabled, sizeof enabled, kHeaderEnd) < 0 && errno == EINTR) {
  }
}

bool SharedRing::stillThere() const {
  struct stat mine {};
  struct stat found {};
  return lstat(iPath.c_str(), &found) == 0 && fstat(iFd, &mine) == 0 &&
         mine.st_dev == found.st_dev && mine.st_ino == found.st_ino;
}

// The holder's record lock of byte 2 names its process. Without one, the kernel lists a lock of
// an open file description with the description, in the fdinfo of each descriptor of it
// (/proc/locks gives no process for these locks): the descriptors of this object are looked for
// among those of every process this one may look into.
std::string SharedRing::lockHolder() const {
  struct flock recorded {};
  recorded.l_type = F_WRLCK;
  recorded.l_whence = SEEK_SET;
  recorded.l_start = kHolderByte;
  recorded.l_len = 1;
  if (fcntl(iFd, F_GETLK, &recorded) == 0 && recorded.l_type != F_UNLCK && recorded.l_pid > 0) {
    const std::string pid = std::to_string(recorded.l_pid);
    struct stat owner {};
    return "process " + pid +
           (stat(("/proc/" + pid).c_str(), &owner) == 0 ? " of user " + userName(owner.st_uid)
                                                        : "");
  }
  // A holder that records nothing (a process of this one, or a program of an earlier build).
  struct stat mine {};
  if (fstat(iFd, &mine) != 0) return std::string();
  const auto number = [](const char* name) {
    return *name != '\0' && std::strspn(name, "0123456789") == std::strlen(name);
  };
  const auto holdsLock = [](const std::string& fdinfo) {
    std::unique_ptr<FILE, int (*)(FILE*)> info(std::fopen(fdinfo.c_str(), "re"), std::fclose);
    char line[512];
    while (info && std::fgets(line, sizeof line, info.get())) {
      // "lock:\t1: OFDLCK ADVISORY  WRITE -1 fe:00:5678 0 0"
      char kind[16], where[64], start[32];
      if (std::sscanf(line, "lock: %*s %15s %*s %*s %*s %63s %31s", kind, where, start) == 3 &&
          std::strcmp(kind, "OFDLCK") == 0 && std::strcmp(start, "0") == 0)
        return true;
    }
    return false;
  };
  std::unique_ptr<DIR, int (*)(DIR*)> processes(opendir("/proc"), closedir);
  while (processes) {
    const dirent* process = readdir(processes.get());
    if (process == nullptr) break;
    if (!number(process->d_name)) continue;
    const std::string base = std::string("/proc/") + process->d_name;
    std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir((base + "/fd").c_str()), closedir);
    while (fds) {
      const dirent* fd = readdir(fds.get());
      if (fd == nullptr) break;
      struct stat target {};
      if (!number(fd->d_name) || stat((base + "/fd/" + fd->d_name).c_str(), &target) != 0 ||
          target.st_dev != mine.st_dev || target.st_ino != mine.st_ino ||
          !holdsLock(base + "/fdinfo/" + fd->d_name))
        continue;
      struct stat owner {};
      return "process " + std::string(process->d_name) +
             (stat(base.c_str(), &owner) == 0 ? " of user " + userName(owner.st_uid) : "");
    }
  }
  return std::string();
}

bool SharedRing::serve(std::string& error) {
  if (iServingFd >= 0) return true;
  Fd fd(::open(iPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat mine {};
  struct stat found {};
  if (fd.get() < 0 || fstat(fd.get(), &found) != 0 || fstat(iFd, &mine) != 0 ||
      mine.st_dev != found.st_dev || mine.st_ino != found.st_ino) {
    error = "the ring " + iPath + " was removed or replaced";
    return false;
  }
  if (!setByteLock(fd.get(), kAgentByte, F_WRLCK)) {
    error = "the ring " + iPath + " is served by another agent already";
    return false;
  }
  iServingFd = fd.release();
  setEnabled(1);
  return true;
}

void SharedRing::stopServing() {
  if (iServingFd < 0) return;
  close(iServingFd);  // the lock goes with the description
  iServingFd = -1;
  setEnabled(0);
}

bool SharedRing::agentServes() const {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kAgentByte;
  lock.l_len = 1;
  return fcntl(iFd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

std::string ringName() {
  const char* name = std::getenv("KOVRASNMP_RING");
  return name && *name ? name : "/kovrasnmp";
}

namespace {

struct ProcessRing {
  std::mutex lock;
  std::shared_ptr<SharedRing> ring;
  RingAccess access;
  bool serve = false;  // the agent wants to serve the ring, also one made again
  // The count of taken records when a full ring last made a send give up: while it has not
  // moved, the consumer is gone and a send need not wait again.
  bool stalled = false;
  std::uint32_t stalledAt = 0;
  std::string lastError;  // the last open's failure, told once on standard error
  // Rings the agent served that were removed or replaced while records waited in them, oldest
  // first: the agent empties them, in order, before it takes from the ring their name leads to
  // now.
  std::deque<std::shared_ptr<SharedRing>> draining;
};

ProcessRing& processState() {
  static ProcessRing* state = new ProcessRing;  // outlives every thread that sends at exit
  return *state;
}

}  // namespace

std::string ringFolder(const std::string& user) {
  std::string name = user;
  if (name.empty()) {
    ProcessRing& state = processState();
    std::lock_guard guard(state.lock);
    name = state.access.user;
  }
  uid_t uid = geteuid();
  if (!name.empty() && oneName(name)) findUser(name, uid);
  return folderOf(uid);
}

std::string ringPath(const std::string& name, const std::string& user) {
  return ringFolder(user) + "/" + name.substr(std::min(name.find_first_not_of('/'), name.size()));
}

std::shared_ptr<SharedRing> processRing() {
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  // A ring removed (a logout's clean-up removes the user's memory objects) or replaced is
  // opened again: a new one is made by whoever may, and the agent serves that.
  if (state.ring && !state.ring->stillThere()) {
    // The agent keeps the one it served, and its presence there, until it has emptied it.
    if (state.ring->serving()) state.draining.push_back(std::move(state.ring));
    state.ring.reset();
    state.stalled = false;
  }
  if (!state.ring) {
    std::string error;
    std::shared_ptr<SharedRing> ring = SharedRing::open(ringName(), state.access, error);
    if (ring && state.serve && !ring->serve(error)) ring.reset();
    if (!ring) {
      if (error != state.lastError) std::fprintf(stderr, "kovrasnmp: %s\n", error.c_str());
      state.lastError = error;
      return nullptr;
    }
    state.ring = std::move(ring);
    state.lastError.clear();
  }
  return state.ring;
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
  state.draining.clear();
  state.stalled = false;
  state.serve = false;
}

bool setRingUser(const std::string& user, std::string* why) {
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  state.access.user = user;
  uid_t uid = 0;
  if (user.empty() || (oneName(user) && findUser(user, uid))) return true;
  if (why)
    *why = oneName(user) ? "unknown user " + user
                         : "the user name " + user + " holds a / or is . or ..: not used";
  return false;
}

bool enableSNMP() {
  ProcessRing& state = processState();
  {
    std::lock_guard guard(state.lock);
    state.serve = true;
  }
  std::shared_ptr<SharedRing> ring = processRing();
  if (ring == nullptr) return false;
  std::lock_guard guard(state.lock);
  std::string error;
  if (ring->serve(error)) return true;
  state.lastError = error;
  return false;
}

void disableSNMP() {
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  state.serve = false;
  if (state.ring) state.ring->stopServing();
  for (const auto& old : state.draining) old->stopServing();
}

bool agentServing() {
  std::shared_ptr<SharedRing> ring = processRing();
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  return ring != nullptr && ring->serving();
}

namespace {

// Whether the ring holds a record; nullopt when it cannot be looked at now.
std::optional<bool> holdsRecords(SharedRing& ring) {
  bool holds = false;
  if (!ring.update(std::chrono::milliseconds(1000), [&](SharedBlock& block) {
        holds = ringConsistent(block.ring) &&
                block.ring.frontPosition % kRingSlots != block.ring.tailPosition;
      }))
    return std::nullopt;
  return holds;
}

// The ring the agent takes records from: the oldest removed one that still holds records, else
// the process's ring. A removed ring left empty is let go: the agent first gives up its presence
// there, and a producer stores only while it sees the agent present (under the ring's lock), so a
// last look after that is final.
std::shared_ptr<SharedRing> takingRing() {
  std::shared_ptr<SharedRing> current = processRing();
  ProcessRing& state = processState();
  for (;;) {
    std::shared_ptr<SharedRing> old;
    {
      std::lock_guard guard(state.lock);
      if (state.draining.empty()) return current;
      old = state.draining.front();
    }
    std::optional<bool> holds = holdsRecords(*old);
    if (holds == false) {
      old->stopServing();
      holds = holdsRecords(*old);
    }
    if (holds != false) return old;
    std::lock_guard guard(state.lock);
    if (!state.draining.empty() && state.draining.front() == old) state.draining.pop_front();
  }
}

}  // namespace

LeftInRemovedRings keepRecordsOfRemovedRings() {
  LeftInRemovedRings left;
  // Looked at first: a ring removed since the last use joins those being emptied.
  const std::shared_ptr<SharedRing> current = processRing();
  ProcessRing& state = processState();
  std::deque<std::shared_ptr<SharedRing>> draining;
  {
    std::lock_guard guard(state.lock);
    draining = state.draining;
  }
  if (draining.empty()) return left;
  if (current) left.ring = current->path();
  // Out of each first: a producer stores only while it sees the agent there, so what is read
  // after this is all there will be.
  for (const auto& old : draining) old->stopServing();
  std::vector<SNMPEvent> waiting;
  std::vector<int> fromEach;
  for (const auto& old : draining) {
    int held = 0;
    if (!old->update(kTakeWait, [&](SharedBlock& block) {
          if (!ringConsistent(block.ring)) return;
          for (int slot = readSlot(block.ring); slot != block.ring.tailPosition;
               slot = (slot + 1) % kRingSlots, ++held) {
            SNMPEvent copy;
            std::memset(&copy, 0, sizeof copy);
            eventCopy(&copy, block.ring.list[slot]);
            waiting.push_back(copy);
          }
        })) {
      left.why = "the lock of the removed ring " + old->path() + " could not be had";
      break;  // the order is kept: nothing of a later ring goes before what this one holds
    }
    fromEach.push_back(held);
  }
  int moved = 0;
  if (!waiting.empty() && current == nullptr) {
    left.why = "the ring cannot be opened: " + processRingError();
  } else if (!waiting.empty() && !current->update(kTakeWait, [&](SharedBlock& block) {
               moved = queuePrepend(block, waiting.data(), static_cast<int>(waiting.size()));
             })) {
    left.why = "the lock of the ring " + current->path() + " could not be had";
  } else if (moved < static_cast<int>(waiting.size())) {
    left.why = "the ring " + current->path() + " has no room for them";
  }
  left.kept = static_cast<std::uint64_t>(moved);
  // What was moved leaves the removed rings, oldest first, each record only when it is still the
  // one moved; a removed ring left empty is let go.
  int next = 0;
  std::uint64_t stillThere = 0;
  for (std::size_t i = 0; i < draining.size(); ++i) {
    const int held = i < fromEach.size() ? fromEach[i] : 0;
    const int take = std::max(0, std::min(held, moved - next));
    bool empty = false;
    draining[i]->update(kTakeWait, [&](SharedBlock& block) {
      for (int n = 0; n < take; ++n) queueDrop(block, readSlot(block.ring), waiting[next + n]);
      empty = !ringConsistent(block.ring) || readSlot(block.ring) == block.ring.tailPosition;
      if (!empty)
        stillThere += static_cast<std::uint64_t>(
            (block.ring.tailPosition - readSlot(block.ring) + kRingSlots) % kRingSlots);
    });
    next += take;
    if (empty) {
      std::lock_guard guard(state.lock);
      const auto at = std::find(state.draining.begin(), state.draining.end(), draining[i]);
      if (at != state.draining.end()) state.draining.erase(at);
    }
  }
  left.left = stillThere;
  return left;
}

int getSNMPEvent(SNMPEvent* eventOut) {
  std::shared_ptr<SharedRing> ring = takingRing();
  if (ring == nullptr) return 0;
  int taken = 0;
  ring->update(std::chrono::milliseconds(1000),
               [&](SharedBlock& block) { taken = queueRetrieve(block, *eventOut); });
  return taken;
}

int peekSNMPEvent(SNMPEvent* eventOut, int& slot) {
  std::shared_ptr<SharedRing> ring = takingRing();
  if (ring == nullptr) return 0;
  int found = 0;
  if (!ring->update(kTakeWait,
                    [&](SharedBlock& block) { found = queuePeek(block, *eventOut, slot); }))
    return -1;
  return found;
}

bool dropSNMPEvent(int slot, const SNMPEvent& peeked) {
  std::shared_ptr<SharedRing> ring = takingRing();
  if (ring == nullptr) return true;  // nothing left to take it from
  return ring->update(kTakeWait, [&](SharedBlock& block) { queueDrop(block, slot, peeked); });
}

}  // namespace kovra::snmp

using namespace kovra::snmp;

extern "C" int isSNMPEnabled(void) {
  std::shared_ptr<SharedRing> ring = processRing();
  return ring != nullptr && ring->agentServes() ? 1 : 0;
}

extern "C" int setSNMPGroup(const char* group) {
  ProcessRing& state = processState();
  std::lock_guard guard(state.lock);
  state.access.group = group ? group : "";
  if (state.access.group.empty()) return 1;
  gid_t gid = 0;
  return findGroup(state.access.group, gid) ? 1 : 0;
}

extern "C" int SNMPRingError(char* text, int size) {
  const std::string error = processRingError();
  if (text != nullptr && size > 0) copyText(text, error.c_str(), static_cast<std::size_t>(size));
  return static_cast<int>(error.size());
}

extern "C" int sendSNMPEvent(SNMPEvent eventIn) {
  if (!storableEvent(eventIn)) return 0;
  std::shared_ptr<SharedRing> ring = processRing();
  if (ring == nullptr) return 0;
  ProcessRing& state = processState();
  const auto giveUp = std::chrono::steady_clock::now() + kFullRingWait;
  while (ring->agentServes()) {
    std::uint32_t taken = 0;
    StoreResult result = StoreResult::refused;
    // The agent's presence is looked at again under the lock: an agent that has left a removed
    // ring takes its last look under it, and nothing stored after that would ever leave.
    if (!ring->update(kFullRingWait, [&](SharedBlock& block) {
          if (ring->agentServes()) result = queueStore(block, eventIn);
          taken = block.taken;
        }))
      return 0;
    switch (result) {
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
