#pragma once
// The retained graphics of the drawing: lines, polylines, rectangles, ellipses, texts and
// bitmaps, each with an identifier and a bundle of drawing attributes, and the ordered lists that
// hold them. Graphics know their geometry only; painting goes through a Painter and measuring and
// hit testing through a GraphicContext, so this layer runs without a window system.
// Not thread-safe: graphics are changed and painted on one thread (the GUI thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/gfx/geom.h"

namespace kovra {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(Color a, Color b) = default;
};

// The sixteen colours drawing code names by number: 0 white, 1 black, 2 blue, 3 red, 4 pink,
// 5 green, 6 cyan, 7 dark yellow (text annotations: readable on white), 8 dark grey, 9 dark blue,
// 10 dark red, 11 dark pink, 12 dark green, 13 dark cyan, 14 brown, 15 pale grey. Other numbers
// give black.
Color paletteColor(int index);

// The key colour of bitmaps: pixels of this colour show what lies beneath.
inline constexpr Color kTransparentKey{0, 255, 255};

// Pen types by number: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 6 fine dots (page boundaries).
struct GraphicBundle {
  Color penColor{0, 0, 0};
  Color fillColor{255, 255, 255};
  Color backColor{255, 255, 255};
  int penWidth = 1;
  int penType = 0;
  bool drawFrame = true;
  bool drawFill = false;
  bool opaqueBackground = false;  // texts: fill the measured box with backColor
};

struct Font {
  std::string family = "Sans";
  int pixelSize = 11;
  bool bold = false;
  friend bool operator==(const Font&, const Font&) = default;
};

// What measuring and hit testing need of the surface: text extents and the hit aperture (the
// width of the band around a line that still counts as on it).
class GraphicContext {
 public:
  virtual ~GraphicContext() = default;
  // Without a window system: 6 pixels per character, line height pixelSize + 3.
  virtual Size measureText(const Font& font, const std::string& text) const;
  int aperture() const { return iAperture; }
  void setAperture(int aperture) { iAperture = aperture; }

 private:
  int iAperture = 4;
};

// The drawing surface graphics paint themselves on.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void drawLine(Point from, Point to, const GraphicBundle& bundle) = 0;
  virtual void drawPolyline(const std::vector<Point>& points, const GraphicBundle& bundle) = 0;
  virtual void drawRectangle(const Rect& rect, const GraphicBundle& bundle) = 0;
  virtual void drawEllipse(const Rect& rect, const GraphicBundle& bundle) = 0;
  virtual void drawText(const Rect& box, const std::string& text, const Font& font,
                        const GraphicBundle& bundle) = 0;
  virtual void drawBitmap(const Rect& box, int pictureId, std::optional<Color> transparent) = 0;
  // The area being painted; graphics wholly outside it are skipped. Unlimited by default.
  virtual Rect clip() const { return Rect(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30); }
  // The calls that follow paint only inside the rectangle as well; none lifts that limit.
  // Surfaces that cannot clip ignore it.
  virtual void clipTo(std::optional<Rect> limit) {}
};

class GraphicList;

// A graphic lies in at most one list at a time; it tells that list when its extent may have
// changed, so that lists keep their bounds and their index current instead of measuring every
// element on every paint. A copy lies in no list; an assignment keeps the list of its target.
class Graphic {
 public:
  Graphic() = default;
  Graphic(const Graphic& other) : iId(other.iId), iBundle(other.iBundle) {}
  Graphic& operator=(const Graphic& other);
  // Leaves the list that holds it.
  virtual ~Graphic();

  int id() const { return iId; }
  void setId(int id) { iId = id; }
  const GraphicBundle& bundle() const { return iBundle; }
  void setBundle(const GraphicBundle& bundle) {
    iBundle = bundle;
    changed();
  }

  virtual Rect boundingRect(const GraphicContext& gc) const = 0;
  // Whether the point lies on the graphic.
  virtual bool hits(Point p, const GraphicContext& gc) const = 0;
  virtual void drawOn(Painter& painter, const GraphicContext& gc) const = 0;
  virtual void translateBy(Point offset) = 0;

 protected:
  // The extent may have changed: the lists above learn it.
  void changed();

