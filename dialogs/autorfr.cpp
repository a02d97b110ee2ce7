#include "dialogs/autorfr.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>

#include "dialogs/evmsg.h"
#include "dialogs/winlock.h"
#include "platform/trace.h"

namespace kovra {

AutoRfrMsg::AutoRfrMsg(EventWindowHost& host)
    : NoticeWindow("AutoRfrMsg", 6051, host.hostWindow(), qtext(14050), QSize(520, 120), true),
      iHost(host),
      iTimer(std::make_unique<AutoRefreshTimer>(host.iAutoRefreshSeconds)) {
  ITrace::write("AutoRfrMsg::AutoRfrMsg(AppWindow*)");
  // The text canvas: the lower text above the line "<lead> <count> seconds.".
  auto* textCanvas = new QWidget;
  setControlId(textCanvas, 6053);
  GridPlacer texts(textCanvas, 0, 0);
  texts.place(6063, makeLabel(14053), 1, 0);
  auto* countCanvas = new QWidget;
  texts.place(6062, countCanvas, 1, 1);
  texts.fixedColumn(0, 80).expandColumn(1).fixedColumn(2, 10).fixedRow(0, 16).fixedRow(1, 16);
  GridPlacer count(countCanvas, 0, 0);
  QLabel* lead = count.place(6061, makeLabel(14052), 0, 0);
  iCount = count.place(6055, new QLabel(QString::number(iTimer->remaining())), 1, 0);
  count.place(6057, new QLabel(QStringLiteral(" seconds.")), 2, 0);
  count.fixedColumn(0, QFontMetrics(lead->font()).horizontalAdvance(lead->text()))
      .fixedColumn(1, 15)
      .expandColumn(2)
      .fixedRow(0, 16);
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

void AutoRfrMsg::dispatchNotificationEvent(const INotificationEvent& event) {
  if (event.notificationId() == AutoRefreshTimer::countdownId && iTimer)
    iCount->setText(QString::number(iTimer->remaining()));
}

void AutoRfrMsg::command() {
  ITrace::write("AutoRfrMsg::command(ICommandEvent&)");
  stopCountdown();
  iHost.iAutoRefreshPending = false;
  iHost.iDiscoveryRunning = false;
  closeByProgram();
}

}  // namespace kovra
