#pragma once
// QueueThread: the one queue of records waiting for the SNMP service and the thread that empties
// it, handing each record to sendSNMPEvent. It tells the event log, once per change, when the
// service stops or starts taking records; those reports are added by short-lived poster threads,
// never by the queue thread itself, so that it never waits for the log's lock.
//
// add() may be called on any thread (also inside an event-log notification: it only takes the
// queue's own lock). The destructor stops the thread with a flag and joins it (a send in
// progress ends within the library's bound), then joins the posters; records still queued go.

#include <condition_variable>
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
  // The one queue thread, made and started on first use.
  static QueueThread& instance();
  // Stops and deletes it when there is one.
  static void deleteInstance();
  // Whether one exists (the proxy makes it only for the first forwarded event).
  static bool exists();

  // Appends a copy of the record and wakes the thread.
  void add(const SNMPEvent& event);

  // The result of the last send: 1 (the service takes records; also at start) or 0.
  int lastResult() const;

  // Waits until every queued record has been handed on and the posters have ended. For tests.
  void waitUntilIdle();

  ~QueueThread();
  QueueThread(const QueueThread&) = delete;
  QueueThread& operator=(const QueueThread&) = delete;

 private:
  QueueThread();
  void run();
  void report(std::uint8_t type, const char* text);
  void joinFinishedPosters(bool all);

  std::deque<SNMPEvent> iQueue;
  mutable std::mutex iQueueLock;
  std::condition_variable iEvent;  // records added, or the stop
  std::condition_variable iIdle;   // the queue emptied
  bool iStop = false;
  bool iSending = false;
  int iLastResult = 1;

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
