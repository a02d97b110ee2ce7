#include "canvas/base/drawarea.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include "canvas/base/mouse.h"
#include "canvas/base/pictures.h"
#include "canvas/base/qtpaint.h"

namespace kovra {

DrawingArea::DrawingArea(GraphicList& root, Overlay& overlay, const PictureSet& pictures,
                         const GraphicContext& context, QWidget* parent)
    : QWidget(parent), iRoot(root), iOverlay(overlay), iPictures(pictures), iContext(context) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFixedSize(0, 0);
  iOverlay.setChangeListener([this](const Rect& r) { invalidate(r); });
}

DrawingArea::~DrawingArea() { iOverlay.setChangeListener(nullptr); }

void DrawingArea::setBackgroundColor(Color color) {
  iBackground = color;
  update();
}

void DrawingArea::setDrawingSize(Size size) {
  setFixedSize(std::max(size.width, 0), std::max(size.height, 0));
}

void DrawingArea::invalidate(const Rect& r) {
  if (!r.isEmpty()) update(QRect(r.minX(), r.minY(), r.width(), r.height()));
}

void DrawingArea::capturePointer(bool capture) {
  if (capture == iCaptured) return;
  iCaptured = capture;
  if (capture) {
    grabMouse();
  } else {
    releaseMouse();
  }
}

void DrawingArea::setPointer(int pointerId) {
  if (pointerId == iPointerId) return;
  iPointerId = pointerId;
  if (pointerId == 0) {
    unsetCursor();
  } else if (pointerId < 0) {
    setCursor(Qt::IBeamCursor);
  } else {
    setCursor(QCursor(QPixmap::fromImage(iPictures.keyed(pointerId)), 16, 16));
  }
}

void DrawingArea::paintArea(QPainter& painter, const Rect& area) const {
  painter.fillRect(QRect(area.minX(), area.minY(), area.width(), area.height()),
                   toQColor(iBackground));
  QtPainter backend(painter, iPictures, area);
  iRoot.drawOn(backend, iContext);
  iOverlay.drawOn(backend);
}

void DrawingArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect r = event->rect();
  painter.setClipRect(r);
  paintArea(painter, Rect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()));
}

namespace {

int buttonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return MouseClickEvent::button2;
    case Qt::MiddleButton:
      return MouseClickEvent::button3;
    default:
      return MouseClickEvent::button1;
  }
}

}  // namespace

void DrawingArea::deliver(int action, QMouseEvent* event) {
  if (!iMouseHandler) return;
  MouseClickEvent e;
  e.action = static_cast<MouseClickEvent::Action>(action);
  e.button = buttonNumber(event->button());
  const QPoint p = event->position().toPoint();
  e.position = {p.x(), p.y()};
  e.shift = event->modifiers() & Qt::ShiftModifier;
  e.control = event->modifiers() & Qt::ControlModifier;
  e.alt = event->modifiers() & Qt::AltModifier;
  iMouseHandler->handleMouseClick(e);
}

void DrawingArea::mousePressEvent(QMouseEvent* event) { deliver(MouseClickEvent::down, event); }

void DrawingArea::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this in place of the second press; its release completes the double click.
  iSecondPressPending = true;
  deliver(MouseClickEvent::down, event);
}

void DrawingArea::mouseReleaseEvent(QMouseEvent* event) {
  deliver(MouseClickEvent::up, event);
  if (iSecondPressPending) {
    iSecondPressPending = false;
    deliver(MouseClickEvent::doubleClick, event);
  } else {
    deliver(MouseClickEvent::click, event);
  }
}

void DrawingArea::mouseMoveEvent(QMouseEvent* event) {
  if (iMouseHandler) {
    const QPoint p = event->position().toPoint();
    iMouseHandler->handleMouseMove({{p.x(), p.y()}, event->buttons() != Qt::NoButton});
    setPointer(iMouseHandler->handlePointerChange());
  }
}

}  // namespace kovra
