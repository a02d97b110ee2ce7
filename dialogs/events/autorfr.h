#pragma once
// AutoRfrMsg: the modeless countdown to an automatic refresh while automatic monitoring is on.
// It owns the countdown timer (registered with the window lock manager while it counts, so long
// operations can pause it) and shows the seconds left; its Cancel button withdraws the refresh.
// The main window observes the timer for the zero and closes the window through the event loop
// (closeFromAnyThread), never from inside the timer's notification. The user cannot close it
// otherwise. It deletes itself when closed; the destructor clears iAutoRefreshMessage.

#include <QLabel>
#include <memory>

#include "dialogs/events/autotimer.h"
#include "dialogs/events/evhost.h"
#include "dialogs/base/notice.h"

namespace kovra {

class AutoRfrMsg : public NoticeWindow, private IObserver {
  Q_OBJECT
 public:
  explicit AutoRfrMsg(EventWindowHost& host);
  ~AutoRfrMsg() override;

  // Starts the timer and registers it with the window lock manager (nothing without a timer).
  void startCountdown();
  // Unregisters, resets and deletes the timer; any number of times.
  void stopCountdown();
  // The Cancel button (6054).
  void command();
  // The countdown reached zero and the refresh is under way: the window hides and gives up its
  // place in the main window and with the window lock at once, and is deleted (its timer with
  // it) through the event loop, once the timer's notification that called this has returned.
  void closeAfterZero();

  AutoRefreshTimer* timer() const { return iTimer.get(); }
  // The seconds shown, and the whole line that shows them.
  QString countText() const { return iCountText; }
  QString countLine() const { return iCount->text(); }

 private:
  void dispatchNotificationEvent(const INotificationEvent& event) override;
  void showCount();

  EventWindowHost& iHost;
  std::unique_ptr<AutoRefreshTimer> iTimer;
  QLabel* iCount;
  QString iCountText;
};

}  // namespace kovra
