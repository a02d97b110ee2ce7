#pragma once
// CanvasPrinter: the canvas's print commands and their print job. 187 prints the drawing over as
// many pages as it needs, 188 every enclosure on a page of its own, 189 the cable labels of every
// labelled cable and 751 those of the selected cables. A command counts what it will print,
// prepares the printer, runs the print dialog and then the job: on the GUI thread it paints the
// picture into a record (the snapshot the job prints) and shows the progress window modally,
// while a thread of its own prints the record page by page, a tile per page. Messages and the
// canvas's graphics stay on the GUI thread. Installed into the canvas, which calls it for the
// print commands and asks it for the page size of its page boundaries.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "canvas/gfx/geom.h"

class QWidget;

namespace kovra {

class Canvas;
class PrintDocument;
class PrintEngine;
class PrintProgressWindow;

// What the print command tells the window lock: the print dialog (a system dialog), the progress
// window, and the automatic refresh, which waits while a job runs.
class PrintLock {
 public:
  virtual ~PrintLock() = default;
  virtual std::uint64_t pushPrintDialog() = 0;
  virtual std::uint64_t pushWindow(QWidget* window) = 0;
  virtual void pop(std::uint64_t token) = 0;
  virtual void suspendAutoRefresh() = 0;
  virtual void resumeAutoRefresh() = 0;
};

class CanvasPrinter {
 public:
  // The main window owns the progress window; the lock may be none.
  CanvasPrinter(Canvas& canvas, QWidget* mainWindow, PrintLock* lock);
  // Takes itself out of the canvas.
  ~CanvasPrinter();
  CanvasPrinter(const CanvasPrinter&) = delete;
  CanvasPrinter& operator=(const CanvasPrinter&) = delete;

  // 1 when the command ended without a failure (nothing to print and abandoning included), 0
  // after a failure, a cancelled dialog or an unknown command.
  int printCanvas(const std::string& fileName, std::uint32_t command);
  // The printer's text page in canvas units; none (after the message) without a printer.
  std::optional<Size> boundaryPageSize();

  std::uint32_t lastPrintCommand() const { return iLastPrintCommand; }
  Size printExtent() const { return iPrintExtent; }
  // Tests: called on the GUI thread with the progress window once it is shown.
  void setProgressWatcher(std::function<void(PrintProgressWindow&)> watcher) {
    iWatcher = std::move(watcher);
  }

 private:
  int startPrintJob(PrintEngine& engine);
  std::unique_ptr<PrintDocument> makeDocument(Size page);
  std::string documentTitle() const;
  Size extentFor(Size page, int labelPages, int enclosures) const;
  // How far the drawing reaches from the canvas's top-left corner, within the drawing area.
  Size drawingExtent() const;

  Canvas& iCanvas;
  QPointer<QWidget> iMainWindow;
  PrintLock* iLock;
  std::uint32_t iPrintCommand = 0;
  std::uint32_t iLastPrintCommand = 0;
  Size iPrintExtent;
  Size iLastPrintExtent;
  std::string iPrintCaption;
  bool iJobRunning = false;  // GUI thread: a print job's window is up
  std::function<void(PrintProgressWindow&)> iWatcher;
};

}  // namespace kovra
