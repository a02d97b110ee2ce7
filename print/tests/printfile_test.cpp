// Printing to a PDF file through the program's own windows: the print dialog always offers the
// file printer, and its OK asks for the file each time, in a save window that asks before it
// replaces a file.
#include <fstream>
#include <sstream>

#include "print/tests/printfix.h"
#include "print/tests/printuser.h"

namespace kovra::test {
namespace {

namespace fs = std::filesystem;

std::string fileContents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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
    PrintWindowsUser user(QString::fromStdString(first.string()));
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
  PrintWindowsUser user(QString::fromStdString((fs::path(folder) / "second").string()));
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
    PrintWindowsUser user(QString::fromStdString(file.string()));
    EXPECT_EQ(printer->printCanvas("", 187), 0);
    EXPECT_EQ(user.questions, 1);
    EXPECT_EQ(fileContents(file), "another document");
  }
  {
    PrintWindowsUser user(QString::fromStdString(file.string()));
    user.replace = true;
    ASSERT_EQ(printer->printCanvas("", 187), 1);
    EXPECT_EQ(user.questions, 1);
    EXPECT_GE(pdfPages(file.string()), 1);
  }
}

}  // namespace
}  // namespace kovra::test
