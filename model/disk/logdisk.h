#pragma once
// LogicalDisk: an array or volume that adapters serve, built from physical disks and seen by
// hosts, each of which may know it under a name of its own. It has no ports. Owns its per-host
// records (Alias) and its attribute values; not its network, rule, member disks, adapters or
// discovery host. Member disks and adapters are linked on both sides by the operations here;
// the network calls removingLogicalDisk before destroying the disk.
//
// Discovery builds logical disks on its threads inside its results (setAttributes and
// setHostAttributes serialise on the disk's own lock); the model uses them on the window thread,
// and a properties window may run refresh on a worker thread of its own. Notifications go out
// synchronously on the thread that made the change.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "core/list.h"
#include "model/network/device.h"
#include "model/disk/diskalias.h"
#include "model/keyed.h"
#include "rules/subject.h"

class InFile;
class OutFile;
class LogicalDiskRule;

namespace kovra {

class LogicalDisk : public WithDeviceState<Device>, public RuleLogicalDiskSubject {
 public:
  // A logical disk discovery found: new, in no network, without a unique id.
  explicit LogicalDisk(const ResourceId& id);
  // A planned logical disk named by the set's counters; in plan mode it joins the default
  // network without change flags.
  explicit LogicalDisk(ManagementSet& netImage);
  // Reads the "LogicalDisk" block and the Alias blocks after it. Every alias read goes into
  // aliasRefs with its host's Ref_Id; refs receives the Ref_Ids of the member disks, the
  // adapters (files newer than 3.95), the primary adapter and the discovery host, in this order.
  // A block that does not hold what the disk lists raises IAccessError naming the file and line.
  LogicalDisk(InFile& file, Network* network, List<RefMap<Alias*>>& aliasRefs,
              List<std::string>& refs);
  ~LogicalDisk() override;

  // Identity and rule.
  const std::string& typeName() const override { return iType; }
  ClassType whatClassAmI() const override { return CT_LogicalDisk; }
  // The rule whose identification holds (identify) or the one without a name; lookup failures
  // pass and leave the rule as it was.
  void whatRuleAmI(bool identify) override;
  // The rule's NAME, CLASS and ALIAS list; without a rule the check "iRule != NULL" fails.
  std::string ruleName() const override;
  std::string ruleClass() const override;
  StringColl ruleNameAliases() const override;
  // 0 when the disk has no host-independent attribute of that name.
  int parmCompare(const std::string& attributeName, const std::string& value) const override;
  // False without a rule.
  bool validate(bool full) override;
  const std::string& type() const override { return iType; }
  // Types the disk by rule DESC or NAME and resets its host-independent values to the rule's
  // defaults; "Logical Disk Rule Not Found" leaves the disk as it was.
  void setType(const std::string& typeText) override;
  void identifyRule();
  void setRule(bool identify);
  const LogicalDiskRule* rule() const { return iRule; }
  const std::string& storedRuleName() const { return iRuleName; }
  void setStoredRuleName(const std::string& name) { iRuleName = name; }

  // Numbers the records after the disk for a save.
  void setRefId(const std::string& refId) override;
  // Fails "( NULL != iDiscoverHost )" when the disk has none.
  Host* discoverHost() const override;
  bool matchesResourceId(const std::string&) const override { return false; }
  bool hasResourceIdText(const std::string&) const { return false; }

  // Change state and sync.
  bool clearChanges() override;
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  bool gatheredFullAttrs() const override { return iGatheredFullAttrs != 0; }
  void setGatheredFullAttrs(bool value) override { iGatheredFullAttrs = value ? 1 : 0; }
  bool isTopologyAttribute(const std::string& attributeName) const override;
  // "<text 12122> <host>:<name there>" for the first record whose host can be named, else the
  // serial number.
  std::string displayName() const override;

  // Attributes (as PhysicalDisk, without the location string).
  void setAttribute(std::unique_ptr<Attribute> attribute) override;
  void setAttribute(std::unique_ptr<Attribute> attribute, const std::string& hostName) override;
  void setAttribute(std::unique_ptr<Attribute> attribute, Host& host) override;
  // IException "LogicalDisk  does not have attribute <n>" when the disk has no such value.
  std::string getAttribute(int attributeId) const override;
  std::string hostAttribute(int attributeId, const std::string& hostName) const override;
  AttributeColl& attributes() override { return iAttributes; }
  AttributeColl& attrs(Host& host) override { return iAliases.attrs(host); }
  void setAttributes(AttributeColl& attributes);
  void setHostAttributes(AttributeColl& attributes, Host& host);
  void setHostAttribute(const std::string& name, Host& host);
  void setName(const std::string& name, Host& host) override { setHostAttribute(name, host); }
  std::string serialNumber() const override;
  void setSerialNumber(const std::string& serial) override;
  std::string VPD() const override;
  std::string dbState(const std::string& hostName) const override;

