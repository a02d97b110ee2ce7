#pragma once
// IntController: one storage adapter: four ports (1-2 one loop attachment, 3-4 the other), the
// attribute values the agents report, one per-host record for the host that contains it, the
// logical disks it serves and the hosts that reach it. Owns its ports, its per-host record and
// its attribute values. Discovery builds adapters on its threads inside its results; the model
// uses them on the window thread; only the trace operations take the adapter's lock.

#include <chrono>
#include <mutex>
#include <string>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "core/list.h"
#include "model/host/controller.h"
#include "rules/subject.h"

class ControllerRule;

namespace kovra {

class IntController : public Controller, public RuleControllerSubject {
 public:
  // A discovered adapter: the given resource id, new, in no network.
  IntController(ResourceId& rid, ManagementSet& netImage);
  // A planned adapter: a generated resource id; in plan mode it starts without change flags,
  // with valid port numbers, registered with the management set (its default network).
  explicit IntController(ManagementSet& netImage);
  // Reads the next "IntController" block, its Alias block and its Port blocks. The alias and
  // every port go into the loader's lists with the Ref_Ids they refer to; refs receives the
  // discovery host's Ref_Id (always, maybe empty), then those of the logical disks and of the
  // hosts. A file that does not hold the blocks the adapter lists, or not four present ports
  // numbered 1 to 4, raises IAccessError naming the file and line.
  IntController(InFile& file, Network* network, ManagementSet& netImage,
                List<RefMap<Alias*>>& aliasRefs, List<RefMap<Port*>>& portRefs,
                List<std::string>& refs);
  ~IntController() override;

  // The adapter's line of the report: ten columns, eleven for a host section (kind "Host").
  // A value that cannot be read leaves its column empty and is traced.
  void exportYourself(OutFile& report, const std::string& kind) override;

  // Takes the Ref_Id, then numbers the alias and the ports (present first) after it.
  void setRefId(const std::string& refId) override;
  // The adapter's block, then its Alias block, then one Port block per port, missing ones last.
  void saveYourself(OutFile& file) override;

  // Identity and rule.
  const std::string& typeName() const override { return type(); }
  ClassType whatClassAmI() const override { return CT_IntController; }
  std::string ruleName() const override;
  std::string ruleClass() const override;
  StringColl ruleNameAliases() const override;
  bool validate(bool full) override;
  const std::string& type() const override;
  // Retypes a planned adapter: its rule, fresh default attributes, slot number 0.
  void setType(const std::string& typeText) override;
  void identifyRule();
  void setRule(bool identify);
  int slotNumber() const { return iSlotNumber; }
  bool matchesResourceId(const std::string& text) const override;
  Host* discoverHost() const override;
  void whatRuleAmI(bool) override {}
  std::string VPD() const override { return "VPD not implemented"; }

  // Change state.
  bool clearChanges() override;
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  bool isModifiedAttribute() const override { return iState.iModifiedAttribute; }
  bool isNew() const override { return iState.iNew; }
  std::uint8_t summaryState() const override { return iState.summaryState(); }
  std::string stateText() const override { return iState.detailText(); }
  bool isMissing() const override { return iState.iMissing; }
  bool isSuspect() const override { return iState.iSuspect; }
  DeviceState deviceState() const override { return iState; }
  void setDeviceState(const DeviceState& state) override { iState = state; }
  bool gatheredFullAttrs() const override { return iGatheredFullAttrs != 0; }
  void setGatheredFullAttrs(bool value) override { iGatheredFullAttrs = value ? 1 : 0; }

  // Attributes of the adapter itself.
  // An RDE_RealState value also becomes the real state.
  void setAttribute(std::unique_ptr<Attribute> attribute) override;
  void setAttribute(std::unique_ptr<Attribute> attribute, const std::string& hostName) override;
  // Stores a per-host value; the host becomes the record's host and the adapter's host.
  void setAttribute(std::unique_ptr<Attribute> attribute, Host& host) override;
  // The same for an adapter of a discovery's result set (discovery threads): the adapter names
  // the host as its own, but the host does not list the adapter; the merge attaches it (window
  // thread), so that nothing the window reads changes while discovery runs.
  void setDiscoveredAttribute(std::unique_ptr<Attribute> attribute, Host& host);
  std::string getAttribute(int attributeId) const override;
  AttributeColl& attributes() override { return iAttributes; }
  int parmCompare(const std::string& attributeName, const std::string& value) const override;
  bool isTopologyAttribute(const std::string& attributeName) const override;
  std::string serialNumber() const override;
  void setSerialNumber(const std::string& serial) override;
  std::string cacheSizeText() const override;
  void setCacheSize(const std::string& size) override;
  StringColl supportedRaidLevels() const override;

  // Values as the local host sees them.
  std::vector<Alias*> aliases() const override;
  HostRefColl aliasHosts() const override;
  AttributeColl& attrs(Host& host) override;
  std::string hostAttribute(int attributeId, const std::string& hostName) const override;
  std::string shownDbState(const std::string& hostName) const;
  std::string name(const std::string& hostName) const override;
  std::string name(Host& host) const override;
  std::string nameForHost(Host* host) const override;
  std::string dbState(const std::string& hostName) const override;
  void setName(const std::string& name, Host& host) override { setHostAttribute(name, host); }
  void setHostAttribute(const std::string& name, Host& host);
  // The host in which the adapter is local; only IAccessError leaves it.
  Host* GetLocalHost() const;
  // A copy of the RDE_RealState value the discovery host reports, or null.
  std::unique_ptr<Attribute> realStateAttribute();
  std::string displayName() const override;
  void clearAliasAttributes();
  Alias* alias() const { return iAlias; }

