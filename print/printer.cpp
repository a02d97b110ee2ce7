#include "print/printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "platform/restext.h"

namespace kovra {
namespace {

PrinterSettings* gSettings = nullptr;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

QString pdfFileName() {
  const char* file = std::getenv("KOVRA_PRINT_TO_PDF");
  return file ? QString::fromLocal8Bit(file) : QString();
}

}  // namespace

PrinterSettings& PrinterSettings::instance() {
  if (!gSettings) gSettings = new PrinterSettings();
  return *gSettings;
}

bool PrinterSettings::exists() { return gSettings != nullptr; }

PrinterSettings::PrinterSettings() = default;
PrinterSettings::~PrinterSettings() = default;

QString PrinterSettings::filePrinter() { return text(16530); }

QStringList PrinterSettings::printers() const {
  if (iSource) return iSource();
  QStringList list;
  if (!pdfFileName().isEmpty()) list << kPdfPrinter;
  list << QPrinterInfo::availablePrinterNames();
  // A CUPS queue's name has no blanks, so the file printer's cannot be taken by one.
  list << filePrinter();
  return list;
}

std::unique_ptr<QPrinter> PrinterSettings::makePdfPrinter(const QString& file) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(file);
  printer->setResolution(kPdfResolution);
  printer->setPageSize(QPageSize(QPageSize::A4));
  return printer;
}

