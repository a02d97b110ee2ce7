#include "platform/notifier.h"

#include <algorithm>

INotifier& INotifier::enableNotification(bool enable) {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  iEnabled = enable;
  return *this;
}

bool INotifier::isEnabledForNotification() const {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  return iEnabled;
}

INotifier& INotifier::addObserver(IObserver& observer) {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  if (std::find(iObservers.begin(), iObservers.end(), &observer) == iObservers.end())
    iObservers.push_back(&observer);
  return *this;
}

INotifier& INotifier::removeObserver(IObserver& observer) {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  iObservers.erase(std::remove(iObservers.begin(), iObservers.end(), &observer), iObservers.end());
  return *this;
}

INotifier& INotifier::removeAllObservers() {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  iObservers.clear();
  return *this;
}

std::size_t INotifier::observerCount() const {
  std::lock_guard<std::recursive_mutex> guard(iLock);
  return iObservers.size();
}

INotifier& INotifier::notifyObservers(const INotificationEvent& event) {
  std::vector<IObserver*> targets;
  {
    std::lock_guard<std::recursive_mutex> guard(iLock);
    if (!iEnabled) return *this;
    targets = iObservers;
  }
  // Observers may detach themselves (or others) while being told; an observer removed during
  // the walk is not called afterwards.
  for (IObserver* o : targets) {
    {
      std::lock_guard<std::recursive_mutex> guard(iLock);
      if (std::find(iObservers.begin(), iObservers.end(), o) == iObservers.end()) continue;
    }
    o->dispatchNotificationEvent(event);
  }
  return *this;
}

INotifier& INotifier::notifyObservers(const INotificationId& id, std::any eventData) {
  return notifyObservers(INotificationEvent(id, *this, true, std::move(eventData)));
}
