#include "canvas/annot/textedit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "canvas/annot/text.h"
#include "canvas/base/ctlid.h"
#include "canvas/base/qtpaint.h"
#include "canvas/canvas.h"
#include "platform/restext.h"

namespace kovra {

TextAnnotationWindow::TextAnnotationWindow(TextPropertiesInterface& text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), iTextInterface(text) {
  setControlId(this, kWindowId);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  iField = new QLineEdit(this);
  setControlId(iField, kFieldId);
  iField->setMaxLength(kTextLimit);
  // The window has no title or label: the field says what it is to a screen reader itself.
  iField->setAccessibleName(QString::fromStdString(resourceText(kFieldName)));
  iField->setFont(toQFont(canvasLabelFont()));
  iField->setMinimumSize(10, 18);
  iField->setText(QString::fromStdString(text.text()));
  layout->addWidget(iField);
  resize(300, 18);
}

void TextAnnotationWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      reject();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      iTextInterface.setText(iField->text().toStdString());
      accept();
      return;
    default:
      // Other keys that make no character do nothing here.
      event->accept();
  }
}

void TextAnnotationWindow::run(Text& text, Canvas& canvas) {
  QWidget* owner = canvas.viewPort().window();
  TextAnnotationWindow window(text, owner);
  const Point p = text.position();
  QPoint topLeft = canvas.drawingArea().mapToGlobal(QPoint(p.x, p.y));
  const QSize size = window.size();
  // Held inside the owner on the right, bottom and top; the left edge is left alone.
  const QRect ownerRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
  if (topLeft.x() + size.width() > ownerRect.right() + 1) {
    topLeft.setX(ownerRect.right() + 1 - size.width());
  }
  if (topLeft.y() + size.height() > ownerRect.bottom() + 1) {
    topLeft.setY(ownerRect.bottom() + 1 - size.height());
  }
  if (topLeft.y() < ownerRect.top()) topLeft.setY(ownerRect.top());
  window.move(topLeft);
  window.exec();
}

}  // namespace kovra
