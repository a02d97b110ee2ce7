// Slots and resiliency elements of drawers.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/filetexts.h"
#include "core/infile.h"
#include "core/llattrs.h"
#include "core/outfile.h"
#include "model/blocks.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/host/host.h"
#include "model/mgmtset.h"
#include "model/network/physdev.h"
#include "model/network/port.h"
#include "model/drawer/resil.h"
#include "model/rowfield.h"
#include "model/drawer/slot.h"
#include "model/drawer/slotplace.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

// The contents code a manual placement gives.
int contentsOf(const PhysicalDevice* device) {
  if (device == nullptr) return Slot::contentsNothing;
  switch (device->whatClassAmI()) {
    case CT_Blank:
      return Slot::contentsBlank;
    case CT_EmptyDevice:
      return Slot::contentsNothing;
    default:
      return Slot::contentsDevice;
  }
}

// A device's place decides its connections' kind: every connection of its ports and missing
// ports is re-typed.
void retypeConnections(PhysicalDevice* device) {
  for (Port* port : PortSequence(device->ports()))
    if (port->iConnection) port->iConnection->updateType();
  for (Port* port : PortSequence(device->missingPorts()))
    if (port->iConnection) port->iConnection->updateType();
}

// A number as a file writes one: digits without a leading zero, within 32 bits.
std::optional<int> wholeNumber(std::string_view text) {
  if (text.empty() || text.size() > 10 || (text.front() == '0' && text.size() > 1)) return {};
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return {};
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<std::int32_t>::max()) return {};
  return static_cast<int>(value);
}

}  // namespace

// ---- Slot

Slot::Slot(int number, Drawer& drawer) : iNumber(number), iDrawer(&drawer) {}

Slot::Slot(InFile& file, Drawer& drawer) : iDrawer(&drawer) {
  const LineBlock block = file.readBlock();
  Ref_Id = readString(block, "Ref_Id:");
  iNumber = readInt(block, "iNumber:");
  iContents = readInt(block, "iContents:");
  iManuallySpecified = readInt(block, "iManuallySpecified:");
}

Slot::~Slot() {
  if (iPhysicalDevice && iPhysicalDevice->slot() == this) iPhysicalDevice->setSlot(nullptr);
}

void Slot::setDevice(PhysicalDevice* device) {
  // Two devices of a file naming one slot: the later one takes it, the earlier one is in none.
  if (iPhysicalDevice && iPhysicalDevice != device && iPhysicalDevice->slot() == this)
    iPhysicalDevice->setSlot(nullptr);
  iPhysicalDevice = device;
  if (device == nullptr || device->whatClassAmI() == CT_Blank ||
      device->whatClassAmI() == CT_EmptyDevice || iContents != contentsReported)
    iContents = contentsOf(device);
  iDrawer->setSlotChanged(true);
}

bool Slot::removeDevice(PhysicalDevice* device) {
  if (iPhysicalDevice == nullptr || iPhysicalDevice != device) return false;
  device->setSlot(nullptr);
  if (iDrawer->whatClassAmI() == CT_DumbDrawer) iContents = contentsNothing;
  iPhysicalDevice = nullptr;
  iDrawer->setSlotChanged(true);
  return true;
}

bool Slot::replaceDevice(PhysicalDevice* device, bool manual) {
  if (device == iPhysicalDevice) return true;
  if (PhysicalDevice* old = iPhysicalDevice) {
    old->setSlot(nullptr);
    retypeConnections(old);
    iPhysicalDevice = nullptr;
    iDrawer->setSlotChanged(true);
  }
  if (device) {
    Slot* other = device->slot();
    if (other && other != this) {
      device->setSlot(nullptr);
      other->iPhysicalDevice = nullptr;
      if (other->iDrawer->whatClassAmI() == CT_DumbDrawer) other->iContents = contentsNothing;
      other->iDrawer->setSlotChanged(true);
    }
    device->setSlot(this);
    if (iDrawer->rule()) retypeConnections(device);
  }
  iPhysicalDevice = device;
  if (manual) iContents = contentsOf(device);
  iManuallySpecified = manual ? 1 : 0;
  iDrawer->setSlotChanged(true);
  return true;
}

