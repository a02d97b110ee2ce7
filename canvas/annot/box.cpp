#include "canvas/annot/box.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "canvas/canvas.h"
#include "canvas/gfx/stdcolor.h"
#include "canvas/base/viewwins.h"
#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "platform/restext.h"

namespace kovra {
namespace {

constexpr int kSelectionColor = 15;
constexpr int kSelectionGap = 3;

Rect spanned(Point a, Point b) {
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// A box never shrinks to nothing: a side of length 0 becomes 1.
Rect atLeastOne(const Rect& r) {
  return Rect(r.minX(), r.minY(), std::max(r.maxX(), r.minX() + 1),
              std::max(r.maxY(), r.minY() + 1));
}

int opposite(int k) { return (k + 1) % 4 + 1; }

std::uint8_t lowByte(std::int32_t v) { return static_cast<std::uint8_t>(v & 0xff); }

}  // namespace

std::vector<std::string> Box::colorNames() { return standardColorNames(); }
Color Box::colorForName(const std::string& name) { return kovra::colorForName(name); }
std::string Box::nameForColor(Color color) { return kovra::nameForColor(color); }

Box::Box(Point p, Canvas& canvas, bool snap) : AnnotationBase(canvas), iGraphic(Rect(p, Size())) {
  setUp(standardColor(0));
  if (snap) snapToGrid();
  iGraphic.setEnclosingRect(atLeastOne(rect()));
}

Box::Box(InFile& file, Canvas& canvas, List<std::string>& masterRefs) : AnnotationBase(canvas) {
  std::unique_ptr<List<std::string>> block = file.readObject();
  if (!isBlockOf(*block, "Box")) {
    throw damagedSetFile(file.fileName(), file.lineNumber(),
                         formatText(29650, {"Box", readString(*block, "object_type:")}));
  }
  masterRefs.append(readString(*block, "iMaster:"));
  setRefId(readString(*block, "Ref_Id:"));
  auto coordinate = [&block](const char* label) {
    return static_cast<int>(readUnsigned(*block, label));
  };
  iGraphic.setEnclosingRect(
      spanned({coordinate("iGraphic.minX():"), coordinate("iGraphic.minY():")},
              {coordinate("iGraphic.maxX():"), coordinate("iGraphic.maxY():")}));
  Color fill;
  fill.blue = lowByte(readInt(*block, "iGraphic->blueMix():"));
  fill.green = lowByte(readInt(*block, "iGraphic->greenMix():"));
  fill.red = lowByte(readInt(*block, "iGraphic->redMix():"));
  setUp(fill);
}

Box::~Box() { leaveCanvas(); }

void Box::setUp(Color fill) {
  iBoxGraphics.addAsLast(iGraphic);
  GraphicBundle bundle;
  bundle.fillColor = fill;
  bundle.drawFill = true;
  iGraphic.setBundle(bundle);
}

GraphicList& Box::layer() const { return canvas().boxGraphic(); }

void Box::saveYourself(OutFile& file) {
  const Rect& r = rect();
  const Color c = fillColor();
  openBlock(file, "Box", refId());
  file.line("iMaster: ", refIdOrNone(master()));
  file.line("iGraphic.minX(): ", r.minX());
  file.line("iGraphic.minY(): ", r.minY());
  file.line("iGraphic.maxX(): ", r.maxX());
  file.line("iGraphic.maxY(): ", r.maxY());
  file.line("iGraphic->blueMix(): ", c.blue);
  file.line("iGraphic->greenMix(): ", c.green);
  file.line("iGraphic->redMix(): ", c.red);
  closeBlock(file);
}

Box& Box::setColor(std::string name) {
  applyColor(colorForName(name));
  return *this;
}

void Box::applyColor(Color color) {
  GraphicBundle bundle = iGraphic.bundle();
  bundle.fillColor = color;
  iGraphic.setBundle(bundle);
  refreshArea();
}

Box& Box::announceReady() {
  BoxPropertiesInterface::enableNotification();
  notifyObservers(readyId);
  return *this;
}

Point Box::corner(int k) const {
  const Rect& r = rect();
  switch (k) {
    case 1:
      return r.minPoint();
    case 2:
      return {r.minX(), r.maxY()};
    case 3:
      return r.maxPoint();
    default:
      return {r.maxX(), r.minY()};
  }
}

void Box::snapToGrid() {
  const Rect before = area();
  const Point a = iHandle >= 1 && iHandle <= 4 ? corner(iHandle) : rect().minPoint();
  const Point b = iHandle >= 1 && iHandle <= 4 ? corner(opposite(iHandle)) : rect().maxPoint();
  const bool both = !(iHandle >= 1 && iHandle <= 4);
  const Point snappedA{snapCoordinate(a.x), snapCoordinate(a.y)};
  const Point snappedB = both ? Point{snapCoordinate(b.x), snapCoordinate(b.y)} : b;
  iGraphic.setEnclosingRect(atLeastOne(spanned(snappedA, snappedB)));
  invalidate(before.unionWith(area()).grownBy(kGridStep));
}

void Box::deselectQuietly(bool& wasSelected) {
  wasSelected = isSelected();
  if (wasSelected) deselect(false);
}

// The start of a drag under the pointer: first what every drag of the box begins with (its
// followers come along, the outline starts at the box), then the handle grabbed at the point.
bool Box::beginDragAt(Point q, bool snap) {
  beginDrag(snap);
  setFollowing(false);
  bool wasSelected = false;
  if (snap) deselectQuietly(wasSelected);
  iHandle = kWhole;
  for (int k = 1; k <= 4; ++k) {
    const Point c = corner(k);
    if (std::hypot(double(q.x - c.x), double(q.y - c.y)) < kGrabDistance) {
      iHandle = k;
      break;
    }
  }
  if (snap) snapToGrid();
  if (iHandle != kWhole) {
    iDragCorner = corner(iHandle);
    iFixedCorner = corner(opposite(iHandle));
  }
  if (wasSelected) select(false);
  resetOutline(rect());
  return true;
}

void Box::startDragHere(bool snap) {
  setFollowing(false);
  bool wasSelected = false;
  deselectQuietly(wasSelected);
  iHandle = kWhole;
  if (snap) snapToGrid();
  if (wasSelected) select(false);
  resetOutline(rect());
}

Point Box::stepOutline(Point offset) {
  if (iHandle == kWhole || iHandle == kIdle) return AnnotationBase::stepOutline(offset);
  iDragCorner += offset;
  drawOutlineAt(spanned(iDragCorner, iFixedCorner));
  // A box being resized does not carry its followers.
  return {};
}

void Box::moveGraphic(Point offset) { iGraphic.translateBy(offset); }

Point Box::moveHere(Point offset, bool redraw) {
  outlineOff();
  const Rect before = area();
  bool wasSelected = false;
  deselectQuietly(wasSelected);
  Point passOn;
  if (iHandle >= 1 && iHandle <= 4) {
    iGraphic.setEnclosingRect(spanned(corner(iHandle) + offset, corner(opposite(iHandle))));
  } else {
    moveGraphic(offset);
    if (iHandle == kWhole) passOn = offset;
  }
  if (wasSelected) select(false);
  if (master() && isConnectorShown()) placeConnector();
  if (redraw) invalidate(before.grownBy(1).unionWith(area().grownBy(1)));
  iHandle = kIdle;
  return passOn;
}

void Box::releaseHere() {
  AnnotationBase::releaseHere();
  iHandle = kIdle;
}

void Box::markSelected() {
  unmarkSelected();
  const Rect r = rect().grownBy(kSelectionGap);
  auto line = std::make_unique<GPolyline>(std::vector<Point>{
      r.minPoint(), {r.minX(), r.maxY()}, r.maxPoint(), {r.maxX(), r.minY()}, r.minPoint()});
  GraphicBundle bundle;
  bundle.penColor = standardColor(kSelectionColor);
  line->setBundle(bundle);
  iSelectionMarks.adopt(std::move(line));
  // In the box's list only while it holds something: an empty list would stretch the box's
  // rectangle to the origin.
  iBoxGraphics.addAsLast(iSelectionMarks);
}

void Box::unmarkSelected() {
  iBoxGraphics.remove(iSelectionMarks);
  iSelectionMarks.removeAll();
}

void Box::showProperties(Point, bool) {
  const QPoint near = besidePart(canvas(), boundingRect());
  viewWindows().showBoxProperties(*this, canvas().viewPort().window(), near, 0);
}

}  // namespace kovra
