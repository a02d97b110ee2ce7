#pragma once
// gatherMessage: the busy window shown while a worker thread gathers fresh attribute values of a
// model object from its agent. It has no button and ignores every command (Enter and Escape do
// nothing); the worker closes it. runGathering is the whole protocol of a refresh action.

#include <QLabel>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/base/notice.h"

namespace kovra {

class gatherMessage : public NoticeWindow {
  Q_OBJECT
 public:
  gatherMessage(QWidget* owner, const QString& title, const QString& text);
  ~gatherMessage() override;
  Animation* animation() const { return iAnimation; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Animation* iAnimation;
};

// A refresh action: shows a gatherMessage (owner, title, text) modally while `work` runs on a
// worker thread that first waits `delay`, with the automatic refresh suspended throughout (the
// window lock's pause); a window the worker closes before the modal run would start is never
// shown. The worker is joined before this returns. A failure of the work (IException) is shown
// afterwards: in a message box with the title and `failureText` when one is given, else in the
// error box. Answers whether the work succeeded. GUI thread.
bool runGathering(QWidget* owner, const QString& title, const QString& text,
                  const std::function<void()>& work,
                  std::chrono::milliseconds delay = std::chrono::milliseconds(1000),
                  const std::string& failureText = {});

// The refresh of a property window or device view, with texts by number: title, message and the
// text of the failure box.
bool refreshWithMessage(QWidget* owner, std::uint32_t titleId, std::uint32_t textId,
                        std::uint32_t failureId, const std::function<void()>& job);

}  // namespace kovra
