#pragma once
// Notifier/observer: a notifier tells its observers of events named by string ids, synchronously
// on the calling thread, in the order the observers were attached. A notifier starts switched off
// (enableNotification turns it on); while off it sends nothing. Observers must detach before they
// are destroyed; a notifier may be destroyed with observers still attached. Once removeObserver
// (or removeAllObservers) returns, the observer is not in a call from another thread and gets
// no more: it waits for such a call to end, so an observer must not wait in its call for a
// thread that is detaching it. An observer may detach itself (or others) during its own call.

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using INotificationId = std::string;

class INotifier;

class INotificationEvent {
 public:
  INotificationEvent(INotificationId id, INotifier& notifier, bool attributeChanged = true,
                     std::any eventData = {})
      : iId(std::move(id)),
        iNotifier(&notifier),
        iAttributeChanged(attributeChanged),
        iEventData(std::move(eventData)) {}

  const INotificationId& notificationId() const { return iId; }
  INotifier& notifier() const { return *iNotifier; }
  bool hasAttributeChanged() const { return iAttributeChanged; }
  const std::any& eventData() const { return iEventData; }

 private:
  INotificationId iId;
  INotifier* iNotifier;
  bool iAttributeChanged;
  std::any iEventData;
};

class IObserver {
 public:
  virtual ~IObserver() = default;
  virtual void dispatchNotificationEvent(const INotificationEvent& event) = 0;
};

// An observer that forwards every event to a function; handy for tests and small glue.
class IFunctionObserver : public IObserver {
 public:
  explicit IFunctionObserver(std::function<void(const INotificationEvent&)> fn)
      : iFn(std::move(fn)) {}
  void dispatchNotificationEvent(const INotificationEvent& event) override { iFn(event); }

 private:
  std::function<void(const INotificationEvent&)> iFn;
};

class INotifier {
 public:
  INotifier();
  INotifier(const INotifier&) : INotifier() {}  // copies do not inherit observers
  INotifier& operator=(const INotifier&) { return *this; }
  virtual ~INotifier();

  virtual INotifier& enableNotification(bool enable = true);
  virtual INotifier& disableNotification() { return enableNotification(false); }
  virtual bool isEnabledForNotification() const;

  virtual INotifier& addObserver(IObserver& observer);
  virtual INotifier& removeObserver(IObserver& observer);
  virtual INotifier& removeAllObservers();
  std::size_t observerCount() const;

  virtual INotifier& notifyObservers(const INotificationEvent& event);
  // Notify with the attribute-changed flag set and the given data (none by default).
  INotifier& notifyObservers(const INotificationId& id, std::any eventData = {});

 private:
  struct Observers;
  // The record of the observers, made when the first one is attached (most notifiers never have
  // one). Held by the notifier and by each walk or wait in progress, so an observer may destroy
  // the notifier while told.
  Observers* observers() const;
  Observers* madeObservers();

  std::atomic<Observers*> iObservers{nullptr};
  std::atomic<bool> iEnabled{false};
};
