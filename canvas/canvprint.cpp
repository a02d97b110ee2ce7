// What the canvas gives printing: the page boundaries over the drawing, the print messages, and
// the pictures a print job prints (the drawing, the enclosure pages, the cable labels), painted
// on the GUI thread into a painter the job replays page by page on its own thread.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/gfx/record.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vencview.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/network/physdev.h"
#include "model/drawer/slot.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

constexpr int kPrintTitle = 14950;
constexpr int kNoResourcesText = 14951;
constexpr int kBoundaryTitle = 14952;
constexpr int kNoPrinterBoundaryText = 14954;
constexpr int kPageText = 14955;

// Cable-label cells: ten rows of two cells to a page; a cable takes a row.
constexpr int kLabelRows = 10;
constexpr int kLabelColumns = 2;
constexpr int kLabelGap = 5;
constexpr int kLabelTrim = 20;

// Enclosure pages.
constexpr int kSlotCell = 84;
constexpr int kSlotScale = 7;
constexpr int kOutlineMargin = 10;
constexpr int kLabelStep = 20;
constexpr int kEmptySlotPicture = 98;

// Passes the calls on moved by an offset (a copy of a device view's graphics in a slot cell).
class OffsetPainter : public Painter {
 public:
  OffsetPainter(Painter& target, Point offset) : iTarget(target), iOffset(offset) {}
  void drawLine(Point from, Point to, const GraphicBundle& bundle) override {
    iTarget.drawLine(from + iOffset, to + iOffset, bundle);
  }
  void drawPolyline(const std::vector<Point>& points, const GraphicBundle& bundle) override {
    std::vector<Point> moved(points);
    for (Point& p : moved) p += iOffset;
    iTarget.drawPolyline(moved, bundle);
  }
  void drawRectangle(const Rect& rect, const GraphicBundle& bundle) override {
    iTarget.drawRectangle(rect.movedBy(iOffset), bundle);
  }
  void drawEllipse(const Rect& rect, const GraphicBundle& bundle) override {
    iTarget.drawEllipse(rect.movedBy(iOffset), bundle);
  }
  void drawText(const Rect& box, const std::string& text, const Font& font,
                const GraphicBundle& bundle) override {
    iTarget.drawText(box.movedBy(iOffset), text, font, bundle);
  }
  void drawBitmap(const Rect& box, int pictureId, std::optional<Color> transparent) override {
    iTarget.drawBitmap(box.movedBy(iOffset), pictureId, transparent);
  }
  void clipTo(std::optional<Rect> limit) override {
    iTarget.clipTo(limit ? std::optional<Rect>(limit->movedBy(iOffset)) : std::nullopt);
  }

 private:
  Painter& iTarget;
  Point iOffset;
};

// Passes the calls on shrunk by a factor about a point (an enclosure larger than its page).
class ShrinkingPainter : public Painter {
 public:
  ShrinkingPainter(Painter& target, Point centre, double factor)
      : iTarget(target), iCentre(centre), iFactor(factor) {}
  void drawLine(Point from, Point to, const GraphicBundle& bundle) override {
    iTarget.drawLine(map(from), map(to), bundle);
  }
  void drawPolyline(const std::vector<Point>& points, const GraphicBundle& bundle) override {
    std::vector<Point> mapped;
    for (Point p : points) mapped.push_back(map(p));
    iTarget.drawPolyline(mapped, bundle);
  }
  void drawRectangle(const Rect& rect, const GraphicBundle& bundle) override {
    iTarget.drawRectangle(map(rect), bundle);
  }
  void drawEllipse(const Rect& rect, const GraphicBundle& bundle) override {
    iTarget.drawEllipse(map(rect), bundle);
  }
  void drawText(const Rect& box, const std::string& text, const Font& font,
                const GraphicBundle& bundle) override {
    Font smaller = font;
    smaller.pixelSize = std::max(1, static_cast<int>(font.pixelSize * iFactor));
    iTarget.drawText(map(box), text, smaller, bundle);
  }
  void drawBitmap(const Rect& box, int pictureId, std::optional<Color> transparent) override {
    iTarget.drawBitmap(map(box), pictureId, transparent);
  }
  void clipTo(std::optional<Rect> limit) override {
    iTarget.clipTo(limit ? std::optional<Rect>(map(*limit)) : std::nullopt);
  }

