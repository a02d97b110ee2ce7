// The pop-up menus of the selection and of a cable view, and the selection's commands that act on
// every selected part of a kind: split and join drawers, straighten cables.
#include "canvas/canvas.h"
#include "canvas/cable/vconnview.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/select/vgroup.h"
#include "canvas/enclosure/vquad.h"
#include "model/drawer/drawer.h"

namespace kovra {
namespace {

// The menu resource of a multiple selection by the kind of the member under the pointer.
int selectionMenuId(const VGroup& group, const part& target) {
  switch (target.partType()) {
    case PT_Text:
    case PT_Box:
      return 703;
    case PT_VUnknown:
      return 705;
    case PT_VConnection:
      return 702;
    case PT_VDrawer:
    case PT_VQuad: {
      bool drawers = false;
      bool quads = false;
      for (const part* p : group.selectedParts()) {
        drawers = drawers || p->partType() == PT_VDrawer;
        quads = quads || p->partType() == PT_VQuad;
      }
      if (drawers && quads) return 717;
      return drawers ? 706 : 707;
    }
    default:
      return 700;
  }
}

}  // namespace

void VGroup::showPopupMenu(Point p) {
  if (count() == 1) {
    first()->showPopupMenu(p);
    return;
  }
  // The member under the pointer names the menu and stays the target of a properties command.
  iTarget = memberAt(p);
  if (!iTarget) return;
  part* target = iTarget;
  const int menuId = selectionMenuId(*this, *target);
  PopupMenu menu = menuFromResource(menuId, p);
  bool splittable = false;
  for (const part* member : iSelected) {
    if (member->partType() != PT_VDrawer) continue;
    const Drawer* drawer = static_cast<const VDrawer*>(member)->drawer();
    splittable = splittable || (drawer && drawer->numberOfQuadrants() >= 2);
  }
  const bool enclosureMenu = menuId == 717 || menuId == 706 || menuId == 707;
  for (PopupMenuItem& item : menu.items) {
    if (item.id == 736 && !splittable) item.enabled = false;
    if (enclosureMenu && (item.id == 738 || item.id == 739)) item.enabled = false;
    if (item.id == 752 && !static_cast<VConnectionView*>(target)->isBent()) item.enabled = false;
    if (item.id == 740 && target->partType() != PT_VQuad && !target->isDeletable()) {
      item.enabled = false;
    }
  }
  iCanvas->runMenu(menu);
}

void VConnectionView::showPopupMenu(Point p) {
  PopupMenu menu = menuFromResource(702, p);
  for (PopupMenuItem& item : menu.items) {
    if (item.id == 740 && !isDeletable()) item.enabled = false;
    if (item.id == 752 && !isBent()) item.enabled = false;
  }
  iCanvas->runMenu(menu);
}

void VGroup::splitDrawers() {
  for (part* p : PartCollection(iSelected)) {
    if (p->partType() == PT_VDrawer) static_cast<VDrawer*>(p)->splitIntoQuads();
  }
}

void VGroup::joinQuads() {
  for (part* p : PartCollection(iSelected)) {
    if (p->partType() != PT_VQuad) continue;
    VDrawer* drawer = static_cast<VQuad*>(p)->drawerView();
    if (drawer && drawer->isSplitIntoQuads()) drawer->joinQuads();
  }
}

void VGroup::straightenConnections() {
  for (part* p : PartCollection(iSelected)) {
    if (p->partType() != PT_VConnection) continue;
    auto* cable = static_cast<VConnectionView*>(p);
    cable->setRoute(std::vector<Point>{});
    cable->updateEnds();
  }
  iCanvas->refresh();
}

}  // namespace kovra
