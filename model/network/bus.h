#pragma once
// Bus: one serial loop (or open string) of a network: its connections and the devices at their
// ends. It owns nothing but its attribute values: connections belong to the network, devices to
// the network or its drawers. Its network is the network of its connections.

#include <memory>
#include <string>
#include <vector>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "model/keyed.h"
#include "model/netres.h"
#include "rules/subject.h"

class BusRule;

namespace kovra {

using PhysicalDeviceColl = KeyedColl<PhysicalDevice>;

// One adapter-to-adapter link of a bus: from a start adapter's port along a string of devices
// to the next adapter (null when the string ends first).
class BusLink {
 public:
  PhysicalDevice* iStart = nullptr;
  PhysicalDevice* iEnd = nullptr;
  int iStartPort = 0;
  int iEndPort = 0;
  int iCount = 0;

  // "<start>:<port>,<end>:<port>[<count>]" by unique ids; ",NULL[<count>]" without an end.
  void text(std::string& out) const;
  friend bool operator==(const BusLink&, const BusLink&) = default;
};

class Bus : public NetworkResource, public RuleBusSubject {
 public:
  // A bus of the network, with a planned identifier and name; it joins the network.
  explicit Bus(Network* net);
  // A bus an agent reported; it joins no network.
  explicit Bus(ResourceId& rid);
  // Reads the next "Bus" block; the Ref_Ids of its connections are appended to connectionIds
  // for the loader, which adds them. In a planned network the saved rule name is kept for
  // setRule. The bus joins no network.
  Bus(InFile& file, Network* net, List<std::string>& connectionIds);
  ~Bus() override;

  void saveYourself(OutFile& file) override;

  const std::string& typeName() const override { return iType; }
  ClassType whatClassAmI() const override { return CT_Bus; }
  void refresh() override {}
  void exportYourself(OutFile&, const std::string&) override {}
  // With at least one connection: the first Bus rule whose identification holds.
  void whatRuleAmI(bool identify) override;
  std::string ruleName() const override;
  std::string ruleClass() const override;
  int parmCompare(const std::string& name, const std::string& value) const override;
  AttributeColl& attributes() override { return iAttributes; }
  // Values of the bus itself; per-host values are not kept (those two do nothing).
  void setAttribute(std::unique_ptr<Attribute> attribute) override;
  void setAttribute(std::unique_ptr<Attribute>, const std::string&) override {}
  void setAttribute(std::unique_ptr<Attribute>, Host&) override {}
  // IException "Bus  does not have attribute <n>" when the bus has no such value.
  std::string getAttribute(int attributeId) const override;
  std::string hostAttribute(int, const std::string&) const override { return "not implemented"; }
  // The Bus rule of that DESC or NAME and its default attributes; the bus must have a network.
  void setType(const std::string& typeName) override;
  // Stores the real state as RDE_RealState and applies the event; notifies when it answers true.
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  bool validate(bool full) override;
  StringColl ruleNameAliases() const override;
  const std::string& type() const override { return iType; }
  Host* discoverHost() const override;
  std::string displayName() const override { return std::string(); }

  bool clearChanges() override;
  bool isModifiedAttribute() const override;
  bool isNew() const override;
  std::uint8_t summaryState() const override;
  std::string stateText() const override;
  bool isMissing() const override;
  bool isSuspect() const override;

  // The network of the first connection that points back to this bus; IAccessError "No valid
  // connections found." when none does.
  Network* network() const;
  void setNetwork(Network* net);
  void identifyRule();
  void setRule(bool identify);
  std::vector<std::unique_ptr<BusLink>> links() const;

  bool addConnection(Connection* c);
  Bus* addConnections(const ConnectionRefColl& connections);
  void removeConnection(Connection* c);
  void detachConnections();
  // Adds the ends of every connection to the device set (which never shrinks).
  void updateDevices();
  // Walks every loop and string through the device set from its unmarked devices, adding every
  // connection met to the bus.
  void traceLoops(const ConnectionRefColl& connections);
  // Walks from d0 over c; true when the walk comes back to d0's resource id.
  bool followLoop(PhysicalDevice* d0, Connection* c);
  void setDevicesSync(bool value);
  PhysicalDeviceColl connectedControllers() const;
  std::vector<PhysicalDevice*> controllers() const;

  const ConnectionRefColl& connections() const { return iConnections; }
  const PhysicalDeviceColl& devices() const { return iDevices; }
  PhysicalDeviceColl& devices() { return iDevices; }

  // What the rules engine reads: the device at each end of each connection.
  std::vector<const RuleIdentity*> ruleDevicesOnBus() const override;

  std::string iRuleName;  // the saved rule name of a planned network's bus

 protected:
  ConnectionRefColl iConnections;
  PhysicalDeviceColl iDevices;
  const BusRule* iRule = nullptr;
  std::string iType;
  int iCompared = 0;
  DeviceState iState;
  AttributeColl iAttributes;
};

}  // namespace kovra
