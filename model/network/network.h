#pragma once
// Network: one storage network of a management set: the adapters, disks, unknown devices,
// blanks, empties, buses and connections of one set of loops, with the members that the last
// discovery did not find kept apart. The network owns its buses, connections, adapters, logical
// and physical disks, unknown devices, missing connections and missing devices; it holds its
// present blanks and empty devices without owning them. Used on the window thread; no lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/devstate.h"
#include "core/list.h"
#include "model/fwd.h"
#include "model/keyed.h"
#include "platform/notifier.h"
#include "rules/subject.h"

class InFile;
class NetworkRule;
class OutFile;

namespace kovra {

class Network : public INotifier, public RuleNetworkSubject {
  // What a move of many members (migrateBus) takes out of this network's lists; the lists are
  // closed up once when it ends.
  struct Departures;

 public:
  // How a member that moves to another network leaves this one's lists: at once, marked for
  // the closing up of a move of many, or not at all (it was never in them).
  enum class Leave { atOnce, later, unheld };
  explicit Network(ManagementSet& netImage);
  // Reads the network's block and exactly the member blocks it lists, then links what the
  // members refer to: hosts, drawers, resiliency elements and aliases of the set (read before
  // the networks) and each other. The network's own aliases join the alias list. A member block
  // the network does not list, a reference within the network that names nothing, a connection
  // without two ends or the end of the file raise IAccessError naming the file; nothing read
  // stays behind then.
  Network(ManagementSet& netImage, InFile& file, List<RefMap<Host*>>* hosts,
          List<RefMap<Drawer*>>* drawers, List<RefMap<Resiliency*>>* resiliencies,
          List<RefMap<Alias*>>* aliases);
  // The same for one of the networks of a set file, all of which link to what `set` holds.
  Network(ManagementSet& netImage, InFile& file, SetMembersRead& set);
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;
  ~Network() override;

  // The two halves of the load constructor's work. Reading takes the network's block and the
  // member blocks it lists into this network; outside it, only the slots its devices name change
  // (they take the devices). Linking then joins what was read to the set's hosts, drawers,
  // resiliency elements and aliases and to each other, once the networks before it in the file
  // are linked; `file` names the place of a failure, as the load constructor's would.
  std::unique_ptr<NetworkMembersRead> readMembers(InFile& file);
  void linkMembers(NetworkMembersRead& read, const InFile& file, SetMembersRead& set);

  // The first Network rule whose identification holds; none (and no exception) otherwise.
  virtual void identifyRule();
  // The Network rule with that DESC or NAME; "Network Rule Not Found" keeps the old rule.
  virtual void setRuleByName(const std::string& name);
  // As identifyRule, without catching; asserts that the rules are loaded.
  const NetworkRule* whatRuleAmI();
  std::string ruleName() const;
  std::string ruleDesc() const;
  std::string ruleClass() const;
  StringColl ruleNameAliases() const;
  bool validate();
  // Validates every physical disk, adapter and logical disk with `full`, every bus with true,
  // then the network itself.
  bool validateMembers(bool full);
  // 1-2, 3-4; anything else fails "portNumber == 1".
  int correspondingPort(int portNumber) const;

  // Each add requires the add to succeed (assertion "rc"), then links the member.
  bool addPhysicalDisk(PhysicalDisk* disk);
  bool addLogicalDisk(LogicalDisk* disk);
  bool addController(Controller* controller);
  bool addUnknown(UnknownDevice* device);
  bool addBlank(Blank* blank);
  bool addEmpty(EmptyDevice* empty);
  bool addConnection(Connection* connection);
  bool addBus(Bus* bus);

  // Numbers the network with refId and every member (and each member's parts) after it.
  void assignRefIds(const std::string& refId);
  // The network's block, then its members' blocks; missing members are written with their kind.
  void saveYourself(OutFile& file);

  // Removal: each takes the member out and deletes it. A device is looked up by its key in the
  // list it is in (missing or present); another object under that key gives false and changes
  // nothing, no object at all raises INotContainsKeyException. The device's own removal routine
  // runs first; its failure leaves everything as it was.
  bool removePhysicalDisk(PhysicalDisk* disk);
  bool removeLogicalDisk(LogicalDisk* disk);
  bool removeController(Controller* controller);
  bool removeUnknown(UnknownDevice* device);
  bool removeBlank(Blank* blank);
  bool removeEmpty(EmptyDevice* empty);
  bool removeBus(Bus* bus);
  // Takes the bus out of the network's list without deleting it or touching its connections;
  // the caller owns it then. False when the network does not hold it.
  bool releaseBus(Bus* bus);
  // The same, and the bus's connections let go of it. Null when the network does not hold it.
  std::unique_ptr<Bus> takeOutBus(Bus* bus);
  // Takes the connection out of its bus (a bus left empty is removed too) and frees its ports.
  bool removeConnection(Connection* connection);
  void removeAllLogicalDisks();
  void removeMissingLogicalDisks();
  // Forgets every reference to the host: per-host records, adapters' hosts, discovery hosts.
  void removeHost(Host* host);

