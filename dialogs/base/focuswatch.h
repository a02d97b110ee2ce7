#pragma once
// Tells when a control gains or loses the input focus, as signals a window's connections can
// wait for. A focus that moves to the control's own pop-up list is not a loss. GUI thread.

#include <QEvent>
#include <QFocusEvent>
#include <QObject>
#include <QWidget>

namespace kovra {

class FocusWatcher : public QObject {
  Q_OBJECT
 public:
  explicit FocusWatcher(QWidget* control) : QObject(control) { control->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) Q_EMIT gotFocus();
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
      Q_EMIT lostFocus();
    return false;
  }

 Q_SIGNALS:
  void gotFocus();
  void lostFocus();
};

}  // namespace kovra
