#pragma once
// The base of the small status and message windows: a builder window of fixed size centred on
// the screen that the user cannot dismiss with Escape or the title bar's close (each window has
// its own way out), that any thread may close through closeFromAnyThread, and that also closes
// when the close arrives before it is shown or before its modal run starts. Plus the animation
// these windows show while work goes on. GUI thread unless said otherwise.

#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <atomic>
#include <string>

#include "dialogs/base/builder.h"

namespace kovra {

// A busy animation of our own: 11 pictures (a ring of dots, one lit), one every 150 ms; or one
// still picture.
class Animation : public QLabel {
  Q_OBJECT
 public:
  explicit Animation(QWidget* parent = nullptr);
  void start();
  // Stops and shows the first picture again.
  void stop();
  // One still picture instead of the animation (the notice layout's): a tick when the work was
  // done in full, a warning sign when part of it could not be.
  void showStill(bool inFull = true);
  bool isRunning() const { return iTimer.isActive(); }
  int frame() const { return iFrame; }
  bool isStill() const { return iStill; }
  bool showsWarning() const { return iStill && !iInFull; }
  static constexpr int kFrames = 11;

 private:
  void paintFrame();
  QTimer iTimer;
  int iFrame = 0;
  bool iStill = false;
  bool iInFull = true;
};

class NoticeWindow : public BuilderWindow {
  Q_OBJECT
 public:
  NoticeWindow(std::string className, int windowId, QWidget* owner, const QString& title,
               QSize size, bool deleteOnClose);

  // Closes the window on the GUI thread (posted); nothing when the window is gone by then. Any
  // thread.
  static void closeFromAnyThread(QPointer<NoticeWindow> window);
  // Closes the window now, or as soon as it is shown. GUI thread.
  void closeByProgram();
  bool closeRequested() const { return iCloseRequested; }

  void reject() override;

 protected:
  std::vector<ConnectionRow> makeConnections() override { return {}; }
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool iClosing = false;
  bool iCloseRequested = false;
};

}  // namespace kovra
