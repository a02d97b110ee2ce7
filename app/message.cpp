#include "app/message.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "dialogs/base/modal.h"
#include "dialogs/base/winlock.h"

namespace kovra {

namespace {

int runBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title, text, buttons, owner);
  return runModal(box, owner, 0);
}

// A test drives the boxes through a modal hook of its own; only then may an unseen box run.
bool mustNotWait() {
  ModalLockHook* hook = modalLockHook();
  return windowsAreUnseen() && (hook == nullptr || hook == &WindowLockManager::instance());
}

}  // namespace

bool windowsAreUnseen() {
  QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

namespace {

void tell(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
  if (mustNotWait()) {
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    return;
  }
  runBox(owner, icon, title, text, QMessageBox::Ok);
}

}  // namespace

void showMessage(QWidget* owner, const QString& title, const QString& text) {
  tell(owner, QMessageBox::Information, title, text);
}

void showError(QWidget* owner, const QString& title, const QString& text) {
  tell(owner, QMessageBox::Critical, title, text);
}

bool askYesNo(QWidget* owner, const QString& title, const QString& text) {
  if (mustNotWait()) {
    std::fprintf(stderr, "%s: %s (answered No)\n", title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    return false;
  }
  return runBox(owner, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

bool askOkCancel(QWidget* owner, const QString& title, const QString& text) {
  if (mustNotWait()) {
    std::fprintf(stderr, "%s: %s (answered Cancel)\n", title.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    return false;
  }
  return runBox(owner, QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel) ==
         QMessageBox::Ok;
}

}  // namespace kovra
