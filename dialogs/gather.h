#pragma once
// The small "gathering" window shown while a worker refreshes a model from the agents, and the
// one routine that runs such a refresh: the worker's flags are atomic, it posts its "done" to the
// GUI thread (a done that arrives before the window's modal run has started still closes it),
// and it is always joined before refreshWithMessage returns. GUI thread.

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;

namespace kovra {

class GatherMessage : public QDialog {
  Q_OBJECT
 public:
  GatherMessage(QWidget* owner, std::uint32_t titleId, std::uint32_t textId);

  // The worker is done: closes the window now, or as soon as it shows.
  void finish();
  bool isFinished() const { return iFinished; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool iFinished = false;
};

// Runs job on a worker thread while the gather window (title, text) runs modally over owner.
// A failure of the job (any IException) is shown afterwards in an information box with title
// titleId and text failureId; answers whether the job succeeded. The automatic refresh is
// suspended meanwhile.
bool refreshWithMessage(QWidget* owner, std::uint32_t titleId, std::uint32_t textId,
                        std::uint32_t failureId, const std::function<void()>& job);

}  // namespace kovra
