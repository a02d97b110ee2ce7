#pragma once
// The main window's message boxes: owned by a window, titled and worded from texts, run modally
// through the one modal opener. Where no one can see a window (the offscreen platform) the box
// is written to standard error instead of waiting for an answer that cannot come. GUI thread.

#include <QString>

class QWidget;

namespace kovra {

void showMessage(QWidget* owner, const QString& title, const QString& text);

// The same for a failure (a file refused, a command that could not be done): the box carries the
// error sign rather than the information sign.
void showError(QWidget* owner, const QString& title, const QString& text);

// A question with Yes and No; true for Yes. Unseen (offscreen): No.
bool askYesNo(QWidget* owner, const QString& title, const QString& text);

// A question with OK and Cancel; true for OK. Unseen: Cancel.
bool askOkCancel(QWidget* owner, const QString& title, const QString& text);

// True where windows cannot be seen, so nothing may wait for the user.
bool windowsAreUnseen();

}  // namespace kovra