 private:
  Point map(Point p) const {
    return {iCentre.x + static_cast<int>(std::lround((p.x - iCentre.x) * iFactor)),
            iCentre.y + static_cast<int>(std::lround((p.y - iCentre.y) * iFactor))};
  }
  Rect map(const Rect& r) const {
    const Point a = map(r.minPoint());
    const Point b = map(r.maxPoint());
    return Rect(a.x, a.y, std::max(b.x, a.x + 1), std::max(b.y, a.y + 1));
  }
  Painter& iTarget;
  Point iCentre;
  double iFactor;
};

GraphicBundle printPen() {
  GraphicBundle bundle;
  bundle.penColor = paletteColor(1);
  return bundle;
}

Font printFont() { return Font{"Sans", 12, false}; }

// A text with its top-left corner at the point, measured in the context.
void textAt(Painter& painter, const GraphicContext& gc, const std::string& text, Point at) {
  const Size s = gc.measureText(printFont(), text);
  painter.drawText(Rect(at, s), text, printFont(), printPen());
}

}  // namespace

// --- Page boundaries

bool Canvas::drawPageBoundaries(bool show, bool styled) {
  iShowPageBoundaries = show;
  if (show) {
    ITrace::write("drawPageBoundaries: START");
    const std::optional<Size> page = iPageSizeSource ? iPageSizeSource() : std::nullopt;
    ITrace::write("drawPageBoundaries: init PrintEngine");
    if (!page) {
      ITrace::write("drawPageBoundaries: after init PrintEngine");
      showPrintMessage(kBoundaryTitle, kNoPrinterBoundaryText, false);
      iShowPageBoundaries = false;
      return false;
    }
    ITrace::write("drawPageBoundaries: get page size");
    const int pw = page->width;
    const int ph = page->height;
    ITrace::write("drawPageBoundaries: after get page size");
    const Size area = size();
    iPrintGraphic.removeAll();
    ITrace::write("drawPageBoundaries: after clear iPrintGraphic");
    // A page size of 0 (a printer too small for its margins) would never move on: no lines then.
    if (pw > 0 && ph > 0) {
      try {
        GraphicBundle styledPen = iPrintGraphic.bundle();
        styledPen.penColor = paletteColor(15);
        styledPen.penWidth = 10;
        styledPen.penType = 0;
        auto addLine = [&](Point from, Point to) {
          if (styled) {
            auto band = std::make_unique<GPolyline>(std::vector<Point>{from, to});
            band->setBundle(styledPen);
            iPrintGraphic.adopt(std::move(band));
          }
          auto line = std::make_unique<GLine>(from, to);
          line->setBundle(iPrintGraphic.bundle());
          iPrintGraphic.adopt(std::move(line));
        };
        int number = 1;
        const std::string pageText = resourceText(kPageText);
        for (long y = 0; y < area.height; y += ph) {
          ITrace::write("drawPageBoundaries: add H IGLine to iPrintGraphic");
          addLine({0, static_cast<int>(y)}, {area.width, static_cast<int>(y)});
          ITrace::write("drawPageBoundaries: after add H IGLine to iPrintGraphic");
          for (long x = 0; x < area.width; x += pw) {
            auto label =
                std::make_unique<GText>(pageText + std::to_string(number++),
                                        Point{static_cast<int>(x) + 5, static_cast<int>(y) + 5});
            label->setBundle(iPrintGraphic.bundle());
            iPrintGraphic.adopt(std::move(label));
          }
        }
        for (long x = 0; x < area.width; x += pw) {
          ITrace::write("drawPageBoundaries: add V IGLine to iPrintGraphic");
          addLine({static_cast<int>(x), 0}, {static_cast<int>(x), area.height});
          ITrace::write("drawPageBoundaries: after add V IGLine to iPrintGraphic");
        }
      } catch (const std::exception&) {
        reportPageBoundaryFailure();
      }
    }
  } else {
    iPrintGraphic.removeAll();
  }
  ITrace::write("drawPageBoundaries: refresh canvas");
  refresh();
  ITrace::write("drawPageBoundaries: after refresh canvas");
  return true;
}

void Canvas::reportPageBoundaryFailure() {
  showPrintMessage(kBoundaryTitle, kNoResourcesText, false);
  iShowPageBoundaries = false;
  iPrintGraphic.removeAll();
}

bool Canvas::showPrintMessage(int title, int text, bool question) {
  if (question) return askQuestion(title, text);
  showMessage(title, resourceText(static_cast<std::uint32_t>(text)));
  return true;
}

