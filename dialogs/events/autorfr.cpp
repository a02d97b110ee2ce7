#include "dialogs/events/autorfr.h"

#include <QApplication>
#include <QGridLayout>
#include <QPushButton>

#include "dialogs/events/evmsg.h"
#include "dialogs/base/winlock.h"
#include "platform/trace.h"

namespace kovra {

AutoRfrMsg::AutoRfrMsg(EventWindowHost& host)
    : NoticeWindow("AutoRfrMsg", 6051, host.hostWindow(), qtext(14050), QSize(520, 120), true),
      iHost(host),
      iTimer(std::make_unique<AutoRefreshTimer>(host.iAutoRefreshSeconds)) {
  ITrace::write("AutoRfrMsg::AutoRfrMsg(AppWindow*)");
  // The text canvas: the lower text above the line "<lead><count> seconds.", one label so that
  // it reads (and is read out) as one sentence.
  auto* textCanvas = new QWidget;
  setControlId(textCanvas, 6053);
  GridPlacer texts(textCanvas, 0, 0);
  texts.place(6063, makeLabel(14053), 1, 0);
  auto* countCanvas = new QWidget;
  texts.place(6062, countCanvas, 1, 1);
  texts.fixedColumn(0, 80).expandColumn(1).fixedColumn(2, 10).fixedRow(0, 16).fixedRow(1, 16);
  GridPlacer count(countCanvas, 0, 0);
  iCount = count.place(6055, new QLabel, 0, 0);
  count.expandColumn(0).fixedRow(0, 16);
  showCount();
  QPushButton* cancel = placeMessageCells(*this, textCanvas, 14001, 149, 216);
  connect(cancel, &QPushButton::clicked, this, [this] { command(); });
  iTimer->addObserver(*this);
}

AutoRfrMsg::~AutoRfrMsg() {
  ITrace::write("AutoRfrMsg::~AutoRfrMsg()");
  if (iHost.iAutoRefreshMessage == this) iHost.iAutoRefreshMessage = nullptr;
  stopCountdown();
}

void AutoRfrMsg::startCountdown() {
  if (!iTimer) return;
  iTimer->start();
  WindowLockManager::instance().setAutoRefreshTimer(iTimer.get());
}

void AutoRfrMsg::stopCountdown() {
  if (!iTimer) return;
  WindowLockManager& locks = WindowLockManager::instance();
  if (locks.autoRefreshTimer() == iTimer.get()) locks.setAutoRefreshTimer(nullptr);
  iTimer->reset();
  iTimer->removeAllObservers();  // this window's and the main window's observation
  iTimer.reset();
}

void AutoRfrMsg::closeAfterZero() {
  hide();
  if (iHost.iAutoRefreshMessage == this) iHost.iAutoRefreshMessage = nullptr;
  WindowLockManager& locks = WindowLockManager::instance();
  if (iTimer && locks.autoRefreshTimer() == iTimer.get()) locks.setAutoRefreshTimer(nullptr);
  QMetaObject::invokeMethod(
      qApp, [window = QPointer<AutoRfrMsg>(this)] { delete window.data(); }, Qt::QueuedConnection);
}

void AutoRfrMsg::showCount() {
  iCountText = QString::number(iTimer->remaining());
  iCount->setText(qtext(14052) + iCountText + QStringLiteral(" seconds."));
}

void AutoRfrMsg::dispatchNotificationEvent(const INotificationEvent& event) {
  if (event.notificationId() == AutoRefreshTimer::countdownId && iTimer) showCount();
}

void AutoRfrMsg::command() {
  ITrace::write("AutoRfrMsg::command(ICommandEvent&)");
  stopCountdown();
  iHost.iAutoRefreshPending = false;
  iHost.iDiscoveryRunning = false;
  closeByProgram();
}

}  // namespace kovra
