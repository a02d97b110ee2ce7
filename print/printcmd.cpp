#include "print/printcmd.h"

#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <thread>

#include "canvas/canvas.h"
#include "canvas/select/vgroup.h"
#include "platform/trace.h"
#include "print/engine.h"
#include "print/printdoc.h"
#include "print/printer.h"
#include "print/progress.h"

namespace kovra {
namespace {

constexpr int kTitle = 14950;
constexpr int kNoResources = 14951;
constexpr int kNoPrinter = 14953;
constexpr int kNoEnclosures = 14956;
constexpr int kNoLabels = 14957;
constexpr int kSomeUnlabelled = 14958;
constexpr int kJobTitle = 16402;
constexpr int kJobRefused = 16403;
constexpr int kPageFailed = 16404;

bool isLabelCommand(std::uint32_t command) { return command == 189 || command == 751; }

// The selection is the user's work on the screen, not part of the drawing: while alive, the
// selected parts have their plain look, which is what prints.
class PlainLook {
 public:
  explicit PlainLook(VGroup& selection) : iSelection(selection) {
    for (part* member : iSelection.selectedParts()) member->deselect(false);
  }
  ~PlainLook() { iSelection.select(false); }
  PlainLook(const PlainLook&) = delete;
  PlainLook& operator=(const PlainLook&) = delete;

