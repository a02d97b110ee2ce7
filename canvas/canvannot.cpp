// The text and box tools: a text annotation is made where the user clicks and kept when the user
// typed a text; a box is dragged out from where the button went down and kept when it is at
// least 10 long, else discarded. Escape or another tool discards a box being drawn.
#include <cmath>

#include "canvas/annot/box.h"
#include "canvas/canvas.h"
#include "canvas/annot/text.h"
#include "canvas/base/viewprefs.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

constexpr double kLeastBox = 10.0;
constexpr int kBoxStatusText = 14163;
constexpr int kBoxToolText = 30055;

}  // namespace

bool Canvas::isTextEmpty(const Text& text) const { return text.text().empty(); }

void Canvas::addTextAt(Point p) {
  // The entry window opens at once and returns when the user has typed (or given up).
  auto text = std::make_unique<Text>(std::string(), p, *this, iSnapToGrid != 0);
  if (!isTextEmpty(*text)) {
    Text* kept = text.release();
    iVisibleStore.addAnnotationShown(*kept);
    select(kept);
    growToFit();
  }
  if (iScrolledDuringDrag) {
    iScrolledDuringDrag = false;
    refresh();
  }
}

void Canvas::beginBox(Point p) {
  auto box = std::make_unique<Box>(p, *this, iSnapToGrid != 0);
  if (!ViewPreferences::iMSDefaultBoxColor.empty())
    box->setColor(ViewPreferences::iMSDefaultBoxColor);
  box->beginDragAt(p, iSnapToGrid != 0);
  iNewBox = std::move(box);
  iDragPart = iNewBox.get();
  const Point at = iSnapToGrid ? Point{snapCoordinate(p.x), snapCoordinate(p.y)} : p;
  iButtonDownPoint = iLastDragPoint = at;
  setStatusText(resourceText(kBoxStatusText));
  capture(true);
}

void Canvas::endBox(Point p) {
  const Point at = iSnapToGrid ? Point{snapCoordinate(p.x), snapCoordinate(p.y)} : p;
  const double length =
      std::hypot(double(at.x - iButtonDownPoint.x), double(at.y - iButtonDownPoint.y));
  if (length < kLeastBox) {
    discardNewBox();
  } else {
    const Size area = iDrawingArea->drawingSize();
    const Point end{std::clamp(at.x, 0, area.width), std::clamp(at.y, 0, area.height)};
    auto* box = static_cast<Box*>(iNewBox.release());
    box->translate(end - iButtonDownPoint, iSnapToGrid, true);
    // The corner it was drawn by is let go: a later move moves it whole.
    box->release();
    iVisibleStore.addAnnotationShown(*box);
    select(box);
    growToFit();
    if (iScrolledDuringDrag) {
      iScrolledDuringDrag = false;
      refresh();
    }
  }
  iDragPart = nullptr;
  setStatusText(resourceText(kBoxToolText));
  capture(false);
}

void Canvas::discardNewBox() {
  if (!iNewBox) return;
  const Rect r = iNewBox->boundingRect().grownBy(1);
  if (iDragPart == iNewBox.get()) iDragPart = nullptr;
  iNewBox->release();
  iNewBox.reset();
  invalidate(r);
}

bool Canvas::cancelBox() {
  ITrace::write("Canvas::cancelBox()");
  const bool acted = iToolMode == TM_AddBox && iNewBox;
  if (acted) {
    discardNewBox();
    capture(false);
    if (iScrolledDuringDrag) {
      iScrolledDuringDrag = false;
      refresh();
    }
  }
  ITrace::write("Canvas::cancelBox()");
  return acted;
}

}  // namespace kovra