  // Comparison with the same adapter as a discovery reports it (its twin). compare runs
  // refreshRealState (the values), compareAttributes (per-host record, discovery host, hosts,
  // logical disks) and compareConnections (the twin's new cables made here), and answers the
  // connections made; a failure of the last is swallowed. Each of the first two answers true
  // when nothing differed.
  ConnectionRefColl compare(Device& twin, DiscoverResults& results) override;
  bool refreshRealState(Device& twin);
  bool compareAttributes(Device& twin) override;
  bool compareAssociations(Device&) override { return true; }
  bool compareConnections(Device& twin, ConnectionRefColl& made, DiscoverResults&) override;
  // Between the network's members and its missing devices, with the adapter's cables, logged.
  void setMissing() override;
  void setFound() override;
  // Asks the agents again for the values of the adapter (per host, and its own through the
  // discovery host) and logs every change; IAccessError " Adapter is missing " for a missing one.
  void refresh() override;

  // Agent operations.
  std::string runDiagnostics() override;
  std::string runStandardDiagnostics() { return runDiagnostics(); }
  void initEventCounters() override;
  void host() { initEventCounters(); }
  const EventCounters& eventCounters() const override { return iEventCounters; }
  const EventCounters& companionEventCounters() const override { return iCompanionCounters; }
  void setEventCounters(const EventCounters& c) override { iEventCounters = c; }
  void setCompanionEventCounters(const EventCounters& c) override { iCompanionCounters = c; }
  bool eventCountersRead() const override { return iCountersRead != 0; }
  void setEventCountersRead(bool read) override { iCountersRead = read ? 1 : 0; }
  // Store a gathered attribute list (discovery workers, any thread). Each waits for the adapter's
  // trace lock; a wait beyond traceLockTimeout raises IResourceExhausted and stores nothing (the
  // values are freed with the list).
  void traceAttributes(std::vector<std::unique_ptr<Attribute>> attributes);
  // (as setDiscoveredAttribute: the host's list is left to the merge)
  void traceHostAttributes(std::vector<std::unique_ptr<Attribute>> attributes, Host& host);
  static std::chrono::milliseconds traceLockTimeout;

  // Ports and connections.
  PortNumberList availablePorts(bool includeResilient) const override;
  PortNumberList availablePorts(int port, bool includeResilient) const override;
  PortNumberList availablePortsFor(PhysicalDevice* other, int otherPort,
                                   bool includeResilient) const override;
  PortNumberList hasAvailablePort(PhysicalDevice* other, int otherPort,
                                  bool includeResilient) const {
    return availablePortsFor(other, otherPort, includeResilient);
  }
  bool searchLinkForDevice(int port, PhysicalDevice* device) const;
  Connection* getConnectionInBus(Bus& bus, bool even,
                                 const ConnectionRefColl& connections) override;
  void findPort(const Port& port) { restoreMissingPort(port); }
  bool findMatchingConnection(Connection& connection, Connection*& match) override {
    return PhysicalDevice::findMatchingConnection(connection, match);
  }
  std::vector<Bus*> buses() const;
  PortRefColl portsInBus(Bus* bus) const override;

  // Logical disks and hosts.
  bool addLogicalDisk(LogicalDisk* disk) override;
  void removeLogicalDisk(LogicalDisk& disk) override;
  LogicalDiskColl& logicalDisks() override { return iLogicalDisks; }
  void removeHost(Host& host) override;
  void removeLogicalDiskEntry(LogicalDisk* disk) override;
  void removingController() override;
  HostColl& hosts() override { return iHosts; }
  bool addHost(Host* host);
  void setHost(Host* host) override;
  void setSlotNumber(int slot) override { iSlotNumber = slot; }
  ResourceId& resourceIdRef() override { return iResourceId; }
  bool compared() const override { return iCompared != 0; }
  void setCompared(bool compared) override { iCompared = compared ? 1 : 0; }

  // What the rules engine reads: the ports and the buses of their connections.
  int rulePortCount() const override;
  bool rulePortConnected(int port) const override;
  const RuleIdentity* rulePortBus(int port) const override;

  // A connection event for the event log (type 112): the text of the entry.
  static std::string connectionEventText(PhysicalDevice* a, int portA, PhysicalDevice* b,
                                         int portB);

  // The set the adapter belongs to, when its network is handed to another set.
  void setManagementSet(ManagementSet& set) { iNetImage = &set; }

 private:
  void construct(ManagementSet& netImage, bool planned);
  ManagementSet& managementSet() const;

  ManagementSet* iNetImage;
  const ControllerRule* iRule = nullptr;
  LogicalDiskColl iLogicalDisks;
  Alias* iAlias = nullptr;
  HostColl iHosts;
  DeviceState iState;
  int iSlotNumber = 0;
  int iCompared = 0;
  AttributeColl iAttributes;
  std::string iTypeName;
  EventCounters iEventCounters;
  EventCounters iCompanionCounters;
  int iCountersRead = 0;
  int iGatheredFullAttrs = 1;
  std::timed_mutex iTraceLock;
};

}  // namespace kovra
