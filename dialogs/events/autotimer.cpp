#include "dialogs/events/autotimer.h"

namespace kovra {

const INotificationId AutoRefreshTimer::countdownId = "AutoRefreshTimer::countdownId";
const INotificationId AutoRefreshTimer::autoRefreshId = "AutoRefreshTimer::autoRefreshId";

AutoRefreshTimer::AutoRefreshTimer(int seconds, int tickMilliseconds)
    : iStart(seconds), iRemaining(seconds) {
  iTimer.setInterval(tickMilliseconds);
  connect(&iTimer, &QTimer::timeout, this, &AutoRefreshTimer::tick);
  enableNotification();
}

void AutoRefreshTimer::start() { iTimer.start(); }

void AutoRefreshTimer::stop() { iTimer.stop(); }

void AutoRefreshTimer::reset() {
  if (iTimer.isActive()) iTimer.stop();
  iRemaining = iStart;
}

void AutoRefreshTimer::tick() {
  --iRemaining;
  notifyObservers(countdownId);
  if (iRemaining <= 0) {
    iTimer.stop();
    notifyObservers(autoRefreshId);
    iRemaining = iStart;
  }
}

}  // namespace kovra
