// The canvas's mouse handling: every button event of the drawing area is read here by the tool
// mode, pointer moves keep the view scrolled, the rubber line and the dragged part up to date,
// and the cancel operations end what a tool left pending.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vencview.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

Point snapped(Point p) { return {snapCoordinate(p.x), snapCoordinate(p.y)}; }

double distance(Point a, Point b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

constexpr Point kNoButtonDown{-5, -5};

// Scrolls one axis so that the pointer coordinate c comes into the visible span [low, low +
// span) of a drawing `extent` long; c is pulled back to the drawing's edge where it passed it.
void scrollAlong(int& c, int low, int span, int extent, QScrollBar& bar) {
  if (c < low) {
    if (c > 0) {
      bar.setValue(c);
    } else {
      if (low > 0) bar.setValue(0);
      c = 0;
    }
  } else if (c > low + span) {
    const int newLow = c - span;
    const int maxLow = extent - span;
    if (newLow < maxLow) {
      bar.setValue(newLow);
    } else {
      if (low < maxLow) bar.setValue(maxLow);
      c = extent;
    }
  }
}

class EscapeWatcher : public QObject {
 public:
  explicit EscapeWatcher(Canvas& canvas) : iCanvas(canvas) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    return iCanvas.cancelPending();
  }

 private:
  Canvas& iCanvas;
};

}  // namespace

std::unique_ptr<QObject> makeEscapeWatcher(Canvas& canvas) {
  return std::make_unique<EscapeWatcher>(canvas);
}

bool Canvas::cancelPending() {
  return cancelConnection() || cancelGroupSelect() || cancelBox() || cancelShow() || cancelMove() ||
         cancelSetMaster();
}

void Canvas::capture(bool on) {
  if (iDrawingArea->hasPointerCapture() != on) iDrawingArea->capturePointer(on);
}

bool Canvas::handleMouseMove(const MouseMoveEvent& event) {
  Point p = event.position;
  if (iDrawingArea->hasPointerCapture()) {
    const Rect seen = visibleRect();
    const Size area = iDrawingArea->drawingSize();
    if (!seen.contains(p)) {
      iScrolledDuringDrag = true;
      scrollAlong(p.x, seen.minX(), seen.width(), area.width, *iViewPort->horizontalScrollBar());
      scrollAlong(p.y, seen.minY(), seen.height(), area.height, *iViewPort->verticalScrollBar());
    }
  }
  if (iRubberLineState == 1) setRubberLine(iRubberLine.startingPoint(), p);
  const Point at = iSnapToGrid ? snapped(p) : p;
  if (iBandActive) {
    iOverlay.draw(OverlayItem::rectangle(iBand));
    iBand = Rect(std::min(iButtonDownPoint.x, at.x), std::min(iButtonDownPoint.y, at.y),
                 std::max(iButtonDownPoint.x, at.x), std::max(iButtonDownPoint.y, at.y));
    iOverlay.draw(OverlayItem::rectangle(iBand));
  }
  if (!iDrawingArea->hasPointerCapture() && !iDragPart && !iBandActive) hintStateSign(p);
  if (iToolMode == TM_DragNetwork) {
    const Point offset = at - iLastDragPoint;
    iLastDragPoint = at;
    setPlacementOutline(Rect(iPlacementRect.minPoint() + offset, iPlacementRect.size()));
    return true;
  }
  if (!iDragPart) return false;
  iDragPart->dragBy(at - iLastDragPoint);
  iLastDragPoint = at;
  return true;
}

