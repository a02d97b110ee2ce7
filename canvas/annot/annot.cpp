#include "canvas/annot/annot.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/base/drawarea.h"
#include "canvas/gfx/stdcolor.h"
#include "canvas/cable/vconnview.h"
#include "canvas/base/viewwins.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

constexpr int kConnectorColor = 5;
constexpr int kMenuId = 703;

[[noreturn]] void notImplemented() { throw IException("not implemented", 0); }

// Visits the followers of a part's followers, depth first in association order; `step` handles
// one annotation given the value handed down and answers the value for its own followers, or
// none to leave them alone. A work list stands in for recursion, so chain length costs no stack.
template <class Value, class Step>
void walkFollowers(const AnnotationColl& first, Value value, Step step) {
  std::vector<std::pair<Annotation*, Value>> work;
  auto pushAll = [&work](const AnnotationColl& followers, const Value& v) {
    for (auto it = followers.rbegin(); it != followers.rend(); ++it) work.emplace_back(*it, v);
  };
  pushAll(first, value);
  while (!work.empty()) {
    auto [annotation, v] = work.back();
    work.pop_back();
    if (std::optional<Value> next = step(*annotation, v))
      pushAll(annotation->associations(), *next);
  }
}

// An annotation follows only annotations' masters: its followers are annotations of this base.
AnnotationBase& base(Annotation& a) { return static_cast<AnnotationBase&>(a); }

// The rectangle both lists cover; an empty list adds nothing.
Rect coveredBy(const GraphicList& a, const GraphicList& b, const GraphicContext& gc) {
  RectUnion u;
  if (!a.isEmpty()) u.add(a.boundingRect(gc));
  if (!b.isEmpty()) u.add(b.boundingRect(gc));
  return u.rect();
}

}  // namespace

QPoint besidePart(const Canvas& canvas, const Rect& r) {
  return canvas.drawingArea().mapToGlobal(QPoint(r.minX(), (r.minY() + r.maxY()) / 2));
}

AnnotationBase::AnnotationBase(Canvas& canvas) : iCanvas(&canvas) { iAssociations.reserve(100); }

AnnotationBase::~AnnotationBase() = default;

// Runs while the class's own parts (its graphic list and layer) are still there.
void AnnotationBase::leaveCanvas() {
  hide();
  clearMarks();
  outlineOff();
  while (!iAssociations.empty()) {
    Annotation* first = iAssociations.front();
    first->setMaster(nullptr);
    if (!iAssociations.empty() && iAssociations.front() == first) {
      iAssociations.erase(iAssociations.begin());
    }
  }
  if (iMaster) iMaster->removeAssociation(*this);
  iCanvas->selection().forget(this);
  leaveStores(*iCanvas, *this);
}

// --- Geometry and refreshing

bool AnnotationBase::contains(Point p) const {
  return graphics().hits(p, iCanvas->graphicContext());
}

bool AnnotationBase::ownsGraphic(const Graphic& graphic) const { return &graphic == &graphics(); }

Rect AnnotationBase::boundingRect() const {
  return graphics().boundingRect(iCanvas->graphicContext());
}

Point AnnotationBase::center() const { return boundingRect().center(); }

Rect AnnotationBase::area() const {
  return coveredBy(graphics(), iMarks, iCanvas->graphicContext());
}

void AnnotationBase::invalidate(const Rect& r) const { iCanvas->invalidate(r); }

void AnnotationBase::refreshArea(int n) { invalidate(area().grownBy(n)); }

Network* AnnotationBase::network() const { return iMaster ? iMaster->network() : nullptr; }

// --- On and off the drawing

void AnnotationBase::hide() {
  if (iHidden) return;
  iCanvas->markGraphic().remove(iMarks);
  layer().remove(graphics());
  iHidden = true;
}

void AnnotationBase::show(Point offset) {
  if (!iHidden) return;
  if (offset != Point{}) translate(offset, 0, false);
  iCanvas->markGraphic().addAsLast(iMarks);
  layer().addAsLast(graphics());
  iHidden = false;
}

// Only an annotation of the visible store changes its place in the order, so one of a hidden
// network never reaches the drawing this way.
void AnnotationBase::bringToFront(Point) {
  VNetwork& visible = iCanvas->visibleStore();
  if (!visible.removePart(*this)) return;
  const Rect before = area();
  hide();
  show({0, 0});
  invalidate(before.unionWith(area()).grownBy(1));
  visible.addAnnotation(*this);
}

