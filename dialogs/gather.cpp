#include "dialogs/gather.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

#include "dialogs/builder.h"
#include "dialogs/modal.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

GatherMessage::GatherMessage(QWidget* owner, std::uint32_t titleId, std::uint32_t textId)
    : QDialog(owner) {
  setWindowTitle(qtext(titleId));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(qtext(textId));
  label->setWordWrap(true);
  layout->addWidget(label);
}

void GatherMessage::finish() {
  iFinished = true;
  if (isVisible()) reject();
}

void GatherMessage::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Finished before the modal run began: end the run as soon as it has started.
  if (iFinished) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

namespace {

class AutoRefreshPause {
 public:
  AutoRefreshPause() : iHook(modalLockHook()) {
    if (iHook) iHook->suspendAutoRefresh();
  }
  ~AutoRefreshPause() {
    if (iHook) iHook->resumeAutoRefresh();
  }

 private:
  ModalLockHook* iHook;
};

}  // namespace

bool refreshWithMessage(QWidget* owner, std::uint32_t titleId, std::uint32_t textId,
                        std::uint32_t failureId, const std::function<void()>& job) {
  GatherMessage window(owner, titleId, textId);
  QPointer<GatherMessage> target(&window);
  std::atomic<bool> failed{false};
  std::string failure;
  {
    AutoRefreshPause pause;
    std::thread worker([&] {
      try {
        job();
      } catch (const IException& e) {
        failure = e.text();
        failed = true;
      }
      // Queued to the window's thread; dropped if the window were gone (it is not: joined below).
      QMetaObject::invokeMethod(
          &window,
          [target] {
            if (target) target->finish();
          },
          Qt::QueuedConnection);
    });
    // Always run: a worker already done has posted its finish, which ends the run at once.
    runModal(window, owner, 0);
    worker.join();
  }
  if (failed) {
    ITrace::write(" refresh failed: " + failure);
    showMessage(owner, titleId, resourceText(failureId));
  }
  return !failed;
}

}  // namespace kovra