void Canvas::hintStateSign(Point p) {
  // The meanings follow the signs' numbers: 7071 for 9401 (broken) to 7077 for 9407 (suspect);
  // 9404 is no sign.
  constexpr int kFirstSign = 9401;
  constexpr int kFirstMeaning = 7071;
  // The enclosure-services indicator is explained too.
  constexpr int kIndicatorMeaning = 7078;
  int sign = 0;
  const auto under = [&](const GBitmap* b) {
    return b != nullptr && b->boundingRect(iGraphicContext).contains(p);
  };
  for (part* view : iVisibleStore.enclosures()) {
    const auto* enclosure = dynamic_cast<const VEnclosureView*>(view);
    if (!enclosure || enclosure->isHidden()) continue;
    if (under(enclosure->stateBitmap())) {
      sign = enclosure->stateBitmapId();
      break;
    }
    if (under(enclosure->indicatorBitmap())) {
      sign = VEnclosureView::kIndicatorBitmapId;
      break;
    }
  }
  if (sign == VEnclosureView::kIndicatorBitmapId) {
    setStatusText(resourceText(kIndicatorMeaning));
    iStateSignHinted = true;
  } else if (sign >= kFirstSign && sign <= kFirstSign + 6 && sign != 9404) {
    setStatusText(resourceText(static_cast<std::uint32_t>(kFirstMeaning + sign - kFirstSign)));
    iStateSignHinted = true;
  } else if (iStateSignHinted) {
    iStateSignHinted = false;
    setStatusText({});
  }
}

int Canvas::handlePointerChange() {
  switch (iToolMode) {
    case TM_AddAdapter:
      return 4099;
    case TM_AddDisk:
      return 4100;
    case TM_AddDrawer:
      return 4106;
    case TM_AddText:
      return -1;
    case TM_AddBox:
      return 4102;
    case TM_Connect:
    case TM_Connecting:
      return 4097;
    default:
      return 0;
  }
}

bool Canvas::cancelMove() {
  if (iToolMode != TM_DragSelection) return false;
  if (iDragPart) iDragPart->release();
  iToolMode = iSavedToolMode;
  iDrawingArea->setPointer(0);
  iDragPart = nullptr;
  if (iRubberLineState != 1) capture(false);
  if (iScrolledDuringDrag) {
    iScrolledDuringDrag = false;
    refresh();
  }
  setStatusText({});
  return true;
}

bool Canvas::cancelSetMaster() {
  if (iToolMode != TM_Attach) return false;
  iToolMode = iSavedToolMode;
  capture(false);
  if (iScrolledDuringDrag) {
    iScrolledDuringDrag = false;
    refresh();
  }
  setStatusText({});
  return true;
}

bool Canvas::cancelGroupSelect() {
  ITrace::write("Canvas::cancelGroupSelect()");
  const bool acted = iToolMode == TM_Select && iBandActive;
  if (acted) {
    iOverlay.draw(OverlayItem::rectangle(iBand));
    iBandActive = false;
    capture(false);
    if (iScrolledDuringDrag) {
      iScrolledDuringDrag = false;
      refresh();
    }
    setStatusText(resourceText(30053));
  }
  ITrace::write("Canvas::cancelGroupSelect()");
  return acted;
}

// The end of a drag of parts (tool mode 11); whether the handling is over. `consumed` tells
// whether a drop onto an enclosure showed a message or a slot menu or filled a slot.
bool Canvas::endDrag(const MouseClickEvent& e, part* under, bool& consumed) {
  const Size area = iDrawingArea->drawingSize();
  const Point p{std::clamp(e.position.x, 0, area.width), std::clamp(e.position.y, 0, area.height)};
  if (under && isEnclosureViewType(under->partType())) {
    if (iSelection.count() > 1 || e.control) {
      if (!iSelection.includes(under) && !e.control) {
        cancelMove();
        showMessage(14184, resourceText(16650));
        consumed = true;
        return true;
      }
    } else if (part* first = iSelection.first()) {
      // One device dropped on an enclosure goes into one of its slots; nothing selected (the
      // toggle key let go during the drag) is an ordinary move.
      const PartType kind = first->partType();
      if (kind == PT_VDisk || kind == PT_VAdapter || kind == PT_VUnknown) {
        cancelMove();
        consumed = chooseSlot(static_cast<VDevice&>(*first), *under, true);
        return true;
      }
    }
  }
  const bool discarded = distance(p, iButtonDownPoint) < 5.0;
  if (discarded) {
    iDragPart->release();
  } else {
    iDragPart->translate((iSnapToGrid ? snapped(p) : p) - iButtonDownPoint, iSnapToGrid, true);
    growToFit();
  }
  iDragPart = nullptr;
  if (iRubberLineState != 1) capture(false);
  if (iScrolledDuringDrag || discarded) {
    iScrolledDuringDrag = false;
    refresh();
  }
  iToolMode = iSavedToolMode;
  iDrawingArea->setPointer(0);
  return !discarded;
}

