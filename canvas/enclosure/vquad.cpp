// The quadrant view: its own answers for its slots, the drawer view's for everything else.
#include "canvas/enclosure/vquad.h"

#include <algorithm>

#include "canvas/cable/vconnect.h"
#include "canvas/canvas.h"
#include "canvas/device/vdevice.h"
#include "canvas/enclosure/vdrawer.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/network/physdev.h"
#include "platform/exception.h"

namespace kovra {
VQuad::VQuad(int quadrant, VDrawer* drawer, const std::vector<int>& slots, Point centre,
             Canvas& canvas, bool snap)
    : VEnclosureView(canvas), iDrawer(drawer), iSlots(slots), iID(quadrant) {
  iSlots.reserve(100);
  const Drawer& model = *iDrawer->drawer();
  std::vector<IPoint> offsets;
  for (int s : iSlots) offsets.push_back(model.slotOffset(s));
  setOutline(outlineAround(offsets, centre));
  if (model.whatClassAmI() == CT_SmartDrawer) createIndicator();
  rebuildSlotMarkers();
  updateLabel(false);
  if (snap) snapToGrid();
}

void VQuad::setDrawer(VDrawer* drawer) {
  iDrawer = drawer;
  if (iDrawer && iDrawer->drawer() && iDrawer->drawer()->whatClassAmI() == CT_SmartDrawer) {
    createIndicator();
    rebuildSlotMarkers();
  }
}

bool VQuad::holdsSlot(int slot) const {
  return std::find(iSlots.begin(), iSlots.end(), slot) != iSlots.end();
}

VDevice* VQuad::deviceInSlot(int slot) const {
  return iDrawer ? iDrawer->deviceInSlot(slot) : nullptr;
}

Point VQuad::slotCentre(int slot) const {
  const IPoint o = drawer()->slotOffsetInQuadrant(slot);
  return center() + Point{o.x, o.y};
}

IPoint VQuad::indicatorOffset() const { return drawer()->SESIdentifierOffsetInQuadrant(); }
IPoint VQuad::stateOffset() const { return drawer()->stateOffsetInQuadrant(); }

Point VQuad::anchorPoint() const {
  return (iDrawer && iDrawer->isSplitIntoQuads()) ? center() : iDrawer->center();
}

int VQuad::slotOfDevice(const VDevice& device) const {
  const auto* physical = dynamic_cast<const PhysicalDevice*>(device.model());
  return (physical && physical->slot()) ? physical->slot()->iNumber : 0;
}

bool VQuad::slotChanged(int slot) {
  if (!holdsSlot(slot)) return false;
  rebuildSlotMarkers();
  return true;
}

void VQuad::updateState() {
  if (setStateBitmap(iDrawer->chooseStateBitmap()) && !isHidden()) {
    canvas().invalidate(pictureArea(33));
  }
}

void VQuad::deviceSelected(VDevice& device, bool redraw) {
  if (holdsSlot(slotOfDevice(device))) select(redraw);
}

void VQuad::deviceDeselected(VDevice& device, bool redraw) {
  if (holdsSlot(slotOfDevice(device))) deselect(redraw);
}

void VQuad::layoutTo(const Point& p, VDevice&) {
  if (isLaidOut()) return;
  setLaidOut(true);
  const Point moved = p - center();
  moveCenterTo(p, false, true);
  // No layout places a quadrant holding only fillers: it keeps its place beside the first
  // quadrant of its drawer that a layout moves, as the split arranged them.
  if (!iDrawer) return;
  for (VQuad* sibling : iDrawer->quads()) {
    if (sibling == this || sibling->isLaidOut() || !sibling->holdsOnlyFillers()) continue;
    sibling->setLaidOut(true);
    sibling->moveCenterTo(sibling->center() + moved, false, true);
  }
}

Rect VQuad::iconRectFor(const VDevice&) const {
  Rect r = outline();
  if (drawer() && drawer()->whatClassAmI() == CT_SmartDrawer) {
    const GraphicContext& gc = canvas().graphicContext();
    if (indicatorBitmap()) r = r.unionWith(indicatorBitmap()->boundingRect(gc));
    if (stateBitmap()) r = r.unionWith(stateBitmap()->boundingRect(gc));
  }
  return r;
}

std::vector<int> VQuad::validSlotsFor(VDevice& device) const {
  std::vector<int> own;
  for (int s : iDrawer->validSlotsFor(device)) {
    if (holdsSlot(s)) own.push_back(s);
  }
  return own;
}

std::vector<int> VQuad::freeSlots() const {
  std::vector<int> own;
  for (int s : iDrawer->freeSlots()) {
    if (holdsSlot(s)) own.push_back(s);
  }
  return own;
}

// --- Ports: the drawer view's, restricted to the drawer ports facing the quadrant's slots

PortNumberList VQuad::ownDrawerPorts(const PortNumberList& drawerPorts) const {
  PortNumberList own;
  const Drawer& model = *drawer();
  for (int s : iSlots) {
    for (int k = 1; k <= 2; ++k) {
      const DrawerPort dp = model.connectionTo(DrawerPort::slotPort(s, k));
      if (dp.portType() == DrawerPort::drawerExternal &&
          std::find(drawerPorts.begin(), drawerPorts.end(), dp.ID()) != drawerPorts.end()) {
        own.push_back(dp.ID());
      }
    }
  }
  return own;
}

PortNumberList VQuad::ports() const { return ownDrawerPorts(iDrawer->ports()); }
// A cable may start at any free drawer port facing the quadrant's slots.
PortNumberList VQuad::availablePorts() const { return ownDrawerPorts(iDrawer->availablePorts()); }
PortNumberList VQuad::availablePorts(int port) const {
  return ownDrawerPorts(iDrawer->availablePorts(port));
}
PortNumberList VQuad::connectablePorts(part& other, int otherPort) const {
  return ownDrawerPorts(iDrawer->connectablePorts(other, otherPort));
}
std::string VQuad::portLabel(int port) const { return iDrawer->portLabel(port); }
std::string VQuad::shortPortLabel(int port) const {
  const PortNumberList own = ports();
  if (std::find(own.begin(), own.end(), port) == own.end()) {
    throw IException(
        "The following expression must be true, but evaluated to false: "
        "ports().contains(port)");
  }
  return "blah";
}
VConnection* VQuad::connectTo(int port, part& other, int otherPort) {
  return iDrawer->connectTo(port, other, otherPort);
}
part* VQuad::connectionDevice(int port) { return iDrawer->connectionDevice(port); }
int VQuad::connectionPort(int port) const { return iDrawer->connectionPort(port); }

// --- What the drawer view answers

Drawer* VQuad::drawer() const { return iDrawer ? iDrawer->drawer() : nullptr; }
bool VQuad::isMissing() const { return false; }
bool VQuad::showDrawer() const { return iDrawer->showDrawer(); }
void VQuad::setShowDrawer(bool show) { iDrawer->setShowDrawer(show); }
bool VQuad::showDrawerOverride() const { return iDrawer->showDrawerOverride(); }
void VQuad::clearShowDrawerOverride() { iDrawer->clearShowDrawerOverride(); }
void VQuad::deviceStateChanged(VDevice& device) { iDrawer->deviceStateChanged(device); }

std::string VQuad::type() { return iDrawer->type(); }
std::string VQuad::serialNumber() { return iDrawer->serialNumber(); }
std::string VQuad::uniqueId() { return iDrawer->uniqueId() + ":" + std::to_string(iID); }
std::string VQuad::labelID() { return iDrawer->labelID(); }
std::string VQuad::location() { return iDrawer->location(); }
EnclosurePropertiesInterface& VQuad::setLocation(const std::string& text) {
  return iDrawer->setLocation(text);
}
std::string VQuad::displayMessage() { return iDrawer->displayMessage(); }
std::string VQuad::realState() { return iDrawer->realState(); }
std::string VQuad::stateText() { return iDrawer->stateText(); }
std::string VQuad::failureSummary() { return iDrawer->failureSummary(); }
std::string VQuad::temperatureState() { return iDrawer->temperatureState(); }
std::string VQuad::powerStatus() { return iDrawer->powerStatus(); }
std::string VQuad::fanStatus() { return iDrawer->fanStatus(); }
std::string VQuad::controllerStatus() { return iDrawer->controllerStatus(); }
std::string VQuad::displayStatus() { return iDrawer->displayStatus(); }
std::string VQuad::resiliency() { return iDrawer->resiliency(); }
const std::vector<VDevice*>& VQuad::devices() { return iDrawer->devices(); }
StringColl VQuad::hosts() { return iDrawer->hosts(); }
std::string VQuad::name(const std::string& host) {
  // No name of the drawer's for that host (none chosen while no adapter is selected): no name of
  // the quadrant's either, rather than its number after an empty name.
  const std::string drawerName = iDrawer->name(host);
  return drawerName.empty() ? std::string() : drawerName + ":" + std::to_string(iID);
}
std::string VQuad::hostStatus(const std::string& host) { return iDrawer->hostStatus(host); }
StringColl VQuad::supportedTypes() { return iDrawer->supportedTypes(); }
std::string VQuad::typeDescription(const std::string& type) {
  return iDrawer->typeDescription(type);
}
std::string VQuad::portSpeed(const std::string& type) { return iDrawer->portSpeed(type); }
EnclosurePropertiesInterface& VQuad::setType(const std::string& type) {
  return iDrawer->setType(type);
}
std::string VQuad::deviceVPD() { return iDrawer->deviceVPD(); }
std::string VQuad::attributesText() { return iDrawer->attributesText(); }
EnclosurePropertiesInterface& VQuad::setIdentify(bool on) { return iDrawer->setIdentify(on); }
EnclosurePropertiesInterface& VQuad::refresh() { return iDrawer->refresh(); }
bool VQuad::isSmartDrawer() { return iDrawer->isSmartDrawer(); }
bool VQuad::isSlotEmpty(int slot) { return iDrawer->isSlotEmpty(slot); }

bool VQuad::isEmpty() {
  for (int s : iSlots) {
    const VDevice* device = deviceInSlot(s);
    if (!device) continue;
    if (device->partType() != PT_VEmpty || !const_cast<VDevice*>(device)->connections().empty()) {
      return false;
    }
  }
  return true;
}

void VQuad::forgetDevice(VDevice& device) {
  if (iDrawer) iDrawer->forgetDevice(device);
}

}  // namespace kovra
