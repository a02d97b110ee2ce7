#pragma once
// DrawingArea: the drawing surface, a widget of explicit size inside the canvas's scroll area. It
// paints a root graphic list (the canvas's layer lists, back to front) and then the feedback
// overlay, repaints only what is invalidated, and turns Qt's mouse events into the canvas's order
// (down, up, click; a double click after the second up). GUI thread only.

#include <QWidget>

#include "canvas/gfx/graphic.h"
#include "canvas/gfx/overlay.h"

namespace kovra {

class MouseHandler;
class PictureSet;

class DrawingArea : public QWidget {
  Q_OBJECT

 public:
  // Paints root (not owned) over the background; pictures and context outlive the widget.
  DrawingArea(GraphicList& root, Overlay& overlay, const PictureSet& pictures,
              const GraphicContext& context, QWidget* parent = nullptr);
  ~DrawingArea() override;

  Color backgroundColor() const { return iBackground; }
  void setBackgroundColor(Color color);
  Size drawingSize() const { return {width(), height()}; }
  void setDrawingSize(Size size);
  // Redraws an area, or everything.
  void invalidate(const Rect& r);
  void refresh() { update(); }
  void setMouseHandler(MouseHandler* handler) { iMouseHandler = handler; }
  // Pointer capture: every mouse event comes here until released.
  void capturePointer(bool capture);
  bool hasPointerCapture() const { return iCaptured; }
  // A pointer resource id, 0 for the arrow, -1 for the text pointer.
  void setPointer(int pointerId);

  // Paints the given area of the drawing onto a painter set up by the caller (export, tests).
  void paintArea(QPainter& painter, const Rect& area) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void deliver(int action, QMouseEvent* event);

  GraphicList& iRoot;
  Overlay& iOverlay;
  const PictureSet& iPictures;
  const GraphicContext& iContext;
  Color iBackground{255, 255, 255};
  MouseHandler* iMouseHandler = nullptr;
  bool iCaptured = false;
  bool iSecondPressPending = false;
  int iPointerId = 0;
};

// While it lives, the area keeps the picture it has: nothing in it is painted, whatever the
// window repaints meanwhile (a long step that shows its progress while the views it draws are
// half made), and it is painted whole once the holder goes. An area already held, or none, is
// left as it is.
class HeldPicture {
 public:
  explicit HeldPicture(DrawingArea* area)
      : iArea(area != nullptr && area->updatesEnabled() ? area : nullptr) {
    if (iArea != nullptr) iArea->setUpdatesEnabled(false);
  }
  ~HeldPicture() {
    if (iArea != nullptr) iArea->setUpdatesEnabled(true);
  }
  HeldPicture(const HeldPicture&) = delete;
  HeldPicture& operator=(const HeldPicture&) = delete;

 private:
  DrawingArea* iArea;
};

}  // namespace kovra
