#pragma once
// The interfaces through which the adapter, disk and cable windows read and change what they
// show: a device view implements them over its model object, a selection proxy over several.
// Text getters answer "" and list getters an empty list when a value cannot be read; the
// operations noted "raises" pass the model's or the agent's failure on. Setters act at once.
// GUI thread, except refresh(), which the refresh worker runs while the window waits.

#include <string>
#include <vector>

#include "model/fwd.h"
#include "platform/notifier.h"

namespace kovra {

class VAdapterPropertiesInterface : public INotifier {
 public:
  static inline const INotificationId hostsInNetworkChangedId = "VAdapter::hostsInNetworkChanged";

  virtual std::string vpdText() = 0;  // raises
  virtual std::string cacheSize() = 0;
  virtual StringColl supportedCacheSizes(const std::string& type) = 0;
  virtual std::string host() = 0;
  virtual StringColl hostNames() = 0;
  virtual VAdapterPropertiesInterface& placeholder() { return *this; }
  virtual std::string typeDescription(const std::string& type) = 0;
  virtual std::string name(const std::string& host) = 0;
  virtual std::string portSpeed(const std::string& type) = 0;
  virtual StringColl raidTypes() = 0;
  virtual StringColl supportedRaidTypes(const std::string& type) = 0;
  virtual VAdapterPropertiesInterface& refresh() = 0;  // raises
  virtual bool runDiagnostics() = 0;                   // raises
  virtual std::string serialNumber() = 0;
  virtual std::string uniqueId() = 0;
  virtual VAdapterPropertiesInterface& setCacheSize(const std::string& size) = 0;  // raises
  virtual VAdapterPropertiesInterface& setHost(const std::string& hostName) = 0;   // raises
  virtual VAdapterPropertiesInterface& setType(const std::string& type) = 0;       // raises
  virtual std::string slot(const std::string& host) = 0;
  virtual std::string realState() = 0;
  virtual std::string state() = 0;
  virtual std::string status(const std::string& host) = 0;
  virtual std::string type() = 0;
  virtual StringColl supportedAdapterTypes() = 0;
  virtual std::string vpd() = 0;
  // Whether the model's full attributes have been gathered (a live adapter is refreshed first
  // when not).
  virtual bool gatheredFullAttrs() { return true; }
};

class VDiskInterfaceProxy : public INotifier {
 public:
  virtual std::string vpdText() = 0;  // raises
  virtual std::string reservedTextA() { return "not implemented"; }
  virtual std::string reservedTextB() { return "not implemented"; }
  virtual std::string capacity() = 0;
  virtual std::string typeCapacity(const std::string& type) = 0;
  virtual StringColl hosts() = 0;
  virtual VDiskInterfaceProxy& setIdentify(bool on) = 0;  // raises
  virtual std::string externalLabel() = 0;
  virtual std::string typeDescription(const std::string& type) = 0;
  virtual std::string location() = 0;
  virtual std::string primaryAdapter(const std::string& host) = 0;
  virtual std::string portSpeed(const std::string& type) = 0;
  virtual std::string name(const std::string& host) = 0;
  virtual std::string logicalDiskName(const std::string& host) = 0;
  virtual VDiskInterfaceProxy& refresh() = 0;  // raises
  virtual bool runDiagnostics() = 0;           // raises
  virtual std::string serialNumber() = 0;
  virtual std::string uniqueId() = 0;
  virtual VDiskInterfaceProxy& setLocation(const std::string& text) = 0;  // never raises
  virtual VDiskInterfaceProxy& setType(const std::string& type) = 0;      // raises
  virtual std::string realState() = 0;
  virtual std::string state() = 0;
  virtual std::string status(const std::string& host) = 0;
  virtual std::string type() = 0;
  virtual StringColl supportedDiskTypes() = 0;
  virtual std::string diskUse() = 0;
  virtual std::string vpd() = 0;
  virtual bool gatheredFullAttrs() { return true; }
};

class VConnectionPropertiesInterface : public INotifier {
 public:
  virtual StringColl validTypes() = 0;
  virtual std::string reservedText() { return "not implemented"; }
  virtual std::string state() = 0;
  virtual std::string type() = 0;
  virtual VConnectionPropertiesInterface& setType(const std::string& type) = 0;  // raises
  virtual std::string typeDescription(const std::string& type) = 0;
  virtual std::string name() = 0;
  virtual VConnectionPropertiesInterface& setName(const std::string& text) = 0;
  virtual std::string notes() = 0;
  virtual VConnectionPropertiesInterface& setNotes(const std::string& text) = 0;
  virtual std::string startText() = 0;  // raises
  virtual std::string endText() = 0;    // raises
};

class VDevice;

// An enclosure (a drawer, or one quadrant of it, which answers for its whole drawer).
class EnclosurePropertiesInterface : public INotifier {
 public:
  virtual std::string type() = 0;
  virtual std::string serialNumber() = 0;
  virtual std::string uniqueId() = 0;
  virtual std::string labelID() = 0;
  virtual std::string location() = 0;
  virtual EnclosurePropertiesInterface& setLocation(const std::string& text) = 0;  // raises
  virtual std::string displayMessage() = 0;
  virtual std::string realState() = 0;
  virtual std::string stateText() = 0;
  virtual std::string failureSummary() = 0;
  virtual std::string temperatureState() = 0;
  virtual std::string powerStatus() = 0;
  virtual std::string fanStatus() = 0;
  virtual std::string controllerStatus() = 0;
  virtual std::string displayStatus() = 0;
  virtual std::string resiliency() = 0;
  // One entry per slot, slot 1 first; null for a slot without a view.
  virtual const std::vector<VDevice*>& devices() = 0;
  virtual StringColl hosts() = 0;
  virtual std::string name(const std::string& host) = 0;
  virtual std::string hostStatus(const std::string& host) = 0;
  virtual StringColl supportedTypes() = 0;
  virtual std::string typeDescription(const std::string& type) = 0;
  virtual std::string portSpeed(const std::string& type) = 0;
  // Only an empty enclosure changes its type: raises the "isEmpty()" assertion otherwise.
  virtual EnclosurePropertiesInterface& setType(const std::string& type) = 0;  // raises
  virtual std::string deviceVPD() = 0;
  virtual std::string attributesText() = 0;
  virtual EnclosurePropertiesInterface& setIdentify(bool on) = 0;  // raises
  virtual EnclosurePropertiesInterface& refresh() = 0;             // raises
  virtual bool isEmpty() = 0;
  virtual bool isSmartDrawer() = 0;
  virtual bool isSlotEmpty(int slot) = 0;
};

}  // namespace kovra
