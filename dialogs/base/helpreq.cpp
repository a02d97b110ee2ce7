#include "dialogs/base/helpreq.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace kovra {

void makeHelpRequest(QPushButton* button) {
  QObject::connect(button, &QPushButton::clicked, button, [button] {
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &f1);
  });
}

}  // namespace kovra
