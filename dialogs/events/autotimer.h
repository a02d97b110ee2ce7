#pragma once
// AutoRefreshTimer: the countdown of an automatic refresh. Every second it lowers its count and
// notifies countdownId; at 0 it stops, notifies autoRefreshId and starts over from its start
// value. Notifications come on the GUI thread (a Qt timer); the count is readable meanwhile.

#include <QObject>
#include <QTimer>

#include "platform/notifier.h"

namespace kovra {

class AutoRefreshTimer : public QObject, public INotifier {
  Q_OBJECT
 public:
  static const INotificationId countdownId;    // "AutoRefreshTimer::countdownId"
  static const INotificationId autoRefreshId;  // "AutoRefreshTimer::autoRefreshId"

  explicit AutoRefreshTimer(int seconds, int tickMilliseconds = 1000);

  void start();
  void stop();
  // Stops a running timer and sets the count back to the start value.
  void reset();
  bool isRunning() const { return iTimer.isActive(); }
  int remaining() const { return iRemaining; }
  int startValue() const { return iStart; }
  // One second gone (the Qt timer's expiry; tests may call it).
  void tick();

 private:
  QTimer iTimer;
  int iStart;
  int iRemaining;
};

}  // namespace kovra
