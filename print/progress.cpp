#include "print/progress.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "canvas/base/ctlid.h"
#include "platform/restext.h"

namespace kovra {

PrintAnimation::PrintAnimation(QWidget* parent) : QLabel(parent) {
  const Size size = iPictures.size(kFirstPicture);
  setFixedSize(size.width, size.height);
  iTimer.setInterval(kInterval);
  connect(&iTimer, &QTimer::timeout, this, [this] { advance(); });
  showFrame();
  iTimer.start();
}

void PrintAnimation::advance() {
  iFrame = (iFrame + 1) % kPictures;
  showFrame();
}

void PrintAnimation::showFrame() { setPixmap(QPixmap::fromImage(picture(iFrame))); }

namespace {

// The window's grid: fixed columns and rows but one of each, which takes what is left.
constexpr int kColumns[] = {10, 40, 6, 40, 67, 10};
constexpr int kWideColumn = 3;
constexpr int kRows[] = {10, 40, 10, 23, 10};
constexpr int kTallRow = 4;

}  // namespace

PrintProgressWindow::PrintProgressWindow(QWidget* owner) : QDialog(owner) {
  setObjectName("printProgress");
  setControlId(this, kWindowId);
  setWindowTitle(QString::fromStdString(resourceText(14950)));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);

  auto* client = new QWidget(this);
  setControlId(client, kClientId);
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  for (int c = 0; c < int(std::size(kColumns)); ++c) {
    grid->setColumnMinimumWidth(c, kColumns[c]);
    grid->setColumnStretch(c, c == kWideColumn ? 1 : 0);
  }
  for (int r = 0; r < int(std::size(kRows)); ++r) {
    grid->setRowMinimumHeight(r, kRows[r]);
    grid->setRowStretch(r, r == kTallRow ? 1 : 0);
  }
  iText = new QLabel(QString::fromStdString(resourceText(16500)));
  iText->setObjectName("progressText");
  setControlId(iText, kTextId);
  iText->setWordWrap(true);
  iText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  iCancelButton = new QPushButton(QString::fromStdString(resourceText(14001)));
  iCancelButton->setObjectName("cancel");
  setControlId(iCancelButton, kCancelId);
  iCancelButton->setFixedSize(kColumns[4], kRows[3]);
  iAnimation = new PrintAnimation();
  setControlId(iAnimation, kAnimationId);
  grid->addWidget(iText, 1, 3, 1, 2);
  grid->addWidget(iCancelButton, 3, 4);
  grid->addWidget(iAnimation, 1, 1, Qt::AlignCenter);
  auto* frame = new QGridLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(client);
  connect(iCancelButton, &QPushButton::clicked, this, [this] { requestCancel(); });

  const QSize size(240, 120);
  setFixedSize(size);
  // Centred on the desktop: its centre is half the sum of its opposite corners.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->geometry();
    const QPoint centre((2 * desktop.left() + desktop.width()) / 2,
                        (2 * desktop.top() + desktop.height()) / 2);
    move(centre - QPoint(size.width() / 2, size.height() / 2));
  }
}

void PrintProgressWindow::showProgress(const std::string& text) {
  // The text travels in the call, so the print thread's next text cannot tear it.
  const QString copy = QString::fromStdString(text);
  QMetaObject::invokeMethod(
      this, [this, copy] { setProgressText(copy); }, Qt::QueuedConnection);
}

void PrintProgressWindow::setProgressText(const QString& text) {
  iText->setText(text);
  Q_EMIT progressShown(text);
}

QString PrintProgressWindow::progressText() const { return iText->text(); }

void PrintProgressWindow::jobEnded() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        iEnded = true;
        closeIfEnded();
      },
      Qt::QueuedConnection);
}

void PrintProgressWindow::closeIfEnded() {
  if (iEnded && isVisible()) done(QDialog::Accepted);
}

void PrintProgressWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A job that ended before the window came up closes it once its loop runs.
  if (iEnded) QTimer::singleShot(0, this, [this] { closeIfEnded(); });
}

void PrintProgressWindow::requestCancel() { iCancelRequested = true; }

void PrintProgressWindow::reject() { requestCancel(); }

}  // namespace kovra
