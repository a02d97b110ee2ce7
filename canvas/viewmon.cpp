#include "canvas/viewmon.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace kovra {

ViewMonitor::ViewMonitor(INotifier& notifier, Handler handler)
    : iNotifier(notifier), iHandler(std::move(handler)) {
  iNotifier.addObserver(*this);
}

ViewMonitor::~ViewMonitor() {
  iNotifier.removeObserver(*this);
  // A worker may be inside dispatchNotificationEvent still: wait until it has queued its call.
  std::lock_guard<std::mutex> wait(iDispatching);
  if (iLife) iLife->alive = false;
}

void ViewMonitor::dispatchNotificationEvent(const INotificationEvent& event) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) {
    iHandler(event.notificationId());
    return;
  }
  std::lock_guard<std::mutex> dispatching(iDispatching);
  if (!app) return;
  if (!iLife) iLife = std::make_shared<Life>();
  QMetaObject::invokeMethod(
      app,
      [life = iLife, handler = iHandler, id = event.notificationId()] {
        if (life->alive) handler(id);
      },
      Qt::QueuedConnection);
}

}  // namespace kovra