 private:
  friend class GraphicList;
  int iId = 0;
  GraphicBundle iBundle;
  GraphicList* iList = nullptr;   // the list that holds it
  std::size_t iListPosition = 0;  // where that list last had it
  // Its entry in that list's index, if the list keeps one (the entry names it back).
  std::uint32_t iIndexSlot = UINT32_MAX;
};

class GLine : public Graphic {
 public:
  GLine(Point from = {}, Point to = {}) : iFrom(from), iTo(to) {}
  Point startingPoint() const { return iFrom; }
  Point endingPoint() const { return iTo; }
  void setStartingPoint(Point p) {
    iFrom = p;
    changed();
  }
  void setEndingPoint(Point p) {
    iTo = p;
    changed();
  }
  Rect boundingRect(const GraphicContext& gc) const override;
  bool hits(Point p, const GraphicContext& gc) const override;
  void drawOn(Painter& painter, const GraphicContext& gc) const override;
  void translateBy(Point offset) override;

 private:
  Point iFrom;
  Point iTo;
};

// An open chain of segments. A point hits when its distance to a segment is at most half the
// aperture plus half the pen width; a segment of zero length is never hit and writes a trace line.
class GPolyline : public Graphic {
 public:
  explicit GPolyline(std::vector<Point> points = {}) : iPoints(std::move(points)) {}
  const std::vector<Point>& points() const { return iPoints; }
  void setPoints(std::vector<Point> points) {
    iPoints = std::move(points);
    changed();
  }
  // Moves the first and the last point in place; nothing for a polyline without points.
  void setEnds(Point first, Point last) {
    if (iPoints.empty()) return;
    iPoints.front() = first;
    iPoints.back() = last;
    changed();
  }
  Rect boundingRect(const GraphicContext& gc) const override;
  bool hits(Point p, const GraphicContext& gc) const override;
  void drawOn(Painter& painter, const GraphicContext& gc) const override;
  void translateBy(Point offset) override;

 private:
  std::vector<Point> iPoints;
};

// A graphic filling or framing a rectangle: frame, fill or both, by the bundle's flags.
class GBoxed : public Graphic {
 public:
  explicit GBoxed(Rect rect) : iRect(rect) {}
  const Rect& enclosingRect() const { return iRect; }
  void setEnclosingRect(const Rect& rect) {
    iRect = rect;
    changed();
  }
  Rect boundingRect(const GraphicContext& gc) const override { return iRect; }
  void translateBy(Point offset) override {
    iRect = iRect.movedBy(offset);
    changed();
  }

 private:
  Rect iRect;
};

// A filled one is hit inside, a frame-only one within the aperture band of its outline.
class GRectangle : public GBoxed {
 public:
  explicit GRectangle(Rect rect = {}) : GBoxed(rect) {}
  bool hits(Point p, const GraphicContext& gc) const override;
  void drawOn(Painter& painter, const GraphicContext& gc) const override;
};

class GEllipse : public GBoxed {
 public:
  explicit GEllipse(Rect rect = {}) : GBoxed(rect) {}
  bool hits(Point p, const GraphicContext& gc) const override;
  void drawOn(Painter& painter, const GraphicContext& gc) const override;
};

// One line of text whose box starts at its position (top left) and has the measured size.
class GText : public Graphic {
 public:
  explicit GText(std::string text = {}, Point position = {})
      : iText(std::move(text)), iPos(position) {}
  const std::string& text() const { return iText; }
  void setText(const std::string& text);
  const Font& font() const { return iFont; }
  void setFont(const Font& font);
  Point position() const { return iPos; }
  void moveTo(Point p) {
    iPos = p;
    changed();
  }
  Rect boundingRect(const GraphicContext& gc) const override;
  bool hits(Point p, const GraphicContext& gc) const override;
  void drawOn(Painter& painter, const GraphicContext& gc) const override;
  void translateBy(Point offset) override {
    iPos += offset;
    changed();
  }

 private:
  Size measured(const GraphicContext& gc) const;
  std::string iText;
  Point iPos;
  Font iFont;
  mutable std::optional<Size> iMeasured;
  mutable const GraphicContext* iMeasuredBy = nullptr;
};