void AnnotationBase::sendToBack(Point) {
  VNetwork& visible = iCanvas->visibleStore();
  if (!visible.removePart(*this)) return;
  const Rect before = area();
  hide();
  iCanvas->markGraphic().addAsFirst(iMarks);
  layer().addAsFirst(graphics());
  iHidden = false;
  invalidate(before.unionWith(area()).grownBy(1));
  visible.addAnnotationFirst(*this);
}

// Properties, Attach (the next click names the master) and Delete, answered by the canvas.
void AnnotationBase::showPopupMenu(Point p) { iCanvas->runMenu(menuFromResource(kMenuId, p)); }

// --- Selection and connectors

void AnnotationBase::select(bool redraw) {
  iSelected = true;
  walkFollowers(iAssociations, redraw, [](Annotation& a, bool r) -> std::optional<bool> {
    if (!base(a).showConnectorHere(r)) return std::nullopt;
    return r;
  });
  markSelected();
  if (redraw) refreshArea();
}

void AnnotationBase::deselect(bool redraw) {
  iSelected = false;
  // While this one's own master is selected, its followers keep their connectors.
  if (!iConnectorShown) {
    walkFollowers(iAssociations, redraw, [](Annotation& a, bool r) -> std::optional<bool> {
      if (!base(a).hideConnectorHere(r)) return std::nullopt;
      return r;
    });
  }
  const Rect before = area();
  unmarkSelected();
  if (redraw) invalidate(before.grownBy(1));
}

void AnnotationBase::masterSelected(bool redraw) {
  if (!showConnectorHere(redraw)) return;
  walkFollowers(iAssociations, redraw, [](Annotation& a, bool r) -> std::optional<bool> {
    if (!base(a).showConnectorHere(r)) return std::nullopt;
    return r;
  });
}

void AnnotationBase::masterDeselected(bool redraw) {
  if (!hideConnectorHere(redraw)) return;
  walkFollowers(iAssociations, redraw, [](Annotation& a, bool r) -> std::optional<bool> {
    if (!base(a).hideConnectorHere(r)) return std::nullopt;
    return r;
  });
}

bool AnnotationBase::showConnectorHere(bool redraw) {
  if (iConnectorShown) return false;
  iConnectorShown = true;
  if (iMaster) {
    auto line = std::make_unique<GLine>(iMaster->anchorPoint(), center());
    GraphicBundle bundle;
    bundle.penColor = standardColor(kConnectorColor);
    line->setBundle(bundle);
    iMarks.adopt(std::move(line));
  }
  if (redraw) refreshArea();
  return true;
}

// Answers whether the followers lose theirs too: not while this one is selected itself.
bool AnnotationBase::hideConnectorHere(bool redraw) {
  const bool passOn = !iSelected;
  const Rect before = area();
  clearMarks();
  iConnectorShown = false;
  if (redraw) invalidate(before.grownBy(1));
  return passOn;
}

const GLine* AnnotationBase::connector() const {
  if (iMarks.isEmpty()) return nullptr;
  return static_cast<const GLine*>(iMarks.elementAt(0));
}

void AnnotationBase::clearMarks() { iMarks.removeAll(); }

void AnnotationBase::placeConnector() {
  if (iMarks.isEmpty() || !iMaster) return;
  auto* line = static_cast<GLine*>(iMarks.elementAt(0));
  line->setStartingPoint(iMaster->anchorPoint());
  line->setEndingPoint(center());
}

// --- Master

void AnnotationBase::setMaster(part* newMaster) {
  ITrace::write(std::string(className()) + "::setMaster(::part*)");
  if (newMaster == iMaster) return;
  // Only annotations have masters, so a chain ends at the first part of another kind.
  for (part* p = newMaster; p;) {
    if (p == this) {
      refuseLoop();
      return;
    }
    if (!isAnnotationType(p->partType())) break;
    p = static_cast<Annotation*>(p)->master();
  }
  if (iMaster) {
    const Rect before = area();
    clearMarks();
    invalidate(before.grownBy(1));
    iMaster->removeAssociation(*this);
  }
  iMaster = newMaster;
  if (iMaster) iMaster->addAssociation(*this);
  iConnectorShown = false;
}

void AnnotationBase::refuseLoop() {
  QWidget* owner = iCanvas->viewPort().window();
  viewWindows().showMessage(owner, 14100, resourceText(14101) + resourceText(14102));
}

void AnnotationBase::addAssociation(Annotation& annotation) {
  if (std::find(iAssociations.begin(), iAssociations.end(), &annotation) == iAssociations.end()) {
    iAssociations.push_back(&annotation);
  }
}

void AnnotationBase::removeAssociation(Annotation& annotation) {
  const auto it = std::find(iAssociations.begin(), iAssociations.end(), &annotation);
  if (it != iAssociations.end()) iAssociations.erase(it);
}

// --- Dragging

