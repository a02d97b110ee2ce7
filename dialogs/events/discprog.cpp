#include "dialogs/events/discprog.h"

#include <QApplication>
#include <QGridLayout>
#include <QTimer>

#include "dialogs/base/winlock.h"
#include "platform/trace.h"

namespace kovra {

discoverProgressWindow::discoverProgressWindow(EventWindowHost& host, QWidget* owner)
    : NoticeWindow("discoverProgressWindow", 6000, owner, qtext(14000), QSize(520, 120), false),
      iHost(host) {
  ITrace::write("discoverProgressWindow::discoverProgressWindow(AppWindow*,IWindow*)");
  setWindowTitle(qtext(host.gatherFullAttrs() ? 14189 : 14190));
  GridPlacer g(this, 0, 0);
  iAnimation = g.place(6006, new Animation, 1, 1);
  iStatus = g.place(6008, new QLabel, 3, 1, 5);
  iStatus->setWordWrap(true);
  iButton = g.place(6004, makeButton(14001), 4, 3);
  const int widths[] = {10, 40, 6, 167, 67, 167, 6, 40, 10};
  for (int c = 0; c < 9; ++c) g.fixedColumn(c, widths[c]);
  g.expandColumn(4);
  const int heights[] = {10, 40, 6, 23};
  for (int r = 0; r < 4; ++r) g.fixedRow(r, heights[r]);
  g.expandRow(4);
  // The notice layout's canvas: made now, placed only when the notice is shown.
  iNoticeCanvas = new QWidget(this);
  setControlId(iNoticeCanvas, 6003);
  auto* notice = new QGridLayout(iNoticeCanvas);
  notice->setContentsMargins(0, 0, 0, 0);
  notice->setColumnMinimumWidth(0, 70);
  auto* noticeText = makeLabel(14054);
  setControlId(noticeText, 6009);
  notice->addWidget(noticeText, 1, 1);
  iNoticeCanvas->hide();
  connect(iButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { command(); }); });
  iAnimation->start();
  iStatus->setText(QString::fromStdString(host.progressMessage()));
  ITrace::write(" Discover Process - constructed iDiscoverWindow");
}

discoverProgressWindow::~discoverProgressWindow() {
  ITrace::write("discoverProgressWindow::~discoverProgressWindow()");
  if (iHost.iDiscoverWindow == this) iHost.iDiscoverWindow = nullptr;
}

void discoverProgressWindow::post(QPointer<discoverProgressWindow> window, int event) {
  QMetaObject::invokeMethod(
      qApp,
      [window, event] {
        if (window) guarded(window, [&] { window->dispatchDiscoverEvent(event); });
      },
      Qt::QueuedConnection);
}

void discoverProgressWindow::showProgress() {
  iStatus->setText(QString::fromStdString(iHost.progressMessage()));
}

void discoverProgressWindow::ended(bool killed) {
  iComplete = true;
  if (killed) iKilled = true;
  iAnimation->stop();
  showProgress();
  iButton->setText(qtext(14002));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  if (killed)
    iHost.discoverKilled();
  else
    iHost.discoverComplete();
}

bool discoverProgressWindow::dispatchDiscoverEvent(int event) {
  switch (event) {
    case kProgress:
      ITrace::write(" discoverProgressWindow::dispatchDiscoverEvent - DISCOVER_PROGRESS");
      showProgress();
      return true;
    case kComplete:
      ITrace::write(" discoverProgressWindow::dispatchDiscoverEvent - DISCOVER_COMPLETE");
      ended(false);
      return true;
    case kKilled:
      ITrace::write(" discoverProgressWindow::dispatchDiscoverEvent - DISCOVER_KILLED");
      ended(true);
      return true;
    case kProcessingStarted:
      showProgress();
      return true;
    case kProcessingComplete:
      iEvents = false;
      // Nothing goes on any more: the tick instead of the busy ring, or the warning sign when
      // the discovery was stopped, hosts were left out or calls failed for good (the status
      // says which and how many).
      iAnimation->showStill(!iKilled && iHost.discoveryWhole());
      showNotice();
      iKilled = false;
      processed();
      return true;
    case kVersionMismatch:
      iEvents = true;
      showProgress();
      // At the end of processing (it also comes while the discovery runs).
      if (iComplete) processed();
      return true;
    default:
      return false;
  }
}

void discoverProgressWindow::processed() {
  if (!iCloseWhenProcessed) return;
  ITrace::write(" Discover Progress - processed with nobody to answer - closing by itself");
  // Only closed: the button's further discovery after an agent of another version would, with
  // nobody there, repeat every countdown for as long as that agent runs.
  QTimer::singleShot(0, this, [this] { closeByProgram(); });
}

// With a window of discovered data topmost, the progress message gets a second line asking the
// user to reopen that window.
void discoverProgressWindow::showNotice() {
  if (WindowLockManager::instance().topShowsDiscoveredData() == 0 || iKilled) {
    showProgress();
    return;
  }
  iAnimation->showStill(iHost.discoveryWhole());
  auto* grid = qobject_cast<QGridLayout*>(layout());
  grid->removeWidget(iStatus);
  delete iStatus;
  iStatus = new QLabel(iNoticeCanvas);
  setControlId(iStatus, 6008);
  static_cast<QGridLayout*>(iNoticeCanvas->layout())->addWidget(iStatus, 0, 1);
  grid->addWidget(iNoticeCanvas, 1, 3, 1, 5);
  iNoticeCanvas->show();
  iStatus->setText(QString::fromStdString(iHost.progressMessage()) + ".");
  iNoticeShown = true;
}

void discoverProgressWindow::quit() {
  ITrace::write(" Discover Progress - quitting");
  iCloseWhenProcessed = true;
  if (iComplete) {
    closeByProgram();
    return;
  }
  setCursor(Qt::WaitCursor);
  iHost.killDiscover();
}

void discoverProgressWindow::command() {
  ITrace::write("discoverProgressWindow::command(ICommandEvent&)");
  ITrace::write(" Discover Progress - command");
  if (iComplete && iEvents) {
    ITrace::write(" Discover Progress - Complete with Events - closing iDiscoverProgress");
    closeByProgram();
    ITrace::write(" Discover Progress - posting ID_TOPOLOGY_EVENT to iAppWindow");
    iHost.postTopologyEvent();
  } else if (iComplete) {
    ITrace::write(" Discover Progress - Complete - closing iDiscoverProgress");
    closeByProgram();
  } else {
    ITrace::write(" Discover Progress - Cancel pressed - killing the Discover Process");
    setCursor(Qt::WaitCursor);
    iHost.killDiscover();
  }
}

}  // namespace kovra
