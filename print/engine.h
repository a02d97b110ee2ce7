#pragma once
// The print engine: prints a picture of the canvas as a grid of pages. The picture is a
// PaintRecord made on the GUI thread (print/printdoc.h); each page paints only its own tile of
// it, scaled from canvas units (120 to the inch) to printer pixels, under a header (title, page
// n of m) and over a footer (date and time, row and column, caption). PlainPrintEngine prints
// the tile alone, 100 pixels from the top and the bottom, for cable labels.
//
// The page size, its text-page twin and the grid are the program's (one print or page-boundary
// computation at a time); the engine works on PrinterSettings' printer. Everything but
// printPages runs on the GUI thread; printPages runs on the print thread while the GUI thread
// only runs the progress window.

#include <QRect>
#include <atomic>
#include <memory>
#include <string>

#include "canvas/gfx/geom.h"

class QPainter;
class QPrinter;
class QWidget;

namespace kovra {

class Canvas;
class PrintDocument;

// What printPages tells the progress window and asks of it (any thread).
class PrintProgress {
 public:
  virtual ~PrintProgress() = default;
  virtual void showProgress(const std::string& text) = 0;
  virtual bool cancelRequested() const = 0;
};

// The page size and grid of the last computation (canvas units, rows and columns).
struct PrintState {
  Size pageSize;
  Size textPageSize;
  int pagesDown = 0;
  int pagesAcross = 0;
};

// How printPages ended.
enum class PrintOutcome { printed, cancelled, refused, pageFailed };

class PrintEngine {
 public:
  // The part of the canvas to print (canvas units); the canvas shows the engine's messages.
  PrintEngine(Canvas& canvas, Rect extent);
  virtual ~PrintEngine();
  PrintEngine(const PrintEngine&) = delete;
  PrintEngine& operator=(const PrintEngine&) = delete;

  static const PrintState& state();
  // Forgets the sizes and the grid (tests).
  static void resetState();

  void setExtent(Rect extent) { iExtent = extent; }
  const Rect& extent() const { return iExtent; }

  // Builds the chosen printer and measures it; the first time in the program also the page
  // size and grid. False when no printer can be had or its page is too small (page 0).
  bool setupPrinter();
  // With resetRange the page size and grid afresh; then the print dialog and the page size for
  // the printer it chose. False when the user cancels or the page is too small.
  bool runPrintDialog(QWidget* owner, bool resetRange);
  // The page size of the printer (false, and the sizes 0, when it is too small to print on).
  bool computePageSize();
  // Rows and columns over the extent; none while the page size is 0.
  void computePageGrid();
  // The grid, and the dialog's last page.
  void updateMaxPage();
  // Prints the document on the printer, which it takes over (print thread).
  PrintOutcome printPages(PrintDocument& document, PrintProgress& progress);
  // The wait after each page's progress text, so a person can read it (tests: 0).
  static void setProgressPause(int milliseconds);

  double xScale() const { return iXScale; }
  double yScale() const { return iYScale; }
  const QRect& pageRect() const { return iPageRect; }

 protected:
  virtual void setPageRect(int width, int height);
  virtual void pageHeader(QPainter& painter, const std::string& title, int page, int count);
  virtual void pageFooter(QPainter& painter, const std::string& dateTime,
                          const std::string& caption, int row, int column);
  // The page rectangle of the engine with header and footer.
  QRect textPageRect(int width, int height) const;

  QRect iPageRect;
  int iCharWidth = 0;
  int iLineHeight = 0;
  int iDoubleLine = 0;

 private:
  void measureText();
  void printTile(QPainter& painter, const PrintDocument& document, const Rect& tile) const;

  Canvas& iCanvas;
  Rect iExtent;
  double iXScale = 1;
  double iYScale = 1;
  std::unique_ptr<QPrinter> iPrinter;  // while printPages runs
};

class PlainPrintEngine : public PrintEngine {
 public:
  using PrintEngine::PrintEngine;
  // Label cells of a page: ten rows of two.
  static void pageFactors(int& rows, int& columns) {
    rows = 10;
    columns = 2;
  }

 protected:
  void setPageRect(int width, int height) override;
  void pageHeader(QPainter&, const std::string&, int, int) override {}
  void pageFooter(QPainter&, const std::string&, const std::string&, int, int) override {}
};

}  // namespace kovra
