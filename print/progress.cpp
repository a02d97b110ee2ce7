#include "print/progress.h"

#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "platform/restext.h"

namespace kovra {

PrintProgressWindow::PrintProgressWindow(QWidget* owner) : QDialog(owner) {
  setObjectName("printProgress");
  setWindowTitle(QString::fromStdString(resourceText(14950)));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  iText = new QLabel(QString::fromStdString(resourceText(16500)));
  iText->setObjectName("progressText");
  iText->setMinimumWidth(180);
  iBar = new QProgressBar();
  iBar->setObjectName("progressBar");
  iBar->setRange(0, 0);  // busy until the page count is known
  iBar->setTextVisible(false);
  iCancelButton = new QPushButton(QString::fromStdString(resourceText(14001)));
  iCancelButton->setObjectName("cancel");
  grid->addWidget(iText, 0, 0, 1, 2);
  grid->addWidget(iBar, 1, 0, 1, 2);
  grid->addWidget(iCancelButton, 2, 1);
  grid->setColumnStretch(0, 1);
  connect(iCancelButton, &QPushButton::clicked, this, [this] { requestCancel(); });
  setFixedSize(sizeHint().expandedTo(QSize(240, 120)));
}

void PrintProgressWindow::showProgress(const std::string& text) {
  // The text travels in the call, so the print thread's next text cannot tear it.
  const QString copy = QString::fromStdString(text);
  QMetaObject::invokeMethod(
      this, [this, copy] { setProgressText(copy); }, Qt::QueuedConnection);
}

void PrintProgressWindow::setProgressText(const QString& text) {
  iText->setText(text);
  if (iBar->maximum() > 0) iBar->setValue(std::min(++iPagesShown, iBar->maximum()));
  Q_EMIT progressShown(text);
}

void PrintProgressWindow::setPageCount(int pages) {
  iBar->setRange(0, std::max(1, pages));
  iBar->setValue(0);
  iPagesShown = 0;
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
