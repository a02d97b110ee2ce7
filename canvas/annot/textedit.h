#pragma once
// The one-line entry window in which a new text annotation gets its text: it opens over the
// text's place (held inside the canvas's window, except at its left edge), Escape leaves the
// text as it was, Enter hands the typed text to the annotation. Runs modally on the GUI thread.

#include <QDialog>

class QLineEdit;

namespace kovra {

class Canvas;
class TextPropertiesInterface;
class Text;

class TextAnnotationWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWindowId = 4150;
  static constexpr int kFieldId = 4160;
  static constexpr int kTextLimit = 80;
  static constexpr int kFieldName = 7006;  // the field's accessible name

  TextAnnotationWindow(TextPropertiesInterface& text, QWidget* owner);
  QLineEdit* field() const { return iField; }

  // Opens the window over the text and returns when it has closed.
  static void run(Text& text, Canvas& canvas);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TextPropertiesInterface& iTextInterface;
  QLineEdit* iField;
};

}  // namespace kovra
