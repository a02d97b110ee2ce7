// Planned drawers and the slots of enclosure views: a device dropped on an enclosure view or a new
// disk placed over one goes into a slot it offers (through the slot menu when it offers none or
// several), and the slot commands of the menus put devices and blanks in or take them out.
#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "canvas/base/viewprefs.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/select/vgroup.h"
#include "model/disk/physdisk.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {
namespace {

constexpr int kSlotMenuId = 32776;
constexpr int kDropTitle = 14184;
constexpr int kInvalidDeviceText = 14185;
constexpr int kDrawerFullText = 17901;
constexpr int kNoSlotText = 17902;

bool holds(const std::vector<int>& numbers, int n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

VEnclosureView* enclosureViewOf(part* p) {
  if (!p || !isEnclosureViewType(p->partType())) return nullptr;
  return dynamic_cast<VEnclosureView*>(p);
}

}  // namespace

VDrawer* Canvas::addPlannedDrawer(Point where, bool snap) {
  auto* model = new DumbDrawer(iManagementSet);
  if (!ViewPreferences::iMSDefaultDrawerType.empty()) {
    model->setType(ViewPreferences::iMSDefaultDrawerType);
  }
  auto* view = new VDrawer(*model, where, *this, snap);
  if (iCanvasMode == CM_Plan && ViewPreferences::iMSDrawerPopulateWithDisks) {
    for (int slot : view->slotNumbers()) {
      auto* disk = new PhysicalDisk(iManagementSet);
      if (!ViewPreferences::iMSDefaultDiskType.empty()) {
        disk->setType(ViewPreferences::iMSDefaultDiskType);
      }
      VModelDevice* diskView = newDeviceView(*disk, where, *this, false);
      iVisibleStore.addBitmapShown(*diskView);
      view->addDevice(*diskView, slot);
    }
  }
  iVisibleStore.addEnclosureShown(*view);
  select(view);
  growToFit();
  return view;
}

bool Canvas::chooseSlot(VDevice& device, part& enclosure, bool afterDrop) {
  VEnclosureView* view = enclosureViewOf(&enclosure);
  VDrawer* drawer = view ? view->drawerView() : nullptr;
  if (!drawer || !drawer->isValidDevice(device)) {
    if (afterDrop) showMessage(kDropTitle, resourceText(kInvalidDeviceText));
    return afterDrop;
  }
  capture(false);
  const std::vector<int> slots = view->slotNumbers();
  std::vector<int> offered;
  for (int n : drawer->validSlotsFor(device)) {
    if (holds(slots, n)) offered.push_back(n);
  }
  if (offered.size() == 1) {
    putIntoSlot(*view, device, offered.front());
    return afterDrop;
  }
  // With no slot offered the menu shows every slot greyed; the status line says why, also once
  // the menu has gone (its entries' own status tips wipe the line while it is open).
  std::string why;
  if (offered.empty()) {
    const bool full = std::none_of(slots.begin(), slots.end(),
                                   [drawer](int n) { return drawer->isSlotEmpty(n); });
    why = resourceText(full ? kDrawerFullText : kNoSlotText);
    setStatusText(why);
  }
  // None or several: the user picks one (the device is the selection, which the command takes).
  iMenuTarget = view;
  PopupMenu menu;
  menu.windowId = kSlotMenuId;
  menu.at = view->center();
  for (int n : slots)
    menu.items.push_back({kPlaceInSlotCommand + n, drawer->slotLabel(n), holds(offered, n)});
  runMenu(menu);
  if (!why.empty()) setStatusText(why);
  return afterDrop;
}

bool Canvas::putIntoSlot(part& enclosure, VDevice& device, int slot) {
  VEnclosureView* view = enclosureViewOf(&enclosure);
  VDrawer* drawer = view ? view->drawerView() : nullptr;
  if (!drawer) return false;
  try {
    return drawer->addDevice(device, slot);
  } catch (const IException& e) {
    // The drawer model refused: the device stays where it is.
    showMessage(kDropTitle, e.text());
    return false;
  }
}

bool Canvas::handleSlotCommand(int commandId, part& t) {
  if (commandId >= kPlaceInSlotCommand && commandId <= kPlaceInSlotCommand + 16) {
    iMenuTarget = nullptr;
    part* first = iSelection.first();
    if (first && isDeviceViewType(first->partType())) {
      putIntoSlot(t, static_cast<VDevice&>(*first), commandId - kPlaceInSlotCommand);
    }
    return true;
  }
  if (commandId >= VDrawer::kAddBlankCommand && commandId <= VDrawer::kAddBlankCommand + 16) {
    iMenuTarget = nullptr;
    try {
      fillSlots(t, commandId - VDrawer::kAddBlankCommand);
    } catch (const IException& e) {
      showMessage(kDropTitle, e.text());
    }
    return true;
  }
  if (commandId >= VDrawer::kRemoveCommand && commandId <= VDrawer::kRemoveCommand + 16) {
    iMenuTarget = nullptr;
    emptySlots(t, commandId - VDrawer::kRemoveCommand);
    return true;
  }
  return false;
}

namespace {

// The enclosure views a slot command acts on: the selected ones when the target is the
// selection, else the target itself.
std::vector<VEnclosureView*> slotTargets(Canvas& canvas, part& t) {
  std::vector<VEnclosureView*> views;
  if (&t == &canvas.selection()) {
    for (part* p : canvas.selection().selectedParts()) {
      if (VEnclosureView* v = enclosureViewOf(p)) views.push_back(v);
    }
  } else if (VEnclosureView* v = enclosureViewOf(&t)) {
    views.push_back(v);
  }
  return views;
}

}  // namespace

bool Canvas::fillSlots(part& t, int slot) {
  // A drawer reached through several of its quadrant views takes one blank.
  std::vector<VDrawer*> drawers;
  for (VEnclosureView* view : slotTargets(*this, t)) {
    VDrawer* drawer = view->drawerView();
    if (drawer && std::find(drawers.begin(), drawers.end(), drawer) == drawers.end())
      drawers.push_back(drawer);
  }
  bool all = true;
  for (VDrawer* drawer : drawers) {
    // Every drawer gets a blank of its own: a device offered to a second drawer would leave the
    // first one's slot and wire the two drawers' backplanes into each other.
    auto* blank = new Blank(iManagementSet, true);
    std::unique_ptr<VModelDevice> view(newDeviceView(*blank, {0, 0}, *this, false));
    // A blank the drawer did not take leaves neither a view nor a model behind (the view hands
    // its model back to the set as it goes); one it took belongs to the drawer's slot.
    bool taken = false;
    try {
      taken = drawer->addDevice(*view, slot);
    } catch (const IException&) {
      if (view->drawerView()) view.release();
      throw;
    }
    if (view->drawerView()) view.release();
    all = taken && all;
  }
  return all;
}

namespace {

// Whether the segment from a to b passes through the rectangle (touching its inside).
bool crosses(const Rect& r, Point a, Point b) {
  // Cut the segment to the rectangle's slab on each axis in turn (the parameter t runs from 0 at
  // a to 1 at b); what is left of it lies inside.
  double low = 0.0;
  double high = 1.0;
  const auto cut = [&](int from, int to, int min, int max) {
    const double d = to - from;
    if (d == 0) return from >= min && from < max;
    double t0 = (min - from) / d;
    double t1 = (max - from) / d;
    if (t0 > t1) std::swap(t0, t1);
    low = std::max(low, t0);
    high = std::min(high, t1);
    return low < high;
  };
  return cut(a.x, b.x, r.minX(), r.maxX()) && cut(a.y, b.y, r.minY(), r.maxY());
}

// The segments of the cables on the drawing that do not end at the view: a view put over one
// would look wired into it.
std::vector<std::pair<Point, Point>> otherCables(const VNetwork& shown, const VDevice& device) {
  std::vector<std::pair<Point, Point>> segments;
  for (const part* p : shown.connections()) {
    if (p->partType() != PT_VConnection) continue;
    const auto* cable = static_cast<const VConnectionView*>(p);
    if (cable->start() == &device || cable->end() == &device) continue;
    const std::vector<Point>& route = cable->route();
    for (std::size_t i = 1; i < route.size(); ++i) segments.emplace_back(route[i - 1], route[i]);
  }
  return segments;
}

}  // namespace

// Right of the enclosure, from its top downwards and then column by column further right, at the
// first place where the view with its labels keeps a grid step from every device, enclosure and
// note on the drawing and lies on no other cable. Left where it was, it would lie over the
// enclosure's slots.
void placeBeside(Canvas& canvas, VDevice& device, const part& enclosure) {
  constexpr int kGap = kGridStep;
  std::vector<Rect> taken;
  const VNetwork& shown = canvas.visibleStore();
  for (const PartCollection* parts :
       {&shown.bitmaps(), &shown.enclosures(), &shown.annotations()}) {
    for (const part* p : *parts) {
      if (p == &device) continue;
      const Rect r = p->boundingRect();
      if (!r.isEmpty()) taken.push_back(r.grownBy(kGap / 2));
    }
  }
  const std::vector<std::pair<Point, Point>> cables = otherCables(shown, device);
  const Rect beside = enclosure.boundingRect();
  const Rect own = device.boundingRect();
  const Point centre = device.center();
  // Where the view's rectangle lies around its centre.
  const Point fromMin = centre - own.minPoint();
  int farthest = beside.maxX();
  for (const Rect& r : taken) farthest = std::max(farthest, r.maxX());
  for (const auto& [a, b] : cables) farthest = std::max({farthest, a.x, b.x});
  const int rows = std::max(1, (beside.height() + kGap) / (own.height() + kGap));
  for (int left = beside.maxX() + kGap;; left += own.width() + kGap) {
    for (int row = 0; row < rows; ++row) {
      const Point min{left, beside.minY() + row * (own.height() + kGap)};
      const Rect place(min, own.size());
      const Rect around = place.grownBy(kGap / 2);
      const bool free = std::none_of(taken.begin(), taken.end(),
                                     [&around](const Rect& r) { return r.intersects(around); }) &&
                        std::none_of(cables.begin(), cables.end(), [&around](const auto& segment) {
                          return crosses(around, segment.first, segment.second);
                        });
      // Past everything on the drawing every place is free: the search ends there at the latest.
      if (free || left > farthest) {
        device.moveCenterTo(min + fromMin, true, true);
        return;
      }
    }
  }
}

void Canvas::enclosureAgentCommand(part& t, int commandId) {
  constexpr int kIdentifyTitle = 18305;
  constexpr int kIdentifyFailed = 18306;
  constexpr int kRefreshTitle = 18307;
  constexpr int kRefreshFailed = 18308;
  constexpr int kIdentifyDone = 18309;
  constexpr int kRefreshDone = 18310;
  part* target = &t;
  if (&t == &iSelection) target = iSelection.count() == 1 ? iSelection.first() : nullptr;
  VEnclosureView* view = enclosureViewOf(target);
  VDrawer* drawer = view ? view->drawerView() : nullptr;
  if (!drawer || !drawer->offersAgentCommands()) return;
  const bool identify = commandId == VDrawer::kIdentifyCommand;
  bool done = false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (identify) {
      drawer->setIdentify(true);
    } else {
      drawer->refresh();
    }
    done = true;
  } catch (const IException&) {
    // Told below, once the wait pointer is gone.
  }
  QGuiApplication::restoreOverrideCursor();
  if (!done) {
    showMessage(identify ? kIdentifyTitle : kRefreshTitle,
                resourceText(identify ? kIdentifyFailed : kRefreshFailed));
    return;
  }
  refresh();
  // The agents' answer changes nothing on the drawing that a user would see at once: the status
  // line says that the command reached them.
  setStatusText(resourceText(identify ? kIdentifyDone : kRefreshDone));
}

bool Canvas::emptySlots(part& t, int slot) {
  bool all = true;
  bool placed = false;
  for (VEnclosureView* view : slotTargets(*this, t)) {
    VDrawer* drawer = view->drawerView();
    if (!drawer) continue;
    if (slot < 1 || slot > static_cast<int>(drawer->devices().size())) {
      all = false;
      continue;
    }
    // A blank or an empty slot's view goes with its model; a disk stays on the drawing.
    VDevice* out = drawer->deviceInSlot(slot);
    const bool stays = out && out->partType() != PT_VBlank && out->partType() != PT_VEmpty;
    drawer->remove(slot);
    if (stays && !out->drawerView()) {
      placeBeside(*this, *out, *view);
      placed = true;
    }
  }
  if (placed) {
    growToFit();
    refresh();
  }
  return all;
}

}  // namespace kovra
