#include "canvas/device/vdevice.h"

#include <algorithm>

#include "canvas/annot/annotation.h"
#include "canvas/canvas.h"
#include "canvas/cable/vconnect.h"
#include "canvas/enclosure/venclos.h"
#include "model/network/device.h"
#include "model/network/network.h"
#include "model/network/physdev.h"

namespace kovra {

VDevice::VDevice(Canvas& canvas) : iCanvas(&canvas) {
  iLabelBundle.penColor = paletteColor(1);
  iLabelBundle.backColor = canvas.backgroundColor();
  iLabelBundle.opaqueBackground = true;
  // The label lines and the bitmap.
  iGraphics.reserve(kLabelLines + 1);
}

VDevice::~VDevice() {
  while (!iAssociatedAnnotations.empty()) {
    Annotation* first = iAssociatedAnnotations.front();
    first->setMaster(nullptr);
    // An annotation that did not let go is dropped here, so the loop ends.
    if (!iAssociatedAnnotations.empty() && iAssociatedAnnotations.front() == first) {
      iAssociatedAnnotations.erase(iAssociatedAnnotations.begin());
    }
  }
  if (iDragOutlineShown) iCanvas->overlay().draw(dragOutlineItem());
  // The selection must not keep a view that is gone.
  iCanvas->selection().forget(this);
  hide();
}

// --- Graphics

Rect VDevice::bitmapRect() const {
  return iBitmap ? iBitmap->boundingRect(iCanvas->graphicContext()) : Rect();
}

GText& VDevice::labelLine(int k) {
  std::unique_ptr<GText>& line = lineSlot(k);
  if (!line) {
    line = std::make_unique<GText>();
    line->setBundle(iLabelBundle);
    line->setId(kFirstLabelGraphicId + k - 1);
    placeLabel(k, iCanvas->graphicContext());
  }
  return *line;
}

const std::string& VDevice::labelText(int k) const {
  static const std::string none;
  const std::unique_ptr<GText>& line = iLabels.at(static_cast<std::size_t>(k - 1));
  return line ? line->text() : none;
}

void VDevice::rebuildGraphicList() {
  iGraphics.removeAll();
  for (const std::unique_ptr<GText>& line : iLabels) {
    if (line && !line->text().empty()) iGraphics.addAsLast(*line);
  }
  if (iBitmap) iGraphics.addAsLast(*iBitmap);
}

bool VDevice::setBitmap(int id) {
  if (id == iBitmapId) return false;
  iBitmapId = id;
  iGraphics.removeAll();
  const Point position = iBitmap ? iBitmap->position() : Point{};
  iBitmap.emplace(id, iCanvas->pictures().size(id));
  iBitmap->moveTo(position);
  iBitmap->setId(kBitmapGraphicId);
  iBitmap->setTransparentColor(kTransparentKey);
  rebuildGraphicList();
  return true;
}

void VDevice::setLabelText(int k, const std::string& text) {
  if (text.empty() && !lineSlot(k)) return;
  GText& line = labelLine(k);
  const bool wasEmpty = line.text().empty();
  line.setText(text);
  if (wasEmpty != text.empty()) rebuildGraphicList();
}

void centreTextOn(GText& text, Point target, const GraphicContext& gc) {
  const Size s = text.boundingRect(gc).size();
  text.moveTo({target.x - s.width / 2, target.y - s.height / 2});
  // Truncation of negative half sums can leave the centre one off; correct it.
  text.translateBy(target - text.boundingRect(gc).center());
}

// Lines stack under the icon with no gap for an empty line before them. A line not made yet is
// placed when it is made.
void VDevice::placeLabel(int k, const GraphicContext& gc) {
  GText* const line = lineSlot(k).get();
  if (!line) return;
  const Rect b = bitmapRect();
  int row = 1;
  for (int j = 1; j < k; ++j)
    if (!labelText(j).empty()) ++row;
  centreTextOn(*line, {(b.minX() + b.maxX()) / 2, b.maxY() + kLabelSpacing * row}, gc);
}

void VDevice::placeLabels() {
  const GraphicContext& gc = iCanvas->graphicContext();
  for (int k = 1; k <= kLabelLines; ++k) placeLabel(k, gc);
}

bool VDevice::updateLabelLine(int k, const std::string& text, bool redraw) {
  const std::string& was = labelText(k);
  if (was == text) return false;
  const GraphicContext& gc = iCanvas->graphicContext();
  // A line that appears or goes moves the lines under it.
  const int last = was.empty() != text.empty() ? kLabelLines : k;
  RectUnion changed;
  auto addShown = [&] {
    for (int j = k; j <= last; ++j)
      if (!labelText(j).empty()) changed.add(lineSlot(j)->boundingRect(gc).grownBy(1));
  };
  addShown();
  setLabelText(k, text);
  for (int j = k; j <= last; ++j) placeLabel(j, gc);
  if (redraw && !iRolledUp) {
    addShown();
    if (changed.seen()) iCanvas->invalidate(changed.rect());
  }
  return true;
}

void VDevice::applyLabelBackground(Color background) {
  iLabelBundle.backColor = background;
  for (const std::unique_ptr<GText>& line : iLabels) {
    if (line) line->setBundle(iLabelBundle);
  }
}

void VDevice::invalidate(const Rect& r) const {
  if (!iRolledUp) iCanvas->invalidate(r);
}

bool VDevice::contains(Point p) const { return iGraphics.hits(p, iCanvas->graphicContext()); }

Rect VDevice::boundingRect() const { return iGraphics.boundingRect(iCanvas->graphicContext()); }

Point VDevice::center() const {
  if (!iBitmap) return {};
  const Point p = iBitmap->position();
  return {p.x + iBitmap->size().width / 2, p.y + iBitmap->size().height / 2};
}

Rect VDevice::iconRect() const {
  if (iDrawer && iDrawer->showDrawer()) return iDrawer->iconRectFor(*this);
  return bitmapRect();
}

Rect VDevice::displayRect() const {
  if (iDrawer && iDrawer->showDrawer()) return iDrawer->outerRectFor(*this);
  return boundingRect();
}

// --- Shown or hidden, rolled up or not

void VDevice::hide() {
  if (iHidden) return;
  iCanvas->bitmapGraphic().remove(iGraphics);
  iHidden = true;
}

void VDevice::show(Point offset) {
  if (!iHidden) return;
  if (!(offset == Point{})) translate(offset, 0, false);
  iCanvas->bitmapGraphic().addAsLast(iGraphics);
  iHidden = false;
}

void VDevice::setRolledUp(bool rolledUp) {
  if (rolledUp == iRolledUp) return;
  iRolledUp = rolledUp;
  if (rolledUp) {
    if (!iCanvas->visibleStore().removePart(*this)) iCanvas->hiddenStore().removePart(*this);
    iCanvas->rolledUpStore().addBitmap(*this);
    hide();
    return;
  }
  iCanvas->rolledUpStore().removePart(*this);
  const Network* net = network();
  const StringColl hidden = iCanvas->hiddenNetworkNames();
  if (net && std::find(hidden.begin(), hidden.end(), net->name()) != hidden.end()) {
    iCanvas->hiddenStore().addBitmap(*this);
  } else {
    iCanvas->visibleStore().addBitmap(*this);
    show({0, 0});
  }
}

// --- Associations, connections, layout

void VDevice::addAssociation(Annotation& annotation) {
  iAssociatedAnnotations.push_back(&annotation);
}

void VDevice::removeAssociation(Annotation& annotation) {
  const auto it =
      std::find(iAssociatedAnnotations.begin(), iAssociatedAnnotations.end(), &annotation);
  if (it != iAssociatedAnnotations.end()) iAssociatedAnnotations.erase(it);
}

bool VDevice::removeConnection(VConnection& connection) {
  const auto it = std::find(iConnections.begin(), iConnections.end(), &connection);
  if (it == iConnections.end()) return false;
  iConnections.erase(it);
  return true;
}

void VDevice::clearLayout() { resetLayout(); }

void VDevice::resetLayout() {
  LayoutDeviceView::resetLayout();
  iGridOffsetSet = false;
}

LayoutViewKind VDevice::layoutKind() const {
  switch (partType()) {
    case PT_VDisk:
      return LayoutViewKind::disk;
    case PT_VAdapter:
      return LayoutViewKind::adapter;
    case PT_VUnknown:
      return LayoutViewKind::unknown;
    case PT_VEmpty:
      return LayoutViewKind::empty;
    case PT_VBlank:
      return LayoutViewKind::blank;
    default:
      return LayoutViewKind::other;
  }
}

LayoutPoint VDevice::extent() const {
  const Rect r = rect();
  return {r.width(), r.height()};
}

LayoutPoint VDevice::layoutCentre() const {
  // The enclosure answers through a non-const view; asking it changes nothing.
  const Point p = const_cast<VDevice*>(this)->layoutPosition();
  return {p.x, p.y};
}

std::vector<int> VDevice::freePorts() const {
  const auto* device = physicalDevice();
  return device ? device->availablePorts(true) : std::vector<int>{};
}

std::vector<LayoutConnectionView*> VDevice::connectionViews() const {
  return {iConnections.begin(), iConnections.end()};
}

LayoutEnclosureView* VDevice::enclosureView() const { return iDrawer; }

}  // namespace kovra
