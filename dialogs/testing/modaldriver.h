#pragma once
// Tests of windows: stands in for the window lock while alive, records every modal window the
// program opens (its class, title and lock value, in order) and drives each one with the next
// scripted step once its modal run has started. A window with no step left is rejected at once,
// so an unexpected window (an error box) never hangs a test. Header-only; GUI thread.

#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "canvas/base/viewwins.h"
#include "dialogs/base/modal.h"
#include "dialogs/viewwins.h"

namespace kovra::test {

class ModalDriver : public ModalLockHook {
 public:
  struct Opened {
    std::string className;
    std::string title;
    std::string text;  // a message box's text
    int value;
    QMessageBox::Icon icon = QMessageBox::NoIcon;  // a message box's sign
  };

  ModalDriver() : iScope(this), iViews(dialogViewWindows()) {}

  // The next modal window gets this step (it must close the window, or leave it to a later one).
  void then(std::function<void(QDialog&)> step) { iSteps.push_back(std::move(step)); }

  Token push(QWidget* window, int value) override {
    auto* dialog = qobject_cast<QDialog*>(window);
    Opened opened{window->metaObject()->className(), window->windowTitle().toStdString(), "",
                  value};
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
      opened.text = box->text().toStdString();
      opened.icon = box->icon();
    }
    iOpened.push_back(opened);
    std::function<void(QDialog&)> step = [](QDialog& d) { d.reject(); };
    if (!iSteps.empty()) {
      step = std::move(iSteps.front());
      iSteps.pop_front();
    }
    QTimer::singleShot(0, dialog, [dialog, step] { step(*dialog); });
    ++iDepth;
    return ++iLastToken;
  }

  void pop(Token token) override {
    iPopped.push_back(token);
    --iDepth;
  }

  const std::vector<Opened>& opened() const { return iOpened; }
  const std::vector<Token>& popped() const { return iPopped; }
  int depth() const { return iDepth; }
  std::size_t stepsLeft() const { return iSteps.size(); }

 private:
  ScopedModalLockHook iScope;
  ScopedViewWindows iViews;  // the views open the program's own windows, as under the main window
  std::deque<std::function<void(QDialog&)>> iSteps;
  std::vector<Opened> iOpened;
  std::vector<Token> iPopped;
  Token iLastToken = 0;
  int iDepth = 0;
};

}  // namespace kovra::test
