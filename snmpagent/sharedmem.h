#pragma once
// The ring of event records that the program (producer) and the agent inside the SNMP service
// (consumer) share through POSIX shared memory, and the operations on it.
//
// The ring is a file in a folder of the user it is made for, where nobody but that user (and the
// group let in) can create names: KOVRASNMP_DIR, or /run/kovrasnmp/<user>, which root (snmpd
// before it drops root) makes owned by the user, of the named group, mode 2770 (0700 without a
// group), so that a ring the user makes in it later is of that group too. The file is created
// exclusively, mode 0600 (0660 with a named group), owned by the user it is made for; an existing
// one is used only when it is a plain file that user owns, its group is the named one and others
// cannot reach it, so nobody else can plant a ring to read or feed. Only root and the user make a
// ring; a ring removed is made again by the next of them that opens it. Every lock lives
// in the kernel, as byte-range locks of the object's open file descriptions, never in the shared
// bytes: nothing a process writes into the block can break a lock, and a lock dies with its holder.
// The block is never mapped: its bytes are read and written through the object's descriptor, so
// an object that someone who may write it has cut short (or grown) reads as a damaged ring,
// mended like one, and never faults a process touching memory that is gone.
// Byte 0 serialises the operations on the ring (every wait for it is bounded); byte 1 is held by
// the agent for as long as it serves the ring, which is how producers know that one runs; byte 2
// is locked by the holder of byte 0 as a lock of its process, which names the process to the
// agent (whatever user either runs as) without a byte of the block changing. The
// positions move only after a record has been copied whole, so a holder that dies half-way
// leaves a ring that is still good. Everything read from the block is checked before use: a ring
// whose positions are out of range is emptied, a damaged header is written again.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "events/snmpevent.h"

namespace kovra::snmp {

constexpr int kRingSlots = 200;

// The ring's variables, in their order: the read position (slot of the next record to take;
// kRingSlots stands for slot 0), the write position, the enabled flag and the slots.
struct RingData {
  std::int32_t frontPosition;
  std::int32_t tailPosition;
  std::int32_t SNMPEnabled;  // mirrors whether an agent serves the ring; never trusted
  SNMPEvent list[kRingSlots];
};

// The whole shared block: a mark that it is initialised, its size, a count of the records taken
// (a producer facing a full ring sees from it whether the consumer still moves) and the ring.
struct SharedBlock {
  std::uint32_t magic;
  std::uint32_t size;
  std::uint32_t taken;
  RingData ring;
};

constexpr std::uint32_t kBlockMagic = 0x4b4f5653;  // "KOVS"

// The initial state: read position kRingSlots, write position 0, not enabled, the mark set last.
void initBlock(SharedBlock& block);
// Writes the mark and size again; the records stay when the positions are in range.
void repairHeader(SharedBlock& block);

// Positions within their ranges (read 1 to kRingSlots, write 0 to kRingSlots-1).
bool ringConsistent(const RingData& ring);
// Empties the ring (positions as at start); the enabled flag stays.
void resetRing(RingData& ring);

enum class StoreResult { stored, full, refused };
// Under the lock. A record that is not storableEvent is refused whatever the room.
StoreResult queueStore(SharedBlock& block, const SNMPEvent& eventIn);
// Under the lock. 1 with the oldest record copied out, 0 when the ring is empty.
int queueRetrieve(SharedBlock& block, SNMPEvent& eventOut);
// Under the lock. Like queueRetrieve, but the record stays in the ring: `slot` tells which one,
// for queueDrop once it has been handed on.
int queuePeek(SharedBlock& block, SNMPEvent& eventOut, int& slot);
// Under the lock. Takes the record queuePeek gave out of `slot` (`peeked`), when it is still the
// oldest and still that record.
void queueDrop(SharedBlock& block, int slot, const SNMPEvent& peeked);
// Under the lock. Puts up to `count` records, in their order, before the oldest the ring holds
// (as far as there is room); how many.
int queuePrepend(SharedBlock& block, const SNMPEvent* records, int count);
// The texts up to their terminators and the category index are equal.
bool sameRecord(const SNMPEvent& a, const SNMPEvent& b);
// Copies every text field up to its terminator, at most its size less one byte, and terminates
// it; copies the category index.
void eventCopy(SNMPEvent* pEventOut, const SNMPEvent& eventIn);

// Who a ring is for: the user who owns it (empty: the user this process runs as) and the group
// let in (empty: none, mode 0600).
struct RingAccess {
  std::string user;
  std::string group;
};

// One process's mapping of the shared block, with the descriptor its locks are taken through.
class SharedRing {
 public:
  // Opens the block of that name ("/...") in the ring folder of `access`'s user, making the folder
  // and the block for `access` when missing and this process may (it is root or that user). Null
  // with `error` set when it cannot be opened, is not this program's block, or it or its folder
  // is not the user's and group's alone: the error then names the owner or group found.
  static std::unique_ptr<SharedRing> open(const std::string& name, const RingAccess& access,
                                          std::string& error);
  ~SharedRing();
  SharedRing(const SharedRing&) = delete;
  SharedRing& operator=(const SharedRing&) = delete;

  // Under a RingLock. The block as the object holds it now, bytes past the end of an object cut
  // short reading as zeros; false when the object cannot be read.
  bool read(SharedBlock& copy) const;
  // Under a RingLock. Writes `copy`'s bytes from offset `from` up to `to` into the object.
  bool write(const SharedBlock& copy, std::size_t from, std::size_t to) const;
  // Takes the lock (waits at most `wait`), reads the block, lets `change` work on the copy and
  // writes back what changed: the records before the header, so that the positions never name a
  // record not yet whole. An object of the wrong size is sized again and its header mended, the
  // records in range kept. False when the lock could not be had or the object not be read.
  bool update(std::chrono::milliseconds wait, const std::function<void(SharedBlock&)>& change);

