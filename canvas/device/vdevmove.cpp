// How a device view moves, looks selected and changes its place in the drawing order. Whenever it
// moves, the ends of its cable views and the annotations that follow it move along.
#include "canvas/annot/annotation.h"
#include "canvas/canvas.h"
#include "canvas/cable/vconnect.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/venclos.h"

namespace kovra {

void VDevice::moveBitmapAndLabels(Point offset) {
  if (iBitmap) iBitmap->translateBy(offset);
  for (const std::unique_ptr<GText>& line : iLabels) {
    if (line) line->translateBy(offset);
  }
}

void VDevice::snapToGrid() {
  if (iRolledUp) return;
  const bool wasSelected = iSelected;
  if (wasSelected) deselect(false);
  const Point c = center();
  if (iBitmap) iBitmap->translateBy({snapCoordinate(c.x) - c.x, snapCoordinate(c.y) - c.y});
  placeLabels();
  if (wasSelected) select(false);
  invalidate(boundingRect().grownBy(kGridStep));
  for (VConnection* connection : std::vector<VConnection*>(iConnections)) {
    connection->endMoved(*this, true);
  }
}

bool VDevice::beginDrag(bool snap) {
  if (!iRolledUp) {
    if (snap) snapToGrid();
    iDragOutline = bitmapRect();
  }
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    annotation->followMaster(snap);
  }
  for (VConnection* connection : std::vector<VConnection*>(iConnections)) {
    connection->dragEnd(*this, snap);
  }
  return true;
}

void VDevice::dragBy(Point offset) {
  if (!iRolledUp) {
    // The overlay keeps what is drawn, so the outline is taken off its old place before it is
    // drawn at the new one (no repaint wipes a stale copy).
    Overlay& overlay = iCanvas->overlay();
    if (iDragOutlineShown) overlay.draw(dragOutlineItem());
    iDragOutline = iDragOutline.movedBy(offset);
    overlay.draw(dragOutlineItem());
    iDragOutlineShown = true;
  }
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    annotation->followMasterDrag(offset);
  }
  for (VConnection* connection : std::vector<VConnection*>(iConnections)) {
    connection->dragEndBy(*this, offset);
  }
}

void VDevice::release() {
  if (!iRolledUp && iDragOutlineShown) {
    iCanvas->overlay().draw(dragOutlineItem());
    iDragOutlineShown = false;
  }
  for (VConnection* connection : std::vector<VConnection*>(iConnections)) connection->release();
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) annotation->release();
}

void VDevice::moveCenterTo(Point p, bool follow, bool redraw) {
  const Rect oldRect = boundingRect().grownBy(1);
  const Point oldPosition = iBitmap ? iBitmap->position() : Point{};
  const bool wasSelected = iSelected;
  if (wasSelected) deselect(false);
  if (iBitmap) {
    const Size s = iBitmap->size();
    iBitmap->moveTo({p.x - s.width / 2, p.y - s.height / 2});
  }
  placeLabels();
  if (wasSelected) select(false);
  if (redraw && !iRolledUp) {
    iCanvas->invalidate(oldRect);
    iCanvas->invalidate(boundingRect().grownBy(1));
  }
  for (VConnection* connection : std::vector<VConnection*>(iConnections)) {
    connection->dragEnd(*this, false);
    connection->endMoved(*this, redraw);
  }
  const Point moved = (iBitmap ? iBitmap->position() : Point{}) - oldPosition;
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    annotation->followMaster(follow);
    annotation->followMasterMove(moved, follow, true);
  }
}

void VDevice::moveTo(Point p) {
  if (iDrawer) {
    iDrawer->layoutTo(p, *this);
  } else {
    moveCenterTo(p, false, false);
  }
}

Point VDevice::layoutPosition() { return iDrawer ? iDrawer->layoutPosition(*this) : center(); }

void VDevice::select(bool redraw) {
  if (iSelected) return;
  iSelected = true;
  setBitmap(bitmapId());
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    annotation->masterSelected(redraw);
  }
  applyLabelBackground(paletteColor(15));
  if (iDrawer) iDrawer->deviceSelected(*this, redraw);
  if (!iRolledUp && redraw) iCanvas->invalidate(boundingRect().grownBy(1));
}

void VDevice::deselect(bool redraw) {
  if (!iSelected) return;
  iSelected = false;
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    annotation->masterDeselected(redraw);
  }
  const Rect before = boundingRect().grownBy(1);
  setBitmap(bitmapId());
  applyLabelBackground(iCanvas->backgroundColor());
  if (iDrawer) iDrawer->deviceDeselected(*this, redraw);
  if (redraw && !iRolledUp) iCanvas->invalidate(before);
}

// Only a view of a shown network (in the visible store) changes its place in the order; a view
// in another store is left alone, so it never gets graphics on the drawing this way.
void VDevice::bringToFront(Point) {
  VNetwork& visible = iCanvas->visibleStore();
  if (!visible.removePart(*this)) return;
  hide();
  show({0, 0});
  iCanvas->invalidate(boundingRect().grownBy(1));
  visible.addBitmap(*this);
}

void VDevice::sendToBack(Point) {
  VNetwork& visible = iCanvas->visibleStore();
  if (!visible.removePart(*this)) return;
  hide();
  iCanvas->bitmapGraphic().addAsFirst(iGraphics);
  iHidden = false;
  iCanvas->invalidate(boundingRect().grownBy(1));
  visible.addBitmapFirst(*this);
}

void VDevice::translate(Point offset, int passOn, bool redraw) {
  if (!iRolledUp) {
    // A drop ends the drag: its outline leaves the overlay.
    if (iDragOutlineShown) {
      iCanvas->overlay().draw(dragOutlineItem());
      iDragOutlineShown = false;
    }
    const bool wasSelected = iSelected;
    const Rect oldBox = boundingRect().grownBy(1);
    if (wasSelected) deselect(false);
    moveBitmapAndLabels(offset);
    if (wasSelected) select(false);
    if (redraw) {
      iCanvas->invalidate(oldBox);
      iCanvas->invalidate(boundingRect().grownBy(1));
    }
  } else {
    moveBitmapAndLabels(offset);
  }
  for (VConnection* connection : std::vector<VConnection*>(iConnections)) {
    connection->endMoved(*this, true);
  }
  for (Annotation* annotation : AnnotationColl(iAssociatedAnnotations)) {
    annotation->followMasterMove(offset, passOn, true);
  }
}

}  // namespace kovra
