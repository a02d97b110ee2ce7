#include "canvas/base/viewmon.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace kovra {

// A call's hold on the monitor's life.
class ViewMonitor::HeldLife {
 public:
  explicit HeldLife(Life& life) : iLife(&life) {
    iLife->holders.fetch_add(1, std::memory_order_relaxed);
  }
  HeldLife(const HeldLife& other) : HeldLife(*other.iLife) {}
  HeldLife& operator=(const HeldLife&) = delete;
  ~HeldLife() { release(*iLife); }

  bool alive() const { return iLife->alive; }
  static void release(Life& life) {
    if (life.holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete &life;
  }

 private:
  Life* iLife;
};

ViewMonitor::ViewMonitor(INotifier& notifier, Handler handler)
    : iNotifier(notifier), iHandler(std::move(handler)) {
  iNotifier.addObserver(*this);
}

ViewMonitor::~ViewMonitor() {
  // Once detached, no worker is inside dispatchNotificationEvent any more (the notifier waits for
  // a call in progress), so the life record is settled.
  iNotifier.removeObserver(*this);
  Life* const life = iLife.load(std::memory_order_acquire);
  if (life == nullptr) return;
  life->alive = false;
  HeldLife::release(*life);
}

ViewMonitor::Life& ViewMonitor::life() {
  Life* shared = iLife.load(std::memory_order_acquire);
  if (shared) return *shared;
  auto* made = new Life;
  // Two workers queuing the first calls at once: the record one of them made serves both.
  if (iLife.compare_exchange_strong(shared, made, std::memory_order_acq_rel,
                                    std::memory_order_acquire)) {
    return *made;
  }
  delete made;
  return *shared;
}

void ViewMonitor::dispatchNotificationEvent(const INotificationEvent& event) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    iHandler(event.notificationId());
    return;
  }
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [life = HeldLife(life()), handler = iHandler, id = event.notificationId()] {
        if (life.alive()) handler(id);
      },
      Qt::QueuedConnection);
}

}  // namespace kovra
