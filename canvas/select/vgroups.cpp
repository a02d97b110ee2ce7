#include "canvas/select/vgroups.h"

#include <utility>

#include "canvas/device/vadapter.h"
#include "canvas/cable/vconnview.h"
#include "canvas/device/vdisk.h"
#include "canvas/enclosure/vencview.h"
#include "canvas/device/vpdtext.h"
#include "model/network/network.h"
#include "model/network/physdev.h"
#include "mset/netimage.h"
#include "platform/restext.h"

namespace kovra {

namespace {

// The members' common answer to a question about one host, asked anew at each call.
template <class Member, class Ask>
std::string commonAnswer(const std::vector<Member*>& members, Ask ask) {
  Common<std::string> answer;
  for (Member* m : members) answer.add(ask(*m));
  return answer.value();
}

// A setter for every member; a text the members differ in is left alone when given empty.
template <class Member, class Set>
void setAll(const std::vector<Member*>& members, bool differs, const std::string& value, Set set) {
  if (differs && value.empty()) return;
  for (Member* m : members) set(*m, value);
}

// The management set of the first member's device, which answers for the whole list.
NetworkImages& managementSetOf(const PhysicalDeviceRefColl& devices) {
  if (devices.empty() || devices.front() == nullptr || devices.front()->network() == nullptr)
    throw IException("The selection has no device in a network", 0);
  return NetworkImages::of(devices.front()->network()->managementSet());
}

PhysicalDeviceRefColl devicesOf(const PartCollection& views) {
  PhysicalDeviceRefColl devices;
  for (part* p : views)
    devices.push_back(static_cast<PhysicalDevice*>(static_cast<VDevice*>(p)->model()));
  return devices;
}

}  // namespace

AdapterGroup::AdapterGroup(const PartCollection& adapters) : iViews(adapters) {
  for (part* p : adapters) {
    VAdapterPropertiesInterface* a = static_cast<VAdapter*>(p);
    iMembers.push_back(a);
    iVpdText.add(blankOnFailure([a] { return a->vpdText(); }));
    iCacheSize.add(a->cacheSize());
    iHost.add(a->host());
    iRaidTypes.add(a->raidTypes());
    iSerialNumber.add(a->serialNumber());
    iRealState.add(a->realState());
    iState.add(a->state());
    iType.add(a->type());
    iUniqueId.add(a->uniqueId());
    iVpd.add(a->vpd());
  }
}

StringColl AdapterGroup::supportedCacheSizes(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::supportedCacheSizes(type); });
}

StringColl AdapterGroup::hostNames() {
  return iMembers.empty() ? StringColl{resourceText(15559)} : iMembers.front()->hostNames();
}

std::string AdapterGroup::typeDescription(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::adapterDescription(type); });
}

std::string AdapterGroup::name(const std::string& host) {
  return commonAnswer(iMembers, [&](VAdapterPropertiesInterface& a) { return a.name(host); });
}

std::string AdapterGroup::portSpeed(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::adapterPortSpeed(type); });
}

StringColl AdapterGroup::supportedRaidTypes(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::supportedRaidTypes(type); });
}

VAdapterPropertiesInterface& AdapterGroup::refresh() {
  iVpdText.restart();
  for (VAdapterPropertiesInterface* a : iMembers) {
    a->refresh();
    iVpdText.add(a->vpdText());
  }
  return *this;
}

bool AdapterGroup::runDiagnostics() {
  const PhysicalDeviceRefColl devices = devicesOf(iViews);
  return managementSetOf(devices).allDiagnosticsClear(devices);
}

VAdapterPropertiesInterface& AdapterGroup::setCacheSize(const std::string& size) {
  setAll(iMembers, iCacheSize.differs(), size,
         [](VAdapterPropertiesInterface& a, const std::string& v) { a.setCacheSize(v); });
  return *this;
}

VAdapterPropertiesInterface& AdapterGroup::setHost(const std::string& hostName) {
  setAll(iMembers, iHost.differs(), hostName,
         [](VAdapterPropertiesInterface& a, const std::string& v) { a.setHost(v); });
  return *this;
}

VAdapterPropertiesInterface& AdapterGroup::setType(const std::string& type) {
  setAll(iMembers, iType.differs(), type,
         [](VAdapterPropertiesInterface& a, const std::string& v) { a.setType(v); });
  return *this;
}

std::string AdapterGroup::slot(const std::string& host) {
  return commonAnswer(iMembers, [&](VAdapterPropertiesInterface& a) { return a.slot(host); });
}

