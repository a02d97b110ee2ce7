#include "platform/notifier.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/shortlist.h"

namespace {

using kovra::ShortList;

// The records' locks: one for each group of records, so that a record (there is one for each view
// of a drawing) carries none of its own. A lock is never held while an observer is called nor
// while another is taken, so records that share one only ever wait on each other briefly.
std::mutex& lockFor(const void* record) {
  struct alignas(64) Lock {
    std::mutex mutex;
  };
  static std::array<Lock, 64> locks;
  // Records are allocations of 64 bytes: the bits above those pick the lock.
  const auto at = reinterpret_cast<std::uintptr_t>(record) >> 6;
  return locks[at % locks.size()].mutex;
}

}  // namespace

struct INotifier::Observers {
  struct Delivery {
    IObserver* observer;
    std::thread::id thread;
  };

  // Keeps the record for a call on the notifier, which the notifier may not outlive: an observer
  // told in a walk may destroy it, and a detach may be waiting for that observer's call.
  class Held {
   public:
    explicit Held(Observers& record) : iRecord(record) {
      iRecord.holders.fetch_add(1, std::memory_order_relaxed);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { release(iRecord); }

   private:
    Observers& iRecord;
  };

  static void release(Observers& record) {
    if (record.holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete &record;
  }

  // The caller's own calls are left out: an observer detaching itself (or another observer that
  // is telling it) must not wait for itself.
  void waitForDeliveries(std::unique_lock<std::mutex>& held, const IObserver* observer) {
    if (deliveries.size() == 0) return;
    const std::thread::id self = std::this_thread::get_id();
    const auto ended = [&] {
      return std::none_of(deliveries.begin(), deliveries.end(), [&](const Delivery& d) {
        return d.thread != self && (observer == nullptr || d.observer == observer);
      });
    };
    if (ended()) return;
    // Made by the first real wait: most detaches find no call going, and the condition costs an
    // allocation.
    if (!delivered) delivered = std::make_unique<std::condition_variable>();
    delivered->wait(held, ended);
  }

  bool attached(const IObserver* observer) const {
    return std::find(list.begin(), list.end(), observer) != list.end();
  }

  // Never held while an observer is called, so no thread takes it twice.
  std::mutex& lock() const { return lockFor(this); }

  std::unique_ptr<std::condition_variable> delivered;  // made and read under the lock
  ShortList<IObserver*> list;
  ShortList<Delivery> deliveries;       // calls in progress, so a detach can wait for them
  std::atomic<std::size_t> holders{1};  // the notifier, and each walk or wait in progress
};

INotifier::INotifier() = default;

INotifier::~INotifier() {
  Observers* const record = iObservers.load(std::memory_order_acquire);
  if (record == nullptr) return;
  // Held by others, a walk is still going (the notifier destroyed by one of its observers), or a
  // detach waits for it: the walk tells nobody else. Held by the notifier alone, nobody can see
  // the list any more.
  if (record->holders.load(std::memory_order_acquire) != 1) {
    std::lock_guard<std::mutex> guard(record->lock());
    record->list.clear();
  }
  Observers::release(*record);
}

INotifier::Observers* INotifier::observers() const {
  return iObservers.load(std::memory_order_acquire);
}

INotifier::Observers* INotifier::madeObservers() {
  Observers* shared = iObservers.load(std::memory_order_acquire);
  if (shared) return shared;
  auto* made = new Observers;
  // Two threads attaching the first observers at once: the record one of them made serves both.
  if (iObservers.compare_exchange_strong(shared, made, std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
    return made;
  }
  delete made;
  return shared;
}

INotifier& INotifier::enableNotification(bool enable) {
  iEnabled = enable;
  return *this;
}

bool INotifier::isEnabledForNotification() const { return iEnabled; }

INotifier& INotifier::addObserver(IObserver& observer) {
  Observers* const shared = madeObservers();
  const Observers::Held holding(*shared);
  std::lock_guard<std::mutex> guard(shared->lock());
  if (!shared->attached(&observer)) shared->list.push_back(&observer);
  return *this;
}

INotifier& INotifier::removeObserver(IObserver& observer) {
  Observers* const shared = observers();
  if (!shared) return *this;  // never had an observer, so none is being told
  // Held while waiting too: the call waited for may destroy the notifier.
  const Observers::Held holding(*shared);
  std::unique_lock<std::mutex> held(shared->lock());
  auto& list = shared->list;
  list.erase(std::remove(list.begin(), list.end(), &observer), list.end());
  shared->waitForDeliveries(held, &observer);
  return *this;
}

INotifier& INotifier::removeAllObservers() {
  Observers* const shared = observers();
  if (!shared) return *this;
  const Observers::Held holding(*shared);
  std::unique_lock<std::mutex> held(shared->lock());
  shared->list.clear();
  shared->waitForDeliveries(held, nullptr);
  return *this;
}

std::size_t INotifier::observerCount() const {
  Observers* const shared = observers();
  if (!shared) return 0;
  const Observers::Held holding(*shared);
  std::lock_guard<std::mutex> guard(shared->lock());
  return shared->list.size();
}

INotifier& INotifier::notifyObservers(const INotificationEvent& event) {
  if (!iEnabled) return *this;
  Observers* const shared = observers();
  if (!shared) return *this;
  const Observers::Held walking(*shared);
  ShortList<IObserver*> targets;
  {
    std::lock_guard<std::mutex> guard(shared->lock());
    targets = shared->list;
  }
  // Observers may detach themselves (or others) while being told; an observer removed during
  // the walk is not called afterwards. The call is recorded under the lock that checks the
  // observer is still attached, so a detach from another thread waits until it has ended.
  const std::thread::id self = std::this_thread::get_id();
  for (IObserver* o : targets) {
    {
      std::lock_guard<std::mutex> guard(shared->lock());
      if (!shared->attached(o)) continue;
      shared->deliveries.push_back({o, self});
    }
    struct Ended {
      Observers& s;
      IObserver* o;
      std::thread::id self;
      ~Ended() {
        std::condition_variable* waiting = nullptr;
        {
          std::lock_guard<std::mutex> guard(s.lock());
          auto it = std::find_if(s.deliveries.begin(), s.deliveries.end(), [&](const auto& d) {
            return d.observer == o && d.thread == self;
          });
          if (it != s.deliveries.end()) s.deliveries.erase(it);
          waiting = s.delivered.get();
        }
        // A wait that begins later finds the call already ended; once made, the condition lives
        // as long as the record this walk shares.
        if (waiting) waiting->notify_all();
      }
    } ended{*shared, o, self};
    o->dispatchNotificationEvent(event);
  }
  return *this;
}

INotifier& INotifier::notifyObservers(const INotificationId& id, std::any eventData) {
  // No event is made when no one is told: a set being read notifies thousands of times before
  // anything observes it.
  if (!iEnabled || !observers()) return *this;
  return notifyObservers(INotificationEvent(id, *this, true, std::move(eventData)));
}
