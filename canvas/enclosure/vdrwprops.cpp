// What a drawer view answers through the enclosure properties interface, its attribute text, and
// its own port numbers (each a port of a slot's device, by the drawer's backplane).
#include <algorithm>

#include "canvas/canvas.h"
#include "canvas/enclosure/enclattr.h"
#include "canvas/select/propif.h"
#include "canvas/cable/vconnect.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdevkind.h"
#include "canvas/enclosure/vdrawer.h"
#include "core/attribute.h"
#include "model/check.h"
#include "model/network/connect.h"
#include "model/drawer/drawer.h"
#include "model/drawer/empty.h"
#include "model/host/host.h"
#include "model/network/physdev.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {
namespace {

constexpr int kDrawerAttributesHeading = 15560;
constexpr int kNoDrawerAttributes = 15561;
constexpr int kHostAttributesHeading = 15562;
constexpr int kNoHostAttributes = 15563;
constexpr int kDrawerPortPrefix = 15587;

template <typename Read>
std::string emptyOnFailure(Read read) {
  try {
    return read();
  } catch (const IException&) {
    return {};
  }
}

// The vocabulary's entry of an attribute number; none for a number it does not know. Listings
// ask for many numbers a drawer does not report, so a miss is an answer, not a failure.
const AttributeMapEntry* entryOf(int number) {
  const auto& byEnum = AttributeMaps::byEnum();
  const auto id = static_cast<AttributeId>(number);
  return byEnum.containsElementWithKey(id) ? &byEnum.elementWithKey(id) : nullptr;
}

// The attribute's name filled with blanks to the width; the number when the maps do not know it.
std::string paddedName(int number, std::size_t width) {
  const AttributeMapEntry* entry = entryOf(number);
  std::string name = entry ? entry->iName : std::to_string(number);
  if (name.size() < width) name.append(width - name.size(), ' ');
  return name;
}

// The value of the numbered attribute in the collection, or "Not available".
std::string valueOrNotAvailable(const AttributeColl* attributes, int number) {
  const AttributeMapEntry* entry = entryOf(number);
  const Attribute* a = attributes && entry ? attributes->find(entry->iName) : nullptr;
  return a ? a->displayValue() : "Not available";
}

}  // namespace

// --- Enclosure properties

std::string VDrawer::type() {
  return emptyOnFailure([this] { return iDrawer->type(); });
}
std::string VDrawer::serialNumber() {
  return emptyOnFailure([this] { return iDrawer->getAttribute(38); });
}
std::string VDrawer::uniqueId() {
  return emptyOnFailure([this] { return iDrawer->uniqueId(); });
}
std::string VDrawer::location() { return iDrawer->locationString(); }
EnclosurePropertiesInterface& VDrawer::setLocation(const std::string& text) {
  iDrawer->setLocationString(text);
  return *this;
}
std::string VDrawer::displayMessage() {
  return emptyOnFailure([this] { return iDrawer->getAttribute(150100); });
}
std::string VDrawer::realState() {
  return emptyOnFailure([this] { return iDrawer->getAttribute(10); });
}
std::string VDrawer::stateText() { return iDrawer->stateText(); }
std::string VDrawer::failureSummary() {
  return emptyOnFailure([this] { return iDrawer->getAttribute(10800); });
}
std::string VDrawer::name(const std::string& host) {
  return emptyOnFailure([this, &host] { return iDrawer->name(host); });
}
std::string VDrawer::hostStatus(const std::string& host) {
  return emptyOnFailure([this, &host] { return iDrawer->hostAttribute(7, host); });
}
StringColl VDrawer::supportedTypes() { return NetworkImages::supportedDrawerTypes(); }
std::string VDrawer::typeDescription(const std::string& typeText) {
  return emptyOnFailure([&typeText] { return NetworkImages::drawerDescription(typeText); });
}
std::string VDrawer::portSpeed(const std::string& typeText) {
  return emptyOnFailure([&typeText] { return NetworkImages::drawerPortSpeed(typeText); });
}
EnclosurePropertiesInterface& VDrawer::refresh() {
  iDrawer->refresh();
  return *this;
}
bool VDrawer::isSmartDrawer() { return iDrawer->whatClassAmI() == CT_SmartDrawer; }

StringColl VDrawer::hosts() {
  StringColl names;
  names.reserve(100);
  for (VDevice* device : iDevices) {
    if (!device || device->partType() != PT_VDisk) continue;
    auto* disk = dynamic_cast<VDiskInterfaceProxy*>(device);
    if (!disk) continue;
    for (const std::string& host : disk->hosts()) {
      if (std::find(names.begin(), names.end(), host) == names.end()) names.push_back(host);
    }
  }
  return names;
}

EnclosurePropertiesInterface& VDrawer::setIdentify(bool on) {
  PhysicalDeviceRefColl disks;
  for (VDevice* device : iDevices) {
    if (!device || device->typeCode() != "D") continue;
    if (auto* model = dynamic_cast<PhysicalDevice*>(device->model())) disks.push_back(model);
  }
  NetworkImages::of(iDrawer->networkImages()).setIdentify(disks, on);
  return *this;
}

