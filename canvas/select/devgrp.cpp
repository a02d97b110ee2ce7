// The selection's properties command: one window over a proxy of the selected parts of the kind
// the user pointed at; the selected parts of other kinds lose their marks while it is open.
#include <QScrollArea>

#include "canvas/annot/annot.h"
#include "canvas/annot/box.h"
#include "canvas/canvas.h"
#include "canvas/base/drawarea.h"
#include "canvas/annot/text.h"
#include "canvas/enclosure/vencview.h"
#include "canvas/select/vgroup.h"
#include "canvas/select/vgroups.h"
#include "canvas/base/viewwins.h"

namespace kovra {
namespace {

// Drawers and quadrants are edited together when both are smart or both are not.
bool sameKind(part& member, part& target) {
  const PartType kind = target.partType();
  if (kind != PT_VDrawer && kind != PT_VQuad) return member.partType() == kind;
  const PartType memberKind = member.partType();
  if (memberKind != PT_VDrawer && memberKind != PT_VQuad) return false;
  return static_cast<VEnclosureView&>(member).isSmartDrawer() ==
         static_cast<VEnclosureView&>(target).isSmartDrawer();
}

}  // namespace

part* VGroup::partOwning(const Graphic& graphic) const {
  for (part* p : iSelected) {
    if (p->ownsGraphic(graphic)) return p;
  }
  return nullptr;
}

part* VGroup::memberAt(Point p) const {
  const Graphic* g = iCanvas->graphicAt(p);
  return g ? partOwning(*g) : nullptr;
}

void VGroup::showProperties(Point p, bool planMode) {
  if (iSelected.size() == 1) {
    iSelected.front()->showProperties(p, planMode);
    iTarget = nullptr;
    return;
  }
  // The properties command of the selection's menu comes without a point: the part the menu
  // was opened over stays the target.
  if (p != Point{0, 0}) {
    if (part* under = memberAt(p)) iTarget = under;
  }
  if (!iTarget) return;
  part& target = *iTarget;
  PartCollection kindList, others;
  for (part* member : iSelected) (sameKind(*member, target) ? kindList : others).push_back(member);
  for (part* member : others) member->deselect(false);
  if (!others.empty()) iCanvas->refresh();
  openProperties(target, kindList, planMode);
  for (part* member : others) member->select(false);
  if (!others.empty()) iCanvas->refresh();
  iTarget = nullptr;
}

void VGroup::openProperties(part& target, const PartCollection& parts, bool planMode) {
  QWidget* owner = iCanvas->viewPort().window();
  const Point c = target.center();
  const QPoint near = iCanvas->drawingArea().mapToGlobal(QPoint(c.x, c.y));
  const int count = static_cast<int>(parts.size());
  switch (target.partType()) {
    case PT_VAdapter: {
      AdapterGroup group(parts);
      viewWindows().showAdapterProperties(group, owner, planMode, near, count);
      break;
    }
    case PT_VDisk: {
      DiskGroup group(parts);
      viewWindows().showDiskProperties(group, owner, planMode, near, count);
      break;
    }
    case PT_VDrawer:
    case PT_VQuad: {
      DrawerGroup group(parts);
      viewWindows().showEnclosureGroupProperties(group, *iCanvas, owner, planMode,
                                                 group.isSmartDrawer(), near, count);
      break;
    }
    case PT_VConnection: {
      ConnectionGroup group(parts);
      viewWindows().showConnectionProperties(group, owner, planMode, near, count);
      break;
    }
    case PT_Text: {
      std::vector<TextPropertiesInterface*> members;
      for (part* p : parts) members.push_back(static_cast<Text*>(p));
      TextGroup group(members);
      viewWindows().showTextProperties(group, owner, besidePart(*iCanvas, target.boundingRect()),
                                       count);
      break;
    }
    case PT_Box: {
      std::vector<BoxPropertiesInterface*> members;
      for (part* p : parts) members.push_back(static_cast<Box*>(p));
      BoxGroup group(members);
      viewWindows().showBoxProperties(group, owner, besidePart(*iCanvas, target.boundingRect()),
                                      count);
      break;
    }
    default:
      // An unknown device, an empty slot or a blank has no properties window.
      break;
  }
}

}  // namespace kovra
