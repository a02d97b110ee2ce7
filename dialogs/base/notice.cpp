#include "dialogs/base/notice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cmath>

namespace kovra {

Animation::Animation(QWidget* parent) : QLabel(parent) {
  setFixedSize(32, 32);
  iTimer.setInterval(150);
  connect(&iTimer, &QTimer::timeout, this, [this] {
    iFrame = (iFrame + 1) % kFrames;
    paintFrame();
  });
  paintFrame();
}

void Animation::start() {
  iStill = false;
  iTimer.start();
}

void Animation::stop() {
  iTimer.stop();
  iFrame = 0;
  iStill = false;
  paintFrame();
}

void Animation::showStill(bool inFull) {
  iTimer.stop();
  iStill = true;
  iInFull = inFull;
  paintFrame();
}

// The lit dot goes round the ring; the still picture is a filled green circle with a tick, or an
// amber triangle with an exclamation mark (shape as well as colour tell them apart).
void Animation::paintFrame() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  if (iStill && iInFull) {
    p.setBrush(QColor(0, 128, 0));
    p.drawEllipse(2, 2, 28, 28);
    p.setPen(QPen(Qt::white, 3));
    p.drawPolyline(QPolygon({QPoint(9, 16), QPoint(14, 22), QPoint(23, 10)}));
  } else if (iStill) {
    p.setBrush(QColor(230, 160, 0));
    p.setPen(QPen(QColor(120, 80, 0), 1));
    p.drawPolygon(QPolygon({QPoint(16, 2), QPoint(30, 29), QPoint(2, 29)}));
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(16, 11, 16, 20);
    p.drawPoint(16, 25);
  } else {
    for (int i = 0; i < kFrames; ++i) {
      const double angle = 2 * M_PI * i / kFrames;
      const QPointF centre(16 + 12 * std::sin(angle), 16 - 12 * std::cos(angle));
      p.setBrush(i == iFrame ? QColor(0, 0, 160) : QColor(190, 190, 190));
      p.setPen(Qt::NoPen);
      p.drawEllipse(centre, i == iFrame ? 3.5 : 2.5, i == iFrame ? 3.5 : 2.5);
    }
  }
  setPixmap(picture);
}

NoticeWindow::NoticeWindow(std::string className, int windowId, QWidget* owner,
                           const QString& title, QSize size, bool deleteOnClose)
    : BuilderWindow(std::move(className), windowId, owner, title) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
  setFixedSize(size);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

void NoticeWindow::closeFromAnyThread(QPointer<NoticeWindow> window) {
  QMetaObject::invokeMethod(
      qApp,
      [window] {
        if (window) window->closeByProgram();
      },
      Qt::QueuedConnection);
}

void NoticeWindow::closeByProgram() {
  iCloseRequested = true;
  if (!isVisible()) return;  // showEvent closes it once it is shown
  iClosing = true;
  close();
}

void NoticeWindow::showEvent(QShowEvent* event) {
  BuilderWindow::showEvent(event);
  // A close that came first: the modal run (or the show) has just begun, end it at once.
  if (iCloseRequested)
    QTimer::singleShot(0, this, [this] {
      iClosing = true;
      close();
    });
}

void NoticeWindow::reject() {
  if (iClosing) BuilderWindow::reject();
}

void NoticeWindow::closeEvent(QCloseEvent* event) {
  if (!iClosing) {
    event->ignore();
    return;
  }
  BuilderWindow::closeEvent(event);
}

}  // namespace kovra