std::string AdapterGroup::status(const std::string& host) {
  return commonAnswer(iMembers, [&](VAdapterPropertiesInterface& a) { return a.status(host); });
}

StringColl AdapterGroup::supportedAdapterTypes() {
  return blankOnFailure([] { return NetworkImages::supportedAdapterTypes(); });
}

bool AdapterGroup::gatheredFullAttrs() {
  for (VAdapterPropertiesInterface* a : iMembers)
    if (!a->gatheredFullAttrs()) return false;
  return true;
}

DiskGroup::DiskGroup(const PartCollection& disks) : iViews(disks) {
  for (part* p : disks) {
    VDiskInterfaceProxy* k = static_cast<VDisk*>(p);
    iMembers.push_back(k);
    iVpdText.add(blankOnFailure([k] { return k->vpdText(); }));
    iCapacity.add(k->capacity());
    iHosts.add(k->hosts());
    iExternalLabel.add(k->externalLabel());
    iLocation.add(k->location());
    iSerialNumber.add(k->serialNumber());
    iRealState.add(k->realState());
    iState.add(k->state());
    iType.add(k->type());
    iDiskUse.add(k->diskUse());
    iVpd.add(k->vpd());
  }
}

std::string DiskGroup::typeCapacity(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::diskCapacity(type); });
}

VDiskInterfaceProxy& DiskGroup::setIdentify(bool on) {
  const PhysicalDeviceRefColl list = devices();
  managementSetOf(list).setIdentify(list, on);
  return *this;
}

std::string DiskGroup::typeDescription(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::diskDescription(type); });
}

std::string DiskGroup::primaryAdapter(const std::string& host) {
  return commonAnswer(iMembers, [&](VDiskInterfaceProxy& k) { return k.primaryAdapter(host); });
}

std::string DiskGroup::portSpeed(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::diskPortSpeed(type); });
}

std::string DiskGroup::name(const std::string& host) {
  return commonAnswer(iMembers, [&](VDiskInterfaceProxy& k) { return k.name(host); });
}

std::string DiskGroup::logicalDiskName(const std::string& host) {
  return commonAnswer(iMembers, [&](VDiskInterfaceProxy& k) { return k.logicalDiskName(host); });
}

VDiskInterfaceProxy& DiskGroup::refresh() {
  iVpdText.restart();
  for (VDiskInterfaceProxy* k : iMembers) {
    k->refresh();
    iVpdText.add(k->vpdText());
  }
  return *this;
}

bool DiskGroup::runDiagnostics() {
  const PhysicalDeviceRefColl list = devices();
  return managementSetOf(list).allDiagnosticsClear(list);
}

VDiskInterfaceProxy& DiskGroup::setLocation(const std::string& text) {
  setAll(iMembers, iLocation.differs(), text,
         [](VDiskInterfaceProxy& k, const std::string& v) { k.setLocation(v); });
  return *this;
}

VDiskInterfaceProxy& DiskGroup::setType(const std::string& type) {
  setAll(iMembers, iType.differs(), type,
         [](VDiskInterfaceProxy& k, const std::string& v) { k.setType(v); });
  return *this;
}

std::string DiskGroup::status(const std::string& host) {
  return commonAnswer(iMembers, [&](VDiskInterfaceProxy& k) { return k.status(host); });
}

StringColl DiskGroup::supportedDiskTypes() {
  return blankOnFailure([] { return NetworkImages::supportedDiskTypes(); });
}

bool DiskGroup::gatheredFullAttrs() {
  for (VDiskInterfaceProxy* k : iMembers)
    if (!k->gatheredFullAttrs()) return false;
  return true;
}

PhysicalDeviceRefColl DiskGroup::devices() const { return devicesOf(iViews); }

ConnectionGroup::ConnectionGroup(const PartCollection& cables) {
  for (part* p : cables) {
    VConnectionPropertiesInterface* c = static_cast<VConnectionView*>(p);
    iMembers.push_back(c);
    iType.add(c->type());
    iName.add(c->name());
    iNotes.add(c->notes());
    iReservedText.add(c->reservedText());
    iValidTypes.add(c->validTypes());
    // An end that cannot be named is an empty text, as the window shows it.
    iStartText.add(blankOnFailure([c] { return c->startText(); }));
    iEndText.add(blankOnFailure([c] { return c->endText(); }));
  }
}

