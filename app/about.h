#pragma once
// The About window: the version of the build, the process number, the product picture and OK.
// Every command that reaches it stays there; OK (190) closes it. GUI thread only.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kovra {

class AboutDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int windowId = 32776;
  static constexpr int okButtonId = 190;

  explicit AboutDialog(QWidget* owner);

  // Runs it modally over its owner.
  int run();
  // Answers every command as handled; 190 closes the window.
  bool command(int id);

  QString versionText() const;
  QString processText() const;

 private:
  QLabel* iVersionText;
  QLabel* iProcessText;
  QPushButton* iOkButton;
};

}  // namespace kovra
