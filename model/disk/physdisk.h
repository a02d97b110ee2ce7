#pragma once
// PhysicalDisk: one disk drive on a loop: two ports, maybe a slot of a drawer, one per-host
// record (Alias) for every host that sees it, its host-independent attribute values, its rule
// (the disk type) and the logical disks it belongs to. Owns its ports, records and values; not
// its network, rule, logical disks, discovery host or slot. A network owns the disk and calls
// removingPhysicalDisk before destroying it.
//
// Discovery builds disks on its threads inside its results (setAttributes and
// setHostAttributes may then run on several threads at once; they serialise on the disk's own
// lock); the model uses them on the window thread. Notifications go out synchronously on the
// thread that made the change.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "core/list.h"
#include "model/disk/diskalias.h"
#include "model/keyed.h"
#include "model/network/physdev.h"
#include "rules/subject.h"

class InFile;
class OutFile;
class PhysicalDiskRule;

namespace kovra {

class PhysicalDisk : public WithDeviceState<PhysicalDevice>, public RulePhysicalDiskSubject {
 public:
  // A disk discovery found: new, in no network, named by the set's next disk name.
  PhysicalDisk(const ResourceId& id, ManagementSet& netImage);
  // A planned disk with the set's next planned identifier; in plan mode it starts without
  // change flags in the default network.
  explicit PhysicalDisk(ManagementSet& netImage);
  // Reads the disk's "PhysicalDisk" block and the Alias and Port blocks after it. Every alias
  // and port read goes into the loader's lists with the Ref_Ids it still refers to; diskRefs
  // receives the Ref_Ids of the logical disks and then that of the discovery host. A block that
  // does not hold what the disk lists raises IAccessError naming the file and line.
  PhysicalDisk(InFile& file, Network* network, ManagementSet& netImage,
               List<RefMap<Alias*>>& aliasRefs, List<RefMap<Port*>>& portRefs,
               List<std::string>& diskRefs);
  ~PhysicalDisk() override;

  // Identity and rule.
  const std::string& typeName() const override { return type(); }
  ClassType whatClassAmI() const override { return CT_PhysicalDisk; }
  void whatRuleAmI(bool) override {}
  // The rule's NAME, CLASS and ALIAS list; without a rule the check "iRule != NULL" fails.
  std::string ruleName() const override;
  std::string ruleClass() const override;
  StringColl ruleNameAliases() const override;
  // The match of the host-independent attribute of that name (INotContainsKeyException when
  // the disk has none).
  int parmCompare(const std::string& attributeName, const std::string& value) const override;
  bool validate(bool full) override;
  // The rule's DESC; IException "Disk  does not have a type set (iRule == NULL)" without one.
  const std::string& type() const override;
  // Types the disk by the rule of that DESC or NAME and resets its host-independent values to
  // the rule's defaults; "Physical Disk Rule Not Found" leaves the disk as it was.
  void setType(const std::string& typeText) override;
  // The first rule whose identification holds, or none.
  void identifyRule();
  // identifyRule, or (identify false) the rule named by the stored rule name, or none.
  void setRule(bool identify);
  const PhysicalDiskRule* rule() const { return iRule; }
  const std::string& storedRuleName() const { return iRuleName; }
  void setStoredRuleName(const std::string& name) { iRuleName = name; }

  // Numbers the records and ports after the disk for a save.
  void setRefId(const std::string& refId) override;
  // Fails "( NULL != iDiscoverHost )" when the disk has none.
  Host* discoverHost() const override;
  bool matchesResourceId(const std::string& text) const override;
  bool hasResourceIdText(const std::string& text) const { return matchesResourceId(text); }

  // Change state and sync.
  bool clearChanges() override;
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  bool gatheredFullAttrs() const override { return iGatheredFullAttrs != 0; }
  void setGatheredFullAttrs(bool value) override { iGatheredFullAttrs = value ? 1 : 0; }
  // Whether the attribute is one that a topology-only gathering asks for a disk.
  bool isTopologyAttribute(const std::string& attributeName) const override;
  // "<text 12120> <where the disk is known>": the discovery host's name and the disk's name
  // there, else its label, else its serial number.
  std::string displayName() const override;

