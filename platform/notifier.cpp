#include "platform/notifier.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

struct INotifier::Observers {
  struct Delivery {
    IObserver* observer;
    std::thread::id thread;
  };

  // The caller's own calls are left out: an observer detaching itself (or another observer that
  // is telling it) must not wait for itself.
  void waitForDeliveries(std::unique_lock<std::recursive_mutex>& held, const IObserver* observer) {
    const std::thread::id self = std::this_thread::get_id();
    // Made by the first wait: most notifiers never see one, and the condition costs an allocation.
    if (!delivered) delivered = std::make_unique<std::condition_variable_any>();
    delivered->wait(held, [&] {
      return std::none_of(deliveries.begin(), deliveries.end(), [&](const Delivery& d) {
        return d.thread != self && (observer == nullptr || d.observer == observer);
      });
    });
  }

  bool attached(const IObserver* observer) const {
    return std::find(list.begin(), list.end(), observer) != list.end();
  }

  std::recursive_mutex lock;
  std::unique_ptr<std::condition_variable_any> delivered;  // made and read under the lock
  std::vector<IObserver*> list;
  std::vector<Delivery> deliveries;  // calls in progress, so a detach can wait for them
  bool enabled = false;
};

INotifier::INotifier() : iObservers(std::make_shared<Observers>()) {}

INotifier::~INotifier() {
  // A walk still going (the notifier destroyed by one of its observers) tells nobody else.
  std::lock_guard<std::recursive_mutex> guard(iObservers->lock);
  iObservers->list.clear();
}

INotifier& INotifier::enableNotification(bool enable) {
  std::lock_guard<std::recursive_mutex> guard(iObservers->lock);
  iObservers->enabled = enable;
  return *this;
}

bool INotifier::isEnabledForNotification() const {
  std::lock_guard<std::recursive_mutex> guard(iObservers->lock);
  return iObservers->enabled;
}

INotifier& INotifier::addObserver(IObserver& observer) {
  std::lock_guard<std::recursive_mutex> guard(iObservers->lock);
  if (!iObservers->attached(&observer)) iObservers->list.push_back(&observer);
  return *this;
}

INotifier& INotifier::removeObserver(IObserver& observer) {
  std::unique_lock<std::recursive_mutex> held(iObservers->lock);
  auto& list = iObservers->list;
  list.erase(std::remove(list.begin(), list.end(), &observer), list.end());
  iObservers->waitForDeliveries(held, &observer);
  return *this;
}

INotifier& INotifier::removeAllObservers() {
  std::unique_lock<std::recursive_mutex> held(iObservers->lock);
  iObservers->list.clear();
  iObservers->waitForDeliveries(held, nullptr);
  return *this;
}

std::size_t INotifier::observerCount() const {
  std::lock_guard<std::recursive_mutex> guard(iObservers->lock);
  return iObservers->list.size();
}

INotifier& INotifier::notifyObservers(const INotificationEvent& event) {
  const std::shared_ptr<Observers> shared = iObservers;
  std::vector<IObserver*> targets;
  {
    std::lock_guard<std::recursive_mutex> guard(shared->lock);
    if (!shared->enabled) return *this;
    targets = shared->list;
  }
  // Observers may detach themselves (or others) while being told; an observer removed during
  // the walk is not called afterwards. The call is recorded under the lock that checks the
  // observer is still attached, so a detach from another thread waits until it has ended.
  const std::thread::id self = std::this_thread::get_id();
  for (IObserver* o : targets) {
    {
      std::lock_guard<std::recursive_mutex> guard(shared->lock);
      if (!shared->attached(o)) continue;
      shared->deliveries.push_back({o, self});
    }
    struct Ended {
      Observers& s;
      IObserver* o;
      std::thread::id self;
      ~Ended() {
        std::condition_variable_any* waiting = nullptr;
        {
          std::lock_guard<std::recursive_mutex> guard(s.lock);
          auto it = std::find_if(s.deliveries.begin(), s.deliveries.end(),
                                 [&](const auto& d) { return d.observer == o && d.thread == self; });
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
  return notifyObservers(INotificationEvent(id, *this, true, std::move(eventData)));
}
