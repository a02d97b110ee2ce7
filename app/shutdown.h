#pragma once
// Reacts to the desktop session ending (log-out, shut-down) on behalf of one window: the
// session manager's request to save reaches the action the window gives, and when that action
// answers that the window stays, the session manager is asked to cancel the session's end. At
// most one window at a time. GUI thread only.

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kovra {

// What the handler asks of the session manager (the desktop's QSessionManager in the program).
class SessionEndRequest {
 public:
  virtual ~SessionEndRequest() = default;
  // Whether the user may be asked; false when the session manager forbids it.
  virtual bool allowsInteraction() = 0;
  // Asks the session manager to cancel the session's end.
  virtual void cancel() = 0;
};

class ShutDownHandler {
 public:
  // onShutDown answers true when the window may end with the session.
  explicit ShutDownHandler(std::function<bool()> onShutDown);
  ~ShutDownHandler();
  ShutDownHandler(const ShutDownHandler&) = delete;
  ShutDownHandler& operator=(const ShutDownHandler&) = delete;

  // IException "ShutDownHandler::Already handling events" when a window is kept already.
  void handleEventsFor(QWidget* window);
  // IException "ShutDownHandler::Not handling events for " and the window's address in decimal
  // when it is not the window kept; nothing changes then.
  void stopHandlingEventsFor(QWidget* window);
  QWidget* window() const { return iWindow; }
  // The session ends: the window's action runs once the user may be asked; when it keeps the
  // window, the request is cancelled.
  void sessionEnding(SessionEndRequest& request);

 private:
  std::function<bool()> iOnShutDown;
  QPointer<QWidget> iWindow;
  bool iHandling = false;
  QMetaObject::Connection iConnection;
};

}  // namespace kovra
