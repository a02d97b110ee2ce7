// Locating the device of an event: its views are selected and scrolled into the middle.
// clang-format off
// Before any Qt header: the drawer model has a member named like a Qt keyword.
#include "model/drawer/drawer.h"
// clang-format on
#include "canvas/canvas.h"
#include "canvas/cable/vconnect.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/venclos.h"
#include "model/network/connect.h"
#include "model/network/device.h"
#include "platform/restext.h"

namespace kovra {
namespace {

// The middle of a rectangle, each half truncated toward zero.
Point middleOf(const Rect& r) {
  return {static_cast<int>((r.minX() + r.maxX()) * 0.5),
          static_cast<int>((r.minY() + r.maxY()) * 0.5)};
}

bool showsDevice(part* p, const std::string& id) {
  if (p->partType() != PT_VAdapter && p->partType() != PT_VDisk) return false;
  const Device* device = static_cast<VDevice*>(p)->model();
  return device && device->resourceId().asString() == id;
}

bool showsEnclosure(part* p, const std::string& id) {
  if (p->partType() != PT_VDrawer) return false;
  const Drawer* drawer = static_cast<VEnclosure*>(p)->drawer();
  return drawer && drawer->whatClassAmI() == CT_SmartDrawer &&
         drawer->resourceId().asString() == id;
}

bool showsCable(part* p, const std::string& id) {
  const Connection* cable = static_cast<VConnection*>(p)->connection();
  return cable && cable->hasUniqueId(id);
}

}  // namespace

void Canvas::locateDevice(const std::string& deviceId) {
  PartCollection matches;
  bool inHidden = false;
  bool inRolledUp = false;
  bool split = false;
  for (const VNetwork* store : {&iVisibleStore, &iHiddenStore, &iRolledUpStore}) {
    const std::size_t before = matches.size();
    for (part* p : store->bitmaps()) {
      if (showsDevice(p, deviceId)) matches.push_back(p);
    }
    for (part* p : store->enclosures()) {
      if (showsEnclosure(p, deviceId)) matches.push_back(p);
    }
    for (part* p : store->connections()) {
      if (showsCable(p, deviceId)) matches.push_back(p);
    }
    if (matches.size() == before) continue;
    if (store == &iHiddenStore) inHidden = true;
    if (store == &iRolledUpStore) {
      inRolledUp = true;
      // A rolled-up drawer view whose quadrants are drawn in its place.
      for (std::size_t i = before; i < matches.size(); ++i) {
        if (matches[i]->partType() != PT_VDrawer) continue;
        const VEnclosure* view = findDrawerView(*static_cast<VEnclosure*>(matches[i])->drawer());
        if (view && static_cast<const VDrawer*>(view)->isSplitIntoQuads()) split = true;
      }
    }
  }
  if (matches.empty()) showMessage(14179, resourceText(14180));
  if (inHidden) showMessage(14155, resourceText(14181));
  if (inRolledUp && iShowDrawers && !split) showMessage(14187, resourceText(14188));
  iSelection.select(matches);
  if (matches.empty() || inHidden || split) return;
  centerOn(middleOf(inRolledUp ? iSelection.enclosingRect() : iSelection.boundingRect()));
}

}  // namespace kovra
