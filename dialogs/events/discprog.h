#pragma once
// discoverProgressWindow: the modal window shown while a discovery runs. It shows the set's
// progress message and an animation; its button kills the discovery, and once the discovery is
// complete or killed it turns into OK and closes the window. The main window forwards the
// discovery's notifications to it as events 1885 to 1892 (post from any thread, send on the GUI
// thread). The window clears the main window's iDiscoverWindow when it goes.

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "dialogs/base/notice.h"
#include "dialogs/events/evhost.h"

namespace kovra {

class discoverProgressWindow : public NoticeWindow {
  Q_OBJECT
 public:
  enum Event : int {
    kProgress = 1885,
    kComplete = 1886,
    kError = 1887,
    kKilled = 1888,
    kCompleteWithEvents = 1889,
    kProcessingStarted = 1890,
    kProcessingComplete = 1891,
    kVersionMismatch = 1892,
  };

  discoverProgressWindow(EventWindowHost& host, QWidget* owner);
  ~discoverProgressWindow() override;

  // Handles one discovery event; false for the events it leaves alone (1887, 1889, others).
  bool dispatchDiscoverEvent(int event);
  // Posts the event to the window from any thread; nothing when the window is gone by then.
  static void post(QPointer<discoverProgressWindow> window, int event);
  // The button (6004).
  void command();
  // For a discovery nobody waits for (the automatic refresh): once its results are processed the
  // window closes itself, so nothing stays waiting for a person.
  void closeWhenProcessed() { iCloseWhenProcessed = true; }
  // The program is to end: a running discovery is cut off as Cancel does and the window closes
  // once what it found is processed; an ended one's window closes now.
  void quit();

  bool complete() const { return iComplete; }
  bool events() const { return iEvents; }
  bool killed() const { return iKilled; }
  bool noticeShown() const { return iNoticeShown; }

 private:
  void showProgress();
  void ended(bool killed);
  void showNotice();
  // After the end of processing: the window's close, posted, when it closes by itself.
  void processed();

  EventWindowHost& iHost;
  QWidget* iNoticeCanvas;
  QLabel* iStatus;
  QPushButton* iButton;
  Animation* iAnimation;
  bool iComplete = false;
  bool iEvents = false;
  bool iKilled = false;
  bool iNoticeShown = false;
  bool iCloseWhenProcessed = false;
};

}  // namespace kovra
