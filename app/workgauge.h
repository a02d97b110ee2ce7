#pragma once
// WorkGauge: the main window's gauge of long work done on the window's thread (drawing what a
// discovery found, laying networks out, hiding and showing them, reading the networks of a set
// being opened). A step that has run for the delay shows the gauge in the status bar, which
// follows the step until it ends and then goes.
// Each time the gauge moves, the window's pending layouts and repaints are done at once; the
// event loop does not run, so no command, timer or notification comes in the middle of a step.
// GUI thread; the gauge belongs to the status bar.

#include <QElapsedTimer>
#include <chrono>
#include <cstddef>

class QProgressBar;
class QStatusBar;

namespace kovra {

class WorkGauge {
 public:
  explicit WorkGauge(QStatusBar& bar);
  WorkGauge(const WorkGauge&) = delete;
  WorkGauge& operator=(const WorkGauge&) = delete;

  // A step has done this many of this many; done equal to total ends it.
  void step(std::size_t done, std::size_t total);
  // How long a step runs before the gauge shows it.
  void setDelay(std::chrono::milliseconds delay) { iDelay = delay; }
  // How often at most the gauge moves.
  void setFrame(std::chrono::milliseconds frame) { iFrame = frame; }
  QProgressBar& gauge() const { return *iGauge; }

 private:
  // The repaints and layouts the window has asked for, done now.
  static void paintPending();

  QProgressBar* iGauge;
  std::chrono::milliseconds iDelay{500};
  // The gauge moves at most this often: painting the window is not the step's work.
  std::chrono::milliseconds iFrame{100};
  QElapsedTimer iStepStart;
  QElapsedTimer iLastShown;
  qint64 iPainted = 0;  // the value the gauge was last asked to paint
};

}  // namespace kovra
