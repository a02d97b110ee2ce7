#pragma once
// The ring of event records that the program (producer) and the agent inside the SNMP service
// (consumer) share through POSIX shared memory, and the operations on it.
//
// The block is created by whichever process opens it first, mode 0600 (0660 with a named group),
// and is never used when others may read or write it. The lock is a robust process-shared mutex:
// a process that dies holding it does not block the others for ever; the next one to take it is
// told so and resets the ring, since the dead holder may have left it half changed. Every wait
// for the lock is bounded, and a failed wait never releases what it did not take. Positions read
// from the block are checked before use (another process may have written anything there); a ring
// found inconsistent is reset. Texts are copied with their field sizes and always terminated.

#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "events/snmpevent.h"

namespace kovra::snmp {

constexpr int kRingSlots = 200;

// The ring's variables, in their order: the read position (slot of the next record to take;
// kRingSlots stands for slot 0), the write position, the enabled flag and the slots.
struct RingData {
  std::int32_t frontPosition;
  std::int32_t tailPosition;
  std::int32_t SNMPEnabled;  // read and written atomically, without the lock
  SNMPEvent list[kRingSlots];
};

// The whole shared block: a mark that it is initialised, the lock, a count of the records taken
// (a producer facing a full ring sees from it whether the consumer still moves) and the ring.
struct SharedBlock {
  std::uint32_t magic;
  std::uint32_t size;
  pthread_mutex_t lock;
  std::uint32_t taken;
  RingData ring;
};

constexpr std::uint32_t kBlockMagic = 0x4b4f5652;  // "KOVR"

// The initial state: the lock made (robust, process-shared), read position kRingSlots, write
// position 0, not enabled, the mark set last.
void initBlock(SharedBlock& block);

// Positions within their ranges (read 1 to kRingSlots, write 0 to kRingSlots-1).
bool ringConsistent(const RingData& ring);
// Empties the ring (positions as at start); the enabled flag stays.
void resetRing(RingData& ring);

enum class StoreResult { stored, full, refused };
// Under the lock. A record with an empty host name is refused whatever the room.
StoreResult queueStore(SharedBlock& block, const SNMPEvent& eventIn);
// Under the lock. 1 with the oldest record copied out, 0 when the ring is empty.
int queueRetrieve(SharedBlock& block, SNMPEvent& eventOut);
// Copies every text field up to its terminator, at most its size less one byte, and terminates
// it; copies the category index.
void eventCopy(SNMPEvent* pEventOut, const SNMPEvent& eventIn);

// Holds the block's lock from construction to destruction when locked() says so. A holder found
// dead is reported through ownerDied() after the ring has been reset and the lock mended.
class RingLock {
 public:
  RingLock(SharedBlock& block, std::chrono::milliseconds wait);
  ~RingLock();
  RingLock(const RingLock&) = delete;
  RingLock& operator=(const RingLock&) = delete;
  bool locked() const { return iLocked; }
  bool ownerDied() const { return iOwnerDied; }

 private:
  SharedBlock& iBlock;
  bool iLocked = false;
  bool iOwnerDied = false;
};

// One process's mapping of the shared block.
class SharedRing {
 public:
  // Opens the block of that name (a POSIX shared-memory name, "/..."), creating it when missing;
  // `group` empty for mode 0600, else the group let in with 0660. Null with `error` set when it
  // cannot be opened, is not this program's block or may be reached by others.
  static std::unique_ptr<SharedRing> open(const std::string& name, const std::string& group,
                                          std::string& error);
  ~SharedRing();
  SharedRing(const SharedRing&) = delete;
  SharedRing& operator=(const SharedRing&) = delete;

  SharedBlock& block() const { return *iBlock; }

 private:
  explicit SharedRing(SharedBlock* block) : iBlock(block) {}
  SharedBlock* iBlock;
};

// The name of the process's ring: KOVRASNMP_RING when set, else "/kovrasnmp".
std::string ringName();

// What the program's exports and the agent use: the process's ring, opened on first use (a
// failed open is tried again at the next use). Null when it cannot be opened.
SharedBlock* processRing();
// Drops the process's mapping (tests reopen a ring of another name).
void closeProcessRing();
// Why the process's ring could not be opened the last time; empty after a success.
std::string processRingError();

// The agent's side. enableSNMP is false when the ring cannot be opened.
bool enableSNMP();
void disableSNMP();
int getSNMPEvent(SNMPEvent* eventOut);

// How long sendSNMPEvent waits for room in a full ring before it gives up, and how long it pauses
// between two looks.
constexpr std::chrono::milliseconds kFullRingWait{2000};
constexpr std::chrono::milliseconds kFullRingPause{20};

}  // namespace kovra::snmp