  // The agent's presence. serve() holds it until stopServing() or the process's end; false with
  // `error` set when another agent serves the ring already. agentServes() tells whether any agent,
  // this process's or another's, holds it now.
  bool serve(std::string& error);
  void stopServing();
  bool agentServes() const;
  bool serving() const { return iServingFd >= 0; }

  // The file's full name.
  const std::string& path() const { return iPath; }
  // The object open is still the one its name leads to (not removed, not replaced).
  bool stillThere() const;
  // Who holds the ring's lock now ("process 1234 of user alice"): the process the holder's lock
  // of byte 2 names, else one whose descriptors this process may look into; empty when nobody
  // holds it or the system does not tell.
  std::string lockHolder() const;

 private:
  friend class RingLock;
  SharedRing(std::string path, int fd) : iPath(std::move(path)), iFd(fd) {}
  void setEnabled(std::int32_t enabled) const;
  std::string iPath;
  int iFd;
  // The block as read and as changed by update(), kept between calls (iThreads guards them).
  std::unique_ptr<SharedBlock> iRead = std::make_unique<SharedBlock>();
  std::unique_ptr<SharedBlock> iCopy = std::make_unique<SharedBlock>();
  int iServingFd = -1;  // a description of its own, so that agentServes() sees its lock
  // The kernel's lock is the description's: threads queue here first. A flag under a plain mutex
  // and a condition rather than a timed mutex, whose timed wait the thread checker cannot follow.
  class ThreadTurn {
   public:
    bool takeUntil(std::chrono::steady_clock::time_point end) {
      std::unique_lock guard(iLock);
      if (!iFree.wait_until(guard, end, [this] { return !iTaken; })) return false;
      iTaken = true;
      return true;
    }
    void give() {
      {
        std::lock_guard guard(iLock);
        iTaken = false;
      }
      iFree.notify_one();
    }

   private:
    std::mutex iLock;
    std::condition_variable iFree;
    bool iTaken = false;
  };
  ThreadTurn iThreads;
};

// Holds the ring's lock from construction to destruction when locked() says so; waits at most
// `wait` for it.
class RingLock {
 public:
  RingLock(SharedRing& ring, std::chrono::milliseconds wait);
  ~RingLock();
  RingLock(const RingLock&) = delete;
  RingLock& operator=(const RingLock&) = delete;
  bool locked() const { return iLocked; }

 private:
  SharedRing& iRing;
  bool iThreadLocked = false;
  bool iLocked = false;
};

// The name of the process's ring: KOVRASNMP_RING when set, else "/kovrasnmp".
std::string ringName();
// The folder of the rings of `user` (empty: the user the process's ring is for, by default the
// running user): KOVRASNMP_DIR when set, else /run/kovrasnmp/<user>.
std::string ringFolder(const std::string& user = "");
// The full name of the ring `name` of `user`; by default the process's ring.
std::string ringPath(const std::string& name = ringName(), const std::string& user = "");

// What the program's exports and the agent use: the process's ring, opened on first use (a
// failed open is tried again at the next use), and opened again (served again when this process
// served it) once the object open is no longer the one its name leads to. Null when it cannot be
// opened. The pointer stays valid while held, also over such a change.
std::shared_ptr<SharedRing> processRing();
// Drops the process's mapping (tests reopen a ring of another name).
void closeProcessRing();
// Why the process's ring could not be opened (or served) the last time; empty after a success.
std::string processRingError();
// The user the process's ring is made for (empty: the running user); takes effect for a ring
// not yet opened. False, with `why` told, when no such user exists (yet) or the name holds a / or
// is . or .. (such a name is never put into a path: no ring is opened for it).
bool setRingUser(const std::string& user, std::string* why = nullptr);

// The agent's side. enableSNMP is false (processRingError says why) when the ring cannot be
// opened or another agent serves it. Neither changes the records the ring holds. agentServing()
// tells whether this process serves its ring now (a ring replaced under it may have been lost).
bool enableSNMP();
void disableSNMP();
bool agentServing();
int getSNMPEvent(SNMPEvent* eventOut);
// The agent thread's way: the oldest record is handed out but stays in the ring until
// dropSNMPEvent says the service has taken it, so that no stop or reload loses it. A ring that
// was removed or replaced while it held records is emptied first. peekSNMPEvent gives -1, and
// dropSNMPEvent false, when the ring's lock could not be had within kTakeWait (try again).
constexpr std::chrono::milliseconds kTakeWait{1000};
int peekSNMPEvent(SNMPEvent* eventOut, int& slot);
bool dropSNMPEvent(int slot, const SNMPEvent& peeked);

// The agent's stop. The removed rings it was still emptying go with the process: the records
// waiting in them are moved, oldest first, before those of the ring their name leads to now, for
// the next agent; the agent's presence leaves them first, so that nothing is stored there
// afterwards. `kept` records were moved into `ring`; `left` stayed behind (`why`), to be emptied
// still if this process serves again, lost when it ends.
struct LeftInRemovedRings {
  std::uint64_t kept = 0;
  std::uint64_t left = 0;
  std::string ring;
  std::string why;
};
LeftInRemovedRings keepRecordsOfRemovedRings();

// How long sendSNMPEvent waits for room in a full ring before it gives up, and how long it pauses
// between two looks.
constexpr std::chrono::milliseconds kFullRingWait{2000};
constexpr std::chrono::milliseconds kFullRingPause{20};

}  // namespace kovra::snmp