std::string VDrawer::attributesText() {
  std::size_t width = 0;
  for (const Attribute& a : iDrawer->attributes()) width = std::max(width, a.name().size() + 2);
  const HostRefColl hostList = iDrawer->hosts();
  for (Host* host : hostList) {
    try {
      for (const Attribute& a : iDrawer->attrs(*host)) width = std::max(width, a.name().size() + 2);
    } catch (const IException&) {
    }
  }
  std::string text;
  const auto line = [&](int number, const std::string& value) {
    text += "\r\n" + paddedName(number, width) + ": " + value;
  };
  initEnclosureAttributeLists();
  if (!iDrawer->attributes().isEmpty()) {
    text += resourceText(kDrawerAttributesHeading);
    const AttributeColl& own = iDrawer->attributes();
    for (int number : enclosureAttributeList()) line(number, valueOrNotAvailable(&own, number));
    text += "\r\n\r\nSub-Object attributes:";
    for (int number : subObjectAttributeList()) {
      const std::string value = valueOrNotAvailable(&own, number);
      if (value != "Not available") line(number, value);
    }
  } else {
    text += resourceText(kNoDrawerAttributes);
  }
  for (Host* host : hostList) {
    const std::string hostName = host->nameOr(std::string());
    const AttributeColl* own = nullptr;
    try {
      own = &iDrawer->attrs(*host);
    } catch (const IException&) {
    }
    if (own && !own->isEmpty()) {
      text += resourceText(kHostAttributesHeading) + hostName + ":";
      for (int number : hostAttributeList()) line(number, valueOrNotAvailable(own, number));
    } else {
      text += resourceText(kNoHostAttributes) + hostName + ".";
    }
  }
  return text;
}

// --- Ports

PortNumberList VDrawer::ports() const {
  PortNumberList numbers;
  for (int n = 1; n <= iDrawer->numberOfPorts(); ++n) numbers.push_back(n);
  return numbers;
}

PortNumberList VDrawer::availablePorts() const {
  // A planned drawer's model does not answer the general question: a cable may start at any of
  // its free drawer ports (or one held by a resilient cable, which gives way).
  if (iDrawer->whatClassAmI() == CT_DumbDrawer) return iDrawer->availableDrawerPorts(true);
  return iDrawer->availablePortsFor(0, true);
}

PortNumberList VDrawer::availablePorts(int) const { return iDrawer->availableDrawerPorts(true); }

PortNumberList VDrawer::connectablePorts(part& other, int otherPort) const {
  part* device = other.connectionDevice(otherPort);
  auto* view = dynamic_cast<VDevice*>(device);
  auto* model = view ? dynamic_cast<PhysicalDevice*>(view->model()) : nullptr;
  if (!model) return {};
  return iDrawer->availablePorts(*model, other.connectionPort(otherPort), true);
}

std::string VDrawer::portLabel(int port) const {
  const PortNumberList all = ports();
  KOVRA_CHECK(std::find(all.begin(), all.end(), port) != all.end(), "ports().contains(portnum)");
  return resourceText(kDrawerPortPrefix) + iDrawer->externalPortName(port);
}

std::string VDrawer::shortPortLabel(int port) const {
  const PortNumberList all = ports();
  KOVRA_CHECK(std::find(all.begin(), all.end(), port) != all.end(), "ports().contains(port)");
  return "blah";
}

namespace {

// The slot port behind a drawer port; the assertions of a port that leads nowhere in a slot.
DrawerPort slotPortOf(const Drawer& model, const PortNumberList& ports, int port) {
  KOVRA_CHECK(std::find(ports.begin(), ports.end(), port) != ports.end(),
              "ports().contains(portnum)");
  const DrawerPort dp = model.connectionTo(DrawerPort::externalPort(port));
  KOVRA_CHECK(
      dp.portType() == DrawerPort::drawerSlot && 0 < dp.ID() && dp.ID() <= model.numberOfSlots(),
      "(dp.portType()==DrawerPort::drawerSlot) && (0<dp.ID()) && "
      "(dp.ID()<=iDrawer->numberOfSlots())");
  return dp;
}

}  // namespace

VDevice* VDrawer::deviceAtPort(int port) const {
  return deviceInSlot(slotPortOf(*iDrawer, ports(), port).ID());
}

part* VDrawer::connectionDevice(int port) {
  const DrawerPort dp = slotPortOf(*iDrawer, ports(), port);
  if (VDevice* device = deviceInSlot(dp.ID())) return device;
  auto* placeholder =
      new VEmpty(new EmptyDevice(canvas().managementSet()), {0, 0}, canvas(), false);
  // A placeholder is never drawn on its own: it is rolled up from the start, listed once in the
  // rolled-up store, and its placement in the slot leaves it there.
  placeholder->setRolledUpFlag(true);
  canvas().rolledUpStore().addBitmap(*placeholder);
  try {
    addDevice(*placeholder, dp.ID());
  } catch (...) {
    if (placeholder->drawerView()) placeholder->leaveDrawer();
    delete placeholder;
    throw;
  }
  return placeholder;
}

int VDrawer::connectionPort(int port) const {
  return slotPortOf(*iDrawer, ports(), port).portNumber();
}

VConnection* VDrawer::connectTo(int port, part& other, int otherPort) {
  auto* deviceA = static_cast<VDevice*>(connectionDevice(port));
  const int portA = connectionPort(port);
  part* deviceB = other.connectionDevice(otherPort);
  // The device view checks both ports before a resilient cable at either gives way.
  VConnection* result = deviceA->connectTo(portA, other, otherPort);
  if (isEnclosureViewType(other.partType())) {
    if (auto* view = dynamic_cast<VDevice*>(deviceB)) {
      if (auto* model = dynamic_cast<PhysicalDevice*>(view->model())) model->setDrawerSpecified(1);
    }
  }
  if (auto* model = dynamic_cast<PhysicalDevice*>(deviceA->model())) model->setDrawerSpecified(1);
  return result;
}

}  // namespace kovra
