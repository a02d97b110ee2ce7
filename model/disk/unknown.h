#pragma once
// UnknownDevice: a device on a loop whose type the rules cannot name. It keeps the loop
// complete: four ports (pairs 1-2 and 3-4), connections, a slot, host-independent attribute
// values and a change state; no rule, no per-host records, no report row. Owns its ports, the
// records of its temporary connections and its values; not its network, discovery host or slot.
//
// Discovery builds unknown devices on its threads inside its results and records their cables
// there (makeTempConnection); the model uses them on the window thread. No lock. Notifications
// go out synchronously on the thread that made the change.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "core/list.h"
#include "model/network/physdev.h"

class InFile;
class OutFile;

namespace kovra {

class UnknownDevice : public WithDeviceState<PhysicalDevice> {
 public:
  // A device discovery found: four free ports, new, in no network, no unique id.
  explicit UnknownDevice(const ResourceId& id);
  // Reads the "UnknownDevice" block and the Port blocks after it; every port read goes into
  // portRefs with the Ref_Ids it still refers to. A block that does not hold what the device
  // lists raises IAccessError naming the file and line.
  UnknownDevice(InFile& file, Network* network, ManagementSet& netImage,
                List<RefMap<Port*>>& portRefs);
  ~UnknownDevice() override;

  // Every rule query fails: IInvalidRequest for the rule texts and checks, IException for the
  // type.
  const std::string& typeName() const override { return type(); }
  ClassType whatClassAmI() const override { return CT_UnknownDevice; }
  void whatRuleAmI(bool) override {}
  std::string ruleName() const override;
  std::string ruleClass() const override;
  int parmCompare(const std::string& attributeName, const std::string& value) const override;
  bool validate(bool full) override;
  StringColl ruleNameAliases() const override;
  const std::string& type() const override;
  void setType(const std::string& typeText) override;

  // Numbers the ports after the device for a save.
  void setRefId(const std::string& refId) override;
  // Fails "( NULL != iDiscoverHost )" when the device has none.
  Host* discoverHost() const override;
  bool matchesResourceId(const std::string& text) const override;
  bool hasResourceIdText(const std::string& text) const { return matchesResourceId(text); }

  // Change state. updateState also stores the new real state as RDE_RealState.
  bool clearChanges() override;
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  std::string displayName() const override { return std::string(); }

  // Attributes: one host-independent set; per-host requests store nothing and read nothing.
  void setAttribute(std::unique_ptr<Attribute> attribute) override;
  void setAttribute(std::unique_ptr<Attribute>, const std::string&) override {}
  void setAttribute(std::unique_ptr<Attribute>, Host&) override {}
  std::string getAttribute(int) const override { return std::string(); }
  std::string hostAttribute(int, const std::string&) const override { return std::string(); }
  AttributeColl& attributes() override { return iAttributes; }
  AttributeColl& attrs(Host&) override { return iAttributes; }
  void setName(const std::string&, Host&) override {}
  std::string serialNumber() const override { return getAttribute(RDE_SerialNumber); }
  void setSerialNumber(const std::string& serial) override;
  std::string VPD() const override { return getAttribute(RDE_VPD); }
  std::string dbState(const std::string& hostName) const override {
    return hostAttribute(RDE_DbState, hostName);
  }
  std::vector<Alias*> aliases() const override { return {}; }
  HostRefColl aliasHosts() const override { return {}; }
  std::string name(const std::string& hostName) const override {
    return hostAttribute(RDE_Name, hostName);
  }
  std::string name(Host&) const override { return std::string(); }
  std::string nameForHost(Host*) const override { return std::string(); }

  // The management-set file; no report row.
  void saveYourself(OutFile& file) override;
  void exportYourself(OutFile&, const std::string&) override {}

  // Comparison with the device discovery built for the same resource.
  void refresh() override {}
  bool compareAttributes(Device&) override { return true; }
  bool refreshRealState(Device& twin) { return compareAttributes(twin); }
  bool compareAssociations(Device&) override { return true; }
  bool compareConnections(Device& twin, ConnectionRefColl& made, DiscoverResults& results) override;
  void setMissing() override;
  ConnectionRefColl compare(Device& twin, DiscoverResults& results) override;
  void setFound() override;
  std::string runDiagnostics() override { return std::string(); }

  // Discovery's record of the cable at port thisPort, to the far device's port otherPort,
  // before the device is resolved. The records form a table by this device's port number
  // (tempConnections()[n - 1] is port n's record, null when none). A port number outside the
  // device fails the port check; a port that has a record already, or a far (device, port)
  // recorded already, fails "!this->connectionExists(thisPortNum, otherDevice, otherPortNum)".
  UnknownDevice& makeTempConnection(int thisPort, PhysicalDevice* other, int otherPort);
  // Whether port thisPort has a record, or a record names that far device and port.
  bool connectionExists(int thisPort, const PhysicalDevice* other, int otherPort) const;
  const std::vector<Port*>& tempConnections() const { return iTempConnections; }

 private:
  AttributeColl iAttributes;
  std::vector<Port*> iTempConnections;  // owned; null where a port has no record
};

}  // namespace kovra
