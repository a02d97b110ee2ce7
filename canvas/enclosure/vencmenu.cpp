// The pop-up menus of the drawer and quadrant views: the enclosure menu with one row per slot of
// the view to put a new blank in or take the device out, labelled with what the slot holds. The
// canvas runs it and sends the chosen command to the selection.
#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/vquad.h"

namespace kovra {
namespace {

// Keeps the slot rows of the shown slots, labelled and enabled as the drawer view tells.
void fitSlotRows(PopupMenu& menu, const std::vector<SlotMenuRow>& rows) {
  for (int n = 1; n <= VDrawer::kMenuSlots; ++n) {
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [n](const SlotMenuRow& r) { return r.slot == n; });
    if (row == rows.end()) {
      menu.remove(VDrawer::kAddBlankCommand + n);
      menu.remove(VDrawer::kRemoveCommand + n);
      continue;
    }
    for (auto [command, enabled] : {std::pair{VDrawer::kAddBlankCommand + n, row->addEnabled},
                                    std::pair{VDrawer::kRemoveCommand + n, row->removeEnabled}}) {
      if (PopupMenuItem* item = menu.item(command)) {
        item->text = row->text;
        item->enabled = enabled;
      }
    }
  }
}

// Identify and Refresh of one enclosure's own menu ask the agents: offered where they answer.
void offerAgentCommands(PopupMenu& menu, const VDrawer& drawer) {
  for (int command : {VDrawer::kIdentifyCommand, VDrawer::kRefreshCommand}) {
    if (PopupMenuItem* item = menu.item(command)) item->enabled = drawer.offersAgentCommands();
  }
}

}  // namespace

void VDrawer::showPopupMenu(Point p) {
  PopupMenu menu = menuFromResource(706, p);
  if (PopupMenuItem* item = menu.item(kDeleteCommand)) item->enabled = isDeletable();
  if (PopupMenuItem* item = menu.item(kSplitCommand)) item->enabled = quads().size() >= 2;
  offerAgentCommands(menu, *this);
  fitSlotRows(menu, slotMenuRows(slotNumbers()));
  canvas().runMenu(menu);
}

void VQuad::showPopupMenu(Point p) {
  if (!drawerView()) return;
  PopupMenu menu = menuFromResource(707, p);
  offerAgentCommands(menu, *drawerView());
  fitSlotRows(menu, drawerView()->slotMenuRows(slotNumbers()));
  canvas().runMenu(menu);
}

}  // namespace kovra
