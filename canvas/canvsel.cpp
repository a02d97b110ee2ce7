// Finding what lies under the pointer and changing the selection. The canvas adds the label host
// to the selection: while exactly one adapter view is selected, the other views show their
// host-dependent labels as that adapter's host sees them.
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"

namespace kovra {

Graphic* Canvas::graphicAt(Point p) const {
  for (const GraphicList* layer :
       {&iTextGraphic, &iBitmapGraphic, &iEnclosureGraphic, &iConnectionGraphic, &iBoxGraphic}) {
    if (Graphic* g = layer->topGraphicUnder(p, iGraphicContext)) return g;
  }
  return nullptr;
}

part* Canvas::partAt(Point p) const {
  const Graphic* g = graphicAt(p);
  return g ? iVisibleStore.partOwning(*g) : nullptr;
}

void Canvas::setLabelHost(part* onlySelected) {
  std::string host;
  if (onlySelected && onlySelected->partType() == PT_VAdapter) {
    host = static_cast<VDevice*>(onlySelected)->localHostName();
  }
  for (VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    store->setLabelAdapter(host);
  }
}

void Canvas::select(part* p) {
  iSelection.selectOnly(p);
  setLabelHost(p);
}

void Canvas::addToSelection(part* p) {
  iSelection.add(p);
  setLabelHost(iSelection.count() == 1 ? iSelection.first() : nullptr);
}

void Canvas::deselect(part* p) {
  iSelection.remove(p);
  setLabelHost(iSelection.count() == 1 ? iSelection.first() : nullptr);
}

}  // namespace kovra
