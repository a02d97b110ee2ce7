#include "events/forward/savedq.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace kovra {

namespace {

// The first bytes of a file of kept records; the records follow, whole, in their shared layout.
constexpr char kMark[8] = {'K', 'O', 'V', 'R', 'A', 'Q', '1', '\n'};
constexpr const char* kPrefix = "snmp-queue-";
constexpr const char* kSuffix = ".events";
constexpr const char* kTaking = ".taking";

std::string reason(int error) { return std::strerror(error); }

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : iFd(fd) {}
  ~Fd() {
    if (iFd >= 0) close(iFd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return iFd; }
  int release() { return std::exchange(iFd, -1); }

 private:
  int iFd;
};

std::string userName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return std::to_string(uid);
}

std::string modeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string kindOf(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return "a symbolic link";
  if (S_ISFIFO(status.st_mode)) return "a FIFO";
  if (S_ISCHR(status.st_mode)) return "a character device";
  if (S_ISBLK(status.st_mode)) return "a block device";
  if (S_ISSOCK(status.st_mode)) return "a socket";
  if (S_ISDIR(status.st_mode)) return "a folder";
  if (S_ISREG(status.st_mode)) return "a file";
  return "not a regular file";
}

// The state folders above the folder, made for this user alone where missing.
bool makeParents(const std::string& folder, std::string& error) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) == 0) {
      // The mode asked for, whatever the umask.
      if (chmod(part.c_str(), 0700) != 0) {
      }
    } else if (errno != EEXIST) {
      error = "cannot create the folder " + part + ": " + reason(errno);
      return false;
    }
  }
  return true;
}

