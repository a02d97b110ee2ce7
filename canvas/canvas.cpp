#include "canvas/canvas.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "canvas/base/drawarea.h"
#include "canvas/base/viewprefs.h"
#include "platform/trace.h"

namespace kovra {

int canvasClosing = 0;

namespace {

// Hands the viewport frame's resize events to the canvas. The frame (not the view inside it) is
// watched, so scroll bars coming and going do not count as a resize.
class ResizeWatcher : public QObject {
 public:
  explicit ResizeWatcher(Canvas& canvas) : iCanvas(canvas) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(event);
      const QSize old = resize->oldSize().isValid() ? resize->oldSize() : resize->size();
      iCanvas.handleResize({old.width(), old.height()},
                           {resize->size().width(), resize->size().height()});
    }
    return false;
  }

 private:
  Canvas& iCanvas;
};

}  // namespace

Canvas::Canvas(int drawingAreaId, std::function<void(const std::string&)> statusHelp,
               QWidget* parent, QWidget* owner, const RuleSet* ruleSet)
    : iManagementSet(ruleSet, NetworkImages::planMode, std::string(), 0),
      iSelection(*this),
      iStatusHelp(std::move(statusHelp)),
      iRuleSet(ruleSet) {
  iShowList.reserve(100);
  iViewPort = new QScrollArea(parent);
  iViewPort->setObjectName("viewport");
  iViewPort->setProperty("windowId", kViewPortId);
  iViewPort->setWidgetResizable(false);
  iDrawingArea = new DrawingArea(iDrawingGraphic, iOverlay, iPictures, iGraphicContext);
  iDrawingArea->setProperty("windowId", drawingAreaId);
  iViewPort->setWidget(iDrawingArea);
  iRubberLineState = 0;
  iShowDrawers = 1;
  canvasClosing = 0;
  loadPreferences();
  setMode(CM_Plan);
  setSnapToGrid(0);
  setShowGrid(0);

  GraphicBundle grid;
  grid.penColor = paletteColor(15);
  iGridGraphic.setBundle(grid);
  GraphicBundle page;
  page.penColor = paletteColor(15);
  page.penType = 6;
  page.penWidth = 1;
  iPrintGraphic.setBundle(page);
  iShowPageBoundaries = false;
  GraphicBundle rubber;
  rubber.penColor = paletteColor(2);
  iRubberLine.setBundle(rubber);

  iDrawingArea->setBackgroundColor(paletteColor(0));
  for (GraphicList* layer : {&iGridGraphic, &iBoxGraphic, &iMarkGraphic, &iConnectionGraphic,
                             &iEnclosureGraphic, &iBitmapGraphic, &iTextGraphic, &iPrintGraphic}) {
    iDrawingGraphic.addAsLast(*layer);
  }
  iResizeWatcher = std::make_unique<ResizeWatcher>(*this);
  iViewPort->installEventFilter(iResizeWatcher.get());
  iDrawingArea->setMouseHandler(this);
  iEscapeWatcher = makeEscapeWatcher(*this);
  iDrawingArea->installEventFilter(iEscapeWatcher.get());
  iDrawingArea->setFocusPolicy(Qt::ClickFocus);
  setStatusText({});
  iScrolledDuringDrag = false;
}

Canvas::~Canvas() {
  if (iViewPort) {
    iViewPort->removeEventFilter(iResizeWatcher.get());
    iDrawingArea->removeEventFilter(iEscapeWatcher.get());
    iDrawingArea->setMouseHandler(nullptr);
  }
  iDragPart = nullptr;
  iNewBox.reset();
  tearDownViews();
  iPlacementOutline.reset();
  // The viewport (and the drawing area in it) goes with the canvas even when a window holds it.
  delete iViewPort;
}

void Canvas::setMode(CanvasMode mode) {
  if (mode == iCanvasMode) return;
  iManagementSet.setMode(mode == CM_Plan ? NetworkImages::planMode : NetworkImages::liveMode);
  iCanvasMode = mode;
  if (mode == CM_None) setStatusText({});
}

void Canvas::setToolMode(ToolMode mode) {
  if (mode == iToolMode) return;
  // A new tool ends what the old one left half-done.
  if (iToolMode == TM_Connecting) cancelConnection();
  if (iToolMode == TM_Select) cancelGroupSelect();
  if (iToolMode == TM_AddBox) cancelBox();
  iToolMode = mode;
  select(nullptr);
}

void Canvas::setShowDrawers(int flag) {
  iShowDrawers = flag;
  for (VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    store->setShowDrawers(flag != 0);
  }
  growToFit();
  refresh();
}

void Canvas::setShowGrid(int flag) {
  iShowGrid = flag;
  iGridGraphic.removeAll();
  if (flag) {
    const Size s = size();
    const int w = s.width + kGridStep;
    const int h = s.height + kGridStep;
    for (int y = 0; y < h; y += kGridStep) {
      auto line = std::make_unique<GLine>(Point{0, y}, Point{w, y});
      line->setBundle(iGridGraphic.bundle());
      iGridGraphic.adopt(std::move(line));
    }
    for (int x = 0; x < w; x += kGridStep) {
      auto line = std::make_unique<GLine>(Point{x, 0}, Point{x, h});
      line->setBundle(iGridGraphic.bundle());
      iGridGraphic.adopt(std::move(line));
    }
  }
  refresh();
}

