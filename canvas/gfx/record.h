#pragma once
// PaintRecord: a painter that keeps the calls made on it, each with the box it paints into, so
// that the drawing can be painted again later, piece by piece: replay paints only the calls that
// reach an area. It holds copies (points, texts, fonts, picture ids), never the graphics that
// made them, so a record taken on one thread may be replayed on another while the graphics
// change. A record is filled on one thread and then only read.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "canvas/gfx/graphic.h"

namespace kovra {

class PaintRecord : public Painter {
 public:
  void drawLine(Point from, Point to, const GraphicBundle& bundle) override;
  void drawPolyline(const std::vector<Point>& points, const GraphicBundle& bundle) override;
  void drawRectangle(const Rect& rect, const GraphicBundle& bundle) override;
  void drawEllipse(const Rect& rect, const GraphicBundle& bundle) override;
  void drawText(const Rect& box, const std::string& text, const Font& font,
                const GraphicBundle& bundle) override;
  void drawBitmap(const Rect& box, int pictureId, std::optional<Color> transparent) override;
  // The calls that follow paint only inside the rectangle (none: everywhere).
  void clipTo(std::optional<Rect> clip) override { iClip = clip; }

  // Paints, in the order they were made, the calls whose box meets the area, each with its clip.
  void replay(Painter& painter, const Rect& area) const;
  std::size_t size() const { return iCalls.size(); }
  // The union of the calls' boxes; (0, 0, 0, 0) when empty.
  Rect bounds() const;
  // The picture ids the record paints (each once), so a replay elsewhere can have them ready.
  std::vector<int> pictureIds() const;
  // The texts the record paints, in order (what a printed page says).
  std::vector<std::string> texts() const;

 private:
  enum class Kind : std::uint8_t { line, polyline, rectangle, ellipse, text, bitmap };
  struct Call {
    Kind kind;
    Rect box;                   // what it paints into (clip applied)
    std::optional<Rect> clip;   // the clip it was made under
    std::vector<Point> points;  // line: two; polyline: all
    Rect rect;                  // rectangle, ellipse, text box, bitmap box
    GraphicBundle bundle;
    std::string text;
    Font font;
    int pictureId = 0;
    std::optional<Color> transparent;
  };
  void add(Call call);

  std::vector<Call> iCalls;
  std::optional<Rect> iClip;
};

}  // namespace kovra
