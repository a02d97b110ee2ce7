#pragma once
// A window's watch over the management set: a burst of the notifications the window is after
// posts one rebuild to the GUI thread, and a rebuild posted for a window that has gone is dropped.

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/notifier.h"

namespace kovra {

class NetworkImages;

class SetWatch {
 public:
  using Wanted = bool (*)(const INotificationId&);

  bool watching() const { return iObserver != nullptr; }
  // From now on a notification `wanted` accepts has `rebuild` run on the GUI thread, once for a
  // burst, while `window` lives.
  void start(NetworkImages& set, QPointer<QWidget> window, Wanted wanted,
             std::function<void()> rebuild);
  // Returns once a notification in flight on another thread has been dispatched.
  void stop();

 private:
  NetworkImages* iSet = nullptr;
  std::unique_ptr<IFunctionObserver> iObserver;
  std::shared_ptr<std::atomic<bool>> iPosted = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace kovra