// The folder of kept files, opened without following a link and made 0700 when missing and
// `make`; -1 with `error` saying why it is not used (empty when it is missing and not to be made).
int openFolder(const std::string& folder, bool make, std::string& error) {
  const std::size_t slash = folder.rfind('/');
  const std::string parent = slash == 0 ? "/" : folder.substr(0, slash);
  const std::string leaf = folder.substr(slash + 1);
  if (make && !makeParents(folder, error)) return -1;
  Fd up(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (up.get() < 0) {
    if (errno != ENOENT || make) error = "cannot open the folder " + parent + ": " + reason(errno);
    return -1;
  }
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = openat(up.get(), leaf.c_str(), kFlags);
  if (fd < 0 && errno == ENOENT) {
    if (!make) return -1;
    if (mkdirat(up.get(), leaf.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create the folder " + folder + ": " + reason(errno);
      return -1;
    }
    fd = openat(up.get(), leaf.c_str(), kFlags);
    struct stat made {};
    if (fd >= 0 && fstat(fd, &made) == 0 && made.st_uid == geteuid() &&
        (made.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
    }
  }
  const std::string notUsed = "the folder " + folder + " is not used for kept SNMP events: ";
  if (fd < 0) {
    const int failed = errno;
    struct stat status {};
    if (fstatat(up.get(), leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(status.st_mode))
      error = notUsed + "it is " + kindOf(status);
    else
      error = "cannot open the folder " + folder + ": " + reason(failed);
    return -1;
  }
  Fd dir(fd);
  struct stat status {};
  if (fstat(dir.get(), &status) != 0) {
    error = "cannot look at the folder " + folder + ": " + reason(errno);
    return -1;
  }
  if (status.st_uid != geteuid()) {
    error =
        notUsed + "it belongs to " + userName(status.st_uid) + ", not to " + userName(geteuid());
    return -1;
  }
  if ((status.st_mode & 0022) != 0) {
    error = notUsed + "others than its owner may create and remove names in it (mode " +
            modeText(status.st_mode) + ")";
    return -1;
  }
  return dir.release();
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, void* data, std::size_t size, off_t at) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = pread(fd, bytes, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

// A kept file claimed by this process: its name as kept, the claimed name, and how many records
// it holds once checked.
struct Claimed {
  std::string kept;
  std::string claimed;
  std::uint64_t records = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

// Opens the claimed file of the folder, a regular file only, without following a link or
// blocking; -1 with `why` when it is not one.
int openKept(int folder, const Claimed& file, struct stat& status, std::string& why) {
  if (fstatat(folder, file.claimed.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    why = reason(errno);
    return -1;
  }
  // Not even opened: opening a device or a FIFO may do something of its own.
  if (!S_ISREG(status.st_mode)) {
    why = "it is " + kindOf(status) + ", not a file of kept SNMP events";
    return -1;
  }
  const int fd =
      openat(folder, file.claimed.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = reason(errno);
    return -1;
  }
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    why = "it is not a regular file";
    close(fd);
    return -1;
  }
  return fd;
}

// How many records the claimed file holds, its mark checked first; false with `why` when it is
// not a file of kept records.
bool countRecords(int folder, Claimed& file, std::string& why) {
  struct stat status {};
  Fd fd(openKept(folder, file, status, why));
  if (fd.get() < 0) return false;
  char mark[sizeof kMark];
  if (status.st_size < static_cast<off_t>(sizeof kMark) ||
      !readAll(fd.get(), mark, sizeof mark, 0) || std::memcmp(mark, kMark, sizeof kMark) != 0) {
    why = "it is not a file of kept SNMP events";
    return false;
  }
  const std::uint64_t body = static_cast<std::uint64_t>(status.st_size) - sizeof kMark;
  if (body % sizeof(SNMPEvent) != 0) {
    why = "its last record is cut short";
    return false;
  }
  file.records = body / sizeof(SNMPEvent);
  file.device = status.st_dev;
  file.inode = status.st_ino;
  return true;
}

// Appends the file's records from the `skip`th on.
bool readRecords(int folder, const Claimed& file, std::uint64_t skip,
                 std::vector<SNMPEvent>& records, std::string& why) {
  struct stat status {};
  Fd fd(openKept(folder, file, status, why));
  if (fd.get() < 0) return false;
  if (status.st_dev != file.device || status.st_ino != file.inode ||
      static_cast<std::uint64_t>(status.st_size) !=
          sizeof kMark + file.records * sizeof(SNMPEvent)) {
    why = "it changed while it was read";
    return false;
  }
  const std::size_t first = records.size();
  for (std::uint64_t at = skip; at < file.records; ++at) {
    SNMPEvent record;
    if (!readAll(fd.get(), &record, sizeof record,
                 static_cast<off_t>(sizeof kMark + at * sizeof(SNMPEvent)))) {
      why = reason(errno);
      records.resize(first);
      return false;
    }
    // Every text ends inside its field, whatever the file held.
    const auto end = [](auto& field) { field[sizeof field - 1] = '\0'; };
    end(record.kovraHostName), end(record.kovraProcessID), end(record.kovraVersion);
    end(record.kovraManagementSetName), end(record.eventTimeStamp), end(record.eventCategory);
    end(record.eventType), end(record.eventText), end(record.eventDevice);
    records.push_back(record);
  }
  return true;
}

// The kept name of a claim left by a process that is gone, else empty.
std::string abandonedClaim(const std::string& name) {
  if (!endsWith(name, kTaking)) return std::string();
  const std::string rest = name.substr(0, name.size() - std::strlen(kTaking));
  const std::size_t dot = rest.rfind('.');
  if (dot == std::string::npos || dot + 1 == rest.size() ||
      rest.find_first_not_of("0123456789", dot + 1) != std::string::npos || dot + 11 < rest.size())
    return std::string();
  const std::string kept = rest.substr(0, dot);
  if (kept.rfind(kPrefix, 0) != 0 || !endsWith(kept, kSuffix)) return std::string();
  const long pid = std::strtol(rest.c_str() + dot + 1, nullptr, 10);
  // Not this process's own: it is not taking now. One that lives, whoever's, keeps its claim.
  if (pid != getpid() && pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM))
    return std::string();
  return kept;
}

}  // namespace

std::string savedQueueFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return std::string(state) + "/kovra";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.local/state/kovra";
  return std::string();
}

bool saveQueue(const std::vector<SNMPEvent>& records, std::string& name, std::string& error) {
  std::string folder = savedQueueFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) {
    error = "there is no home folder to keep them in";
    return false;
  }
  Fd dir(openFolder(folder, true, error));
  if (dir.get() < 0) return false;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char stamp[64];
  // Names sort in the order the files were written.
  std::snprintf(stamp, sizeof stamp, "%020lld%09ld-%d", static_cast<long long>(now.tv_sec),
                now.tv_nsec, static_cast<int>(getpid()));
  const std::string leaf = std::string(kPrefix) + stamp + kSuffix;
  const std::string temporary = "." + std::string(kPrefix) + stamp + ".new";
  name = folder + "/" + leaf;
  const int fd = openat(dir.get(), temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + folder + "/" + temporary + ": " + reason(errno);
    return false;
  }
  bool written = writeAll(fd, kMark, sizeof kMark);
  for (const SNMPEvent& record : records) written = written && writeAll(fd, &record, sizeof record);
  const int failed = written ? (fsync(fd) == 0 ? 0 : errno) : errno;
  close(fd);
  if (failed != 0 || renameat(dir.get(), temporary.c_str(), dir.get(), leaf.c_str()) != 0) {
    error = "cannot write " + name + ": " + reason(failed != 0 ? failed : errno);
    unlinkat(dir.get(), temporary.c_str(), 0);
    return false;
  }
  return true;
}

SavedQueues takeSavedQueues(std::size_t limit) {
  SavedQueues taken;
  std::string folder = savedQueueFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return taken;
  std::string error;
  Fd dir(openFolder(folder, false, error));
  if (dir.get() < 0) {
    taken.folderProblem = error;
    return taken;
  }
  // Claimed by renaming, each under the name of this process: another kovra that renamed it first
  // has it.
  const std::string mine = "." + std::to_string(getpid()) + kTaking;
  std::vector<Claimed> files;
  {
    const int listed = fcntl(dir.get(), F_DUPFD_CLOEXEC, 0);
    DIR* list = listed < 0 ? nullptr : fdopendir(listed);
    if (list == nullptr) {
      if (listed >= 0) close(listed);
      taken.folderProblem = "cannot read the folder " + folder + ": " + reason(errno);
      return taken;
    }
    rewinddir(list);  // the copy shares its position with the folder's descriptor
    while (const dirent* entry = readdir(list)) {
      const std::string name = entry->d_name;
      std::string kept = name.rfind(kPrefix, 0) == 0 && endsWith(name, kSuffix) ? name : "";
      if (kept.empty() && name.rfind(kPrefix, 0) == 0) kept = abandonedClaim(name);
      if (kept.empty()) continue;
      if (renameat(dir.get(), name.c_str(), dir.get(), (kept + mine).c_str()) != 0) continue;
      files.push_back({kept, kept + mine});
    }
    closedir(list);
  }
  std::sort(files.begin(), files.end(),
            [](const Claimed& a, const Claimed& b) { return a.kept < b.kept; });
  const auto damaged = [&](const Claimed& file, const std::string& why) {
    const std::string path = folder + "/" + file.kept;
    renameat(dir.get(), file.claimed.c_str(), dir.get(), (file.kept + ".damaged").c_str());
    taken.problems.push_back(path + ": " + why + "; it is left as " + path + ".damaged");
  };
  std::vector<Claimed> good;
  std::uint64_t total = 0;
  for (Claimed& file : files) {
    std::string why;
    if (!countRecords(dir.get(), file, why)) {
      damaged(file, why);
      continue;
    }
    total += file.records;
    good.push_back(file);
  }
  // Only the newest `limit` are read: the queue would drop the older ones anyway.
  std::uint64_t skip = total > limit ? total - limit : 0;
  taken.dropped = skip;
  taken.records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(total, limit)));
  for (const Claimed& file : good) {
    const std::uint64_t skipHere = std::min(skip, file.records);
    skip -= skipHere;
    std::string why;
    if (!readRecords(dir.get(), file, skipHere, taken.records, why))
      damaged(file, why);
    else
      unlinkat(dir.get(), file.claimed.c_str(), 0);
  }
  return taken;
}

}  // namespace kovra
