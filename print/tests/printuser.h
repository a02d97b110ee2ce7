#pragma once
// A user at the print windows, for the tests that print through the program's own dialogs.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include "print/printer.h"

namespace kovra::test {

// Answers the windows of a print as they open, the way a user would: in the print dialog the
// printer (the file printer unless told another) and OK; in the save window the file name, then
// Save; a question whether to replace a file is answered with `replace`, and after a refusal the
// save window is cancelled.
class PrintWindowsUser {
 public:
  explicit PrintWindowsUser(QString file, QString printer = PrinterSettings::filePrinter())
      : iFile(std::move(file)), iPrinter(std::move(printer)) {
    QObject::connect(&iTimer, &QTimer::timeout, [this] { answer(); });
    iTimer.start(20);
  }
  bool replace = false;
  int printDialogs = 0;
  int saveWindows = 0;
  int questions = 0;
  QString suggested;  // the file name the save window offered
  QStringList printersOffered;

 private:
  // After this answer has returned: a button whose window opens another modal window would
  // otherwise keep this timer from answering that one.
  void press(QAbstractButton* button, QLineEdit* edit = nullptr, QString text = {}) {
    iPending = true;
    QTimer::singleShot(0, button, [this, button, edit, text] {
      iPending = false;
      // The name is typed in the same turn as the click: the save window, once it has read its
      // folder, selects its suggested file again and would replace a name typed earlier.
      if (edit != nullptr) edit->setText(text);
      button->click();
    });
  }
  void answer() {
    if (iPending) return;
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible()) return;
    if (window->objectName() == "printDialog") {
      ++printDialogs;
      auto* printers = window->findChild<QComboBox*>("printer");
      printersOffered.clear();
      for (int i = 0; i < printers->count(); ++i) printersOffered << printers->itemText(i);
      printers->setCurrentIndex(printers->findText(iPrinter));
      press(window->findChild<QDialogButtonBox*>()->buttons().front());
    } else if (auto* save = qobject_cast<QFileDialog*>(window)) {
      if (iRefused) {
        iRefused = false;
        iPending = true;
        QTimer::singleShot(0, save, [this, save] {
          iPending = false;
          save->reject();
        });
        return;
      }
      ++saveWindows;
      suggested = save->selectedFiles().value(0);
      press(save->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save),
            save->findChild<QLineEdit*>("fileNameEdit"), iFile);
    } else if (auto* question = qobject_cast<QMessageBox*>(window)) {
      ++questions;
      if (!replace) iRefused = true;
      press(question->button(replace ? QMessageBox::Yes : QMessageBox::No));
    }
  }
  QString iFile;
  QString iPrinter;
  QTimer iTimer;
  bool iRefused = false;
  bool iPending = false;  // a press is queued
};

}  // namespace kovra::test