 private:
  VGroup& iSelection;
};

}  // namespace

CanvasPrinter::CanvasPrinter(Canvas& canvas, QWidget* mainWindow, PrintLock* lock)
    : iCanvas(canvas), iMainWindow(mainWindow), iLock(lock) {
  iCanvas.setPrintHandler([this](const std::string& fileName, std::uint32_t command) {
    return printCanvas(fileName, command);
  });
  iCanvas.setPageSizeSource([this] { return boundaryPageSize(); });
}

CanvasPrinter::~CanvasPrinter() {
  iCanvas.setPrintHandler(nullptr);
  iCanvas.setPageSizeSource(nullptr);
}

std::optional<Size> CanvasPrinter::boundaryPageSize() {
  // While pages print, the job owns the page size and the printer: the boundaries keep its page.
  if (iJobRunning) return PrintEngine::state().textPageSize;
  const Size area = iCanvas.size();
  PrintEngine engine(iCanvas, Rect(0, 0, area.width, area.height));
  if (!engine.setupPrinter() || !PrinterSettings::instance().printer()) return std::nullopt;
  const Size page = PrintEngine::state().textPageSize;
  // The printer is built afresh for each print; none is held between.
  PrinterSettings::instance().deletePrinter();
  return page;
}

Size CanvasPrinter::extentFor(Size page, int labelPages, int enclosures) const {
  switch (iPrintCommand) {
    case 188:
      return {page.width * enclosures, page.height};
    case 189:
    case 751:
      return {page.width * labelPages, page.height};
    default:
      return drawingExtent();
  }
}

// The drawing area is never smaller than the window shows; the part of it beyond the drawing
// holds nothing, and tiling it would only print blank pages.
Size CanvasPrinter::drawingExtent() const {
  PaintRecord drawn;
  PlainLook plain(iCanvas.selection());
  iCanvas.drawDrawingForPrint(drawn);
  const Size area = iCanvas.size();
  if (drawn.size() == 0) return area;
  const Rect reach = drawn.bounds();
  return {std::clamp(reach.maxX() + 1, 1, std::max(1, area.width)),
          std::clamp(reach.maxY() + 1, 1, std::max(1, area.height))};
}

int CanvasPrinter::printCanvas(const std::string& fileName, std::uint32_t command) {
  iPrintCommand = command;
  int enclosures = 0;
  int cables = 0;
  bool skipped = false;
  switch (command) {
    case 187:
      break;
    case 188:
      enclosures = static_cast<int>(iCanvas.enclosuresToPrint().size());
      if (enclosures == 0) {
        iCanvas.showPrintMessage(kTitle, kNoEnclosures, false);
        iLastPrintCommand = 0;
        return 1;
      }
      break;
    case 189:
    case 751:
      cables = static_cast<int>(iCanvas.cablesToLabel(command, skipped).size());
      break;
    default:
      iLastPrintCommand = 0;
      return 0;
  }
  if (isLabelCommand(command)) {
    if (cables == 0) {
      iCanvas.showPrintMessage(kTitle, kNoLabels, false);
      iLastPrintCommand = 0;
      return 1;
    }
    if (skipped && !iCanvas.showPrintMessage(kTitle, kSomeUnlabelled, true)) {
      iLastPrintCommand = 0;
      return 1;
    }
  }

  const Size area = iCanvas.size();
  std::unique_ptr<PrintEngine> engine;
  try {
    const Rect extent(0, 0, area.width, area.height);
    if (isLabelCommand(command)) {
      engine = std::make_unique<PlainPrintEngine>(iCanvas, extent);
    } else {
      engine = std::make_unique<PrintEngine>(iCanvas, extent);
    }
  } catch (const std::exception&) {
    iCanvas.showPrintMessage(kTitle, kNoResources, false);
    iLastPrintCommand = 0;
    return 0;
  }
  if (!engine->setupPrinter() || !PrinterSettings::instance().printer()) {
    iCanvas.showPrintMessage(kTitle, kNoPrinter, false);
    iLastPrintCommand = 0;
    return 0;
  }
  if (iLastPrintCommand != iPrintCommand && !engine->computePageSize()) {
    iLastPrintCommand = 0;
    return 0;
  }
  int rows = 0;
  int columns = 0;
  PlainPrintEngine::pageFactors(rows, columns);
  const int labelPages = static_cast<int>(std::ceil(2.0 * cables / (rows * columns)));
  iPrintExtent = extentFor(PrintEngine::state().pageSize, labelPages, enclosures);
  engine->setExtent(Rect(0, 0, iPrintExtent.width, iPrintExtent.height));
  const bool changed = fileName != iPrintCaption || iLastPrintCommand != iPrintCommand ||
                       !(iPrintExtent == iLastPrintExtent);

  // The dialog is the window lock's system dialog while it is open.
  const std::uint64_t token = iLock ? iLock->pushPrintDialog() : 0;
  QWidget* owner = iCanvas.viewPort().window();
  bool confirmed = false;
  try {
    confirmed = engine->runPrintDialog(owner, changed);
  } catch (...) {
    if (iLock) iLock->pop(token);
    throw;
  }
  if (iLock) iLock->pop(token);
  if (!confirmed) {
    iLastPrintCommand = 0;
    return 0;
  }
  iPrintExtent = extentFor(PrintEngine::state().pageSize, labelPages, enclosures);
  engine->setExtent(Rect(0, 0, iPrintExtent.width, iPrintExtent.height));
  engine->updateMaxPage();
  iPrintCaption = fileName;

  const int result = startPrintJob(*engine);
  if (result == 1) {
    iLastPrintCommand = iPrintCommand;
    iLastPrintExtent = iPrintExtent;
  } else {
    iLastPrintCommand = 0;
  }
  return result;
}

// The set's own name heads the pages; a set without one is named by the file it was last read
// from or saved to, and only a set with neither is untitled.
std::string CanvasPrinter::documentTitle() const {
  const std::string& name = iCanvas.managementSet().name();
  if (name.find_first_not_of(" \t") != std::string::npos) return name;
  return std::filesystem::path(iCanvas.msFileName()).filename().string();
}

std::unique_ptr<PrintDocument> CanvasPrinter::makeDocument(Size page) {
  auto document = std::make_unique<PrintDocument>();
  document->setCaption(iPrintCaption);
  document->setTitle(documentTitle());
  // The picture is painted here, on the GUI thread: the job prints this record, never the
  // canvas's graphics, which may change while it prints.
  PlainLook plain(iCanvas.selection());
  PaintRecord& picture = document->picture();
  picture.clipTo(Rect(0, 0, iPrintExtent.width, iPrintExtent.height));
  switch (iPrintCommand) {
    case 188:
      iCanvas.drawEnclosuresForPrint(picture, page);
      break;
    case 189:
    case 751:
      iCanvas.drawCableLabelsForPrint(picture, page, iPrintCommand);
      break;
    default:
      iCanvas.drawDrawingForPrint(picture);
      break;
  }
  picture.clipTo(std::nullopt);
  document->takePictures(iCanvas.pictures());
  const PrintState& state = PrintEngine::state();
  for (const Rect& tile :
       PrintDocument::tiles(iPrintExtent, state.pageSize, state.pagesDown, state.pagesAcross))
    document->addPage(tile);
  return document;
}

int CanvasPrinter::startPrintJob(PrintEngine& engine) {
  std::unique_ptr<PrintDocument> document;
  std::unique_ptr<PrintProgressWindow> window;
  try {
    document = makeDocument(PrintEngine::state().pageSize);
    window = std::make_unique<PrintProgressWindow>(iMainWindow);
  } catch (const std::exception&) {
    iCanvas.showPrintMessage(kTitle, kNoResources, false);
    return 0;
  }
  window->clearCancel();
  if (iLock) iLock->suspendAutoRefresh();

  PrintOutcome outcome = PrintOutcome::printed;
  std::thread job;
  bool started = false;
  const std::uint64_t token = iLock ? iLock->pushWindow(window.get()) : 0;
  PrinterSettings::instance().windowOpened(window.get());
  if (iWatcher) {
    QTimer::singleShot(0, window.get(), [this, w = window.get()] { iWatcher(*w); });
  }
  // The job starts once the window's loop runs, so the window is up before the first page.
  QTimer::singleShot(0, window.get(), [&, progress = window.get()] {
    try {
      job = std::thread([&engine, &document, &outcome, progress] {
        ITrace::write("printJob: START");
        outcome = engine.printPages(*document, *progress);
        ITrace::write("printJob: END");
        progress->jobEnded();
      });
      started = true;
    } catch (const std::exception&) {
      progress->jobEnded();
    }
  });
  iJobRunning = true;
  window->exec();
  if (job.joinable()) job.join();
  iJobRunning = false;
  if (iLock) iLock->pop(token);
  if (iLock) iLock->resumeAutoRefresh();
  document.reset();
  window.reset();
  if (!started) {
    iCanvas.showPrintMessage(kTitle, kNoResources, false);
    return 0;
  }

  if (outcome == PrintOutcome::refused) iCanvas.showPrintMessage(kJobTitle, kJobRefused, false);
  if (outcome == PrintOutcome::pageFailed) iCanvas.showPrintMessage(kJobTitle, kPageFailed, false);
  // The boundaries follow the page of the printer just used.
  iCanvas.drawPageBoundaries(iCanvas.showPageBoundaries(), false);
  return 1;
}

}  // namespace kovra