  // Per-host records.
  std::vector<Alias*> aliases() const override { return iAliases.elements(); }
  HostRefColl aliasHosts() const override { return iAliases.hosts(); }
  std::string name(const std::string& hostName) const override;
  std::string name(Host& host) const override;
  std::string nameForHost(Host* host) const override;
  // The names of the hosts of the records, each once; a host without a name is passed over.
  StringColl hosts() const;
  void replaceHost(Host* host) { iAliases.replaceHost(host); }
  void removeAlias(Host* host) { iAliases.remove(host); }
  bool addAlias(Alias* alias) { return iAliases.add(alias); }
  // Whether a record's host has the same RDE_Name as the given host.
  bool hasAliasForHost(Host& host) const;

  // Member disks, linked on both sides.
  // False (and "Failed to add pdisk to LogicalDisk" on standard output) when a disk of the same
  // resource id is a member already.
  bool addPhysicalDisk(PhysicalDisk* disk);
  // After a load: `members` join where not held yet and come first, in the file's order.
  void linkPhysicalDisks(const std::vector<PhysicalDisk*>& members);
  // This side only: the member disk drops its own link. ...ByKey takes the member with that
  // disk's resource id.
  void removePhysicalDisk(PhysicalDisk* disk);
  void removePhysicalDiskByKey(PhysicalDisk* disk);
  const KeyedColl<PhysicalDisk>& physicalDisks() const { return iPhysicalDisks; }
  StringColl physicalDiskNames(const std::string& hostName) const;

  // Serving adapters. makeConnection links both sides (the check "iControllers.add(&controller)"
  // fails for an adapter held already); addController only this side.
  bool makeConnection(Host& host, Controller& controller, const std::string& text);
  bool addController(Controller* controller);
  // This side only; the primary adapter is forgotten when it is that adapter.
  bool removeController(Controller* controller);
  bool hasController(const std::string& refId) const;
  // Takes the adapter off the disk by key and, when it was held, the disk off the adapter.
  void detachController(Controller* controller);
  // The adapters whose discovery host has that name; one whose host cannot be named is passed
  // over.
  std::vector<Controller*> controllersForHost(const std::string& hostName) const;
  const KeyedColl<Controller>& controllers() const { return iControllers; }
  StringColl controllerNames(const std::string& hostName) const;
  StringColl allControllerNames() const;
  Controller* primaryController() const { return iPrimaryController; }
  void setPrimaryController(Controller* controller) { iPrimaryController = controller; }
  // The adapters' Ref_Ids as read from a file, for the set to resolve once all is read, and the
  // primary adapter's (empty when the file names none), for the network's loader.
  const StringColl& controllerRefIds() const { return iControllerRefIds; }
  const std::string& primaryControllerRefId() const { return iPrimaryControllerRefId; }
  // The member disks' Ref_Ids as read from a file: members may lie in other networks, so the set
  // resolves them once every network is read.
  const StringColl& physicalDiskRefIds() const { return iPhysicalDiskRefIds; }

  // Before the network destroys the disk: member disks and adapters drop it.
  void removingLogicalDisk();

  // The management-set file and the reports.
  void saveYourself(OutFile& file) override;
  void exportYourself(OutFile& report, const std::string& reportType) override;
  void exportForHost(OutFile& report, const std::string& reportType, Host& host);

  // Refresh from the agents and comparison with the disk discovery built for the same resource.
  void refresh() override;
  // The real state of the first record that reports one other than 4 and 5 (its host becomes
  // the discovery host), else that of the last record reporting one; null when none does.
  std::unique_ptr<Attribute> updateRealState();
  bool compareAttributes(Device& twin) override;
  bool refreshRealState(Device& twin) { return compareAttributes(twin); }
  bool compareAssociations(Device& twin) override;
  bool compareConnections(Device&, ConnectionRefColl&, DiscoverResults&) override { return true; }
  bool findMatchingConnection(Connection&, Connection*&) override { return true; }
  void setMissing() override;
  ConnectionRefColl compare(Device& twin, DiscoverResults& results) override;
  void setFound() override;

  // Identify lamps of the member disks, through each member's discovery host.
  void setIdentify(bool on);
  int identify() const { return iIdentify; }

  // What the rules engine reads.
  std::vector<const RulePhysicalDiskSubject*> rulePhysicalDisks() const override;
  std::vector<const RuleIdentity*> ruleControllers() const override;

  // Carried through the file only.
  std::uint32_t iBlockSize = 0;
  std::uint32_t iNumberOfBlocks = 0;
  std::int32_t iFastWrite = 0;
  std::int32_t iCompared = 0;

 private:
  ManagementSet* managementSet() const;
  // What a value stored for the disk sets beside itself.
  void follow(const Attribute& value);
  // Writes one report row for the named host (none: the host's columns fail).
  void exportRow(OutFile& report, const std::string& reportType, Host* host);

  const LogicalDiskRule* iRule = nullptr;
  Controller* iPrimaryController = nullptr;
  KeyedColl<PhysicalDisk> iPhysicalDisks;
  KeyedColl<Controller> iControllers;
  DiskAliases iAliases;
  std::string iType;
  std::int32_t iIdentify = 0;
  AttributeColl iAttributes;
  std::string iRuleName;
  StringColl iControllerRefIds;
  StringColl iPhysicalDiskRefIds;
  std::string iPrimaryControllerRefId;
  std::int32_t iGatheredFullAttrs = 1;
  std::mutex iAttrLock;
};

}  // namespace kovra