  // Migration into another network: the member keeps its state and moves to the target's
  // present or missing list. A member the target cannot take (an equal key is there) stays
  // where it was; the per-kind operations then trace it and answer false.
  bool migratePhysicalDisk(PhysicalDisk* disk, Network& target);
  bool migrateLogicalDisk(LogicalDisk* disk, Network& target);
  bool migrateController(Controller* controller, Network& target);
  bool migrateUnknown(UnknownDevice* device, Network& target);
  bool migrateBlank(Blank* blank, Network& target);
  bool migrateEmpty(EmptyDevice* empty, Network& target);
  bool migrateDevice(Device* device, Network& target);
  bool migrateConnection(Connection* connection, Network& target);
  // The bus with its devices and connections; the target's refusal of the bus raises the
  // assertion "rc" with nothing moved.
  bool migrateBus(Bus* bus, Network& target);
  // While one lives, buses leaving this network one after another (migrateBus) leave its lists
  // as one move: the lists are closed up once when it ends, not after each bus, and a leaving
  // cable is found through an index rather than a search of the list. Meanwhile nothing else may
  // walk or change this network's lists. Lives on the stack, one at a time per network.
  // `unheld`: the buses' devices and cables are in none of this network's lists (a first
  // discovery's, which the default network takes in only after the adapters' networks have
  // taken theirs): they go to the target without being looked for here.
  class BusesLeaving {
   public:
    explicit BusesLeaving(Network& net, bool unheld = false);
    BusesLeaving(const BusesLeaving&) = delete;
    BusesLeaving& operator=(const BusesLeaving&) = delete;
    ~BusesLeaving();

   private:
    std::unique_ptr<Departures> iDepartures;
  };
  // Every member into the target, leaving this network empty. Nothing moves when the target
  // holds a member with an equal key already: the assertion of that list is raised.
  Network& migrateNetwork(Network& target);
  // Takes the blank out of the blank collection by its current key before it is re-keyed.
  bool takeBlankOut(Blank* blank);

  // Takes into the network what its buses hold: their adapters, physical disks and unknown
  // devices (each add guarded) and their connections.
  void addDevicesFromBuses();
  // Between the collection of the device's kind and the missing devices, by key.
  bool moveToMissing(Device* device);
  bool moveFromMissing(Device* device);
  // The comparison with a discovery's results, in two passes over all networks. First: minor
  // types of the disks, the existence of every connection, present devices discovery no longer
  // reports go missing, missing ones it reports come back, discovery hosts follow. Then every
  // present device is compared with its discovered twin and the connections made are added to
  // the results.
  void compareWithDiscovery(DiscoverResults& results);
  void collectDevicesForCompare(DiscoverResults& results);

  // Between the present and the missing connections, by identity; a connection not in the list
  // it leaves is left alone.
  void moveConnectionToMissing(Connection* connection);
  void moveConnectionFromMissing(Connection* connection);
  // Physical disks and adapters only; other kinds fail "false".
  bool doesDeviceExist(PhysicalDevice* device) const;
  // The present member with the device's key, looked up by the device's kind.
  Device* findDevice(Device* device) const;
  bool isEmpty() const;
  std::vector<PhysicalDisk*> missingPhysicalDisks() const;
  std::vector<LogicalDisk*> missingLogicalDisks() const;
  std::vector<Controller*> missingControllers() const;
  std::vector<UnknownDevice*> missingUnknowns() const;
  // The logical disk of that name on a present or missing adapter; IInvalidRequest otherwise.
  LogicalDisk* findLogicalDisk(const std::string& name) const;

