#pragma once
// PrintProgressWindow: the small window shown while a print job runs. It says which page is
// being printed and offers Cancel, which only raises a flag the print job reads after each page;
// the window stays until the job has ended and closes it. The job reaches it from its own
// thread through showProgress and jobEnded, which hand their work to the GUI thread.

#include <QDialog>
#include <QString>
#include <atomic>

#include "print/engine.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kovra {

class PrintProgressWindow : public QDialog, public PrintProgress {
  Q_OBJECT

 public:
  explicit PrintProgressWindow(QWidget* owner);

  // Any thread: the text shown next (on the GUI thread).
  void showProgress(const std::string& text) override;
  bool cancelRequested() const override { return iCancelRequested.load(); }
  void clearCancel() { iCancelRequested = false; }
  // Any thread: the job has ended; the window closes as soon as it is shown.
  void jobEnded();
  // How many pages the job prints (the bar follows them).
  void setPageCount(int pages);

  QString progressText() const;
  QPushButton* cancelButton() const { return iCancelButton; }
  // Escape and the title bar's close button ask for a cancel, as the button does.
  void reject() override;

 Q_SIGNALS:
  // A progress text reached the window (GUI thread).
  void progressShown(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void requestCancel();
  void setProgressText(const QString& text);
  void closeIfEnded();

  std::atomic<bool> iCancelRequested{false};
  bool iEnded = false;
  int iPagesShown = 0;
  QLabel* iText;
  QProgressBar* iBar;
  QPushButton* iCancelButton;
};

}  // namespace kovra
