#include "dialogs/base/gathmsg.h"

#include <QKeyEvent>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "dialogs/base/builder.h"
#include "dialogs/base/modal.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

gatherMessage::gatherMessage(QWidget* owner, const QString& title, const QString& text)
    : NoticeWindow("gatherMessage", 6050, owner, title, QSize(420, 120), false) {
  ITrace::write("gatherMessage::gatherMessage(IWindow*,IString,IString)");
  GridPlacer g(this, 0, 0);
  iAnimation = g.place(6074, new Animation, 2, 1);
  auto* message = g.place(6073, new QLabel(text), 4, 1, 3);
  message->setWordWrap(true);
  const int widths[] = {10, 19, 32, 16, 99, 67, 166, 10};
  for (int c = 0; c < 8; ++c) g.fixedColumn(c, widths[c]);
  g.expandColumn(4).expandColumn(6);
  const int heights[] = {10, 32, 10, 23, 10};
  for (int r = 0; r < 5; ++r) g.fixedRow(r, heights[r]);
  g.expandRow(2);
  setCursor(Qt::WaitCursor);
  iAnimation->start();
  ITrace::write(" gatherMessage::gatherMessage - constructed gatherMessage Object");
}

gatherMessage::~gatherMessage() {
  ITrace::write("gatherMessage::~gatherMessage()");
  ITrace::write("gatherMessage::~gatherMessage - destroying gatherMessage Object");
}

void gatherMessage::keyPressEvent(QKeyEvent* event) {
  ITrace::write("gatherMessage::command(ICommandEvent&)");
  ITrace::write("gatherMessage::command");
  event->accept();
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
  AutoRefreshPause(const AutoRefreshPause&) = delete;
  AutoRefreshPause& operator=(const AutoRefreshPause&) = delete;

 private:
  ModalLockHook* iHook;
};

}  // namespace

bool runGathering(QWidget* owner, const QString& title, const QString& text,
                  const std::function<void()>& work, std::chrono::milliseconds delay,
                  const std::string& failureText) {
  struct Shared {
    std::mutex lock;
    QPointer<NoticeWindow> window;  // cleared by the worker when it closes the window
    std::atomic<bool> busy{true};
    std::optional<IException> failure;
  };
  auto shared = std::make_shared<Shared>();
  gatherMessage window(owner, title, text);
  shared->window = &window;
  std::optional<AutoRefreshPause> pause(std::in_place);
  std::thread worker([shared, work, delay] {
    std::this_thread::sleep_for(delay);
    try {
      work();
    } catch (const IException& e) {
      std::lock_guard<std::mutex> guard(shared->lock);
      shared->failure = e;
    }
    shared->busy = false;
    std::lock_guard<std::mutex> guard(shared->lock);
    if (shared->window) NoticeWindow::closeFromAnyThread(shared->window);
    shared->window.clear();
  });
  if (shared->busy) runModal(window, owner, 0);
  worker.join();
  {
    // The window goes with this function: a close the worker posted finds it gone.
    std::lock_guard<std::mutex> guard(shared->lock);
    shared->window.clear();
  }
  pause.reset();
  if (!shared->failure) return true;
  ITrace::write(" refresh failed: " + shared->failure->text());
  if (failureText.empty()) {
    showErrorBox(owner, *shared->failure);
  } else {
    showMessage(owner, title, failureText);
  }
  return false;
}

bool refreshWithMessage(QWidget* owner, std::uint32_t titleId, std::uint32_t textId,
                        std::uint32_t failureId, const std::function<void()>& job) {
  return runGathering(owner, qtext(titleId), qtext(textId), job, std::chrono::milliseconds(1000),
                      resourceText(failureId));
}

}  // namespace kovra