int Canvas::printCanvas(const std::string& fileName, std::uint32_t command) {
  if (!iPrintHandler) {
    showPrintMessage(kPrintTitle, 14953, false);
    return 0;
  }
  return iPrintHandler(fileName, command);
}

// --- What a print job prints

void Canvas::drawDrawingForPrint(Painter& painter) const {
  // The grid and the page boundaries are not printed.
  for (const GraphicList* layer : {&iMarkGraphic, &iBoxGraphic, &iConnectionGraphic,
                                   &iEnclosureGraphic, &iBitmapGraphic, &iTextGraphic})
    layer->drawOn(painter, iGraphicContext);
}

std::vector<VConnection*> Canvas::cablesToLabel(std::uint32_t command, bool& skipped) const {
  std::vector<VConnection*> cables;
  if (command == 751) {
    cables = *iSelection.printableConnections(skipped);
    return cables;
  }
  int flag = 0;
  for (const VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    const auto list = store->labelledConnections(flag);
    cables.insert(cables.end(), list->begin(), list->end());
  }
  if (flag) skipped = true;
  return cables;
}

std::vector<VEnclosure*> Canvas::enclosuresToPrint() const {
  std::vector<VEnclosure*> enclosures;
  for (const VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    const auto list = store->drawerViews();
    enclosures.insert(enclosures.end(), list->begin(), list->end());
  }
  return enclosures;
}

void Canvas::drawCableLabelsForPrint(Painter& painter, Size page, std::uint32_t command) {
  const int cellHeight = page.height / kLabelRows;
  const int cellWidth = page.width / kLabelColumns;
  bool skipped = false;
  int x = 0;
  int y = 0;
  int number = 1;
  int pageIndex = 0;
  int row = 0;
  int used = 0;
  for (VConnection* cable : cablesToLabel(command, skipped)) {
    used += 2;
    drawCableLabelForPrint(*cable, painter, {x, y}, {cellWidth, cellHeight}, number++);
    if (kLabelColumns > used) {
      x += 2 * cellWidth;
      continue;
    }
    used = 0;
    ++row;
    if (kLabelRows > row) {
      y += cellHeight;
      x = page.width * pageIndex;
    } else {
      ++pageIndex;
      row = 0;
      y = 1;
      x = page.width * pageIndex;
    }
  }
}

void Canvas::drawCableLabelForPrint(VConnection& cable, Painter& painter, Point at, Size cell,
                                    int number) {
  const int top = at.y + kLabelGap;
  const int boxWidth = (cell.width - kLabelTrim) / 2;
  const int boxHeight = cell.height - kLabelTrim;
  int cursor = at.x;
  auto& view = static_cast<VConnectionView&>(cable);
  auto* startView = static_cast<VDevice*>(view.start());
  auto* endView = static_cast<VDevice*>(view.end());
  Connection* model = cable.connection();
  const bool plan = iCanvasMode == CM_Plan;
  std::string nearText =
      startView->cableLabelForPrint(&cable, model->portNumber(startView->physicalDevice()), plan);
  std::string farText =
      endView->cableLabelForPrint(&cable, model->portNumber(endView->physicalDevice()), plan);
  const std::string type = view.type();
  std::string description;
  try {
    description = NetworkImages::cableDescription(type);
  } catch (const IException&) {
    // A type the rules do not know has no description line text.
  }
  const std::string numberText = std::to_string(number);
  for (int label = 0; label < 2; ++label) {
    std::vector<std::string> lines;
    if (type == "Unspecified") {
      lines = {nearText, farText};
    } else {
      lines = {type, description, nearText, farText};
    }
    const int n = static_cast<int>(lines.size());
    for (int box = 0; box < 2; ++box) {
      cursor += kLabelGap;
      painter.clipTo(Rect(cursor, top, cursor + boxWidth, top + boxHeight));
      for (int i = 1; i <= n; ++i) {
        const Size s = iGraphicContext.measureText(printFont(), lines[i - 1]);
        const int left = s.width <= boxWidth ? cursor + (boxWidth - s.width) / 2 : cursor;
        const int lineTop = top + boxHeight * i / n - s.height;
        painter.drawText(Rect({left, lineTop}, s), lines[i - 1], printFont(), printPen());
      }
      const Size ns = iGraphicContext.measureText(printFont(), numberText);
      painter.drawText(Rect({cursor + boxWidth - ns.width - kLabelGap, top + kLabelGap}, ns),
                       numberText, printFont(), printPen());
      painter.clipTo(std::nullopt);
      cursor += boxWidth + kLabelGap;
      if (box == 0) painter.drawLine({cursor, top}, {cursor, top + boxHeight}, printPen());
    }
    cursor = at.x + cell.width + kLabelGap;
    std::swap(nearText, farText);
  }
}