// A picture by resource identifier, of a known size, at a position (top left).
class GBitmap : public Graphic {
 public:
  GBitmap(int pictureId, Size size) : iPictureId(pictureId), iSize(size) {}
  int pictureId() const { return iPictureId; }
  Size size() const { return iSize; }
  Point position() const { return iPos; }
  void moveTo(Point p) {
    iPos = p;
    changed();
  }
  std::optional<Color> transparentColor() const { return iTransparent; }
  void setTransparentColor(std::optional<Color> key) { iTransparent = key; }
  Rect boundingRect(const GraphicContext& gc) const override { return Rect(iPos, iSize); }
  bool hits(Point p, const GraphicContext& gc) const override {
    return Rect(iPos, iSize).contains(p);
  }
  void drawOn(Painter& painter, const GraphicContext& gc) const override;
  void translateBy(Point offset) override {
    iPos += offset;
    changed();
  }

 private:
  int iPictureId;
  Size iSize;
  Point iPos;
  std::optional<Color> iTransparent;
};

// An ordered list of graphics painted first to last (the last lies on top). Elements are not
// owned unless adopted; a list may hold other lists. Removing an element leaves it alive unless
// the list adopted it. A graphic lies in one list at a time: adding one that lies in a list
// takes it from there first.
//
// The list keeps its bounds from one question to the next, measured again only after an element
// changed. A long list (a layer of the drawing) also keeps its elements' rectangles in a grid of
// cells, so that painting an area or looking for what meets it visits only the elements there.
class GraphicList : public Graphic {
 public:
  GraphicList();
  GraphicList(const GraphicList&) = delete;
  GraphicList& operator=(const GraphicList&) = delete;
  ~GraphicList() override;

  void addAsLast(Graphic& g);
  // Room for this many elements without another allocation.
  void reserve(std::size_t elements) { iItems.reserve(elements); }
  void addAsFirst(Graphic& g);
  // Appends a graphic the list owns from now on.
  Graphic& adopt(std::unique_ptr<Graphic> g);
  // Removes the graphic; whether it was there. An adopted graphic is deleted.
  bool remove(const Graphic& g);
  // Empties the list, deleting adopted graphics.
  void removeAll();
  bool contains(const Graphic& g) const { return g.iList == this; }
  // Position of the graphic, or -1.
  int indexOf(const Graphic& g) const;
  std::size_t numberOfElements() const { return iItems.size() - iHoles; }
  bool isEmpty() const { return numberOfElements() == 0; }
  Graphic* elementAt(std::size_t index) const { return elements().at(index); }
  const std::vector<Graphic*>& elements() const {
    closeHoles();
    return iItems;
  }

  // The element painted last among those under the point (the element itself, which may be a
  // list), or none.
  Graphic* topGraphicUnder(Point p, const GraphicContext& gc) const;
  // The elements whose rectangles have area in common with the area, in the list's order.
  std::vector<Graphic*> elementsMeeting(const Rect& area, const GraphicContext& gc) const;

  // Union of the elements' rectangles; (0, 0, 0, 0) for an empty list.
  Rect boundingRect(const GraphicContext& gc) const override;
  bool hits(Point p, const GraphicContext& gc) const override {
    return topGraphicUnder(p, gc) != nullptr;
  }
  // Paints every element whose rectangle meets the painter's clip.
  void drawOn(Painter& painter, const GraphicContext& gc) const override;
  void translateBy(Point offset) override;
  // Measures the list for gc now, as its next paint would, and the long lists among its elements
  // first: `measured` is told after each element that a long list's index measures.
  void measure(const GraphicContext& gc, const std::function<void()>& measured) const;

 private:
  friend class Graphic;
  struct Index;
  void take(Graphic& g);
  void release(Graphic& g);
  // An element's extent may have changed (or it came or went).
  void elementChanged(const Graphic& g);
  // The index for gc, brought up to date (`measured` told after each element it measures); none
  // for a short list.
  Index* currentIndex(const GraphicContext& gc, const std::function<void()>& measured = {}) const;
  // A removed element leaves a hole (none) where it was; the holes close when the elements are
  // next read, so that taking many elements out costs one pass.
  void closeHoles() const;

  mutable std::vector<Graphic*> iItems;
  mutable std::size_t iHoles = 0;
  // The elements' positions are out of step (one came in at the front).
  mutable bool iPositionsStale = false;
  std::vector<std::unique_ptr<Graphic>> iOwned;
  // The bounds last measured and the context they were measured with; none after a change.
  mutable std::optional<Rect> iBounds;
  mutable const GraphicContext* iBoundsBy = nullptr;
  mutable std::unique_ptr<Index> iIndex;
};

}  // namespace kovra