// A button-down on a part that can be dragged starts the drag of the selection (mode 11).
bool Canvas::startDrag(const MouseClickEvent& e, part* under, part* target) {
  if (!target || !target->beginDragAt(e.position, iSnapToGrid)) return false;
  if (!e.control && target != &iSelection) {
    if (e.shift) {
      addToSelection(under);
      iSelection.beginDragAt(e.position, iSnapToGrid);
    } else {
      select(under);
    }
    target = &iSelection;
  }
  iSavedToolMode = iToolMode;
  iToolMode = TM_DragSelection;
  iDragPart = target;
  target->bringToFront(e.position);
  if (iRubberLineState != 1) capture(true);
  return true;
}

// Drops the placement outline: the waiting network comes onto the drawing where it lies, its
// enclosures with it. A network the set no longer holds (a merge or rebuild deleted it during
// the drag) is not placed: the drop only ends the placement.
void Canvas::endOutlineDrag(Point p, bool left) {
  const Point offset = iPlacementRect.minPoint() - iPlacementOrigin;
  Network* network = placementNetwork();
  iPlacementNetworkName.clear();
  const PartCollection parts = network ? moveNetworkOn(*network, offset) : PartCollection();
  setPlacementOutline({});
  iPlacementOutline.reset();
  iDragPart = nullptr;
  capture(false);
  if (!left) {
    setToolMode(iSavedToolMode);
    setStatusText({});
  }
  iSelection.select(parts);
  growToFit();
  if (iScrolledDuringDrag) {
    iScrolledDuringDrag = false;
    refresh();
  }
  iButtonDownPoint = kNoButtonDown;
  if (left) showNextNetwork(false);
}

