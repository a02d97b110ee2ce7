#include "app/overview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include "platform/restext.h"

namespace kovra {

OverviewFit fitOverview(QSize picture, QSize available) {
  int w = picture.width(), h = picture.height();
  int W = std::max(0, available.width()), H = std::max(0, available.height());
  if (h <= H && w <= W) return {1.0, picture};
  if (W == 0 || H == 0) return {1.0, QSize(0, 0)};
  double byHeight = double(h) / H, byWidth = double(w) / W;
  if (byHeight > byWidth) return {byHeight, QSize(static_cast<int>(std::int64_t(H) * w / h), H)};
  return {byWidth, QSize(W, static_cast<int>(std::int64_t(W) * h / w))};
}

namespace {

QSize screenLess(int margin) {
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect r = screen ? screen->geometry().adjusted(margin, margin, -margin, -margin) : QRect();
  return r.isValid() ? r.size() : QSize(0, 0);
}

}  // namespace

CanvasOverviewWindow::CanvasOverviewWindow(QWidget* owner, const QImage& picture,
                                           CentreOn centreOn)
    : CanvasOverviewWindow(owner, picture, std::move(centreOn), screenLess(40)) {}

CanvasOverviewWindow::CanvasOverviewWindow(QWidget* owner, const QImage& picture,
                                           CentreOn centreOn, QSize available)
    : QDialog(owner), iCentreOn(std::move(centreOn)) {
  build(picture, available);
}

void CanvasOverviewWindow::build(const QImage& picture, QSize available) {
  setObjectName("CanvasOverviewWindow");
  setProperty("windowId", windowId);
  setWindowTitle(QString::fromStdString(resourceText(15200)));
  setAutoFillBackground(true);
  QPalette dark = palette();
  dark.setColor(QPalette::Window, QColor(64, 64, 64));
  setPalette(dark);
  setCursor(Qt::CrossCursor);

  OverviewFit fit = fitOverview(picture.size(), available);
  iScale = fit.scale;
  iPicture = new QLabel(this);
  iPicture->setProperty("windowId", 32776);
  iPicture->setScaledContents(true);
  iPicture->setPixmap(QPixmap::fromImage(picture));
  iPicture->resize(fit.shown);
  // Mouse clicks go to the window, which tells the picture from its border.
  iPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
  QSize frame = screenLess(30);
  resize(frame.isEmpty() ? fit.shown + QSize(20, 20) : frame);
}

void CanvasOverviewWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  iPicture->move((width() - iPicture->width()) / 2, (height() - iPicture->height()) / 2);
}

bool CanvasOverviewWindow::pictureClicked(QPoint at) {
  QRect r = iPicture->geometry();
  if (at.x() < r.left() || at.x() >= r.left() + r.width() || at.y() < r.top() ||
      at.y() >= r.top() + r.height())
    return false;
  QPoint offset = at - r.topLeft();
  if (iCentreOn)
    iCentreOn(static_cast<int>(offset.x() * iScale), static_cast<int>(offset.y() * iScale));
  accept();
  return true;
}

void CanvasOverviewWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pictureClicked(event->position().toPoint())) {
    event->accept();
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

}  // namespace kovra