void Canvas::drawEnclosuresForPrint(Painter& painter, Size page) {
  Point origin{1, 1};
  for (VEnclosure* enclosure : enclosuresToPrint()) {
    drawEnclosureForPrint(*enclosure, painter, origin, page);
    origin.x += page.width;
  }
}

void Canvas::drawEnclosureForPrint(VEnclosure& enclosure, Painter& target, Point origin,
                                   Size page) {
  // Drawn at its own size first; an enclosure larger than its page is shrunk onto the page, so
  // that no slot falls off it.
  PaintRecord painter;
  const Drawer* drawer = enclosure.drawer();
  auto& view = static_cast<VEnclosureView&>(enclosure);
  const Point centre{origin.x + page.width / 2, origin.y + page.height / 2};
  const Size pictureSize = iPictures.size(kEmptySlotPicture);
  GraphicBundle blankFill = printPen();
  blankFill.drawFill = true;
  blankFill.fillColor = paletteColor(8);
  RectUnion bounds;
  if (drawer) {
    for (const Slot* slot : drawer->slots()) {
      const IPoint offset = drawer->slotOffset(slot->number());
      const Rect cell(Point{centre.x + kSlotScale * offset.x - kSlotCell / 2,
                            centre.y + kSlotScale * offset.y - kSlotCell / 2},
                      Size{kSlotCell, kSlotCell});
      const PhysicalDevice* device = slot->physicalDevice();
      const bool empty = !device || device->whatClassAmI() == CT_EmptyDevice;
      if (empty) {
        if (slot->contents() == 2 || slot->contents() == 3) {
          painter.clipTo(cell);
          const Point c = cell.center();
          painter.drawBitmap(
              Rect({c.x - pictureSize.width / 2, c.y - pictureSize.height / 2}, pictureSize),
              kEmptySlotPicture, kTransparentKey);
          painter.clipTo(std::nullopt);
        }
        painter.drawRectangle(cell, printPen());
      } else if (device->whatClassAmI() == CT_Blank) {
        painter.drawRectangle(cell, blankFill);
      } else {
        for (VDevice* dv : view.devices()) {
          // A slot without a view has no entry to look at.
          if (!dv || dv->physicalDevice() != device) continue;
          const Rect box = dv->graphics().boundingRect(iGraphicContext);
          OffsetPainter moved(painter, cell.center() - box.center());
          painter.clipTo(cell);
          dv->graphics().drawOn(moved, iGraphicContext);
          painter.clipTo(std::nullopt);
          break;
        }
        painter.drawRectangle(cell, printPen());
      }
      textAt(painter, iGraphicContext, std::to_string(slot->number()),
             cell.minPoint() + Point{2, 2});
      bounds.add(cell);
    }
  }
  const Rect outline = bounds.seen() ? bounds.rect().grownBy(kOutlineMargin) : Rect();
  painter.drawRectangle(outline, printPen());
  int line = 1;
  for (const std::string& text : view.labelTexts()) {
    const Size s = iGraphicContext.measureText(printFont(), text);
    textAt(
        painter, iGraphicContext, text,
        {outline.minX() + (outline.width() - s.width) / 2, outline.maxY() + kLabelStep * line++});
  }
  const Rect area(origin, Size{std::max(1, page.width - 2 * kOutlineMargin),
                               std::max(1, page.height - 2 * kOutlineMargin)});
  const Rect drawn = painter.bounds();
  const Rect all(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30);
  // The outline is centred on the page; the label lines below it decide how far it reaches.
  const int reachX = std::max(centre.x - drawn.minX(), drawn.maxX() - centre.x);
  const int reachY = std::max(centre.y - drawn.minY(), drawn.maxY() - centre.y);
  const double factor = std::min({1.0, (area.width() / 2.0) / std::max(1, reachX),
                                  (area.height() / 2.0) / std::max(1, reachY)});
  if (factor >= 1.0) {
    painter.replay(target, all);
  } else {
    ShrinkingPainter smaller(target, centre, factor);
    painter.replay(smaller, all);
  }
}

}  // namespace kovra