QString PrinterSettings::askPdfFile(QWidget* owner) {
  QFileDialog dialog(owner, text(16531));
  dialog.setObjectName("printToFile");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The program's own dialog, the same on every desktop; it asks before replacing a file, after
  // adding the suffix.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(text(16532));
  dialog.setDefaultSuffix("pdf");
  if (iPdfFile.isEmpty()) {
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile("kovra.pdf");
  } else {
    dialog.selectFile(iPdfFile);
  }
  windowOpened(&dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

std::unique_ptr<QPrinter> PrinterSettings::makePrinter(const QString& name) const {
  std::unique_ptr<QPrinter> printer;
  const QString pdf = pdfFileName();
  if (name == kPdfPrinter && !pdf.isEmpty()) {
    printer = makePdfPrinter(pdf);
  } else if (name == filePrinter()) {
    // The file is the one chosen for this print; until then (the page count before the print
    // dialog) none.
    printer = makePdfPrinter(iPdfFile);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return nullptr;
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  printer->setCopyCount(1);  // the engine prints the copies itself
  printer->setFullPage(false);
  if (!printer->isValid()) return nullptr;
  return printer;
}

bool PrinterSettings::createPrinterDC() {
  const QStringList list = printers();
  if (iPrinterNotChosen || !list.contains(iPrinterName)) {
    // The first listed printer; the chosen one may have gone since.
    if (list.isEmpty()) return false;
    iPrinterName = list.front();
    iPrinterNotChosen = false;
  }
  iPrinter = makePrinter(iPrinterName);
  return iPrinter != nullptr;
}

int PrinterSettings::showPrintDialog(QWidget* owner, bool resetRange) {
  if (resetRange) {
    iRecord.fromPage = 1;
    iRecord.toPage = iRecord.maxPage;
  } else {
    iRecord.fromPage = std::min(iRecord.fromPage, iRecord.maxPage);
    iRecord.toPage = std::min(iRecord.toPage, iRecord.maxPage);
  }
  PrintDialogRecord answers = iRecord;
  QString printer = iPrinterName;
  const bool ok = iDriver ? iDriver->run(owner, printers(), printer, answers)
                          : runPrintDialogWindow(owner, printers(), printer, answers);
  if (!ok) return 0;
  if (printer == filePrinter()) {
    // Asked for each print: a print never writes into the file of the one before unasked.
    const QString file = askPdfFile(owner);
    if (file.isEmpty()) return 0;
    iPdfFile = file;
  }
  answers.copies = std::max(1, answers.copies);
  answers.fromPage = std::clamp(answers.fromPage, answers.minPage, std::max(1, answers.maxPage));
  answers.toPage = std::clamp(answers.toPage, answers.fromPage, std::max(1, answers.maxPage));
  iRecord = answers;
  iPrinterName = printer;
  iPrinterNotChosen = false;
  iPrinter = makePrinter(iPrinterName);
  return 1;
}

void PrinterSettings::pageRange(int& from, int& to) const {
  if (iRecord.pageNumbers) {
    from = iRecord.fromPage;
    to = iRecord.toPage;
  } else {
    from = 1;
    to = iRecord.maxPage;
  }
}

void PrinterSettings::printableSize(int& width, int& height) const {
  width = 0;
  height = 0;
  if (!iPrinter) return;
  const QRect area = iPrinter->pageLayout().paintRectPixels(iPrinter->resolution());
  width = std::min(area.width(), 0xffff);
  height = std::min(area.height(), 0xffff);
}

std::unique_ptr<QPrinter> PrinterSettings::takePrinter() { return std::move(iPrinter); }

void PrinterSettings::deletePrinter() { iPrinter.reset(); }

void PrinterSettings::reset() {
  iRecord = PrintDialogRecord();
  iPrinterName.clear();
  iPrinterNotChosen = true;
  iPdfFile.clear();
  iPrinter.reset();
  iDialogWindow = nullptr;
  iDriver = nullptr;
  iSource = nullptr;
}

// --- The print dialog

bool runPrintDialogWindow(QWidget* owner, const QStringList& printers, QString& printer,
                          PrintDialogRecord& record) {
  QDialog dialog(owner);
  dialog.setObjectName("printDialog");
  dialog.setWindowTitle(text(14950));
  auto* layout = new QVBoxLayout(&dialog);

  auto* printerRow = new QFormLayout();
  auto* printerBox = new QComboBox();
  printerBox->setObjectName("printer");
  printerBox->addItems(printers);
  printerBox->setCurrentIndex(std::max(0, static_cast<int>(printers.indexOf(printer))));
  printerRow->addRow(text(16510), printerBox);
  layout->addLayout(printerRow);

  auto* pages = new QGroupBox(text(16511));
  auto* pagesLayout = new QVBoxLayout(pages);
  auto* all = new QRadioButton(text(16512));
  all->setObjectName("allPages");
  auto* rangeRow = new QHBoxLayout();
  auto* range = new QRadioButton(text(16513));
  range->setObjectName("pageRange");
  auto* from = new QSpinBox();
  from->setObjectName("fromPage");
  auto* to = new QSpinBox();
  to->setObjectName("toPage");
  const int last = std::max(1, record.maxPage);
  for (QSpinBox* box : {from, to}) box->setRange(std::max(1, record.minPage), last);
  from->setValue(record.fromPage);
  to->setValue(record.toPage);
  rangeRow->addWidget(range);
  rangeRow->addWidget(from);
  rangeRow->addWidget(new QLabel(text(16514)));
  rangeRow->addWidget(to);
  rangeRow->addStretch();
  pagesLayout->addWidget(all);
  pagesLayout->addLayout(rangeRow);
  (record.pageNumbers ? range : all)->setChecked(true);
  QObject::connect(from, &QSpinBox::valueChanged, &dialog, [=](int v) {
    range->setChecked(true);
    if (to->value() < v) to->setValue(v);
  });
  QObject::connect(to, &QSpinBox::valueChanged, &dialog, [=](int v) {
    range->setChecked(true);
    if (from->value() > v) from->setValue(v);
  });
  layout->addWidget(pages);

  auto* copiesRow = new QHBoxLayout();
  auto* copies = new QSpinBox();
  copies->setObjectName("copies");
  copies->setRange(1, 999);
  copies->setValue(std::max(1, record.copies));
  auto* collate = new QCheckBox(text(16516));
  collate->setObjectName("collate");
  collate->setChecked(record.collate);
  copiesRow->addWidget(new QLabel(text(16515)));
  copiesRow->addWidget(copies);
  copiesRow->addSpacing(20);
  copiesRow->addWidget(collate);
  copiesRow->addStretch();
  layout->addLayout(copiesRow);

  auto* buttons = new QDialogButtonBox();
  buttons->addButton(text(16517), QDialogButtonBox::AcceptRole);
  buttons->addButton(QString::fromStdString(resourceText(14001)), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  printerBox->setEnabled(!printers.isEmpty());

  PrinterSettings::instance().setDialogWindow(&dialog);
  PrinterSettings::instance().windowOpened(&dialog);
  if (owner) {
    dialog.adjustSize();
    const QRect o = owner->frameGeometry();
    dialog.move(o.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
  }
  const int result = dialog.exec();
  PrinterSettings::instance().setDialogWindow(nullptr);
  if (result != QDialog::Accepted) return false;
  printer = printerBox->currentText();
  record.pageNumbers = range->isChecked();
  record.fromPage = from->value();
  record.toPage = to->value();
  record.copies = copies->value();
  record.collate = collate->isChecked();
  return true;
}

}  // namespace kovra
