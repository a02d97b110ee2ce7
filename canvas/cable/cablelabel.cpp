// The texts a printed cable label gives each end of a cable, and which cables carry one. The
// print job composes them from a snapshot taken on the GUI thread; nothing here changes a view.
#include <algorithm>

#include "canvas/cable/vconnview.h"
#include "canvas/device/vadapter.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/vencview.h"
#include "canvas/select/vgroup.h"
#include "model/drawer/drawer.h"
#include "model/drawer/slot.h"
#include "model/host/intcont.h"
#include "model/network/port.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {
namespace {

constexpr std::uint32_t kBackplaneText = 12240;
constexpr std::uint32_t kResilientText = 12241;

void checkPort(const PortNumberList& ports, int port, const char* function) {
  if (std::find(ports.begin(), ports.end(), port) == ports.end()) {
    assertionFailed("ports().contains(port)", function, "part.cpp", __LINE__);
  }
}

bool hasValidPort(const PhysicalDevice* device, int port) {
  const Port* record = device ? device->port(port) : nullptr;
  return record && record->iValidPortNumber;
}

// A device end that cannot carry a label: a disk or an unknown device standing on its own.
bool unlabelledEnd(const part* end) {
  if (!end) return true;
  if (end->partType() != PT_VDisk && end->partType() != PT_VUnknown) return false;
  return static_cast<const VDevice*>(end)->drawerView() == nullptr;
}

}  // namespace

std::string joinTexts(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + " / " + second;
}

std::string shortHostName(const std::string& host) {
  std::string digits = host;
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  if (!digits.empty() && std::all_of(digits.begin(), digits.end(),
                                     [](unsigned char c) { return c >= '0' && c <= '9'; })) {
    return host;
  }
  const auto dot = host.find('.');
  return dot == std::string::npos ? host : host.substr(0, dot);
}

bool VConnectionView::hasLabelCableType() const {
  // Backplane and resilient connections run inside an enclosure: no one lays them.
  const std::string typeText = const_cast<VConnectionView*>(this)->type();
  return typeText != resourceText(kBackplaneText) && typeText != resourceText(kResilientText);
}

bool VConnectionView::isLabelable() const { return !unlabelledEnd(iStart) && !unlabelledEnd(iEnd); }

std::string VDevice::cableLabelForPrint(VConnection* connection, int port, bool planMode) {
  checkPort(ports(), port, "VDevice::cableLabelForPrint(VConnection*,int,::Boolean)");
  if (!iDrawer) return deviceCableLabelForPrint(connection, port, planMode);
  // A device in an enclosure is found through the enclosure and the enclosure's own port.
  auto& enclosure = static_cast<VEnclosureView&>(*iDrawer);
  Drawer* drawer = iDrawer->drawer();
  std::string text;
  const bool dumb = drawer && drawer->whatClassAmI() == CT_DumbDrawer;
  text = joinTexts(text, planMode || dumb ? enclosure.name("") : enclosure.displayMessage());
  text = joinTexts(text, enclosure.location());
  const PhysicalDevice* device = physicalDevice();
  const Slot* slot = device ? device->slot() : nullptr;
  if (drawer && slot) {
    const DrawerPort joined = drawer->portPastEmptySlots(slot->number(), port);
    if (joined.portType() == DrawerPort::drawerExternal) {
      text = joinTexts(text, drawer->externalPortName(joined.ID()));
    }
  }
  return text;
}

std::string VDisk::deviceCableLabelForPrint(VConnection*, int port, bool planMode) {
  checkPort(ports(), port, "VDisk::deviceCableLabelForPrint(VConnection*,int,IBase::Boolean)");
  std::string text = planMode ? uniqueId() : serialNumber();
  if (hasValidPort(physicalDevice(), port)) text = joinTexts(text, shortPortLabel(port));
  return text;
}

std::string VAdapter::deviceCableLabelForPrint(VConnection*, int port, bool planMode) {
  checkPort(ports(), port, "VAdapter::deviceCableLabelForPrint(VConnection*,int,IBase::Boolean)");
  const std::string host = localHostName();
  std::string text = shortHostName(host);
  text = joinTexts(text, planMode ? uniqueId() : name(host));
  text = joinTexts(text, slot(host));
  if (hasValidPort(physicalDevice(), port)) text = joinTexts(text, shortPortLabel(port));
  return text;
}

std::unique_ptr<std::vector<VConnection*>> VGroup::printableConnections(bool& skipped) const {
  auto result = std::make_unique<std::vector<VConnection*>>();
  for (part* p : iSelected) {
    if (p->partType() != PT_VConnection) continue;
    auto& view = static_cast<VConnection&>(*p);
    if (!view.hasLabelCableType()) continue;
    if (view.isLabelable()) {
      result->push_back(&view);
    } else {
      skipped = true;
    }
  }
  return result;
}

}  // namespace kovra
