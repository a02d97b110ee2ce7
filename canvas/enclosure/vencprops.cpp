// The properties command of the drawer and quadrant views: the enclosure window of the whole
// drawer, opened by the windows above the canvas.
#include <QPoint>

#include "canvas/canvas.h"
#include "canvas/base/drawarea.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/vencview.h"
#include "canvas/base/viewwins.h"

namespace kovra {

void VEnclosureView::showProperties(Point, bool planMode) {
  VDrawer* drawer = drawerView();
  if (drawer == nullptr) return;
  const Point c = center();
  viewWindows().showEnclosureProperties(*drawer, canvas().viewPort().window(), planMode,
                                        canvas().drawingArea().mapToGlobal(QPoint(c.x, c.y)));
}

}  // namespace kovra
