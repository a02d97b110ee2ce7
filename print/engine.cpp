#include "print/engine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "canvas/canvas.h"
#include "canvas/base/qtpaint.h"
#include "platform/restext.h"
#include "print/printdoc.h"
#include "print/printer.h"

namespace kovra {
namespace {

// Canvas units to the inch.
constexpr double kUnitsPerInch = 120.0;

PrintState gState;
std::atomic<int> gProgressPause{200};

int roundUpPages(int length, int page) {
  if (page <= 0 || length <= 0) return 0;
  const double pages = std::ceil(static_cast<double>(length) / page);
  return static_cast<int>(std::min(pages, 32767.0));
}

Size unitsOf(const QRect& r, double xScale, double yScale) {
  if (r.right() <= r.left() || r.bottom() <= r.top()) return {};
  return {static_cast<int>((r.right() - r.left()) / xScale),
          static_cast<int>((r.bottom() - r.top()) / yScale)};
}

}  // namespace

PrintEngine::PrintEngine(Canvas& canvas, Rect extent) : iCanvas(canvas), iExtent(extent) {
  PrinterSettings::instance();
}

PrintEngine::~PrintEngine() = default;

const PrintState& PrintEngine::state() { return gState; }

void PrintEngine::resetState() { gState = PrintState(); }

void PrintEngine::setProgressPause(int milliseconds) { gProgressPause = milliseconds; }

void PrintEngine::measureText() {
  QPrinter* printer = PrinterSettings::instance().printer();
  if (!printer) return;
  const QFontMetrics metrics(QFont(), printer);
  iCharWidth = std::min(metrics.averageCharWidth(), 0x7fff);
  iLineHeight = std::min(metrics.height() + metrics.leading(), 0x3fff);
  iDoubleLine = 2 * iLineHeight;
  iXScale = printer->logicalDpiX() / kUnitsPerInch;
  iYScale = printer->logicalDpiY() / kUnitsPerInch;
}

QRect PrintEngine::textPageRect(int width, int height) const {
  // QRect keeps right and bottom inclusive; the page rectangle is kept as its edges.
  const int top = static_cast<int>(1.5 * iDoubleLine);
  return QRect(QPoint(5, top), QPoint(width - 5, height - 2 * iDoubleLine - 20));
}

void PrintEngine::setPageRect(int width, int height) { iPageRect = textPageRect(width, height); }

void PlainPrintEngine::setPageRect(int width, int height) {
  iPageRect = QRect(QPoint(0, 100), QPoint(width, height - 100));
}

bool PrintEngine::computePageSize() {
  measureText();
  int width = 0;
  int height = 0;
  PrinterSettings::instance().printableSize(width, height);
  setPageRect(width, height);
  gState.pageSize = unitsOf(iPageRect, iXScale, iYScale);
  gState.textPageSize = unitsOf(textPageRect(width, height), iXScale, iYScale);
  // A page of 0 units cannot carry a tile: the printer is too small to print on.
  if (gState.pageSize.width <= 0 || gState.pageSize.height <= 0) {
    gState.pageSize = {};
    gState.textPageSize = {};
    iCanvas.showPrintMessage(16400, 16401, false);
    return false;
  }
  return true;
}

void PrintEngine::computePageGrid() {
  gState.pagesDown = roundUpPages(iExtent.height(), gState.pageSize.height);
  gState.pagesAcross = roundUpPages(iExtent.width(), gState.pageSize.width);
}

void PrintEngine::updateMaxPage() {
  computePageGrid();
  PrinterSettings::instance().record().maxPage =
      std::max(1, std::min(gState.pagesDown * gState.pagesAcross, 0xffff));
}

bool PrintEngine::setupPrinter() {
  PrinterSettings& settings = PrinterSettings::instance();
  if (!settings.createPrinterDC()) return false;
  measureText();
  if (gState.pagesDown == 0 && gState.pagesAcross == 0) {
    if (!computePageSize()) return false;
    updateMaxPage();
  }
  return true;
}

bool PrintEngine::runPrintDialog(QWidget* owner, bool resetRange) {
  if (resetRange) {
    if (!computePageSize()) return false;
    updateMaxPage();
  }
  if (!PrinterSettings::instance().showPrintDialog(owner, resetRange)) return false;
  if (!PrinterSettings::instance().printer()) return false;
  return computePageSize();
}

void PrintEngine::pageHeader(QPainter& painter, const std::string& title, int page, int count) {
  const QRect& r = iPageRect;
  const QFontMetrics metrics = painter.fontMetrics();
  painter.drawText(iCharWidth, iLineHeight + metrics.ascent(), QString::fromStdString(title));
  const std::string s =
      resourceText(14955) + std::to_string(page) + resourceText(16406) + std::to_string(count);
  const QString qs = QString::fromStdString(s);
  painter.drawText(r.right() - metrics.horizontalAdvance(qs) - iCharWidth,
                   iLineHeight + metrics.ascent(), qs);
  const int y = static_cast<int>(2.5 * iLineHeight);
  painter.drawLine(0, y, r.right(), y);
}

void PrintEngine::pageFooter(QPainter& painter, const std::string& dateTime,
                             const std::string& caption, int row, int column) {
  const QRect& r = iPageRect;
  const QFontMetrics metrics = painter.fontMetrics();
  const int y0 = r.bottom() + 20;
  painter.drawLine(0, y0, r.right(), y0);
  const int y1 = y0 + iLineHeight;
  painter.drawText(iCharWidth, y1 + metrics.ascent(), QString::fromStdString(dateTime));
  const QString s = QString::fromStdString(resourceText(16407) + std::to_string(row + 1) +
                                           resourceText(16408) + std::to_string(column + 1));
  painter.drawText(r.right() - metrics.horizontalAdvance(s) - iCharWidth, y1 + metrics.ascent(), s);
  const int y2 = static_cast<int>(1.5 * iLineHeight) + y1;
  painter.drawText(iCharWidth, y2 + metrics.ascent(), QString::fromStdString(caption));
}

void PrintEngine::printTile(QPainter& painter, const PrintDocument& document,
                            const Rect& tile) const {
  painter.save();
  painter.translate(iPageRect.left(), iPageRect.top());
  painter.scale(iXScale, iYScale);
  painter.translate(-tile.minX(), -tile.minY());
  const QRect area(tile.minX(), tile.minY(), tile.width(), tile.height());
  painter.setClipRect(area);
  painter.fillRect(area, Qt::white);
  QtPainter backend(painter, document.pictures(), tile);
  document.picture().replay(backend, tile);
  painter.restore();
}

PrintOutcome PrintEngine::printPages(PrintDocument& document, PrintProgress& progress) {
  PrinterSettings& settings = PrinterSettings::instance();
  iPrinter = settings.takePrinter();
  if (!iPrinter) return PrintOutcome::refused;
  const int count = std::min(gState.pagesAcross * gState.pagesDown, 0xffff);
  int from = 1;
  int to = count;
  settings.pageRange(from, to);
  const int copies = std::max(1, settings.record().copies);
  const bool collate = settings.record().collate;
  iPrinter->setDocName(QString::fromStdString(document.title()));

  QPainter painter;
  if (!painter.begin(iPrinter.get())) {
    iPrinter.reset();
    return PrintOutcome::refused;
  }
  const int outer = collate ? copies : 1;
  const int inner = collate ? 1 : copies;
  bool firstPage = true;
  PrintOutcome outcome = PrintOutcome::printed;
  for (int pass = 0; pass < outer && outcome == PrintOutcome::printed; ++pass) {
    std::size_t cursor = 0;
    int number = 0;
    for (int r = 0; r < gState.pagesDown && outcome == PrintOutcome::printed; ++r) {
      for (int c = 0; c < gState.pagesAcross && outcome == PrintOutcome::printed; ++c) {
        ++number;
        const Rect* tile = document.pageAt(cursor++);
        if (number < from || number > to) continue;
        for (int k = 0; k < inner; ++k) {
          progress.showProgress(resourceText(16405) + std::to_string(number));
          if (gProgressPause > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gProgressPause.load()));
          }
          if (!firstPage && !iPrinter->newPage()) {
            outcome = PrintOutcome::pageFailed;
            break;
          }
          firstPage = false;
          pageHeader(painter, document.title(), number, count);
          if (!tile) {
            outcome = PrintOutcome::pageFailed;
            break;
          }
          printTile(painter, document, *tile);
          pageFooter(painter, document.dateTime(), document.caption(), r, c);
          if (progress.cancelRequested()) {
            outcome = PrintOutcome::cancelled;
            break;
          }
        }
      }
    }
  }
  painter.end();
  iPrinter.reset();
  return outcome;
}

}  // namespace kovra
