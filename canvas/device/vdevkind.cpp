#include "canvas/device/vdevkind.h"

#include "canvas/cable/vconnect.h"
#include "canvas/cable/vconnview.h"
#include "canvas/canvas.h"
#include "canvas/device/devmon.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/venclos.h"
#include "core/devstate.h"
#include "model/disk/physdisk.h"
#include "model/disk/unknown.h"
#include "model/drawer/blank.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/drawer/slot.h"
#include "model/host/intcont.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/trace.h"

namespace kovra {

namespace {
// Within a group of four: in sync and selected, in sync, out of sync and selected, out of sync.
int offsetInGroup(const DeviceLook& look) {
  return (look.inSync ? 0 : 2) + (look.selected ? 0 : 1);
}
}  // namespace

int placeholderBitmapId(int base, int missingBase, const DeviceLook& look) {
  if (look.planMode) return base + (look.selected ? 0 : 1);
  return (look.missing ? missingBase : base) + offsetInGroup(look);
}

int stateBitmapId(int base, const DeviceLook& look) {
  if (look.planMode) return base + (look.selected ? 0 : 1);
  const int o = offsetInGroup(look);
  if (look.missing) return base + 20 + o;
  if (look.suspect && look.summaryState == SC_Good) return base + 28 + o;
  switch (look.summaryState) {
    case SC_Good:
      return base + (look.newOrModified ? 8 : 0) + o;
    case SC_Broken:
      return base + 4 + o;
    case SC_Degraded:
    case SC_Exposed:
    case SC_Unknown:
    case SC_Attention:
      return base + 12 + o;
    case SC_Offline:
      return base + 24 + o;
    default:
      return base + 1;
  }
}

VModelDevice::VModelDevice(Canvas& canvas, PhysicalDevice* model)
    : VDevice(canvas), iModel(model) {}

void VModelDevice::finishConstruction(Point center, bool snap) {
  if (iModel) iMonitor.emplace(*iModel, *this);
  setBitmap(bitmapId());
  const Size size = bitmap()->size();
  translate(Point{center.x - size.width / 2, center.y - size.height / 2} - bitmap()->position(), 0,
            false);
  updateLabel(false);
  if (snap) snapToGrid();
}

VModelDevice::~VModelDevice() {
  // Each cable view takes itself out of connections() as it goes.
  while (!connections().empty()) {
    VConnection* first = connections().front();
    delete first;
    if (!connections().empty() && connections().front() == first) {
      connections().erase(connections().begin());
    }
  }
  leaveStores(canvas(), *this);
  iMonitor.reset();
  // A destructor must not throw: a device the set cannot take back is traced and left.
  try {
    if (iModel && !canvas().tearingDown()) canvas().managementSet().remove(iModel);
  } catch (const IException& e) {
    ITrace::write("VDevice: removing the device failed: " + e.text());
  }
}

VModelDevice* newDeviceView(PhysicalDevice& device, Point center, Canvas& canvas, bool snap) {
  const std::uint8_t kind = device.whatClassAmI();
  if (isControllerClass(kind)) {
    return new VAdapter(static_cast<IntController*>(&device), center, canvas, snap);
  }
  switch (kind) {
    case CT_PhysicalDisk:
      return new VDisk(static_cast<PhysicalDisk*>(&device), center, canvas, snap);
    case CT_UnknownDevice:
      return new VUnknown(static_cast<UnknownDevice*>(&device), center, canvas, snap);
    case CT_Blank:
      return new VBlank(static_cast<Blank*>(&device), center, canvas, snap);
    case CT_EmptyDevice:
      return new VEmpty(static_cast<EmptyDevice*>(&device), center, canvas, snap);
    default:
      return nullptr;
  }
}

void deleteDeviceView(VModelDevice* view) {
  if (!view) return;
  if (view->drawerView()) throw IException(view->inDrawerText());
  delete view;
}

Network* VModelDevice::network() const { return iModel ? iModel->network() : nullptr; }
Device* VModelDevice::model() const { return iModel; }
bool VModelDevice::isMissing() const { return iModel && iModel->isMissing(); }

bool VModelDevice::planMode() const { return canvas().mode() == CM_Plan; }

DeviceLook VModelDevice::look() const {
  DeviceLook look;
  look.planMode = planMode();
  look.selected = isSelected();
  if (iModel) {
    look.inSync = iModel->inSync();
    look.missing = iModel->isMissing();
    look.suspect = iModel->isSuspect();
    look.newOrModified = iModel->isNew() || iModel->isModifiedAttribute();
    look.summaryState = iModel->summaryState();
  }
  return look;
}

PortNumberList VModelDevice::ports() const {
  PortNumberList answer;
  const int count = iModel ? iModel->numberOfPorts() : 0;
  for (int p = 1; p <= count; ++p) answer.push_back(p);
  return answer;
}

PortNumberList VModelDevice::availablePorts() const {
  return iModel ? iModel->availablePorts(true) : PortNumberList{};
}

PortNumberList VModelDevice::availablePorts(int port) const {
  return iModel ? iModel->availablePorts(port, true) : PortNumberList{};
}

PhysicalDevice* VModelDevice::deviceAt(part& other, int otherPort) {
  part* serving = other.connectionDevice(otherPort);
  if (!serving || !isDeviceViewType(serving->partType())) return nullptr;
  return dynamic_cast<PhysicalDevice*>(static_cast<VDevice*>(serving)->model());
}

PortNumberList VModelDevice::connectablePorts(part& other, int otherPort) const {
  PhysicalDevice* device = deviceAt(other, otherPort);
  if (!iModel || !device) return {};
  return iModel->availablePortsFor(device, otherPort, true);
}

std::string VModelDevice::portLabel(int port) const {
  return resourceText(static_cast<std::uint32_t>(firstLongPortText() + port));
}

// Rolled up in a drawer, a device's port is known by the drawer's port its slot port leads to,
// through any slots that hold nothing (none when it leads to a device in another slot); otherwise
// by the device's own short name.
std::string VModelDevice::shortPortLabel(int port) const {
  const Slot* slot = iModel ? iModel->slot() : nullptr;
  const Drawer* drawer = drawerView() ? drawerView()->drawer() : nullptr;
  if (isRolledUp() && slot && drawer) {
    const DrawerPort joined = drawer->portPastEmptySlots(slot->number(), port);
    if (joined.portType() != DrawerPort::drawerExternal) return {};
    return drawer->externalPortName(joined.ID());
  }
  return resourceText(static_cast<std::uint32_t>(firstShortPortText() + port));
}

std::string VModelDevice::lineOneText() const {
  // A device without the attribute raises: that is an empty line, never a failure of the view.
  try {
    return iModel ? iModel->serialNumber() : std::string();
  } catch (const IException&) {
    return {};
  }
}

void VModelDevice::updateLabel(bool redraw) {
  if (updateLabelLine(1, lineOneText(), redraw) && redraw && !isRolledUp()) {
    for (VConnection* c : std::vector<VConnection*>(connections())) c->updatePortLabels();
  }
}

bool VModelDevice::changeBitmap() {
  if (!setBitmap(bitmapId())) return false;
  if (!isHidden() && !isRolledUp()) invalidate(boundingRect().grownBy(1));
  return true;
}

void VModelDevice::updateState() {
  if (changeBitmap() && drawerView()) drawerView()->deviceStateChanged(*this);
}

void VModelDevice::updateSync() { changeBitmap(); }

VEmpty::VEmpty(EmptyDevice* model, Point center, Canvas& canvas, bool snap)
    : VModelDevice(canvas, model) {
  finishConstruction(center, snap);
}

VBlank::VBlank(Blank* model, Point center, Canvas& canvas, bool snap)
    : VModelDevice(canvas, model) {
  finishConstruction(center, snap);
}

VUnknown::VUnknown(UnknownDevice* model, Point center, Canvas& canvas, bool snap)
    : VModelDevice(canvas, model) {
  finishConstruction(center, snap);
}

}  // namespace kovra
