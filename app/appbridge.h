#pragma once
// The main window's observer of the set, the event log and the countdown, kept apart from the
// window so that the notifying threads never meet a window being destroyed.

#include <mutex>

#include "app/appwin.h"

namespace kovra {

// Holds the window for the notifiers: detach() waits for a notification in flight and makes
// later ones do nothing.
class AppWindow::NotificationBridge : public IObserver {
 public:
  explicit NotificationBridge(AppWindow* window) : iWindow(window) {}
  void dispatchNotificationEvent(const INotificationEvent& event) override {
    std::lock_guard<std::recursive_mutex> guard(iLock);
    if (iWindow != nullptr) iWindow->notified(event);
  }
  void detach() {
    std::lock_guard<std::recursive_mutex> guard(iLock);
    iWindow = nullptr;
  }

 private:
  std::recursive_mutex iLock;
  AppWindow* iWindow;
};

}  // namespace kovra
