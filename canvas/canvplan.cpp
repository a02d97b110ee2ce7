// Planned devices, the pop-up menus opened on the drawing and the commands they send back.
#include <QMenu>
#include <algorithm>
#include <map>

#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/base/viewprefs.h"
#include "model/host/intcont.h"
#include "model/disk/physdisk.h"
#include "platform/restext.h"

namespace kovra {
namespace {

struct MenuEntry {
  int id;
  int text;
  bool enabled = true;
};

// Identify and Refresh: greyed in the menus of a selection; one enclosure view's own menu offers
// them where the agents can be asked.
constexpr MenuEntry kEnclosureRow738{738, 7064, false};
constexpr MenuEntry kEnclosureRow739{739, 7065, false};

// The items of each menu resource: the device views' menus and the canvas's own.
std::vector<MenuEntry> entriesOf(int menuId) {
  switch (menuId) {
    case 700:
    case 701:
    case 705:
      return {{720, 14711}, {740, 14712}};
    case 702:
      return {{720, 14711}, {752, 14719}, {751, 14721}, {740, 14712}};
    case 703:
      return {{720, 14711}, {735, 14718}, {740, 14712}};
    case 706:
      return {{720, 14711}, {736, 7060}, kEnclosureRow738, kEnclosureRow739, {740, 14712}};
    case 707:
      return {{720, 14711}, {737, 14720}, kEnclosureRow738, kEnclosureRow739, {740, 14712}};
    case 717:
      return {{720, 14711},     {736, 7060},      {737, 14720},
              kEnclosureRow738, kEnclosureRow739, {740, 14712}};
    case 810:
      return {{830, 14713}, {840, 14714}, {850, 14715}};
    default:
      return {};
  }
}

// The enclosure menus' two rows per slot, 1 to 16: a new blank into the slot, the device out of
// it. The enclosure views relabel and trim them to their own slots.
void addSlotRows(PopupMenu& menu) {
  constexpr int kSlotText = 15573;
  constexpr int kAddBlankText = 7062;
  constexpr int kRemoveText = 7063;
  for (auto [first, title] : {std::pair{VDrawer::kAddBlankCommand, kAddBlankText},
                              std::pair{VDrawer::kRemoveCommand, kRemoveText}}) {
    const std::string submenu = resourceText(title);
    for (int n = 1; n <= VDrawer::kMenuSlots; ++n) {
      menu.items.push_back({first + n, resourceText(kSlotText) + std::to_string(n), true, submenu});
    }
  }
}

// A planned device of the default type, drawn where the user clicked and selected.
template <typename Model>
VDevice* addPlanned(Canvas& canvas, const std::string& type, Point where, bool snap) {
  auto* device = new Model(canvas.managementSet());
  if (!type.empty()) device->setType(type);
  VModelDevice* view = newDeviceView(*device, where, canvas, snap);
  canvas.visibleStore().addBitmapShown(*view);
  canvas.select(view);
  canvas.growToFit();
  return view;
}

// A port menu item (port + 1) of a port the target has: device views have a few ports, an
// enclosure view up to 32 drawer ports.
bool isPortItem(part& target, int commandId) {
  constexpr int kMostPorts = 32;
  if (commandId < 1 || commandId > kMostPorts + 1) return false;
  if (!isDeviceViewType(target.partType()) && !isEnclosureViewType(target.partType())) {
    return false;
  }
  const PortNumberList ports = target.ports();
  return std::find(ports.begin(), ports.end(), commandId - 1) != ports.end();
}

}  // namespace

PopupMenu menuFromResource(int menuId, Point at) {
  PopupMenu menu;
  menu.windowId = menuId;
  menu.at = at;
  for (const MenuEntry& e : entriesOf(menuId)) {
    menu.items.push_back({e.id, resourceText(e.text), e.enabled});
  }
  if (menuId == 706 || menuId == 707 || menuId == 717) addSlotRows(menu);
  return menu;
}

void Canvas::runMenu(const PopupMenu& menu) {
  int chosen = 0;
  if (iMenuHandler) {
    chosen = iMenuHandler(menu);
  } else {
    QMenu qmenu(iDrawingArea);
    qmenu.setProperty("windowId", menu.windowId);
    std::map<std::string, QMenu*> submenus;
    for (const PopupMenuItem& item : menu.items) {
      QMenu* into = &qmenu;
      if (!item.submenu.empty()) {
        QMenu*& sub = submenus[item.submenu];
        if (!sub) sub = qmenu.addMenu(QString::fromStdString(item.submenu));
        into = sub;
      }
      QAction* action = into->addAction(QString::fromStdString(item.text));
      action->setData(item.id);
      action->setEnabled(item.enabled);
      // Hovering an item would wipe the status line; it keeps saying what the canvas says (why
      // every slot is greyed, say).
      action->setStatusTip(QString::fromStdString(iStatusText));
    }
    // A submenu whose items are all greyed (Add a blank on a drawer whose every slot holds a
    // device) is greyed as a whole: it offers nothing.
    for (auto& [title, sub] : submenus) {
      const QList<QAction*> actions = sub->actions();
      sub->menuAction()->setEnabled(
          std::any_of(actions.begin(), actions.end(), [](QAction* a) { return a->isEnabled(); }));
    }
    if (QAction* picked = qmenu.exec(iDrawingArea->mapToGlobal(QPoint(menu.at.x, menu.at.y)))) {
      chosen = picked->data().toInt();
    }
  }
  // Only an enabled item of this menu counts: nothing else reaches the command handler.
  const PopupMenuItem* item = menu.item(chosen);
  if (item && item->enabled) handleMenuCommand(chosen);
}

void Canvas::showCanvasMenu(Point p, bool planMode) {
  PopupMenu menu = menuFromResource(810, p);
  for (PopupMenuItem& item : menu.items) {
    if (planMode && (item.id == 840 || item.id == 850)) item.enabled = false;
  }
  runMenu(menu);
}

VDevice* Canvas::addPlannedAdapter(Point where, bool snap) {
  return addPlanned<IntController>(*this, ViewPreferences::iMSDefaultAdapterType, where, snap);
}

VDevice* Canvas::addPlannedDisk(Point where, bool snap) {
  return addPlanned<PhysicalDisk>(*this, ViewPreferences::iMSDefaultDiskType, where, snap);
}

bool Canvas::handleMenuCommand(int commandId) {
  if (commandId == 830) return false;
  if (commandId == 840) {
    deleteMissing();
    return true;
  }
  if (commandId == 850) {
    acknowledgeChanges();
    return true;
  }
  part* t = iMenuTarget;
  if (!t) return false;
  const bool plan = iCanvasMode == CM_Plan;
  if (isPortItem(*t, commandId)) {
    iMenuTarget = nullptr;
    if (iToolMode == TM_Connect) {
      beginConnectionAt(*t, commandId - 1);
    } else if (iToolMode == TM_Connecting) {
      completeConnectionAt(*t, commandId - 1);
    }
    return true;
  }
  if (handleSlotCommand(commandId, *t)) return true;
  switch (commandId) {
    case 720:
      iMenuTarget = nullptr;
      t->showProperties({0, 0}, plan);
      return true;
    case 735:
      // The next click names the part the selected annotations are to follow.
      iSavedToolMode = iToolMode;
      iToolMode = TM_Attach;
      capture(true);
      setStatusText(resourceText(14158));
      return true;
    case 736:
      iMenuTarget = nullptr;
      iSelection.splitDrawers();
      return true;
    case VDrawer::kIdentifyCommand:
    case VDrawer::kRefreshCommand:
      iMenuTarget = nullptr;
      enclosureAgentCommand(*t, commandId);
      return true;
    case 737:
      iMenuTarget = nullptr;
      iSelection.joinQuads();
      return true;
    case 740:
      iMenuTarget = nullptr;
      deleteSelection();
      return true;
    case 751:
      // The selection's cable labels; the target stays.
      printCanvas(std::string(), 751);
      return true;
    case 752:
      iMenuTarget = nullptr;
      iSelection.straightenConnections();
      return true;
    default:
      return false;
  }
}

}  // namespace kovra