VConnectionPropertiesInterface& ConnectionGroup::setType(const std::string& type) {
  setAll(iMembers, iType.differs(), type,
         [](VConnectionPropertiesInterface& c, const std::string& v) { c.setType(v); });
  return *this;
}

std::string ConnectionGroup::typeDescription(const std::string& type) {
  return iMembers.empty() ? "NOT IMPLEMENTED - NEED STATIC FUNCTION"
                          : iMembers.front()->typeDescription(type);
}

VConnectionPropertiesInterface& ConnectionGroup::setName(const std::string& text) {
  setAll(iMembers, iName.differs(), text,
         [](VConnectionPropertiesInterface& c, const std::string& v) { c.setName(v); });
  return *this;
}

VConnectionPropertiesInterface& ConnectionGroup::setNotes(const std::string& text) {
  setAll(iMembers, iNotes.differs(), text,
         [](VConnectionPropertiesInterface& c, const std::string& v) { c.setNotes(v); });
  return *this;
}

DrawerGroup::DrawerGroup(const PartCollection& enclosures) {
  for (part* p : enclosures) {
    EnclosurePropertiesInterface* e = static_cast<VEnclosureView*>(p);
    const bool first = iMembers.empty();
    iMembers.push_back(e);
    // One smart member makes the group smart; the rest need not be asked.
    if (!iIsSmartDrawer) iIsSmartDrawer = e->isSmartDrawer();
    using E = EnclosurePropertiesInterface;
    const std::pair<Common<std::string>*, std::string (E::*)()> texts[] = {
        {&iSerialNumber, &E::serialNumber},
        {&iUniqueId, &E::uniqueId},
        {&iLabelId, &E::labelID},
        {&iLocation, &E::location},
        {&iDisplayMessage, &E::displayMessage},
        {&iRealState, &E::realState},
        {&iStateText, &E::stateText},
        {&iFailureSummary, &E::failureSummary},
        {&iTemperatureState, &E::temperatureState},
        {&iPowerStatus, &E::powerStatus},
        {&iFanStatus, &E::fanStatus},
        {&iControllerStatus, &E::controllerStatus},
        {&iDisplayStatus, &E::displayStatus},
        {&iType, &E::type},
        {&iAttributesText, &E::attributesText},
    };
    for (const auto& [common, ask] : texts) common->add((e->*ask)());
    if (first) {
      iIsEmpty = e->isEmpty();
      iDevices = e->devices();
      iOnly = e;
    } else {
      if (e->isEmpty() != iIsEmpty) iIsEmpty = false;
      iDevices.clear();
      iOnly = nullptr;
    }
  }
}

EnclosurePropertiesInterface& DrawerGroup::setLocation(const std::string& text) {
  setAll(iMembers, iLocation.differs(), text,
         [](EnclosurePropertiesInterface& e, const std::string& v) { e.setLocation(v); });
  return *this;
}

std::string DrawerGroup::name(const std::string& host) {
  return commonAnswer(iMembers, [&](EnclosurePropertiesInterface& e) { return e.name(host); });
}

std::string DrawerGroup::hostStatus(const std::string& host) {
  return commonAnswer(iMembers,
                      [&](EnclosurePropertiesInterface& e) { return e.hostStatus(host); });
}

StringColl DrawerGroup::supportedTypes() { return NetworkImages::supportedDrawerTypes(); }

std::string DrawerGroup::typeDescription(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::drawerDescription(type); });
}

std::string DrawerGroup::portSpeed(const std::string& type) {
  return blankOnFailure([&] { return NetworkImages::drawerPortSpeed(type); });
}

EnclosurePropertiesInterface& DrawerGroup::setType(const std::string& type) {
  setAll(iMembers, iType.differs(), type,
         [](EnclosurePropertiesInterface& e, const std::string& v) { e.setType(v); });
  return *this;
}

EnclosurePropertiesInterface& DrawerGroup::setIdentify(bool on) {
  for (EnclosurePropertiesInterface* e : iMembers) e->setIdentify(on);
  return *this;
}

EnclosurePropertiesInterface& DrawerGroup::refresh() {
  iAttributesText.restart();
  for (EnclosurePropertiesInterface* e : iMembers) {
    e->refresh();
    iAttributesText.add(e->attributesText());
  }
  return *this;
}

bool DrawerGroup::isSlotEmpty(int slot) { return iOnly ? iOnly->isSlotEmpty(slot) : true; }

}  // namespace kovra
