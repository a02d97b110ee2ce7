// A ring object of arbitrary bytes and size, as another process sharing it could leave it, met
// the ways the program and the agent meet one: found so by an opener (a header to mend, an object
// half made, cut short or grown, not a ring at all), or changed so under a process that has it
// open; then emptied by the agent record by record, removed while it still holds records (the
// agent empties it before the new one, or keeps what is left when it stops), stored into and
// prepended to. The first byte chooses among the ways, the rest is the object. Nothing reads
// outside the block, every text taken out ends inside its field and becomes printable trap text,
// the positions stay in range, a record stored afterwards comes out, and nothing leaks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "snmpagent/kovramib.h"
#include "snmpagent/sharedmem.h"

namespace {

using namespace kovra::snmp;

void check(bool condition) {
  if (!condition) std::abort();
}

template <std::size_t N>
void checkEnds(const char (&field)[N]) {
  check(strnlen(field, N) < N);
}

void checkRecord(const SNMPEvent& out) {
  checkEnds(out.kovraHostName);
  checkEnds(out.kovraProcessID);
  checkEnds(out.kovraVersion);
  checkEnds(out.kovraManagementSetName);
  checkEnds(out.eventTimeStamp);
  checkEnds(out.eventCategory);
  checkEnds(out.eventType);
  checkEnds(out.eventText);
  checkEnds(out.eventDevice);
  initTrap(out);
  for (const RFC1157VarBind& binding : VariableBindingslist)
    for (std::uint32_t b = 0; b < binding.value.string.length; ++b)
      check(binding.value.string.stream[b] >= 0x20 && binding.value.string.stream[b] <= 0x7e);
}

SNMPEvent record(const char* text) {
  SNMPEvent in;
  std::memset(&in, 0, sizeof in);
  std::memcpy(in.kovraHostName, "host", 4);
  std::strncpy(in.eventText, text, sizeof in.eventText - 1);
  in.eventCategoryIndex = 20;
  return in;
}

// The object's bytes replaced by `bytes`, its size by `size`.
void overwrite(const std::string& path, const std::uint8_t* bytes, std::size_t size, bool create) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0), 0600);
  check(fd >= 0);
  check(ftruncate(fd, static_cast<off_t>(size)) == 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
    check(n > 0);
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

// Under the lock: the positions are in range once any operation has looked at them.
void checkPositions(SharedRing& ring) {
  ring.update(std::chrono::milliseconds(1000), [](SharedBlock& block) {
    SNMPEvent out;
    int slot = -1;
    queuePeek(block, out, slot);
    check(ringConsistent(block.ring));
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string folder = [] {
    char pattern[] = "/dev/shm/kovra-fuzz-ring-XXXXXX";
    check(mkdtemp(pattern) != nullptr);
    return std::string(pattern);
  }();
  setenv("KOVRASNMP_DIR", folder.c_str(), 1);
  setenv("KOVRASNMP_RING", "/fuzz", 1);
  initObjectIDs();
  // Nothing left behind when the run ends.
  std::atexit([] {
    closeProcessRing();
    unlink(ringPath().c_str());
    rmdir(folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t ways = data[0];
  const std::uint8_t* bytes = data + 1;
  const std::size_t length = std::min(size - 1, 2 * sizeof(SharedBlock));
  const std::string path = ringPath();
  closeProcessRing();
  unlink(path.c_str());

  if (ways & 1) {
    // Changed under a process that has it open: the next operation sizes and mends it.
    std::string error;
    check(SharedRing::open(ringName(), {}, error) != nullptr);
    check(enableSNMP());
    overwrite(path, bytes, length, false);
  } else {
    // Found so by the agent's first look.
    overwrite(path, bytes, length, true);
    if (!enableSNMP()) {
      // Not a ring of this program: nobody's ring is touched.
      struct stat status {};
      check(stat(path.c_str(), &status) == 0 && status.st_size == static_cast<off_t>(length));
      disableSNMP();
      closeProcessRing();
      clearBindings();
      return 0;
    }
  }

  // The agent's way: each record handed out, then dropped once sent. The ring may be removed
  // while it still holds records, and the agent may stop while it empties it.
  const int removeAfter = (ways >> 1) & 7;
  const bool stopWhileDraining = (ways & 0x10) != 0;
  SNMPEvent out;
  int taken = 0;
  for (int i = 0; i < kRingSlots + 2; ++i) {
    if (i == removeAfter && (ways & 0x0e) != 0) {
      unlink(path.c_str());
      check(sendSNMPEvent(record("into the new ring")) == 1);
      if (stopWhileDraining) {
        const LeftInRemovedRings left = keepRecordsOfRemovedRings();
        check(left.kept + left.left <= static_cast<std::uint64_t>(kRingSlots));
      }
    }
    std::memset(&out, 0x5a, sizeof out);
    int slot = -1;
    const int found = peekSNMPEvent(&out, slot);
    check(found >= 0);
    if (found == 0) break;
    checkRecord(out);
    check(dropSNMPEvent(slot, out));
    ++taken;
  }
  if (std::shared_ptr<SharedRing> ring = processRing()) checkPositions(*ring);

  // Records put back before the oldest (as at a stop) and stored after: they come out in order.
  if (std::shared_ptr<SharedRing> ring = processRing(); ring && (ways & 0x20)) {
    const SNMPEvent back[2] = {record("back 0"), record("back 1")};
    int put = 0;
    check(ring->update(std::chrono::milliseconds(1000),
                       [&](SharedBlock& block) { put = queuePrepend(block, back, 2); }));
    check(put == 2);
    check(getSNMPEvent(&out) == 1 && std::strcmp(out.eventText, "back 0") == 0);
    check(getSNMPEvent(&out) == 1 && std::strcmp(out.eventText, "back 1") == 0);
  }
  while (getSNMPEvent(&out) == 1) checkRecord(out);
  check(sendSNMPEvent(record("last")) == 1);
  check(getSNMPEvent(&out) == 1);
  check(std::strcmp(out.eventText, "last") == 0);
  disableSNMP();
  closeProcessRing();
  unlink(path.c_str());
  clearBindings();
  return 0;
}