bool Canvas::handleMouseClick(const MouseClickEvent& e) {
  if (iCanvasMode == CM_None) return false;
  const bool left = e.button == MouseClickEvent::button1;
  const bool right = e.button == MouseClickEvent::button2;
  const Point p = e.position;
  const Point snap = iSnapToGrid ? snapped(p) : p;
  if (e.action == MouseClickEvent::click && distance(snap, iButtonDownPoint) > 2.0) return false;

  const bool creating = iToolMode == TM_AddAdapter || iToolMode == TM_AddDrawer ||
                        iToolMode == TM_AddText || iToolMode == TM_AddBox;
  part* under = (creating && left) ? nullptr : partAt(p);
  part* target = (under && iSelection.includes(under)) ? &iSelection : under;

  if (iToolMode == TM_DragSelection) {
    if (e.action != MouseClickEvent::up || !iDragPart) return false;
    bool consumed = false;
    if (endDrag(e, under, consumed)) return consumed;
    // A drag released where it began counts as a press and release in the restored mode.
  }

  const bool plan = iCanvasMode == CM_Plan;
  switch (e.action) {
    case MouseClickEvent::down:
      if (left) {
        if (iToolMode == TM_Connect || iToolMode == TM_Connecting) return false;
      } else if (right) {
        if (iToolMode == TM_Select) cancelGroupSelect();
        if (iToolMode == TM_Connecting) cancelConnection();
        if (iToolMode == TM_Attach) cancelAttach();
      } else {
        return false;
      }
      iButtonDownPoint = iLastDragPoint = snap;
      if (iToolMode == TM_PlaceNetwork) {
        if (iPlacementRect.contains(p)) {
          setStatusText(resourceText(left ? 14161 : 14164));
          iToolMode = TM_DragNetwork;
          capture(true);
        }
        return false;
      }
      if (left && iToolMode == TM_Attach) {
        capture(false);
        iSelection.setMaster(under);
        iToolMode = iSavedToolMode;
        if (under) under->deselect(false);
        select(target);
        iScrolledDuringDrag = false;
        refresh();
        setStatusText({});
        iButtonDownPoint = kNoButtonDown;
        return false;
      }
      if (startDrag(e, under, target)) return false;
      if (left && iToolMode == TM_AddBox) {
        beginBox(p);
        return false;
      }
      if (left && iToolMode == TM_Select) {
        iBand = Rect(snap, Size{0, 0});
        iBandActive = true;
        iOverlay.draw(OverlayItem::rectangle(iBand));
        setStatusText(resourceText(14162));
        capture(true);
      }
      return false;

    case MouseClickEvent::up:
      // Either button lets the outline go, whichever grabbed it; the one released decides
      // whether the next waiting network follows.
      if (iToolMode == TM_DragNetwork && (left || right)) {
        endOutlineDrag(p, left);
        return false;
      }
      if (!left) return false;
      switch (iToolMode) {
        case TM_Connect:
          if (under && under->isConnectable()) startConnection(*under);
          return false;
        case TM_Connecting:
          if (under && under->isConnectable()) {
            finishConnection(*under);
          } else {
            cancelConnection();
          }
          return false;
        case TM_Select:
          if (iBandActive) {
            const Size area = iDrawingArea->drawingSize();
            const Point end{std::clamp(p.x, 0, area.width), std::clamp(p.y, 0, area.height)};
            iOverlay.draw(OverlayItem::rectangle(iBand));
            iBandActive = false;
            if (distance(end, iButtonDownPoint) >= 5.0) {
              const Point to = iSnapToGrid ? snapped(end) : end;
              const Rect r(std::min(iButtonDownPoint.x, to.x), std::min(iButtonDownPoint.y, to.y),
                           std::max(iButtonDownPoint.x, to.x), std::max(iButtonDownPoint.y, to.y));
              iVisibleStore.selectInRectangle(r, iSelection, !e.shift);
            }
            if (iScrolledDuringDrag) {
              iScrolledDuringDrag = false;
              refresh();
            }
            setStatusText(resourceText(30053));
            capture(false);
          }
          return false;
        case TM_AddAdapter:
          addPlannedAdapter(p, iSnapToGrid);
          return false;
        case TM_AddDisk: {
          VDevice* disk = addPlannedDisk(p, iSnapToGrid);
          if (under && isEnclosureViewType(under->partType())) chooseSlot(*disk, *under, false);
          return false;
        }
        case TM_AddDrawer:
          addPlannedDrawer(p, iSnapToGrid);
          return false;
        case TM_AddText:
          addTextAt(p);
          return false;
        case TM_AddBox:
          if (iNewBox) endBox(p);
          return false;
        default:
          return false;
      }

    case MouseClickEvent::click:
      if (left) {
        if (e.alt && target) target->sendToBack(p);
        if (iToolMode != TM_Select) return false;
        if (e.control) {
          if (target == &iSelection) {
            deselect(under);
          } else if (under) {
            addToSelection(under);
          }
        } else if (!e.shift) {
          if (!under) {
            select(nullptr);
          } else if (iSelection.includes(under)) {
            select(under);
          }
        }
      } else if (right) {
        if (target) {
          if (e.control) {
            if (target == &iSelection) {
              deselect(under);
            } else {
              addToSelection(under);
            }
          }
          if (under && iSelection.includes(under)) {
            iMenuTarget = &iSelection;
            part* only = iSelection.representative();
            if (only != &iSelection) {
              only->showPopupMenu(p);
            } else {
              iSelection.showPopupMenu(p);
            }
          }
        } else {
          showCanvasMenu(p, plan);
        }
      }
      return false;

    case MouseClickEvent::doubleClick:
      if (left && iToolMode == TM_Select && under && iSelection.includes(under)) {
        iSelection.showProperties(p, plan);
        iScrolledDuringDrag = false;
        refresh();
      }
      return false;
  }
  return false;
}

}  // namespace kovra
