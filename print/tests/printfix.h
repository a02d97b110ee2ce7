#pragma once
// What the print tests share: a live canvas drawn from the simulated agent, a CanvasPrinter on
// it printing to the pseudo-printer "PDF" (a file in the test's temporary folder), a dialog
// driver that answers the print dialog as a test tells it, the messages the canvas showed, and
// poppler's pdfinfo and pdftotext to read what was printed.
// clang-format off
#include "canvas/tests/discfix.h"
// clang-format on

#include <QProcess>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "platform/testing/testtools.h"
#include "print/engine.h"
#include "print/printcmd.h"
#include "print/printer.h"
#include "print/progress.h"

namespace kovra::test {

// Answers the print dialog: OK (or Cancel) with a range and copies; records what it was shown.
class ScriptedPrintDialog : public PrintDialogDriver {
 public:
  bool run(QWidget*, const QStringList& printers, QString& printer,
           PrintDialogRecord& record) override {
    ++runs;
    offeredPrinters = printers;
    offered = record;
    if (!ok) return false;
    if (!choosePrinter.isEmpty()) printer = choosePrinter;
    if (range) {
      record.pageNumbers = true;
      record.fromPage = range->first;
      record.toPage = range->second;
    }
    record.copies = copies;
    record.collate = collate;
    return true;
  }
  bool ok = true;
  std::optional<std::pair<int, int>> range;
  int copies = 1;
  bool collate = true;
  QString choosePrinter;
  int runs = 0;
  QStringList offeredPrinters;
  PrintDialogRecord offered;
};

inline std::string runTool(const QString& tool, const QStringList& args) {
  QProcess process;
  process.start(tool, args);
  process.waitForFinished(60000);
  return process.readAllStandardOutput().toStdString();
}

inline int pdfPages(const std::string& pdf) {
  const std::string info = runTool("pdfinfo", {QString::fromStdString(pdf)});
  std::smatch m;
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

inline std::string pdfPageSize(const std::string& pdf) {
  const std::string info = runTool("pdfinfo", {QString::fromStdString(pdf)});
  std::smatch m;
  if (!std::regex_search(info, m, std::regex("Page size:\\s+([^\\n]+)"))) return {};
  return m[1];
}

// The text of one page (from 1), or of all pages (0).
inline std::string pdfText(const std::string& pdf, int page = 0) {
  QStringList args{"-layout"};
  if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
  args << QString::fromStdString(pdf) << "-";
  return runTool("pdftotext", args);
}

class PrintFixture : public DiscoveryCanvasBase {
 protected:
  void SetUp() override {
    pdf = tempName("print.pdf");
    std::filesystem::remove(pdf);
    ::setenv("KOVRA_PRINT_TO_PDF", pdf.c_str(), 1);
    PrinterSettings::instance().reset();
    PrinterSettings::instance().setDialogDriver(&dialog);
    PrintEngine::resetState();
    PrintEngine::setProgressPause(0);
    attachPrinter();
  }
  // The printer on the canvas there is now (serving a scenario makes a new one).
  void attachPrinter() {
    printer.reset();
    printer = std::make_unique<CanvasPrinter>(*canvas, nullptr, nullptr);
    canvas->setMessageHandler([this](int title, const std::string& text) {
      messages.push_back({title, text});
    });
  }
  void TearDown() override {
    printer.reset();
    PrinterSettings::instance().reset();
    PrintEngine::resetState();
    PrintEngine::setProgressPause(200);
    ::unsetenv("KOVRA_PRINT_TO_PDF");
    std::filesystem::remove(pdf);
    DiscoveryCanvasBase::TearDown();
  }
  // The live network of the scenario, discovered and drawn.
  void drawScenario(const std::string& file) {
    printer.reset();
    serveFile(file, {"127.0.0.2"});
    attachPrinter();
    discoverAndDraw();
    ASSERT_FALSE(canvas->visibleStore().bitmaps().empty());
    // The simulated agent holds a machine-wide registration that other test programs wait for;
    // printing needs only the drawing, so the agent goes as soon as the network is drawn.
    server.reset();
  }
  bool shown(int title, int text) const {
    for (const auto& m : messages)
      if (m.first == title && m.second == resourceText(static_cast<std::uint32_t>(text)))
        return true;
    return false;
  }

  std::string pdf;
  ScriptedPrintDialog dialog;
  std::unique_ptr<CanvasPrinter> printer;
  std::vector<std::pair<int, std::string>> messages;
};

}  // namespace kovra::test
