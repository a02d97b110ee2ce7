#pragma once
// PrinterSettings: the program's one memory of how and where the user prints. It keeps the
// chosen printer (the first listed until the user picks one), the print dialog's answers (page
// range, copies, collation), which carry over from one print to the next, and the printer the
// engine draws on. The printers are the system's (CUPS queues), and last the file printer, which
// writes a PDF file the user names each time after the print dialog's OK; KOVRA_PRINT_TO_PDF=<file>
// puts a printer "PDF" first in the list that writes that file without asking. The dialog's answers come from the program's
// print dialog, or from a PrintDialogDriver a test installs. GUI thread; the print thread reads
// the answers and draws on the printer only while a print job runs.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace kovra {

// The answers of the print dialog.
struct PrintDialogRecord {
  int fromPage = 1;
  int toPage = 1;
  int minPage = 1;
  int maxPage = 1;
  int copies = 1;
  bool collate = true;
  bool pageNumbers = false;  // the user chose a range (else every page)
};

// Answers the print dialog: the printers offered, the printer chosen (in, out) and the record
// (in: the last answers and the page limits; out: the new ones). True for OK.
class PrintDialogDriver {
 public:
  virtual ~PrintDialogDriver() = default;
  virtual bool run(QWidget* owner, const QStringList& printers, QString& printer,
                   PrintDialogRecord& record) = 0;
};

class PrinterSettings {
 public:
  static constexpr const char* kPdfPrinter = "PDF";
  static constexpr int kPdfResolution = 600;

  // The one instance (made on first use, never destroyed).
  static PrinterSettings& instance();
  static bool exists();

  // The printers: "PDF" first when KOVRA_PRINT_TO_PDF names a file, then the system's, then the
  // file printer.
  QStringList printers() const;
  // The name of the printer that writes a PDF file the user chooses.
  static QString filePrinter();
  // The file the last print to the file printer wrote; empty before the first.
  const QString& pdfFile() const { return iPdfFile; }
  // Builds the printer of the chosen name, the first listed while none is chosen or when the
  // chosen one has gone. False when no printer is listed or it cannot be made.
  bool createPrinterDC();
  // The print dialog over the owner: with resetRange every page, otherwise the last range held
  // to the page count. On OK with the file printer chosen the file is asked for (a file that
  // exists is replaced only when the user says so); on OK the printer chosen is built afresh.
  // Answers whether OK was pressed (and a file chosen).
  int showPrintDialog(QWidget* owner, bool resetRange);
  // The chosen pages: the dialog's range when the user chose one, else 1 to the maximum page.
  void pageRange(int& from, int& to) const;
  // The printable area of the printer, in printer pixels; (0, 0) without a printer.
  void printableSize(int& width, int& height) const;
  // The dialog window while it is open (the window lock disables it); none otherwise.
  QWidget* printDialogWindow() const { return iDialogWindow; }
  // Told of every print window as it opens (the print dialog, the progress window), so that the
  // program can give it its help; none by default.
  void setWindowHook(std::function<void(QWidget*)> hook) { iWindowHook = std::move(hook); }
  void windowOpened(QWidget* window) const {
    if (iWindowHook) iWindowHook(window);
  }
  void setDialogWindow(QWidget* window) { iDialogWindow = window; }

  PrintDialogRecord& record() { return iRecord; }
  QPrinter* printer() const { return iPrinter.get(); }
  // Hands the printer over (the engine prints with it and deletes it).
  std::unique_ptr<QPrinter> takePrinter();
  void deletePrinter();
  const QString& printerName() const { return iPrinterName; }
  bool printerNotChosen() const { return iPrinterNotChosen; }

  // Tests: the dialog's answers and the printer list (none: the program's dialog, the system's
  // printers); reset forgets every choice.
  void setDialogDriver(PrintDialogDriver* driver) { iDriver = driver; }
  void setPrinterSource(std::function<QStringList()> source) { iSource = std::move(source); }
  void reset();

 private:
  PrinterSettings();
  ~PrinterSettings();
  std::unique_ptr<QPrinter> makePrinter(const QString& name) const;
  static std::unique_ptr<QPrinter> makePdfPrinter(const QString& file);
  // The save window for the PDF file; empty when cancelled.
  QString askPdfFile(QWidget* owner);

  PrintDialogRecord iRecord;
  QString iPrinterName;
  bool iPrinterNotChosen = true;
  QString iPdfFile;
  std::unique_ptr<QPrinter> iPrinter;
  QPointer<QWidget> iDialogWindow;
  PrintDialogDriver* iDriver = nullptr;
  std::function<QStringList()> iSource;
  std::function<void(QWidget*)> iWindowHook;
};

// The program's print dialog: printer, pages (all or a range), copies and collation.
bool runPrintDialogWindow(QWidget* owner, const QStringList& printers, QString& printer,
                          PrintDialogRecord& record);

}  // namespace kovra
