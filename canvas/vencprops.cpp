// The properties command of the drawer and quadrant views: the enclosure window of the whole
// drawer, told what each slot's view is and given the canvas's pictures.
#include <QPoint>

#include "canvas/canvas.h"
#include "canvas/drawarea.h"
#include "canvas/vdkprops.h"
#include "canvas/vdrawer.h"
#include "canvas/vencview.h"
#include "dialogs/propopen.h"
#include "model/drawer.h"

namespace kovra {

namespace {

EnclosureSlotView slotView(VDevice* view) {
  EnclosureSlotView seen;
  if (view == nullptr) return seen;
  switch (view->partType()) {
    case PT_VEmpty:
      seen.kind = EnclosureSlotView::Empty;
      break;
    case PT_VBlank:
      seen.kind = EnclosureSlotView::Blank;
      break;
    case PT_VDisk:
      seen.kind = EnclosureSlotView::Disk;
      seen.disk = static_cast<VDiskProps*>(view);
      seen.icon = view->bitmapId();
      break;
    default:
      seen.kind = EnclosureSlotView::Other;
      break;
  }
  return seen;
}

}  // namespace

void VEnclosureView::showProperties(Point, bool planMode) {
  VDrawer* drawer = drawerView();
  if (drawer == nullptr) return;
  EnclosureWindowSource source;
  source.enclosure = drawer;
  source.managementSet = &canvas().managementSet();
  source.slots = slotView;
  const PictureSet& pictures = canvas().pictures();
  source.pictures = [&pictures](int id) {
    return PictureSet::isKnown(id) ? pictures.keyed(id) : QImage();
  };
  source.liveEnclosure = drawer->isSmartDrawer();
  source.gatherFirst =
      source.liveEnclosure && drawer->drawer() != nullptr && !drawer->drawer()->gatheredFullAttrs();
  const Point c = center();
  showEnclosureProperties(source, canvas().viewPort().window(), planMode,
                          canvas().drawingArea().mapToGlobal(QPoint(c.x, c.y)));
}

}  // namespace kovra
