// What sits in a drawer view's slots: following the model's slot changes, putting devices in and
// taking them out through the model, the type change, and the markers and menu rows of the slots.
#include <algorithm>

#include "canvas/cable/vconnect.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "canvas/enclosure/vquad.h"
#include "model/check.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/drawer/slot.h"
#include "model/network/connect.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {
namespace {

constexpr int kSlotLabelText = 15573;

bool holdsNumber(const std::vector<int>& numbers, int n) {
  return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

PhysicalDevice* physicalOf(const VDevice& view) {
  return dynamic_cast<PhysicalDevice*>(view.model());
}

// Standard colour numbers of the slot markers as drawing colours.
Color markColor(int number) {
  switch (number) {
    case 2:
      return paletteColor(3);  // red
    case 4:
      return paletteColor(5);  // green
    case 6:
      return paletteColor(7);  // yellow
    case 8:
      return paletteColor(8);  // dark grey
    default:
      return paletteColor(0);  // white
  }
}

}  // namespace

// --- The slot table

VDevice* VDrawer::findView(const Device* device) const {
  for (VNetwork* store :
       {&canvas().rolledUpStore(), &canvas().hiddenStore(), &canvas().visibleStore()}) {
    if (VDevice* view = store->findDeviceView(device)) return view;
  }
  return nullptr;
}

void VDrawer::setDevice(int slot, VDevice* device) {
  if (slot < 1) return;
  if (static_cast<std::size_t>(slot) > iDevices.size()) {
    iDevices.resize(static_cast<std::size_t>(slot), nullptr);
  }
  iDevices[static_cast<std::size_t>(slot - 1)] = device;
}

void VDrawer::fitDevicesToSlots() {
  iDevices.resize(static_cast<std::size_t>(iDrawer ? iDrawer->numberOfSlots() : 0), nullptr);
}

bool VDrawer::appendDevices(const std::vector<VDevice*>& views) {
  iDevices.insert(iDevices.end(), views.begin(), views.end());
  return true;
}

void VDrawer::updateContents() {
  std::vector<VDevice*> dropped;
  dropped.reserve(100);
  for (int i = 1; i <= iDrawer->numberOfSlots(); ++i) {
    VDevice* view = deviceInSlot(i);
    if (!view) continue;
    const PhysicalDevice* model = physicalOf(*view);
    const Slot* slot = model ? model->slot() : nullptr;
    if (slot && &slot->drawer() == iDrawer && slot->iNumber == i) continue;
    dropped.push_back(view);
    setDevice(i, nullptr);
    view->leaveDrawer();
    view->setRolledUp(false);
    followDevicesConnections(*view);
  }
  for (Slot* slot : iDrawer->slots()) {
    PhysicalDevice* device = slot->physicalDevice();
    const int n = slot->iNumber;
    if (!device) continue;
    VDevice* held = deviceInSlot(n);
    if (held && held->model() == device) continue;
    VDevice* view = findView(device);
    if (!view) continue;
    KOVRA_CHECK(held == nullptr, "iDevices.elementAtPosition(slot)==NULL");
    if (VDrawer* other = holding(*view)) {
      if (other->drawer() && other->drawer()->whatClassAmI() == CT_DumbDrawer && other != this) {
        other->removeDevice(*view);
      } else {
        for (int k = 1; k <= other->drawer()->numberOfSlots(); ++k) {
          if (other->deviceInSlot(k) == view) {
            other->setDevice(k, nullptr);
            break;
          }
        }
      }
    }
    setDevice(n, view);
    view->setDrawer(this);
    view->setRolledUp(iShowDrawer);
    moveToSlot(*view, n, true);
    followDevicesConnections(*view);
    std::erase(dropped, view);
  }
  // A disk that left its slot for none (gone missing, or its bay given to a blank) would lie over
  // the slots where it was drawn: it goes beside the drawer, as one taken out by hand does.
  for (VDevice* view : dropped) {
    if (view->drawerView() || view->partType() == PT_VBlank || view->partType() == PT_VEmpty)
      continue;
    placeBeside(canvas(), *view, *this);
  }
  rebuildSlotMarkers();
  for (VQuad* quad : iQuads) quad->rebuildSlotMarkers();
  canvas().refresh();
}

void VDrawer::forgetDevice(VDevice& device) {
  for (int slot : slotNumbers()) {
    if (deviceInSlot(slot) == &device) setDevice(slot, nullptr);
  }
  if (device.drawerView() == this) device.setDrawer(nullptr);
}

bool VDrawer::placeDevice(VDevice& device, int slot) {
  device.setDrawer(this);
  setDevice(slot, &device);
  if (iShowDrawer) device.setRolledUp(true);
  rebuildSlotMarkers();
  for (VQuad* quad : iQuads) quad->slotChanged(slot);
  moveToSlot(device, slot, true);
  for (VConnection* connection : std::vector<VConnection*>(device.connections())) {
    connection->updatePortLabels();
    connection->updateType();
  }
  if (device.partType() != PT_VEmpty) {
    canvas().deselect(&device);
    canvas().refresh();
  }
  return true;
}

void VDrawer::placeModelDevices() {
  for (Slot* slot : iDrawer->slots()) {
    if (!slot->physicalDevice()) continue;
    if (VDevice* view = findView(slot->physicalDevice())) placeDevice(*view, slot->iNumber);
  }
}

void VDrawer::typeChanged() {
  deleteQuads();
  hide();
  const bool wasSelected = isSelected();
  deselect(false);
  const Point c = outline().center();
  if (iDrawer->whatClassAmI() == CT_DumbDrawer) fitDevicesToSlots();
  std::vector<IPoint> offsets;
  for (int s : slotNumbers()) offsets.push_back(iDrawer->slotOffset(s));
  setOutline(outlineAround(offsets, c));
  updateLabel(false);
  moveCenterTo(c, false, false);
  buildQuads(c);
  iSplitIntoQuads = false;
  if (iShowDrawer) {
    if (canvas().rolledUpStore().removePart(*this) || canvas().visibleStore().removePart(*this)) {
      canvas().hiddenStore().addEnclosure(*this);
    }
    updateVisibility(nullptr, false, {0, 0});
  } else {
    if (canvas().visibleStore().removePart(*this) || canvas().hiddenStore().removePart(*this)) {
      canvas().rolledUpStore().addEnclosure(*this);
    }
  }
  if (wasSelected) select(false);
}

EnclosurePropertiesInterface& VDrawer::setType(const std::string& typeText) {
  if (typeText == iDrawer->type()) return *this;
  KOVRA_CHECK(isEmpty(), "isEmpty()");
  for (VDevice* device : std::vector<VDevice*>(iDevices)) {
    if (device) removeDevice(*device);
  }
  iDevices.clear();
  iDrawer->setType(typeText);
  // A smart drawer's slot table is refilled by its next slot change; until then it keeps one
  // (empty) entry per slot, so no later slot shifts.
  fitDevicesToSlots();
  return *this;
}

bool VDrawer::isEmpty() {
  for (VDevice* device : iDevices) {
    if (!device) continue;
    if (device->partType() != PT_VEmpty || !device->connections().empty()) return false;
  }
  return true;
}

// --- Putting devices in and taking them out

void VDrawer::followCableChanges(Canvas& c, const DrawerChanges& changes, VDevice* moved,
                                 bool strict) {
  const auto endView = [&](const PhysicalDevice* d) -> VDevice* {
    if (moved && d == moved->model()) return moved;
    for (VNetwork* store : {&c.rolledUpStore(), &c.hiddenStore(), &c.visibleStore()}) {
      if (VDevice* view = store->findDeviceView(d)) return view;
    }
    return nullptr;
  };
  const auto findCable = [&](const Connection* connection) -> VConnection* {
    for (VNetwork* store : {&c.rolledUpStore(), &c.visibleStore(), &c.hiddenStore()}) {
      if (VConnection* view = store->findConnectionView(connection)) return view;
    }
    return nullptr;
  };
  for (Connection* connection : changes.iRemovedConnections) {
    VConnection* view = findCable(connection);
    if (!view) {
      if (strict) {
        throw IException("Error deleting GUI wrapper for connection " + connection->uniqueId());
      }
      continue;
    }
    leaveStores(c, *view);
    c.deselect(view);
    delete view;
  }
  for (Connection* connection : changes.iChangedConnections) {
    ITrace::write("Processing new connection from " + connection->leftDevice()->uniqueId() +
                  " to " + connection->rightDevice()->uniqueId());
    auto* view = dynamic_cast<VConnectionView*>(findCable(connection));
    if (!view) {
      throw IException("Error updating GUI wrapper for connection " + connection->uniqueId());
    }
    VDevice* left = endView(connection->leftDevice());
    VDevice* right = endView(connection->rightDevice());
    if (!left || !right) throw IException("Invalid Connection");
    const part* s = view->start();
    const part* e = view->end();
    if ((s == left && e == right) || (s == right && e == left)) {
      throw IException("Drawer::add reported a modified connection which hasn't changed");
    }
    if (s != left && s != right && e != left && e != right) {
      throw IException(
          "Drawer::add reported a modified connection which is actually a new "
          "connection");
    }
    // The four cases in order, each on the ends as they are by then.
    const auto startView = [view] { return static_cast<VDevice*>(view->start()); };
    const auto endView2 = [view] { return static_cast<VDevice*>(view->end()); };
    const auto moveEnd = [view](VDevice* from, VDevice* to) {
      from->removeConnection(*view);
      view->setEnd(to);
      to->connections().push_back(view);
    };
    const auto moveStart = [view](VDevice* from, VDevice* to) {
      from->removeConnection(*view);
      view->setStart(to);
      to->connections().push_back(view);
    };
    if (startView() == left && endView2() != right) moveEnd(endView2(), right);
    if (startView() != left && endView2() == right) moveStart(startView(), left);
    if (startView() == right && endView2() != left) moveEnd(endView2(), left);
    if (startView() != right && endView2() == left) moveStart(startView(), right);
    view->updatePortLabels();
    view->updateType();
    view->updateEnds();
  }
  for (Connection* connection : changes.iMadeConnections) {
    VDevice* left = endView(connection->leftDevice());
    VDevice* right = endView(connection->rightDevice());
    if (!left || !right) throw IException("Invalid Connection");
    auto* made = new VConnectionView(connection, left, right, c);
    made->setRolledUp(true);
    made->updateType();
  }
}

void VDrawer::applyChanges(const DrawerChanges& changes, VDevice& device, bool adding) {
  if (adding && !changes.iAddedDevices.empty()) {
    throw IException("Drawer::add did an unexpected thing - " +
                     std::to_string(changes.iAddedDevices.size()) + " new devices");
  }
  Canvas& c = canvas();
  for (PhysicalDevice* added : changes.iAddedDevices) showPlaceholder(*added);
  followCableChanges(c, changes, &device, adding);
  for (PhysicalDevice* removed : changes.iRemovedDevices) {
    VDevice* view = nullptr;
    for (VNetwork* store : {&c.rolledUpStore(), &c.visibleStore(), &c.hiddenStore()}) {
      if ((view = store->findDeviceView(removed))) {
        store->removePart(*view);
        break;
      }
    }
    if (!view) {
      if (adding) throw IException("Error deleting GUI wrapper for device " + removed->uniqueId());
      continue;
    }
    c.deselect(view);
    if (view->drawerView()) view->leaveDrawer();
    delete view;
  }
}

// The empty slot a removal left holding a cable: its placeholder, never drawn on its own (as
// connectionDevice makes one).
void VDrawer::showPlaceholder(PhysicalDevice& model) {
  KOVRA_CHECK(model.whatClassAmI() == CT_EmptyDevice && model.slot() != nullptr,
              "added device is an EmptyDevice in a slot");
  auto* placeholder = new VEmpty(static_cast<EmptyDevice*>(&model), {0, 0}, canvas(), false);
  placeholder->setRolledUpFlag(true);
  canvas().rolledUpStore().addBitmap(*placeholder);
  placeDevice(*placeholder, model.slot()->iNumber);
}

bool VDrawer::addDevice(VDevice& device, int slot) {
  PhysicalDevice* model = physicalOf(device);
  KOVRA_CHECK(model != nullptr, "device.physicalDevice() != NULL");
  const DrawerChanges changes = iDrawer->add(*model, slot, true);
  applyChanges(changes, device, true);
  const bool cablesChanged = !changes.iMadeConnections.empty() ||
                             !changes.iChangedConnections.empty() ||
                             !changes.iRemovedConnections.empty();
  if (canvas().mode() == CM_Plan && cablesChanged) {
    canvas().managementSet().resolveStorageNetworks();
  }
  placeDevice(device, slot);
  return true;
}

bool VDrawer::removeDevice(VDevice& device) {
  PhysicalDevice* model = physicalOf(device);
  KOVRA_CHECK(model != nullptr, "device.physicalDevice() != NULL");
  const DrawerChanges changes = iDrawer->remove(*model);
  applyChanges(changes, device, false);
  const bool cablesChanged = !changes.iMadeConnections.empty() ||
                             !changes.iChangedConnections.empty() ||
                             !changes.iRemovedConnections.empty();
  if (canvas().mode() == CM_Plan && cablesChanged) {
    canvas().managementSet().resolveStorageNetworks();
  }
  canvas().growToFit();
  canvas().refresh();
  return true;
}

void VDrawer::remove(int slot) {
  KOVRA_CHECK(slot > 0 && static_cast<std::size_t>(slot) <= iDevices.size(),
              "slot > 0 && slot <= iDevices.numberOfElements()");
  if (VDevice* device = deviceInSlot(slot)) removeDevice(*device);
}

// --- Slot markers

int VDrawer::slotMarkColor(int slot, bool planMode) const {
  const VDevice* view = deviceInSlot(slot);
  if (!view || view->partType() == PT_VEmpty) {
    const Slot* record = iDrawer->slot(slot);
    return (record && record->iContents != 0) ? 8 : 0;
  }
  const Device* model = view->model();
  if (view->partType() == PT_VBlank) return (!planMode && model && model->isMissing()) ? 2 : 8;
  if (planMode || !model) return 4;
  if (model->isMissing()) return 2;
  const std::uint8_t state = model->summaryState();
  if (model->isSuspect() && state == SC_Good) return 6;
  switch (state) {
    case SC_Broken:
      return 2;
    case SC_Degraded:
    case SC_Exposed:
    case SC_Offline:
    case SC_Unknown:
    case SC_Attention:
      return 6;
    default:
      return 4;
  }
}

std::unique_ptr<Graphic> VDrawer::slotMarker(int slot, Point centre, bool planMode) const {
  const VDevice* view = deviceInSlot(slot);
  bool square = false;
  if (!view || view->partType() == PT_VEmpty) {
    const Slot* record = iDrawer->slot(slot);
    square = !record || record->iContents == 0;
  } else {
    square = view->partType() == PT_VBlank;
  }
  const int half = kSlotBoxSize / 2;
  const Rect box(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
  std::unique_ptr<GBoxed> marker;
  if (square) {
    marker = std::make_unique<GRectangle>(box);
  } else {
    marker = std::make_unique<GEllipse>(box);
  }
  GraphicBundle bundle;
  bundle.fillColor = markColor(slotMarkColor(slot, planMode));
  bundle.drawFill = true;
  bundle.drawFrame = true;
  marker->setBundle(bundle);
  marker->setId(slot);
  return marker;
}

bool VDrawer::isSlotEmpty(int slot) {
  const Slot* record = iDrawer->slot(slot);
  return !record || record->iContents == 0;
}

// --- Slot sets and menu rows

bool VDrawer::isValidDevice(VDevice& device) const {
  const PhysicalDevice* model = physicalOf(device);
  return model && iDrawer->isValidDevice(*model);
}

std::vector<int> VDrawer::validSlotsFor(VDevice& device) const {
  const PhysicalDevice* model = physicalOf(device);
  if (!model || !iDrawer->isValidDevice(*model)) return {};
  return iDrawer->availableSlots(*model);
}

std::vector<int> VDrawer::freeSlots() const { return iDrawer->blankSlots(); }

bool VDrawer::canRemove(int slot) const {
  const Slot* record = iDrawer->slot(slot);
  if (!record || !record->physicalDevice() ||
      record->physicalDevice()->whatClassAmI() == CT_EmptyDevice) {
    return false;
  }
  return canvas().mode() == CM_Plan || iDrawer->isUserPlaced(slot);
}

std::string VDrawer::slotLabel(int slot) const {
  return resourceText(kSlotLabelText) + std::to_string(slot);
}

std::vector<SlotMenuRow> VDrawer::slotMenuRows(const std::vector<int>& shownSlots) const {
  const std::vector<int> free = freeSlots();
  std::vector<SlotMenuRow> rows;
  for (int n = 1; n <= kMenuSlots; ++n) {
    if (!holdsNumber(shownSlots, n)) continue;
    SlotMenuRow row;
    row.slot = n;
    const Slot* record = iDrawer->slot(n);
    const PhysicalDevice* device = record ? record->physicalDevice() : nullptr;
    if (!device || device->whatClassAmI() == CT_EmptyDevice) {
      row.text = slotLabel(n) + ": ";
      row.addEnabled = holdsNumber(free, n);
    } else {
      row.text = slotLabel(n) + ": " + device->uniqueId();
      row.removeEnabled = canRemove(n);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace kovra
