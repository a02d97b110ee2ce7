#pragma once
// Reacts to the desktop session ending (log-out, shut-down) on behalf of one window: the
// session manager's request to save reaches the action the window gives. At most one window at a
// time. GUI thread only.

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kovra {

class ShutDownHandler {
 public:
  explicit ShutDownHandler(std::function<void()> onShutDown);
  ~ShutDownHandler();
  ShutDownHandler(const ShutDownHandler&) = delete;
  ShutDownHandler& operator=(const ShutDownHandler&) = delete;

  // IException "ShutDownHandler::Already handling events" when a window is kept already.
  void handleEventsFor(QWidget* window);
  // IException "ShutDownHandler::Not handling events for " and the window's address in decimal
  // when it is not the window kept; nothing changes then.
  void stopHandlingEventsFor(QWidget* window);
  QWidget* window() const { return iWindow; }

 private:
  std::function<void()> iOnShutDown;
  QPointer<QWidget> iWindow;
  bool iHandling = false;
  QMetaObject::Connection iConnection;
};

}  // namespace kovra
