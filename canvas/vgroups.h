#pragma once
// The selection proxies: one properties interface standing for several selected adapter, disk or
// cable views, so that one window edits them all. Built from the selected views of the one kind
// (at least one); what the members have in common is gathered once, at construction (a text the
// members answer differently is empty, and its setter then leaves the members alone when given
// an empty text); setters go to every member; questions about one host ask every member at each
// call; questions about a type go to the rules. The proxy does not own the views, which must
// outlive it, and never notifies. GUI thread.

#include <string>

#include "canvas/part.h"
#include "canvas/propif.h"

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

}  // namespace kovra
