#pragma once
// QueueThread: the one queue of records waiting for the SNMP service and the thread that empties
// it, handing each record to sendSNMPEvent. A record the service does not take stays first in the
// queue and is tried again (every kRetryPause, and whenever a record is added) until a ring takes
// it: nothing is lost while snmpd reloads or is stopped. Past kQueueLimit records the oldest is
// dropped, and once the service takes records again the log is told how many went. It tells the
// event log, once per change, when the service stops or starts taking records; those reports are
// added by short-lived poster threads, never by the queue thread itself, so that it never waits
// for the log's lock.
//
// add() may be called on any thread (also inside an event-log notification: it only takes the
// queue's own lock). The destructor stops the thread with a flag and joins it (a send in
// progress ends within the library's bound), then joins the posters; records still queued are
// kept in a file of the user's (savedq.h) for the next kovra, which takes them over first
// (takeOverSaved), or, when they cannot be kept, their count and why are said on standard error
// and in the event log.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include "core/eventlog.h"
#include "events/snmpevent.h"

namespace kovra {

class QueueThread {
 public:
  // The most records kept while the service takes none (7.6 MB).
  static constexpr std::size_t kQueueLimit = 10000;
  // How long a record the service did not take waits before it is tried again.
  static constexpr std::chrono::milliseconds kRetryPause{100};

  // The one queue thread, made and started on first use.
  static QueueThread& instance();
  // Stops and deletes it when there is one.
  static void deleteInstance();
  // Whether one exists (the proxy makes it only for the first forwarded event).
  static bool exists();
  // Queues the records a closed kovra of this user kept (the newest kQueueLimit), before any
  // other, and tells the log how many it took over and dropped, and of any file it could not read
  // or a folder it does not use (those also on standard error). Makes the queue only when there
  // is something to tell.
  static void takeOverSaved();

  // Appends a copy of the record and wakes the thread.
  void add(const SNMPEvent& event);

  // The result of the last send: 1 (the service takes records; also at start) or 0.
  int lastResult() const;

  // Waits until every queued record has been handed on, or the service has refused the first of
  // them since the last was added, and the posters have ended. For tests.
  void waitUntilIdle();
  // The records waiting.
  std::size_t queued() const;

  ~QueueThread();
  QueueThread(const QueueThread&) = delete;
  QueueThread& operator=(const QueueThread&) = delete;

 private:
  QueueThread();
  void run();
  void report(std::uint8_t type, const char* text);
  void joinFinishedPosters(bool all);
  void keepLeftOver();

  // Each record with its number in the order of adding, so that the thread removes the record it
  // sent even when add() has dropped it meanwhile.
  struct Queued {
    SNMPEvent event;
    std::uint64_t number;
  };
  std::deque<Queued> iQueue;
  mutable std::mutex iQueueLock;
  std::condition_variable iEvent;  // records added, or the stop
  std::condition_variable iIdle;   // the queue emptied, or the service refused
  bool iStop = false;
  bool iSending = false;
  bool iAdded = false;  // a record added since the last try
  int iLastResult = 1;
  std::uint64_t iNextNumber = 0;
  std::uint64_t iDropped = 0;  // past the limit, since the service last took a record

  struct Poster {
    std::thread thread;
    bool done = false;
  };
  std::mutex iPosterLock;
  std::condition_variable iPosterDone;
  std::list<Poster> iPosters;

  std::thread iThread;
};

}  // namespace kovra