  // State roll-up, sync and change flags. rollUpState derives the change flags, the sync flag
  // and the summary code from the members (plan mode: always SC_Good); updateSync and syncText
  // answer from the first member out of sync; setSync pushes a changed value down to every
  // member and notifies NetworkResource::syncChangedId.
  void rollUpState();
  bool updateSync();
  void syncText(std::string& out) const;
  bool setSync(bool value);
  void setSyncAll(bool value);
  bool inSync() const { return iState.iInSync != 0; }
  // Acknowledges every change of the members and of the network (iMissing included).
  void clearChanges();
  void clearMarks();
  bool allConnectionsMarked() const;
  // Drops the per-host values gathered for the physical disks and adapters.
  void resetDeviceAttributes();
  // Hands the present and missing adapters to the event services of the management set, whose
  // first rounds read their starting counters (EventServicesHook::watchConts).
  void registerForEventPolling();
  std::uint8_t netState() const { return iState.iNetState; }
  const NetState& state() const { return iState; }

  // Renames the network. A name that another network of the set carries in any letter case
  // fails the assertion "strcmpi(network->name(), name)" with nothing changed; the network
  // itself does not count, so only the letter case of its own name may change.
  Network& setName(const std::string& name);
  // Whether no recorded identity matches the network: by name first (exact), then by adapters.
  bool isUnrecorded(const std::vector<NetworkID>& recorded) const;
  // New unique ids and resource ids from the set's counters for every present disk, logical
  // disk, adapter and unknown device (empties and blanks: resource ids only).
  void setUniqueId();
  // Members and network look their rules up again.
  Network& reidentifyRules(bool identify);

  const std::string& name() const { return iName; }
  const std::string& description() const { return iDescription; }
  void setDescription(const std::string& text) { iDescription = text; }
  bool isPlanned() const { return iPlanned; }
  void setPlanned(bool planned) { iPlanned = planned; }
  ManagementSet& managementSet() const { return *iNetImage; }
  // The network, and every adapter and physical disk it holds (present or missing), now belong
  // to that set: a network handed over from a set read on the side, or from a merged file.
  void setManagementSet(ManagementSet& set);
  const std::string& refId() const { return Ref_Id; }
  const NetworkRule* rule() const { return iRule; }

  // What the rules engine reads: the buses, the hosts of the management set, the adapters.
  std::vector<const RuleIdentity*> ruleBuses() const override;
  std::vector<const RuleIdentity*> ruleHosts() const override;
  std::vector<const RuleIdentity*> ruleControllers() const override;

  const KeyedColl<PhysicalDisk>& physicalDisks() const { return iPhysicalDisks; }
  const KeyedColl<LogicalDisk>& logicalDisks() const { return iLogicalDisks; }
  const KeyedColl<Controller>& controllers() const { return iControllers; }
  const KeyedColl<UnknownDevice>& unknowns() const { return iUnknowns; }
  const KeyedColl<Bus>& buses() const { return iBuses; }
  const ConnectionRefColl& connections() const { return iConnections; }
  const KeyedColl<Blank>& blanks() const { return iBlanks; }
  const KeyedColl<EmptyDevice>& empties() const { return iEmpties; }
  const ConnectionRefColl& missingConnections() const { return iMissingConns; }
  const KeyedColl<Device>& missingDevices() const { return iMissingDevices; }

 protected:
  friend class NetworkImages;

  void deleteMembers();
  // Deletes the network's cables, missing ones included, while every device they join still
  // exists; the set does so for all its networks before it deletes any, as a missing cable may
  // join a device of another network.
  void deleteConnections();
  void load(InFile& file, SetMembersRead& set);

  KeyedColl<PhysicalDisk> iPhysicalDisks;
  KeyedColl<LogicalDisk> iLogicalDisks;
  KeyedColl<Controller> iControllers;
  KeyedColl<UnknownDevice> iUnknowns;
  KeyedColl<Bus> iBuses;
  ConnectionRefColl iConnections;
  KeyedColl<Blank> iBlanks;
  KeyedColl<EmptyDevice> iEmpties;
  std::string iName;
  const NetworkRule* iRule = nullptr;
  bool iPlanned = false;
  int iCreationYear = 0;
  int iCreationDayOfYear = 0;  // from 1
  int iCreationTime = 0;       // seconds since midnight
  std::string iDescription;
  std::string Ref_Id;
  ManagementSet* iNetImage;
  ConnectionRefColl iMissingConns;
  KeyedColl<Device> iMissingDevices;
  NetState iState;

 private:
  // The move of many under way, null otherwise.
  Departures* iDepartures = nullptr;
  Leave leaveWay() const;
  void moveBusMembers(Bus* bus, Network& target);
};

}  // namespace kovra
