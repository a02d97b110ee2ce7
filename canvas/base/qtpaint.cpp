#include "canvas/base/qtpaint.h"

#include <QFontMetrics>
#include <QPolygon>

#include "canvas/base/pictures.h"

namespace kovra {

QColor toQColor(Color c) { return QColor(c.red, c.green, c.blue); }

QFont toQFont(const Font& font) {
  QFont f(QString::fromStdString(font.family));
  f.setPixelSize(font.pixelSize);
  f.setBold(font.bold);
  return f;
}

Size QtGraphicContext::measureText(const Font& font, const std::string& text) const {
  const QFontMetrics metrics(toQFont(font));
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

QtPainter::QtPainter(QPainter& painter, const PictureSet& pictures, Rect clip)
    : iPainter(painter), iPictures(pictures), iClip(clip) {}

namespace {

Qt::PenStyle penStyle(int penType) {
  switch (penType) {
    case 1:
      return Qt::DashLine;
    case 2:
    case 6:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    default:
      return Qt::SolidLine;
  }
}

}  // namespace

void QtPainter::setPenAndBrush(const GraphicBundle& bundle) {
  if (bundle.drawFrame) {
    QPen pen(toQColor(bundle.penColor));
    pen.setWidth(bundle.penWidth);
    pen.setStyle(penStyle(bundle.penType));
    iPainter.setPen(pen);
  } else {
    iPainter.setPen(Qt::NoPen);
  }
  iPainter.setBrush(bundle.drawFill ? QBrush(toQColor(bundle.fillColor)) : QBrush(Qt::NoBrush));
}

void QtPainter::drawLine(Point from, Point to, const GraphicBundle& bundle) {
  QPen pen(toQColor(bundle.penColor));
  pen.setWidth(bundle.penWidth);
  pen.setStyle(penStyle(bundle.penType));
  iPainter.setPen(pen);
  iPainter.drawLine(from.x, from.y, to.x, to.y);
}

void QtPainter::drawPolyline(const std::vector<Point>& points, const GraphicBundle& bundle) {
  QPolygon polygon;
  for (Point p : points) polygon << QPoint(p.x, p.y);
  QPen pen(toQColor(bundle.penColor));
  pen.setWidth(bundle.penWidth);
  pen.setStyle(penStyle(bundle.penType));
  iPainter.setPen(pen);
  iPainter.drawPolyline(polygon);
}

void QtPainter::drawRectangle(const Rect& rect, const GraphicBundle& bundle) {
  if (!bundle.drawFrame) {
    if (bundle.drawFill) {
      iPainter.fillRect(QRect(rect.minX(), rect.minY(), rect.width(), rect.height()),
                        toQColor(bundle.fillColor));
    }
    return;
  }
  setPenAndBrush(bundle);
  // The frame's pixels lie inside the rectangle (QPainter draws a 1-pixel frame one wider).
  iPainter.drawRect(rect.minX(), rect.minY(), rect.width() - 1, rect.height() - 1);
}

void QtPainter::drawEllipse(const Rect& rect, const GraphicBundle& bundle) {
  setPenAndBrush(bundle);
  iPainter.drawEllipse(rect.minX(), rect.minY(), rect.width() - 1, rect.height() - 1);
}

void QtPainter::useFont(const Font& font) {
  if (iFont && *iFont == font) return;
  const QFont f = toQFont(font);
  iPainter.setFont(f);
  iAscent = QFontMetrics(f).ascent();
  iFont = font;
}

void QtPainter::drawText(const Rect& box, const std::string& text, const Font& font,
                         const GraphicBundle& bundle) {
  if (bundle.opaqueBackground) {
    iPainter.fillRect(QRect(box.minX(), box.minY(), box.width(), box.height()),
                      toQColor(bundle.backColor));
  }
  useFont(font);
  iPainter.setPen(toQColor(bundle.penColor));
  // One line at its baseline: much cheaper than laying the text out in its box.
  iPainter.drawText(box.minX(), box.minY() + iAscent, QString::fromStdString(text));
}

void QtPainter::clipTo(std::optional<Rect> limit) {
  if (iLimited) {
    iPainter.restore();
    iFont.reset();  // the restore brought the earlier font back
    iLimited = false;
  }
  if (!limit) return;
  iPainter.save();
  iPainter.setClipRect(QRect(limit->minX(), limit->minY(), limit->width(), limit->height()),
                       iPainter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  iLimited = true;
}

void QtPainter::drawBitmap(const Rect& box, int pictureId, std::optional<Color> transparent) {
  // Into the box: a picture drawn smaller (a printed enclosure page) shrinks with it.
  iPainter.drawImage(QRect(box.minX(), box.minY(), box.width(), box.height()),
                     transparent ? iPictures.keyed(pictureId) : iPictures.image(pictureId));
}

}  // namespace kovra