  // Attributes. Every setter takes the value over; a value of the same name is replaced.
  // An RDE_RealState value also becomes the disk's real state.
  void setAttribute(std::unique_ptr<Attribute> attribute) override;
  // Stores into the record of the set's host of that name; the check "false" fails when the
  // set has no such host.
  void setAttribute(std::unique_ptr<Attribute> attribute, const std::string& hostName) override;
  // Stores into the host's record, made when missing. RDE_LocationString also becomes the
  // location string.
  void setAttribute(std::unique_ptr<Attribute> attribute, Host& host) override;
  // IException "Disk  does not have attribute <n>" when the disk has no such value.
  std::string getAttribute(int attributeId) const override;
  std::string hostAttribute(int attributeId, const std::string& hostName) const override;
  AttributeColl& attributes() override { return iAttributes; }
  AttributeColl& attrs(Host& host) override { return iAliases.attrs(host); }
  // Discovery's lists of gathered values (any thread; serialised on the disk's lock). Every
  // value is taken over; the list is left empty.
  void setAttributes(AttributeColl& attributes);
  void setHostAttributes(AttributeColl& attributes, Host& host);
  // The disk's RDE_Name as that host knows it.
  void setHostAttribute(const std::string& name, Host& host);
  void setName(const std::string& name, Host& host) override { setHostAttribute(name, host); }
  std::string serialNumber() const override;
  void setSerialNumber(const std::string& serial) override;
  std::string VPD() const override;
  std::string dbState(const std::string& hostName) const override;
  std::string diskUse() const;
  std::string externalLabel() const;
  std::string sizeInMB() const;
  std::string primaryAdapter(const std::string& hostName) const;
  // The name, for that host, of the first logical disk of the disk that is not missing (the
  // last one when all are); empty when the disk belongs to none.
  std::string logicalDiskName(const std::string& hostName) const;

  // Per-host records.
  std::vector<Alias*> aliases() const override { return iAliases.elements(); }
  HostRefColl aliasHosts() const override { return iAliases.hosts(); }
  std::string name(const std::string& hostName) const override;
  std::string name(Host& host) const override;
  std::string nameForHost(Host* host) const override;
  // "host:name" for the disk's name on that host; empty when the host or the name is missing.
  std::string nameOnHost(Host* host) const;
  // The names of the hosts that see the disk: those of its records in live mode; in plan mode
  // those of the adapters on the disk's loop.
  StringColl hosts() const;
  void replaceHost(Host* host) { iAliases.replaceHost(host); }
  void removeAlias(Host* host) { iAliases.remove(host); }
  void removeAllAliases() { iAliases.removeAll(); }
  // Takes over a record read from a file; false (nothing taken) when it is refused.
  bool addAlias(Alias* alias) { return iAliases.add(alias); }

  // Logical disks the disk belongs to (not owned; the logical disk keeps both sides).
  bool addingToLogicalDisk(LogicalDisk* disk);
  bool addLogicalDisk(LogicalDisk* disk);
  void removeLogicalDisk(LogicalDisk* disk);
  bool hasLogicalDisk(const LogicalDisk* disk) const { return iLogicalDisks.contains(disk); }
  const KeyedColl<LogicalDisk>& logicalDisks() const { return iLogicalDisks; }
  // Before the network destroys the disk: every port must be free; the logical disks drop it.
  void removingPhysicalDisk();

  // The management-set file and the reports.
  void saveYourself(OutFile& file) override;
  void exportYourself(OutFile& report, const std::string& reportType) override;
  void exportForHost(OutFile& report, const std::string& reportType, Host& host);

  // Comparison with the disk discovery built for the same resource (its twin).
  void refresh() override;
  // The real state of the first record that reports one other than 4 and 5 (its host becomes
  // the discovery host), else that of the last record reporting one; null when none does.
  std::unique_ptr<Attribute> updateRealState();
  // Takes over the twin's attribute values; true when none differed.
  bool compareAttributes(Device& twin) override;
  bool refreshRealState(Device& twin) { return compareAttributes(twin); }
  // Takes over the twin's records, logical disks and slot; true when none differed.
  bool compareAssociations(Device& twin) override;
  bool compareConnections(Device& twin, ConnectionRefColl& made, DiscoverResults& results) override;
  void setMissing() override;
  ConnectionRefColl compare(Device& twin, DiscoverResults& results) override;
  void setFound() override;

  // Agent requests through the discovery host (identify, diagnostics) or every host that sees
  // the disk (location string).
  void setIdentify(bool on);
  int identify() const { return iIdentify; }
  std::string runDiagnostics() override;
  std::string runStandardDiagnostics() { return runDiagnostics(); }
  void setLocationString(const std::string& text);
  std::string locationString() const { return iLocationString; }

  // What the rules engine reads.
  int rulePortCount() const override { return numberOfPorts(); }
  bool rulePortConnected(int port) const override { return portIsConnected(port); }
  const RuleIdentity* rulePortBus(int port) const override;

  // The set the disk belongs to, when its network is handed to another set.
  void setManagementSet(ManagementSet& set) { iNetImage = &set; }

 private:
  void construct(ManagementSet& netImage);
  // Takes the twin's slot over; true when the disk stays where it was.
  bool compareSlot(PhysicalDisk& twin);
  // One walk along the cabling from the port; true when it came back to the disk.
  bool hostWalk(StringColl& names, int startPort) const;
  // What a value stored for the disk, or for one of its hosts, sets beside itself.
  void follow(const Attribute& value);
  void followHostValue(const Attribute& value);

  ManagementSet* iNetImage;
  const PhysicalDiskRule* iRule = nullptr;
  KeyedColl<LogicalDisk> iLogicalDisks;
  DiskAliases iAliases;
  std::string iLocationString;
  int iIdentify = 0;
  AttributeColl iAttributes;
  std::string iRuleName;
  std::mutex iAttrLock;
  int iGatheredFullAttrs = 1;
};

}  // namespace kovra
