#pragma once
// The selection proxies: one properties interface standing for several selected adapter, disk,
// cable or enclosure views, so that one window edits them all. Built from the selected views of the
// one kind (at least one); what the members have in common is gathered once, at construction (a
// text the members answer differently is empty, and its setter then leaves the members alone when
// given an empty text); setters go to every member; questions about one host ask every member at
// each call; questions about a type go to the rules. The proxy does not own the views, which must
// outlive it, and never notifies. GUI thread.

#include <string>

#include "canvas/base/part.h"
#include "canvas/select/propif.h"

namespace kovra {

// One gathered value: the members' common answer, or the empty value once two differ.
template <class T>
class Common {
 public:
  void add(const T& answer) {
    if (iFirst) {
      iValue = answer;
      iFirst = false;
    } else if (answer != iValue) {
      iValue = T{};
      iDiffers = true;
    }
  }
  const T& value() const { return iValue; }
  bool differs() const { return iDiffers; }
  void restart() { *this = Common(); }

 private:
  T iValue{};
  bool iDiffers = false;
  bool iFirst = true;
};

class AdapterGroup : public VAdapterPropertiesInterface {
 public:
  explicit AdapterGroup(const PartCollection& adapters);

  std::string vpdText() override { return iVpdText.value(); }
  std::string cacheSize() override { return iCacheSize.value(); }
  StringColl supportedCacheSizes(const std::string& type) override;
  std::string host() override { return iHost.value(); }
  StringColl hostNames() override;
  std::string typeDescription(const std::string& type) override;
  std::string name(const std::string& host) override;
  std::string portSpeed(const std::string& type) override;
  StringColl raidTypes() override { return iRaidTypes.value(); }
  StringColl supportedRaidTypes(const std::string& type) override;
  VAdapterPropertiesInterface& refresh() override;
  bool runDiagnostics() override;
  std::string serialNumber() override { return iSerialNumber.value(); }
  std::string uniqueId() override { return iUniqueId.value(); }
  VAdapterPropertiesInterface& setCacheSize(const std::string& size) override;
  VAdapterPropertiesInterface& setHost(const std::string& hostName) override;
  VAdapterPropertiesInterface& setType(const std::string& type) override;
  std::string slot(const std::string& host) override;
  std::string realState() override { return iRealState.value(); }
  std::string state() override { return iState.value(); }
  std::string status(const std::string& host) override;
  std::string type() override { return iType.value(); }
  StringColl supportedAdapterTypes() override;
  std::string vpd() override { return iVpd.value(); }
  bool gatheredFullAttrs() override;

  bool cacheSizeDiffers() const { return iCacheSize.differs(); }
  bool hostDiffers() const { return iHost.differs(); }
  bool typeDiffers() const { return iType.differs(); }

 private:
  std::vector<VAdapterPropertiesInterface*> iMembers;
  PartCollection iViews;
  Common<std::string> iVpdText, iCacheSize, iHost, iSerialNumber, iRealState, iState, iType,
      iUniqueId, iVpd;
  Common<StringColl> iRaidTypes;
};

class DiskGroup : public VDiskInterfaceProxy {
 public:
  explicit DiskGroup(const PartCollection& disks);

  std::string vpdText() override { return iVpdText.value(); }
  std::string capacity() override { return iCapacity.value(); }
  std::string typeCapacity(const std::string& type) override;
  StringColl hosts() override { return iHosts.value(); }
  // One request of the management set for every member's disk.
  VDiskInterfaceProxy& setIdentify(bool on) override;
  std::string externalLabel() override { return iExternalLabel.value(); }
  std::string typeDescription(const std::string& type) override;
  std::string location() override { return iLocation.value(); }
  std::string primaryAdapter(const std::string& host) override;
  std::string portSpeed(const std::string& type) override;
  std::string name(const std::string& host) override;
  std::string logicalDiskName(const std::string& host) override;
  VDiskInterfaceProxy& refresh() override;
  bool runDiagnostics() override;
  std::string serialNumber() override { return iSerialNumber.value(); }
  // Several disks have no one identifier: always empty.
  std::string uniqueId() override { return {}; }
  VDiskInterfaceProxy& setLocation(const std::string& text) override;
  VDiskInterfaceProxy& setType(const std::string& type) override;
  std::string realState() override { return iRealState.value(); }
  std::string state() override { return iState.value(); }
  std::string status(const std::string& host) override;
  std::string type() override { return iType.value(); }
  StringColl supportedDiskTypes() override;
  std::string diskUse() override { return iDiskUse.value(); }
  std::string vpd() override { return iVpd.value(); }
  bool gatheredFullAttrs() override;

  bool locationDiffers() const { return iLocation.differs(); }
  bool typeDiffers() const { return iType.differs(); }