void AnnotationBase::resetOutline(const Rect& r) {
  outlineOff();
  iOutline = r;
}

void AnnotationBase::outlineOff() {
  if (!iOutlineShown) return;
  iCanvas->overlay().draw(OverlayItem::rectangle(iOutline));
  iOutlineShown = false;
}

void AnnotationBase::drawOutlineAt(const Rect& r) {
  outlineOff();
  iOutline = r;
  iCanvas->overlay().draw(OverlayItem::rectangle(iOutline));
  iOutlineShown = true;
}

void AnnotationBase::startDragHere(bool snap) {
  iFollowing = false;
  if (snap) snapToGrid();
  resetOutline(outlineStart());
}

Point AnnotationBase::stepOutline(Point offset) {
  drawOutlineAt(iOutline.movedBy(offset));
  return offset;
}

Point AnnotationBase::moveHere(Point offset, bool redraw) {
  outlineOff();
  const Rect before = area();
  moveGraphic(offset);
  if (iMaster && iConnectorShown) placeConnector();
  if (redraw) invalidate(before.grownBy(1).unionWith(area().grownBy(1)));
  return offset;
}

void AnnotationBase::releaseHere() {
  outlineOff();
  iFollowing = false;
}

bool AnnotationBase::beginDrag(bool snap) {
  // Followers start first, deepest last in the list but first in the run, so that each
  // annotation's look is renewed after the ones following it have snapped.
  std::vector<AnnotationBase*> followers;
  walkFollowers(iAssociations, 0, [&followers](Annotation& a, int) -> std::optional<int> {
    followers.push_back(&base(a));
    return 0;
  });
  for (auto it = followers.rbegin(); it != followers.rend(); ++it) {
    (*it)->startDragHere(snap);
    (*it)->iFollowing = true;
  }
  startDragHere(snap);
  return true;
}

void AnnotationBase::followMaster(bool snap) {
  beginDrag(snap);
  iFollowing = true;
}

void AnnotationBase::dragBy(Point offset) {
  if (!iFollowing) dragFrom(offset);
}

void AnnotationBase::followMasterDrag(Point offset) {
  if (iFollowing) dragFrom(offset);
}

void AnnotationBase::dragFrom(Point offset) {
  walkFollowers(iAssociations, stepOutline(offset),
                [](Annotation& a, Point d) -> std::optional<Point> {
                  AnnotationBase& b = base(a);
                  if (!b.iFollowing) return std::nullopt;
                  return b.stepOutline(d);
                });
}

void AnnotationBase::translate(Point offset, int passOn, bool redraw) {
  if (!iFollowing) moveFrom(offset, redraw);
}

void AnnotationBase::followMasterMove(Point offset, int passOn, bool redraw) {
  if (!iFollowing) {
    redrawConnector(redraw);
    return;
  }
  moveFrom(offset, redraw);
  releaseHere();
}

// A drop handed down the chains: a follower moves with its master and stops following, any
// other only redraws its connector.
void AnnotationBase::moveFrom(Point offset, bool redraw) {
  walkFollowers(iAssociations, moveHere(offset, redraw),
                [redraw](Annotation& a, Point d) -> std::optional<Point> {
                  AnnotationBase& b = base(a);
                  if (!b.iFollowing) {
                    b.redrawConnector(redraw);
                    return std::nullopt;
                  }
                  const Point next = b.moveHere(d, redraw);
                  b.releaseHere();
                  return next;
                });
}

void AnnotationBase::redrawConnector(bool redraw) {
  if (!iMaster || !iConnectorShown) return;
  const Rect before = area();
  placeConnector();
  if (redraw) invalidate(before.grownBy(1).unionWith(area().grownBy(1)));
}

void AnnotationBase::release() {
  releaseHere();
  walkFollowers(iAssociations, 0, [](Annotation& a, int) -> std::optional<int> {
    base(a).releaseHere();
    return 0;
  });
}

// --- Ports: an annotation has none

PortNumberList AnnotationBase::ports() const { notImplemented(); }
PortNumberList AnnotationBase::availablePorts() const { notImplemented(); }
PortNumberList AnnotationBase::availablePorts(int) const { notImplemented(); }
std::string AnnotationBase::portLabel(int) const { notImplemented(); }
std::string AnnotationBase::shortPortLabel(int) const { notImplemented(); }
PortNumberList AnnotationBase::connectablePorts(part&, int) const { notImplemented(); }
VConnection* AnnotationBase::connectTo(int, part&, int) { notImplemented(); }
part* AnnotationBase::connectionDevice(int) { notImplemented(); }
int AnnotationBase::connectionPort(int) const { notImplemented(); }

}  // namespace kovra
