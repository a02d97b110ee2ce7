#pragma once
// PrintProgressWindow: the small window shown while a print job runs. It says which page is
// being printed, shows a printer at work and offers Cancel, which only raises a flag the print
// job reads after each page; the window stays until the job has ended and closes it. The job
// reaches it from its own thread through showProgress and jobEnded, which hand their work to the
// GUI thread. Everything else: GUI thread.

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <atomic>

#include "canvas/base/pictures.h"
#include "print/engine.h"

class QPushButton;

namespace kovra {

// The window's animation: the pictures 80 to 95 in turn, one every 100 ms, from its making until
// it goes.
class PrintAnimation : public QLabel {
  Q_OBJECT
 public:
  static constexpr int kFirstPicture = 80;
  static constexpr int kPictures = 16;
  static constexpr int kInterval = 100;

  explicit PrintAnimation(QWidget* parent = nullptr);
  bool isRunning() const { return iTimer.isActive(); }
  int interval() const { return iTimer.interval(); }
  // The picture shown now, from 0.
  int frame() const { return iFrame; }
  const QImage& picture(int frame) const { return iPictures.keyed(kFirstPicture + frame); }
  // The next picture (the timer's step), after the last the first again.
  void advance();

 private:
  void showFrame();
  PictureSet iPictures;
  QTimer iTimer;
  int iFrame = 0;
};

class PrintProgressWindow : public QDialog, public PrintProgress {
  Q_OBJECT

 public:
  static constexpr int kWindowId = 5200;
  static constexpr int kClientId = 8100;
  static constexpr int kTextId = 8105;
  static constexpr int kCancelId = 8110;
  static constexpr int kAnimationId = 8115;

  // Centred on the screen, over the owner.
  explicit PrintProgressWindow(QWidget* owner);

  // Any thread: the text shown next (on the GUI thread).
  void showProgress(const std::string& text) override;
  bool cancelRequested() const override { return iCancelRequested.load(); }
  void clearCancel() { iCancelRequested = false; }
  // Any thread: the job has ended; the window closes as soon as it is shown.
  void jobEnded();

  QString progressText() const;
  QPushButton* cancelButton() const { return iCancelButton; }
  PrintAnimation* animation() const { return iAnimation; }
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
  QLabel* iText;
  QPushButton* iCancelButton;
  PrintAnimation* iAnimation;
};

}  // namespace kovra