Size Canvas::size() const { return iDrawingArea->drawingSize(); }

Rect Canvas::visibleRect() const {
  const QWidget* view = iViewPort->viewport();
  return Rect(
      Point{iViewPort->horizontalScrollBar()->value(), iViewPort->verticalScrollBar()->value()},
      Size{view->width(), view->height()});
}

Size Canvas::viewArea() const {
  // Scroll bars come and go with the drawing's size; measured without them, a drawing of at
  // least this size is never smaller than what the view shows.
  const int frame = 2 * iViewPort->frameWidth();
  return {std::max(0, iViewPort->width() - frame), std::max(0, iViewPort->height() - frame)};
}

void Canvas::sizeDrawingArea(Size size) {
  iDrawingArea->setDrawingSize(size);
  setShowGrid(iShowGrid);
  drawPageBoundaries(iShowPageBoundaries, false);
}

void Canvas::setSize(Size size) {
  const Size visible = viewArea();
  sizeDrawingArea({std::max(size.width, visible.width), std::max(size.height, visible.height)});
}

void Canvas::centerOn(Point p) {
  const Rect visible = visibleRect();
  const int x = std::max(0, p.x - visible.width() / 2);
  const int y = std::max(0, p.y - visible.height() / 2);
  iViewPort->horizontalScrollBar()->setValue(x);
  iViewPort->verticalScrollBar()->setValue(y);
}

void Canvas::applyViewPreferences() {
  // Every view of a large set is relabelled: the window shows how far it is.
  WorkSteps steps(*this, 1);
  const VNetwork::Progress told = [this](std::size_t done, std::size_t total) {
    reportProgress(done, total);
  };
  for (VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore})
    store->updateLabels(told);
  const bool show = iManagementSet.isLive() ? ViewPreferences::iShowPortInfoLiveMode != 0
                                            : ViewPreferences::iShowPortInfoPlanMode != 0;
  for (VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    store->setShowPortInfo(show, told);
  }
  growToFit();
  iScrolledDuringDrag = false;
  refresh();
}

void Canvas::invalidate(const Rect& r) { iDrawingArea->invalidate(r); }

void Canvas::refresh() { iDrawingArea->refresh(); }

Color Canvas::backgroundColor() const { return iDrawingArea->backgroundColor(); }

void Canvas::setStatusText(const std::string& text) {
  iStatusText = text;
  iStateSignHinted = false;
  if (iStatusHelp) iStatusHelp(text);
}

void Canvas::measureDrawing() {
  std::size_t total = 0;
  for (const Graphic* layer : iDrawingGraphic.elements())
    if (const auto* list = dynamic_cast<const GraphicList*>(layer))
      total += list->numberOfElements();
  std::size_t done = 0;
  iDrawingGraphic.measure(iGraphicContext, [&] {
    if (++done % 4096 == 0 && done < total) reportProgress(done, total);
  });
}

void Canvas::reportProgress(std::size_t done, std::size_t total) const {
  if (iWorkSteps) {
    iWorkSteps->tell(done, total);
  } else if (iProgressSink) {
    iProgressSink(done, total);
  }
}

Canvas::WorkSteps::WorkSteps(Canvas& canvas, std::size_t steps)
    : WorkSteps(canvas, std::vector<double>(std::max<std::size_t>(steps, 1), 1.0)) {}

Canvas::WorkSteps::WorkSteps(Canvas& canvas, std::vector<double> weights)
    : iCanvas(canvas), iOuter(canvas.iWorkSteps) {
  if (weights.empty()) weights.push_back(1.0);
  double sum = 0;
  for (double w : weights) sum += w;
  for (double w : weights) {
    iStarts.push_back(iStarts.empty() ? 0.0 : iStarts.back() + iShares.back());
    iShares.push_back(w / sum);
  }
  iCanvas.iWorkSteps = this;
  if (!iOuter) tell(0, 1);  // the command begins: the window times it from here
}

Canvas::WorkSteps::~WorkSteps() {
  iCanvas.iWorkSteps = iOuter;
  if (!iOuter) iCanvas.reportProgress(1, 1);
}

void Canvas::WorkSteps::next() {
  if (iStep + 1 >= iShares.size()) return;
  ++iStep;
  tell(0, 1);
}

void Canvas::WorkSteps::tell(std::size_t done, std::size_t total) const {
  const double part = total == 0 ? 1.0 : double(std::min(done, total)) / double(total);
  told(iStarts[iStep] + part * iShares[iStep]);
}

void Canvas::WorkSteps::told(double fraction) const {
  if (iOuter) {
    iOuter->told(iOuter->iStarts[iOuter->iStep] + fraction * iOuter->iShares[iOuter->iStep]);
    return;
  }
  if (!iCanvas.iProgressSink) return;
  // Only the command's end ends the step the window shows.
  const auto done = static_cast<std::size_t>(fraction * double(kWhole));
  iCanvas.iProgressSink(std::min(done, kWhole - 1), kWhole);
}

}  // namespace kovra
