#include "events/forward/queuethr.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "events/forward/savedq.h"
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
  keepLeftOver();
}

// What the service has not taken when kovra closes is kept for the next kovra of the user; when
// it cannot be kept, the loss is said, with the count.
void QueueThread::keepLeftOver() {
  if (iQueue.empty()) return;
  std::vector<SNMPEvent> records;
  for (const Queued& queued : iQueue) records.push_back(queued.event);
  iQueue.clear();
  std::string name;
  std::string error;
  const std::string count = std::to_string(records.size()) +
                            (records.size() == 1 ? " event" : " events") +
                            " waiting for the SNMP service";
  std::string text = saveQueue(records, name, error)
                         ? "kovra: " + count + " are kept in " + name +
                               " and forwarded by the next kovra of this user."
                         : "kovra: " + count + " are lost: " + error + ".";
  if (iDropped > 0)
    text += " Before them, the " + std::to_string(iDropped) + " oldest events were dropped.";
  ITrace::write(text);
  std::fprintf(stderr, "%s\n", text.c_str());
  // Observed by nobody any more: the proxy has gone.
  eventLog::instance().add(LoggedEvent(13, text.substr(std::strlen("kovra: ")), ""));
}

void QueueThread::takeOverSaved() {
  const SavedQueues saved = takeSavedQueues(kQueueLimit);
  if (saved.records.empty() && saved.problems.empty() && saved.folderProblem.empty()) return;
  QueueThread& queue = instance();
  for (const SNMPEvent& record : saved.records) queue.add(record);
  if (!saved.records.empty()) {
    const std::string text =
        "SNMP forwarding took over the " + std::to_string(saved.records.size()) +
        " events that a closed kovra could not forward; they are forwarded first.";
    queue.report(13, text.c_str());
  }
  if (saved.dropped > 0) {
    const std::string text = "SNMP forwarding dropped the " + std::to_string(saved.dropped) +
                             " oldest events that a closed kovra kept: more than " +
                             std::to_string(kQueueLimit) + " were kept.";
    queue.report(13, text.c_str());
  }
  std::vector<std::string> texts;
  if (!saved.folderProblem.empty())
    texts.push_back("SNMP forwarding takes over no kept events: " + saved.folderProblem + ".");
  for (const std::string& problem : saved.problems)
    texts.push_back("SNMP forwarding cannot take over the events kept in " + problem);
  for (const std::string& text : texts) {
    std::fprintf(stderr, "kovra: %s\n", text.c_str());
    queue.report(13, text.c_str());
  }
}

void QueueThread::add(const SNMPEvent& event) {
  ITrace::write("QueueThread::add(const SNMPEvent&)");
  {
    std::lock_guard guard(iQueueLock);
    if (iQueue.size() >= kQueueLimit) {
      iQueue.pop_front();
      ++iDropped;
    }
    iQueue.push_back({event, iNextNumber++});
    iAdded = true;
  }
  ITrace::write("QueueThread::add - added event");
  iEvent.notify_one();
}

int QueueThread::lastResult() const {
  std::lock_guard guard(iQueueLock);
  return iLastResult;
}

std::size_t QueueThread::queued() const {
  std::lock_guard guard(iQueueLock);
  return iQueue.size();
}

void QueueThread::run() {
  std::unique_lock lock(iQueueLock);
  for (;;) {
    iEvent.wait(lock, [this] { return iStop || !iQueue.empty(); });
    if (iStop) return;
    ITrace::write("QueueThread::run - got event");
    while (!iQueue.empty() && !iStop) {
      const Queued first = iQueue.front();
      iSending = true;
      iAdded = false;
      lock.unlock();
      // One the library refuses at every try (no host name, a category out of range) is dropped.
      const bool storable = storableEvent(first.event);
      const int rc = storable ? sendSNMPEvent(first.event) : 0;
      if (rc == 0 && iLastResult != 0 && storable)
        report(13, "SNMP service is not responding - SNMP traps are not being forwarded.");
      if (rc != 0 && iLastResult == 0)
        report(30, "SNMP service is now responding - SNMP traps are being forwarded.");
      joinFinishedPosters(false);
      lock.lock();
      iSending = false;
      if (rc != 0 || !storable) {
        if (!iQueue.empty() && iQueue.front().number == first.number) iQueue.pop_front();
      }
      if (!storable) continue;
      iLastResult = rc;
      if (rc != 0 && iDropped > 0) {
        const std::string text = "SNMP forwarding dropped the " + std::to_string(iDropped) +
                                 " oldest events: more than " + std::to_string(kQueueLimit) +
                                 " were waiting for the SNMP service.";
        iDropped = 0;
        report(13, text.c_str());
      }
      if (rc == 0) {
        // Kept, first in the queue, until a ring takes it.
        iIdle.notify_all();
        iEvent.wait_for(lock, kRetryPause, [this] { return iStop || iAdded; });
      }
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
  const auto idle = [this] {
    return iStop || (!iSending && (iQueue.empty() || (iLastResult == 0 && !iAdded)));
  };
  for (;;) {
    {
      std::unique_lock lock(iQueueLock);
      iIdle.wait(lock, idle);
    }
    joinFinishedPosters(true);
    std::lock_guard lock(iQueueLock);
    if (idle()) return;
  }
}

}  // namespace kovra
