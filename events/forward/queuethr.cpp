#include "events/forward/queuethr.h"

#include <memory>

#include "platform/trace.h"

namespace kovra {

namespace {

std::mutex instanceLock;
std::unique_ptr<QueueThread> theInstance;

}  // namespace

QueueThread& QueueThread::instance() {
  std::lock_guard guard(instanceLock);
  if (!theInstance) theInstance.reset(new QueueThread);
  return *theInstance;
}

void QueueThread::deleteInstance() {
  std::unique_ptr<QueueThread> gone;
  {
    std::lock_guard guard(instanceLock);
    gone = std::move(theInstance);
  }
}

bool QueueThread::exists() {
  std::lock_guard guard(instanceLock);
  return theInstance != nullptr;
}

QueueThread::QueueThread() {
  ITrace::write("QueueThread::QueueThread()");
  iThread = std::thread([this] { run(); });
}

QueueThread::~QueueThread() {
  ITrace::write("QueueThread::~QueueThread()");
  {
    std::lock_guard guard(iQueueLock);
    iStop = true;
  }
  iEvent.notify_all();
  iIdle.notify_all();
  iThread.join();
  joinFinishedPosters(true);
}

void QueueThread::add(const SNMPEvent& event) {
  ITrace::write("QueueThread::add(const SNMPEvent&)");
  {
    std::lock_guard guard(iQueueLock);
    iQueue.push_back(event);
  }
  ITrace::write("QueueThread::add - added event");
  iEvent.notify_one();
}

int QueueThread::lastResult() const {
  std::lock_guard guard(iQueueLock);
  return iLastResult;
}

void QueueThread::run() {
  std::unique_lock lock(iQueueLock);
  for (;;) {
    iEvent.wait(lock, [this] { return iStop || !iQueue.empty(); });
    if (iStop) return;
    ITrace::write("QueueThread::run - got event");
    while (!iQueue.empty() && !iStop) {
      const SNMPEvent event = iQueue.front();
      iQueue.pop_front();
      iSending = true;
      lock.unlock();
      const int rc = sendSNMPEvent(event);
      if (rc == 0 && iLastResult != 0)
        report(13, "SNMP service is not responding - SNMP traps are not being forwarded.");
      if (rc != 0 && iLastResult == 0)
        report(30, "SNMP service is now responding - SNMP traps are being forwarded.");
      joinFinishedPosters(false);
      lock.lock();
      iLastResult = rc;
      iSending = false;
    }
    iIdle.notify_all();
  }
}

// The log is told on a thread of its own: the queue thread never takes the log's lock.
void QueueThread::report(std::uint8_t type, const char* text) {
  LoggedEvent event(type, text, "");
  std::lock_guard guard(iPosterLock);
  Poster& poster = iPosters.emplace_back();
  poster.thread = std::thread([this, event, &poster] {
    eventLog::instance().add(event);
    std::lock_guard done(iPosterLock);
    poster.done = true;
    iPosterDone.notify_all();
  });
}

void QueueThread::joinFinishedPosters(bool all) {
  std::list<Poster> finished;
  {
    std::unique_lock lock(iPosterLock);
    if (all)
      iPosterDone.wait(lock, [this] {
        for (const Poster& p : iPosters)
          if (!p.done) return false;
        return true;
      });
    for (auto it = iPosters.begin(); it != iPosters.end();) {
      auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), iPosters, it);
      it = next;
    }
  }
  for (Poster& poster : finished) poster.thread.join();
}

void QueueThread::waitUntilIdle() {
  // A poster's report may itself be forwarded: look again until neither adds anything.
  for (;;) {
    {
      std::unique_lock lock(iQueueLock);
      iIdle.wait(lock, [this] { return iStop || (iQueue.empty() && !iSending); });
    }
    joinFinishedPosters(true);
    std::lock_guard lock(iQueueLock);
    if (iStop || (iQueue.empty() && !iSending)) return;
  }
}

}  // namespace kovra