 private:
  PhysicalDeviceRefColl devices() const;

  std::vector<VDiskInterfaceProxy*> iMembers;
  PartCollection iViews;
  Common<std::string> iVpdText, iCapacity, iExternalLabel, iLocation, iSerialNumber, iRealState,
      iState, iType, iDiskUse, iVpd;
  Common<StringColl> iHosts;
};

class ConnectionGroup : public VConnectionPropertiesInterface {
 public:
  explicit ConnectionGroup(const PartCollection& cables);

  StringColl validTypes() override { return iValidTypes.value(); }
  std::string reservedText() override { return iReservedText.value(); }
  // Several cables have no one state: always empty.
  std::string state() override { return {}; }
  std::string type() override { return iType.value(); }
  VConnectionPropertiesInterface& setType(const std::string& type) override;
  // The first member's answer.
  std::string typeDescription(const std::string& type) override;
  std::string name() override { return iName.value(); }
  VConnectionPropertiesInterface& setName(const std::string& text) override;
  std::string notes() override { return iNotes.value(); }
  VConnectionPropertiesInterface& setNotes(const std::string& text) override;
  std::string startText() override { return iStartText.value(); }
  std::string endText() override { return iEndText.value(); }

  bool typeDiffers() const { return iType.differs(); }
  bool nameDiffers() const { return iName.differs(); }
  bool notesDiffers() const { return iNotes.differs(); }

 private:
  std::vector<VConnectionPropertiesInterface*> iMembers;
  Common<std::string> iType, iName, iNotes, iReservedText, iStartText, iEndText;
  Common<StringColl> iValidTypes;
};

// Several drawer and quadrant views. Beyond the common scheme: the enclosures count as empty only
// when every one is, as smart when any is, and their slots are shown only while the proxy stands
// for exactly one enclosure (a snapshot of its slots taken at construction).
class DrawerGroup : public EnclosurePropertiesInterface {
 public:
  explicit DrawerGroup(const PartCollection& enclosures);

  std::string type() override { return iType.value(); }
  std::string serialNumber() override { return iSerialNumber.value(); }
  std::string uniqueId() override { return iUniqueId.value(); }
  std::string labelID() override { return iLabelId.value(); }
  std::string location() override { return iLocation.value(); }
  EnclosurePropertiesInterface& setLocation(const std::string& text) override;
  std::string displayMessage() override { return iDisplayMessage.value(); }
  std::string realState() override { return iRealState.value(); }
  std::string stateText() override { return iStateText.value(); }
  std::string failureSummary() override { return iFailureSummary.value(); }
  std::string temperatureState() override { return iTemperatureState.value(); }
  std::string powerStatus() override { return iPowerStatus.value(); }
  std::string fanStatus() override { return iFanStatus.value(); }
  std::string controllerStatus() override { return iControllerStatus.value(); }
  std::string displayStatus() override { return iDisplayStatus.value(); }
  // Several enclosures have no one resiliency, VPD or host list: always empty.
  std::string resiliency() override { return {}; }
  const std::vector<VDevice*>& devices() override { return iDevices; }
  StringColl hosts() override { return {}; }
  std::string name(const std::string& host) override;
  std::string hostStatus(const std::string& host) override;
  // Raises when the rules are not loaded.
  StringColl supportedTypes() override;
  std::string typeDescription(const std::string& type) override;
  std::string portSpeed(const std::string& type) override;
  // A member that holds devices refuses; the members before it keep the new type.
  EnclosurePropertiesInterface& setType(const std::string& type) override;
  std::string deviceVPD() override { return {}; }
  std::string attributesText() override { return iAttributesText.value(); }
  EnclosurePropertiesInterface& setIdentify(bool on) override;
  EnclosurePropertiesInterface& refresh() override;
  bool isEmpty() override { return iIsEmpty; }
  bool isSmartDrawer() override { return iIsSmartDrawer; }
  // The only member's answer; true while the proxy stands for several enclosures.
  bool isSlotEmpty(int slot) override;

  bool locationDiffers() const { return iLocation.differs(); }
  bool typeDiffers() const { return iType.differs(); }

 private:
  std::vector<EnclosurePropertiesInterface*> iMembers;
  Common<std::string> iSerialNumber, iUniqueId, iLabelId, iLocation, iDisplayMessage, iRealState,
      iStateText, iFailureSummary, iTemperatureState, iPowerStatus, iFanStatus, iControllerStatus,
      iDisplayStatus, iType, iAttributesText;
  std::vector<VDevice*> iDevices;
  // No member: not empty (nothing to hold devices either way).
  bool iIsEmpty = false;
  bool iIsSmartDrawer = false;
  EnclosurePropertiesInterface* iOnly = nullptr;
};

}  // namespace kovra
