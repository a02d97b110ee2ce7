// What the selection does for the adapters, disks and cables among its members: one properties
// window over a selection proxy of the clicked one's kind.
#include <QScrollArea>

#include "canvas/canvas.h"
#include "canvas/drawarea.h"
#include "canvas/vgroup.h"
#include "canvas/vgroups.h"
#include "canvas/viewwins.h"

namespace kovra {

void VGroup::showDeviceProperties(part& clicked, bool planMode) {
  const PartType kind = clicked.partType();
  if (kind != PT_VAdapter && kind != PT_VDisk && kind != PT_VConnection) return;
  PartCollection sameKind, others;
  for (part* p : iSelected) (p->partType() == kind ? sameKind : others).push_back(p);
  // The others stay selected; only their marks go while the window is open.
  for (part* p : others) p->deselect(false);
  if (!others.empty()) iCanvas->refresh();

  QWidget* owner = iCanvas->viewPort().window();
  const Point c = clicked.center();
  const QPoint near = iCanvas->drawingArea().mapToGlobal(QPoint(c.x, c.y));
  const int count = static_cast<int>(sameKind.size());
  if (kind == PT_VAdapter) {
    AdapterGroup group(sameKind);
    viewWindows().showAdapterProperties(group, owner, planMode, near, count);
  } else if (kind == PT_VDisk) {
    DiskGroup group(sameKind);
    viewWindows().showDiskProperties(group, owner, planMode, near, count);
  } else {
    ConnectionGroup group(sameKind);
    viewWindows().showConnectionProperties(group, owner, planMode, near, count);
  }
  for (part* p : others) p->select(false);
  if (!others.empty()) iCanvas->refresh();
}

}  // namespace kovra
