// Printing to a PDF file through the program's own windows: the print dialog always offers the
// file printer, and its OK asks for the file each time, in a save window that asks before it
// replaces a file.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "print/tests/printfix.h"

namespace kovra::test {
namespace {

namespace fs = std::filesystem;

std::string fileContents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Answers the windows of a print as they open, the way a user would: in the print dialog the
// file printer and OK; in the save window the file name, then Save; a question whether to
// replace a file is answered with `replace`, and after a refusal the save window is cancelled.
class PrintToFileUser {
 public:
  explicit PrintToFileUser(QString file) : iFile(std::move(file)) {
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
  void answer() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible()) return;
    if (window->objectName() == "printDialog") {
      ++printDialogs;
      auto* printers = window->findChild<QComboBox*>("printer");
      printersOffered.clear();
      for (int i = 0; i < printers->count(); ++i) printersOffered << printers->itemText(i);
      printers->setCurrentIndex(printers->findText(PrinterSettings::filePrinter()));
      window->findChild<QDialogButtonBox*>()->buttons().front()->click();
    } else if (auto* save = qobject_cast<QFileDialog*>(window)) {
      if (iRefused) {
        iRefused = false;
        save->reject();
        return;
      }
      ++saveWindows;
      suggested = save->selectedFiles().value(0);
      save->findChild<QLineEdit*>("fileNameEdit")->setText(iFile);
      save->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
    } else if (auto* question = qobject_cast<QMessageBox*>(window)) {
      ++questions;
      if (!replace) iRefused = true;
      question->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
    }
  }
  QString iFile;
  QTimer iTimer;
  bool iRefused = false;
};

// The program as installed: no KOVRA_PRINT_TO_PDF and no stand-in for the print dialog.
class PrintToFile : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    ::unsetenv("KOVRA_PRINT_TO_PDF");
    PrinterSettings::instance().setDialogDriver(nullptr);
    folder = tempName("print-to-file");
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    PrintFixture::TearDown();
  }
  std::string folder;
};

// One test for the whole round, since each drawing waits for the simulated agent's turn.
TEST_F(PrintToFile, TheFilePrinterIsAlwaysOfferedAndEachPrintAsksForItsFile) {
  drawScenario("two-loops-drawer.scn");
  const fs::path first = fs::path(folder) / "drawing.pdf";
  {
    PrintToFileUser user(QString::fromStdString(first.string()));
    ASSERT_EQ(printer->printCanvas("", 187), 1);
    EXPECT_EQ(user.printDialogs, 1);
    EXPECT_EQ(user.saveWindows, 1);
    EXPECT_EQ(user.questions, 0);
    ASSERT_FALSE(user.printersOffered.isEmpty());
    EXPECT_EQ(user.printersOffered.back(), PrinterSettings::filePrinter());
  }
  const PrintState& state = PrintEngine::state();
  EXPECT_EQ(pdfPages(first.string()), state.pagesAcross * state.pagesDown);
  EXPECT_EQ(PrinterSettings::instance().pdfFile().toStdString(), first.string());
  // The next print asks again, starting from the last file; a name without a suffix gets .pdf.
  PrintToFileUser user(QString::fromStdString((fs::path(folder) / "second").string()));
  ASSERT_EQ(printer->printCanvas("", 187), 1);
  EXPECT_EQ(user.saveWindows, 1);
  EXPECT_EQ(user.suggested.toStdString(), first.string());
  EXPECT_GE(pdfPages((fs::path(folder) / "second.pdf").string()), 1);
  EXPECT_GE(pdfPages(first.string()), 1);
}

TEST_F(PrintToFile, AnotherFileIsReplacedOnlyWhenTheUserSaysSo) {
  drawScenario("two-loops-drawer.scn");
  const fs::path file = fs::path(folder) / "letter.pdf";
  std::ofstream(file) << "another document";
  {
    PrintToFileUser user(QString::fromStdString(file.string()));
    EXPECT_EQ(printer->printCanvas("", 187), 0);
    EXPECT_EQ(user.questions, 1);
    EXPECT_EQ(fileContents(file), "another document");
  }
  {
    PrintToFileUser user(QString::fromStdString(file.string()));
    user.replace = true;
    ASSERT_EQ(printer->printCanvas("", 187), 1);
    EXPECT_EQ(user.questions, 1);
    EXPECT_GE(pdfPages(file.string()), 1);
  }
}

}  // namespace
}  // namespace kovra::test
