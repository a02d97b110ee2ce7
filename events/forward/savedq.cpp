#include "events/forward/savedq.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kovra {

namespace {

// The first bytes of a file of kept records; the records follow, whole, in their shared layout.
constexpr char kMark[8] = {'K', 'O', 'V', 'R', 'A', 'Q', '1', '\n'};
constexpr const char* kPrefix = "snmp-queue-";
constexpr const char* kSuffix = ".events";

std::string reason(int error) { return std::strerror(error); }

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Makes the folder and the state folder above it, for this user alone.
bool makeFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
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

// The records of one claimed file; false with `why` when it is not a file of kept records.
bool readRecords(const std::string& path, std::vector<SNMPEvent>& records, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = reason(errno);
    return false;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = reason(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  if (bytes.size() < sizeof kMark || std::memcmp(bytes.data(), kMark, sizeof kMark) != 0) {
    why = "it is not a file of kept SNMP events";
    return false;
  }
  if ((bytes.size() - sizeof kMark) % sizeof(SNMPEvent) != 0) {
    why = "its last record is cut short";
    return false;
  }
  for (std::size_t at = sizeof kMark; at < bytes.size(); at += sizeof(SNMPEvent)) {
    SNMPEvent record;
    std::memcpy(&record, bytes.data() + at, sizeof record);
    // Every text ends inside its field, whatever the file held.
    const auto end = [](auto& field) { field[sizeof field - 1] = '\0'; };
    end(record.kovraHostName), end(record.kovraProcessID), end(record.kovraVersion);
    end(record.kovraManagementSetName), end(record.eventTimeStamp), end(record.eventCategory);
    end(record.eventType), end(record.eventText), end(record.eventDevice);
    records.push_back(record);
  }
  return true;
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
  const std::string folder = savedQueueFolder();
  if (folder.empty()) {
    error = "there is no home folder to keep them in";
    return false;
  }
  if (!makeFolder(folder)) {
    error = "cannot create the folder " + folder + ": " + reason(errno);
    return false;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char stamp[64];
  // Names sort in the order the files were written.
  std::snprintf(stamp, sizeof stamp, "%020lld%09ld-%d", static_cast<long long>(now.tv_sec),
                now.tv_nsec, static_cast<int>(getpid()));
  name = folder + "/" + kPrefix + stamp + kSuffix;
  const std::string temporary = folder + "/." + kPrefix + stamp + ".new";
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + temporary + ": " + reason(errno);
    return false;
  }
  bool written = writeAll(fd, kMark, sizeof kMark);
  for (const SNMPEvent& record : records) written = written && writeAll(fd, &record, sizeof record);
  const int failed = written ? (fsync(fd) == 0 ? 0 : errno) : errno;
  close(fd);
  if (failed != 0 || rename(temporary.c_str(), name.c_str()) != 0) {
    error = "cannot write " + name + ": " + reason(failed != 0 ? failed : errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::vector<SNMPEvent> takeSavedQueues(std::vector<std::string>& problems) {
  std::vector<SNMPEvent> records;
  const std::string folder = savedQueueFolder();
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (dir == nullptr) return records;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(kPrefix, 0) == 0 && endsWith(name, kSuffix)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    const std::string claimed = path + "." + std::to_string(getpid()) + ".taking";
    // Another kovra took it first.
    if (rename(path.c_str(), claimed.c_str()) != 0) continue;
    std::vector<SNMPEvent> found;
    std::string why;
    if (readRecords(claimed, found, why)) {
      records.insert(records.end(), found.begin(), found.end());
      unlink(claimed.c_str());
    } else {
      rename(claimed.c_str(), (path + ".damaged").c_str());
      problems.push_back(path + ": " + why + "; it is left as " + path + ".damaged");
    }
  }
  return records;
}

}  // namespace kovra
