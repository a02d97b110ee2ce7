#pragma once
// The Qt backend of the graphics: a Painter over a QPainter and a GraphicContext that measures
// texts with QFontMetrics.

#include <QFont>
#include <QPainter>
#include <optional>

#include "canvas/gfx/graphic.h"

namespace kovra {

class PictureSet;

QColor toQColor(Color c);
QFont toQFont(const Font& font);

class QtGraphicContext : public GraphicContext {
 public:
  Size measureText(const Font& font, const std::string& text) const override;
};

class QtPainter : public Painter {
 public:
  // Paints with the painter; graphics outside clip are skipped.
  QtPainter(QPainter& painter, const PictureSet& pictures, Rect clip);
  void drawLine(Point from, Point to, const GraphicBundle& bundle) override;
  void drawPolyline(const std::vector<Point>& points, const GraphicBundle& bundle) override;
  void drawRectangle(const Rect& rect, const GraphicBundle& bundle) override;
  void drawEllipse(const Rect& rect, const GraphicBundle& bundle) override;
  void drawText(const Rect& box, const std::string& text, const Font& font,
                const GraphicBundle& bundle) override;
  void drawBitmap(const Rect& box, int pictureId, std::optional<Color> transparent) override;
  Rect clip() const override { return iClip; }
  void clipTo(std::optional<Rect> limit) override;

 private:
  void setPenAndBrush(const GraphicBundle& bundle);
  void useFont(const Font& font);
  QPainter& iPainter;
  std::optional<Font> iFont;  // the font the painter has now
  int iAscent = 0;
  const PictureSet& iPictures;
  Rect iClip;
  bool iLimited = false;  // a clipTo limit is set (the painter's state saved before it)
};

}  // namespace kovra