void Slot::saveYourself(OutFile& file) const {
  openBlock(file, "Slot", Ref_Id);
  file.line("iNumber: ", iNumber);
  file.line("iContents: ", iContents);
  file.line("iManuallySpecified: ", iManuallySpecified);
  if (iPhysicalDevice) file.line("iPhysicalDevice: ", iPhysicalDevice->refId());
  file.line("iDrawer: ", iDrawer->refId());
  closeBlock(file);
}

void Slot::exportYourself(OutFile& report, const std::string&) const {
  std::string row;
  std::string field;
  try {
    if (iDrawer) field = iDrawer->reportIdentifier();
  } catch (const IException&) {
    ITrace::write("Bad Enclosure, name");
    field.clear();
  }
  row += reportField(field) + "|" + std::to_string(iNumber) + "|";
  const bool empty =
      iPhysicalDevice == nullptr || iPhysicalDevice->whatClassAmI() == CT_EmptyDevice;
  if (empty && (iContents == contentsDevice || iContents == contentsReported)) {
    row += "|" + reportField(resourceText(12760));
  } else if (iPhysicalDevice == nullptr) {
    row += "|";
  } else {
    row += reportField(iPhysicalDevice->uniqueId()) + "|";
    try {
      row += reportField(iPhysicalDevice->typeName());
    } catch (const IException&) {
      ITrace::write("Failure getting PhysDev whatclassami in Slot::exportYourself");
    }
  }
  report.endLine(row);
}

namespace {

thread_local SlotPlacement* innermostPlacement = nullptr;

}  // namespace

SlotPlacement::SlotPlacement(const std::vector<Drawer*>& drawers) : iOuter(innermostPlacement) {
  std::size_t slots = 0;
  for (const Drawer* drawer : drawers) slots += drawer->slots().size();
  iSlots.reserve(slots);
  for (Drawer* drawer : drawers)
    for (Slot* slot : drawer->slots()) iSlots.add(slot->Ref_Id, slot);  // the first one stays
  innermostPlacement = this;
}

SlotPlacement::~SlotPlacement() { innermostPlacement = iOuter; }

Slot* SlotPlacement::find(const std::string& refId) {
  if (innermostPlacement == nullptr) return nullptr;
  return innermostPlacement->iSlots.find(refId);
}

Slot* placeDeviceInSlot(const std::vector<Drawer*>& drawers, PhysicalDevice* device,
                        const std::string& slotRefId, const InFile& file, const char* kind) {
  if (slotRefId.empty()) return nullptr;
  if (Slot* slot = SlotPlacement::find(slotRefId)) {
    slot->setDevice(device);
    return slot;
  }
  for (Drawer* drawer : drawers) {
    for (Slot* slot : drawer->slots()) {
      if (slot->Ref_Id != slotRefId) continue;
      slot->setDevice(device);
      return slot;
    }
  }
  throw damagedSetFile(
      formatText(29306, {file.fileName(), std::to_string(file.lineNumber()), kind, slotRefId}));
}

Slot* placeDeviceInSlot(const ManagementSet& set, PhysicalDevice* device,
                        const std::string& slotRefId, const InFile& file, const char* kind) {
  if (Slot* slot = slotRefId.empty() ? nullptr : SlotPlacement::find(slotRefId)) {
    slot->setDevice(device);
    return slot;
  }
  return placeDeviceInSlot(set.drawers(), device, slotRefId, file, kind);
}

// ---- Resiliency

