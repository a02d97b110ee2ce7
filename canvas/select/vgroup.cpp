#include "canvas/select/vgroup.h"

#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "platform/exception.h"

namespace kovra {
namespace {

[[noreturn]] void notImplemented() { throw IException("not implemented"); }

}  // namespace

VGroup::VGroup(Canvas& canvas) : iCanvas(&canvas) {
  iSelected.reserve(100);
  iSecond.reserve(100);
}

VGroup::~VGroup() = default;

bool VGroup::includes(const part* p) const {
  if (!p) return false;
  return p == this || std::find(iSelected.begin(), iSelected.end(), p) != iSelected.end();
}

void VGroup::recomputeBox() {
  RectUnion u;
  for (part* p : iSelected) u.add(p->boundingRect());
  iBox = u.rect();
}

void VGroup::add(part* p) {
  if (!p || includes(p)) return;
  iSelected.push_back(p);
  p->select(true);
  recomputeBox();
}

void VGroup::addAll(const PartCollection& parts) {
  for (part* p : parts) add(p);
}

bool VGroup::remove(part* p) {
  if (!forget(p)) return false;
  p->deselect(true);
  return true;
}

bool VGroup::forget(part* p) {
  const auto it = std::find(iSelected.begin(), iSelected.end(), p);
  if (it == iSelected.end()) return false;
  iSelected.erase(it);
  if (iTarget == p) iTarget = nullptr;
  recomputeBox();
  return true;
}

void VGroup::selectOnly(part* p) {
  if (p == this) {
    select(false);
    return;
  }
  // Deselecting and selecting the same part again would flicker; keep it when it stays.
  const PartCollection old = iSelected;
  for (part* q : old) {
    if (q != p) remove(q);
  }
  add(p);
}

void VGroup::select(const PartCollection& parts) {
  deselect(true);
  addAll(parts);
}

Rect VGroup::enclosingRect() const {
  RectUnion u;
  for (part* p : iSelected) {
    u.add(isDeviceViewType(p->partType()) ? static_cast<VDevice*>(p)->displayRect()
                                          : p->boundingRect());
  }
  return u.rect();
}

void VGroup::moveBoxBy(Point offset, bool) { iBox = iBox.movedBy(offset); }

bool VGroup::contains(Point p) const {
  return std::any_of(iSelected.begin(), iSelected.end(),
                     [p](const part* member) { return member->contains(p); });
}

void VGroup::deselect(bool redraw) {
  const PartCollection old = std::move(iSelected);
  iSelected.clear();
  iTarget = nullptr;
  for (part* p : old) p->deselect(redraw);
  iBox = Rect();
  if (redraw) iCanvas->refresh();
}

Rect VGroup::boundingRect() const { return iBox; }

void VGroup::hide() {
  for (part* p : iSelected) p->hide();
}

void VGroup::bringToFront(Point p) {
  if (part* under = memberAt(p)) under->bringToFront(p);
}

void VGroup::sendToBack(Point p) {
  if (part* under = memberAt(p)) under->sendToBack(p);
}

part* VGroup::representative() { return iSelected.size() == 1 ? iSelected.front() : this; }

void VGroup::select(bool redraw) {
  for (part* p : iSelected) p->select(redraw);
}

void VGroup::show(Point offset) {
  for (part* p : iSelected) p->show(offset);
}

void VGroup::snapToGrid() {
  for (part* p : iSelected) p->snapToGrid();
  recomputeBox();
}

bool VGroup::beginDrag(bool snap) {
  bool any = false;
  for (part* p : iSelected) any = p->beginDrag(snap) || any;
  return any;
}

// A lone member is grabbed where the pointer is (a box near a corner is resized); several move
// together as a whole.
bool VGroup::beginDragAt(Point at, bool snap) {
  if (iSelected.size() == 1) return iSelected.front()->beginDragAt(at, snap);
  return beginDrag(snap);
}

void VGroup::dragBy(Point offset) {
  for (part* p : iSelected) p->dragBy(offset);
}

void VGroup::translate(Point offset, int passOn, bool redraw) {
  for (part* p : iSelected) p->translate(offset, passOn, redraw);
  recomputeBox();
}

void VGroup::release() {
  for (part* p : iSelected) p->release();
}

void VGroup::clearLayout() {
  for (part* p : iSelected) p->clearLayout();
}

PortNumberList VGroup::ports() const { notImplemented(); }
PortNumberList VGroup::availablePorts() const { notImplemented(); }
PortNumberList VGroup::availablePorts(int) const { notImplemented(); }
std::string VGroup::portLabel(int) const { notImplemented(); }
std::string VGroup::shortPortLabel(int) const { notImplemented(); }
PortNumberList VGroup::connectablePorts(part&, int) const { notImplemented(); }
VConnection* VGroup::connectTo(int, part&, int) { notImplemented(); }
part* VGroup::connectionDevice(int) { notImplemented(); }
int VGroup::connectionPort(int) const { notImplemented(); }

}  // namespace kovra