Resiliency::Resiliency(Drawer& drawer, const DrawerPort& first, const DrawerPort& second)
    : iDrawer(&drawer) {
  iSlots.push_back(first.ID());
  iSlots.push_back(second.ID());
  iLowestSlot = std::min(first.ID(), second.ID());
  iResourceId = ResourceId(0, 0, 0, std::to_string(first.ID()) + std::to_string(second.ID()));
  for (int s : iSlots) {
    for (int port = 1; port <= 2; ++port) {
      const DrawerPort partner = drawer.connectionTo(DrawerPort::slotPort(s, port));
      if (partner.portType() != DrawerPort::drawerSlot) iPorts.push_back(partner.ID());
    }
  }
  enableNotification();
}

Resiliency::Resiliency(InFile& file, Drawer& drawer, ManagementSet&, List<std::string>& refs)
    : iDrawer(&drawer) {
  const LineBlock block = file.readBlock();
  readLLAttrs(iAttributes, block);
  iState.restore(block);
  Ref_Id = readString(block, "Ref_Id:");
  iUniqueId = readString(block, "iUniqueId:");
  const int ridLength = readInt(block, "iRidLength:");
  readResourceIdField(iResourceId, block, ridLength);
  refs.append(readString(block, "iDiscoverHost:"));
  refs.append(readString(block, "iConnection:"));
  // Without the line the element is open: it holds no connection while it is read.
  iOpenFlag = readInt(block, "iOpenFlag:", 1);
  (void)readString(block, "iDrawer:");

  // The slots and ports are the drawer's: slots it has, and external ports it has.
  const auto refuse = [&](const char* list, const std::string& item, const char* what) {
    throw damagedSetFile(file.fileName(), file.lineNumber(),
                         "Resiliency " + Ref_Id + " holds " + list + " " + item + ", which is no " +
                             what + " of Drawer " + drawer.refId());
  };
  List<std::string> items;
  splitList(readIdList(block, "iSlots:"), items);
  for (const std::string& item : items) {
    const std::optional<int> slot = wholeNumber(item);
    if (!slot || drawer.slot(*slot) == nullptr) refuse("iSlots:", item, "slot");
    iSlots.push_back(*slot);
  }
  // The key is the lowest slot read, as the constructor computes it; 17 without slots.
  if (!iSlots.empty()) {
    iLowestSlot = iSlots.front();
    for (int s : iSlots)
      if (static_cast<unsigned>(s) < static_cast<unsigned>(iLowestSlot)) iLowestSlot = s;
  }
  List<std::string> ports;
  splitList(readIdList(block, "iPorts:"), ports);
  for (const std::string& item : ports) {
    const std::optional<int> port = wholeNumber(item);
    if (!port || *port < 1 || *port > drawer.numberOfPorts()) refuse("iPorts:", item, "port");
    iPorts.push_back(*port);
  }
  enableNotification();
}

Resiliency::~Resiliency() = default;

bool Resiliency::contains(int slot) const {
  return std::find(iSlots.begin(), iSlots.end(), slot) != iSlots.end();
}

int Resiliency::otherSlot(int slot) const {
  if (iSlots.empty()) return 0;
  if (iSlots.size() >= 2 && iSlots[0] == slot) return iSlots[1];
  return iSlots[0];
}

void Resiliency::saveYourself(OutFile& file) {
  openBlock(file, "Resiliency", Ref_Id);
  writeLLAttrs(iAttributes, file);
  iState.saveYourself(file);
  const auto numberText = [](int n) { return std::to_string(n); };
  appendIdList(file, "iSlots: ", iSlots, numberText);
  appendIdList(file, "iPorts: ", iPorts, numberText);
  writeResourceId(file, iResourceId);
  file.line("iUniqueId: ", iUniqueId);
  file.line("iDiscoverHost: ", refIdOrNone(iDiscoverHost));
  if (iConnection) file.line("iConnection: ", iConnection->Ref_Id);
  file.line("iDrawer: ", iDrawer->refId());
  file.line("iStringRule: ", iStringRule);
  file.line("iOpenFlag: ", iOpenFlag);
  closeBlock(file);
}

}  // namespace kovra
