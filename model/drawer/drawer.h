#pragma once
// Drawers (enclosures): boxes of numbered slots that hold disks, blanks or nothing, whose
// backplane joins the two ports of each slot to a neighbouring slot or to one of the drawer's
// own external ports. The geometry and the wiring come from the drawer's rule (DrawerRule of the
// rules file), or from fixed defaults while it has none. Two kinds: DumbDrawer (planned by the
// user, no enclosure services) and SmartDrawer (found by discovery, live mode only).
//
// A drawer owns its slots, its per-host alias records, its resiliency elements and its
// attributes; it refers to its management set, its hosts and the devices in its slots without
// owning them. It notifies its observers (the enclosure views) synchronously on the thread that
// changes it. Discovery builds SmartDrawers on its worker threads and stores attributes there
// (setAttributes and setHostAttributes hold the drawer's attribute lock); everything else runs
// on the window thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/attrcoll.h"
#include "core/devstate.h"
#include "core/list.h"
#include "model/netres.h"
#include "rules/drawport.h"
#include "rules/point.h"
#include "rules/subject.h"

class DrawerRule;
class RuleSet;

namespace kovra {

// What the agent reports of the resiliency elements (core/resattrs.h): per element its open
// value and its lowest slot.
struct ResiliencyState;
using ResiliencyStateRefColl = std::vector<ResiliencyState>;

// What a changing enclosure operation did, for the canvas to turn into view changes. Holds
// pointers to objects owned by the model.
class DrawerChanges {
 public:
  // Made connections and devices are appended; changed and removed connections only once.
  void append(const DrawerChanges& other);
  void addChanged(Connection* connection);
  void addRemoved(Connection* connection);
  bool empty() const;

  ConnectionRefColl iMadeConnections;
  ConnectionRefColl iChangedConnections;
  ConnectionRefColl iRemovedConnections;
  PhysicalDeviceRefColl iAddedDevices;
  PhysicalDeviceRefColl iRemovedDevices;
};

// Reach codes of a slot port.
enum SlotReach : std::uint8_t {
  reachRefused = 0,    // the device cannot sit here in this order
  reachEmptySlot = 1,  // leads to an empty slot (no device, or an EmptyDevice)
  reachOpenEnd = 2,    // a drawer port, a free port outside any slot, or the device's own slot
  reachDevice = 3,     // leads to another device
  reachResilient = 4,  // the path meets a resilient connection
};

// What one slot port of a slot reaches, for one port order.
class SlotDirectionResults {
 public:
  std::uint8_t state() const { return iState; }
  // Always a slot port: the slot reached (ID 0 when none) and the port reached.
  const DrawerPort& drawerPort() const { return iDrawerPort; }
  Drawer* drawer() const { return iDrawer; }
  PhysicalDevice* neighbour() const { return iNeighbour; }
  int hopCount() const { return iHopCount; }

  std::uint8_t iState = reachRefused;
  DrawerPort iDrawerPort;
  Drawer* iDrawer = nullptr;
  PhysicalDevice* iNeighbour = nullptr;
  int iHopCount = 0;
};

// The answer of Drawer::slotReachability: the slot is available exactly when both records have
// a nonzero state.
struct SlotReachResults {
  SlotDirectionResults iPort1;
  SlotDirectionResults iPort2;
  bool secondDirection = false;  // the records describe the swapped port order
  bool bothDirections = false;   // both orders were evaluated and both were complete

  const SlotDirectionResults& port(int k) const { return k == 1 ? iPort1 : iPort2; }
  bool available() const { return iPort1.iState != 0 && iPort2.iState != 0; }
};

// Whether the path from the device's port, through any number of Blanks, ends open (a free port,
// or an EmptyDevice when emptyDeviceEnds). A null device or an EmptyDevice ends open.
bool blankChainEnd(const PhysicalDevice* device, int port, bool emptyDeviceEnds);
// Whether the path from the device's port, through any number of Blanks, arrives at the target
// on the target port.
bool blankChainReaches(const PhysicalDevice* device, int port, const PhysicalDevice* target,
                       int targetPort);

class Drawer : public NetworkResource, public RuleDrawerSubject {
 public:
  static const INotificationId slotChangeId;  // "Drawer::slotChangeId": a slot's content changed
  static const INotificationId typeChangeId;  // "Drawer::typeChangeId": the rule changed

  // Deletes the aliases, the slots (which let their devices go) and the resiliency elements.
  ~Drawer() override;

  // Slots, in slot order, and resiliency elements, by lowest slot; both owned.
  const std::vector<Slot*>& slots() const { return iSlots; }
  Slot* slot(int number) const;  // null when the drawer has no slot of that number
  // Takes ownership; asserts that the slot is this drawer's. False (the slot not kept, not
  // deleted) when a slot of that number is held already.
  bool addSlot(Slot* slot);
  // Notifies slotChangeId when true; the flag reads 1 only while the observers are told.
  void setSlotChanged(bool changed);
  int slotChanged() const { return iSlotChanged; }
  // Takes every device out of its slot.
  void removeAllDevices();
  const std::vector<Resiliency*>& resiliencyElements() const { return iResiliency; }
  // Takes ownership; false (not kept, not deleted) when an element of that key is held.
  bool addResiliency(Resiliency* element);
  // The first element, in key order, whose pair holds the slot; null when none.
  Resiliency* getResiliency(int slot) const;
  // The port number the rule's RESILIENCY pairs give the slot (0: none). Needs a rule.
  int getResilPort(int slot) const;
  // The slot port's backplane partner, bridged to the other slot of a closed resiliency element.
  DrawerPort backplaneNeighbour(int slot, int port) const;

  // Identity.
  const std::string& typeName() const override { return iUniqueId; }
  void setRefId(const std::string& refId) override;
  std::string displayName() const override;
  ManagementSet& networkImages() const { return *iNetImages; }
  // The drawer now belongs to that set (a drawer handed over by a merged set).
  void setNetworkImages(ManagementSet& set) { iNetImages = &set; }
  const std::string& locationString() const { return iLocationString; }
  const std::string& ruleNameRead() const { return iRuleName; }
  // The drawer's name as the named host knows it.
  virtual std::string name(const std::string& hostName) const = 0;
  virtual void setLocationString(const std::string& text) = 0;
  virtual bool hasResourceIdText(const std::string&) const { return false; }

  // The rule. type() is empty without one; ruleName, ruleClass and validate assert one.
  const DrawerRule* rule() const { return iRule; }
  void whatRuleAmI(bool) override;
  std::string ruleName() const override;
  std::string ruleClass() const override;
  bool validate(bool full) override;
  StringColl ruleNameAliases() const override { return StringColl(); }
  const std::string& type() const override;
  // The rule of that DESC or NAME: new slots and elements when the rule differs, the rule's
  // default attributes in every case. Refuses a rule whose RESILIENCY names a drawer port
  // before anything changes.
  void setType(const std::string& typeText) override;
  virtual void identifyRule() = 0;
  virtual void setRule(bool identify) = 0;

  // Attributes: the drawer's own, and one alias record per host that reports the drawer.
  int parmCompare(const std::string& name, const std::string& value) const override;
  void setAttribute(std::unique_ptr<Attribute> attribute) override;
  void setAttribute(std::unique_ptr<Attribute> attribute, const std::string& hostName) override;
  void setAttribute(std::unique_ptr<Attribute> attribute, Host& host) override;
  std::string getAttribute(int attributeId) const override;
  std::string hostAttribute(int attributeId, const std::string& hostName) const override;
  AttributeColl& attributes() override { return iAttributes; }
  AttributeColl& attrs(Host& host);
  const std::vector<Alias*>& aliases() const { return iAliases; }
  HostRefColl hosts() const;
  // Store a whole collection under the attribute lock (100 ms); a failure ends it quietly.
  void setHostAttributes(AttributeColl& attributes, Host& host);
  void setAttributes(AttributeColl& attributes);
  std::string serialNumber() const;
  std::string displayMessage() const;
  std::string realStateAttribute() const;
  std::string failureSummary() const;
  std::string dbState(const std::string& hostName) const;
  // A copy of the first usable RDE_RealState of the aliases (whose host becomes the discover
  // host), else of the last one; null when none has one.
  std::unique_ptr<Attribute> realStateFromAliases();
  // Re-reads every attribute through the agents of the drawer's hosts.
  void refresh() override;

  // State.
  bool clearChanges() override;
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  bool isModifiedAttribute() const override { return iState.iModifiedAttribute != 0; }
  bool isNew() const override { return iState.iNew != 0; }
  bool isMissing() const override { return iState.iMissing != 0; }
  bool isSuspect() const override { return iState.iSuspect != 0; }
  std::uint8_t summaryState() const override { return iState.summaryState(); }
  std::string stateText() const override { return iState.detailText(); }
  DeviceState state() const { return iState; }
  // Puts a recorded state back as it was; nobody is told.
  void setState(const DeviceState& state) { iState = state; }

  // Geometry and backplane, from the rule or the defaults.
  int numberOfPorts() const;
  std::string externalPortName(int n) const;
  int numberOfSlots() const;
  int numberOfQuadrants() const;
  const std::vector<std::int32_t>& slotsInQuad(int q) const;
  bool isValidDevice(const PhysicalDevice& device) const;
  IPoint quadrantOffset(int q) const;
  IPoint slotOffset(int s) const;
  IPoint stateOffset() const;
  IPoint slotOffsetInQuadrant(int s) const;
  IPoint stateOffsetInQuadrant() const;
  IPoint SESIdentifierOffset() const;
  IPoint SESIdentifierOffsetInQuadrant() const;
  // The port that the backplane joins to the given one; IException when the wiring has none.
  virtual DrawerPort connectionTo(const DrawerPort& port) const;
  virtual bool isResiliencyPair(const DrawerPort& a, const DrawerPort& b) const;
  // The slot the backplane joins the slot port to; 0 when it faces a drawer port.
  int neighbourSlot(int slot, int port) const;
  bool isBoundarySlot(int slot) const;
  // The slot the drawer port faces; 0 when it is joined to another drawer port.
  int slotOfDrawerPort(int number) const;
  // Where a cable at the slot port leaves the drawer: the port the backplane joins it to, passing
  // on through slots that hold nothing; the port of the first slot on the way that holds a device
  // when there is one. The wiring's IException when it has no pair for a port on the way.
  DrawerPort portPastEmptySlots(int slot, int port) const;
  // Live mode: brings a new or moved connection's Blank or EmptyDevice end, and the connection,
  // into the other end's network and bus.
  void joinLiveConnection(PhysicalDevice* a, PhysicalDevice* b, Connection* c);

  // Reachability and placement.
  virtual SlotReachResults slotReachability(const PhysicalDevice& device, int slotNumber,
                                            bool allowNewConnections, bool tryBothDirections) const;
  std::vector<int> availableSlots(const PhysicalDevice& device) const;
  virtual std::vector<int> blankSlots() = 0;
  bool isUserPlaced(int slotNumber) const;
  virtual DrawerChanges add(PhysicalDevice& device, int slotNumber, bool flag) = 0;
  DrawerChanges remove(PhysicalDevice& device);
  virtual PortNumberList availableDrawerPorts(bool withResilient) = 0;
  virtual PortNumberList availablePortsFor(int viewArgument, bool withResilient) = 0;
  virtual PortNumberList availablePorts(const PhysicalDevice& device, int port,
                                        bool withResilient) = 0;
  // The connections of one slot port of a device just placed in the slot.
  DrawerChanges makeConnections(int slotNumber, int adjSlotNum, int k, PhysicalDevice& device,
                                const SlotDirectionResults& slotReach);
  // Corrects the port order of the neighbours along the backplane from the slot's port.
  void swapPorts(Slot* slot, PhysicalDevice& stopDevice, int port);

  // Enclosure services; a DumbDrawer refuses each with the assertion "false".
  virtual void setResilStates(const ResiliencyStateRefColl& states) = 0;
  virtual DrawerChanges createBlanks() = 0;
  virtual void swapPorts() = 0;
  virtual DrawerChanges reRouteConn(Connection* connection) = 0;
  virtual bool findOpenPort(PhysicalDevice* device, int port, PhysicalDevice*& foundDev,
                            Port*& foundPort, PhysicalDevice* stopDevice, bool* reached) = 0;
  virtual DrawerChanges makeBackPlaneConns(Slot& slot, int port) = 0;

  // Report row of the enclosure section (56 fields).
  void exportYourself(OutFile& report, const std::string& reportType) override;
  // The enclosure identifier of the report rows.
  std::string reportIdentifier() const;

  // Drawers of four types saved by an older program level: the devices of slots 9 and up.
  DrawerChanges migrate395toC2();

 protected:
  // A drawer planned by the user: name and identifier from the set's counters.
  explicit Drawer(ManagementSet& netImage);
  // A drawer found by discovery: only the name is drawn; live mode only.
  Drawer(const ResourceId& id, ManagementSet& netImage);

  // The program's rule set; asserts "iRules != NULL".
  static const RuleSet& ruleSet();
  // Replaces the elements by those of the rule's RESILIENCY pairs; checks every pair first.
  void checkResiliencyPairs(const DrawerRule* rule) const;
  void buildResiliency();
  void deleteResiliency();
  void deleteSlots();
  // The rule identification of a drawer without enclosure services.
  void identifyRuleOnly();
  // The rule named by iRuleName (as read from a file); none when the rule set has no such rule.
  void setRuleFromName();
  // Writes the "Drawer" stanza and its parts; reads them.
  void saveStanza(OutFile& file, bool smart);
  // Answers the stanza's iGatheredFullAttrs (1 without the line).
  int loadStanza(InFile& file, List<RefMap<Resiliency*>>& resiliencyMap,
                 List<RefMap<Alias*>>& aliasMap, List<std::string>& hostRefs);
  // Moves the cable on the device's port to the target's port and reports it.
  void moveCable(PhysicalDevice& device, int port, PhysicalDevice& target, int targetPort,
                 DrawerChanges& changes);
  void setMissingConnection(Connection* connection, DrawerChanges& changes);
  // The planned Blank leaving the slot hands its cables from the drawer's own ports to a new
  // EmptyDevice in that slot (reported as added, the cables as changed).
  void keepDrawnCables(PhysicalDevice& blank, Slot& where, DrawerChanges& changes);
  Alias* aliasForHostName(const std::string& hostName) const;

  ManagementSet* iNetImages;
  const DrawerRule* iRule = nullptr;
  std::vector<Slot*> iSlots;
  std::vector<Alias*> iAliases;
  std::vector<Resiliency*> iResiliency;
  DeviceState iState;
  AttributeColl iAttributes;
  std::string iRuleName;
  std::string iLocationString;
  std::timed_mutex iAttributeLock;
  int iSlotChanged = 0;

  friend class DumbDrawer;
};

class DumbDrawer : public Drawer {
 public:
  // A planned drawer of 16 slots, filed among the set's dumb drawers.
  explicit DumbDrawer(ManagementSet& netImage);
  // Reads the "Drawer" stanza and its Slot, Alias and Resiliency stanzas.
  DumbDrawer(ManagementSet& netImage, InFile& file, List<RefMap<Resiliency*>>& resiliencyMap,
             List<RefMap<Alias*>>& aliasMap, List<std::string>& hostRefs);
  // A drawer without enclosure services made of any drawer: it takes over the drawer's slots
  // (with their devices) and resiliency elements, which the given drawer no longer holds, and
  // its state, location, identifiers and rule. It is in no collection of the set.
  explicit DumbDrawer(Drawer& drawer);

  ClassType whatClassAmI() const override { return CT_DumbDrawer; }
  void saveYourself(OutFile& file) override { saveStanza(file, false); }
  std::uint8_t summaryState() const override { return 0; }
  std::string stateText() const override;
  std::string name(const std::string&) const override { return iUniqueId; }
  void setLocationString(const std::string& text) override { iLocationString = text; }
  void identifyRule() override { identifyRuleOnly(); }
  void setRule(bool) override { setRuleFromName(); }

  std::vector<int> blankSlots() override;
  DrawerChanges add(PhysicalDevice& device, int slotNumber, bool flag) override;
  PortNumberList availableDrawerPorts(bool withResilient) override;
  PortNumberList availablePortsFor(int viewArgument, bool withResilient) override;
  PortNumberList availablePorts(const PhysicalDevice& device, int port,
                                bool withResilient) override;

  void setResilStates(const ResiliencyStateRefColl& states) override;
  DrawerChanges createBlanks() override;
  void swapPorts() override;
  DrawerChanges reRouteConn(Connection* connection) override;
  bool findOpenPort(PhysicalDevice* device, int port, PhysicalDevice*& foundDev, Port*& foundPort,
                    PhysicalDevice* stopDevice, bool* reached) override;
  DrawerChanges makeBackPlaneConns(Slot& slot, int port) override;
  using Drawer::swapPorts;
};

class SmartDrawer : public Drawer {
 public:
  // A drawer with enclosure services that discovery found; in no collection of the set yet.
  SmartDrawer(const ResourceId& id, ManagementSet& netImage);
  // Reads the "Drawer" stanza and its Slot, Alias and Resiliency stanzas.
  SmartDrawer(ManagementSet& netImage, InFile& file, List<RefMap<Resiliency*>>& resiliencyMap,
              List<RefMap<Alias*>>& aliasMap, List<std::string>& hostRefs);

  ClassType whatClassAmI() const override { return CT_SmartDrawer; }
  void saveYourself(OutFile& file) override { saveStanza(file, true); }
  bool gatheredFullAttrs() const override { return iGatheredFullAttrs != 0; }
  void setGatheredFullAttrs(bool value) override { iGatheredFullAttrs = value ? 1 : 0; }
  bool isTopologyAttribute(const std::string& attributeName) const override;
  std::string name(const std::string& hostName) const override;
  // Live mode: asks every host's agent to set the location text; IAccessError "Could not set
  // location string" when none accepted it.
  void setLocationString(const std::string& text) override;
  bool hasResourceIdText(const std::string& text) const override;
  // Also rebuilds the resiliency elements when the rule changed, and installs default
  // enclosure attributes and slots when the enclosure reports no slot count.
  void identifyRule() override;
  void setRule(bool identify) override;

  std::vector<int> blankSlots() override { return {}; }
  DrawerChanges add(PhysicalDevice& device, int slotNumber, bool flag) override;
  PortNumberList availableDrawerPorts(bool) override { return {}; }
  PortNumberList availablePortsFor(int, bool) override { return {}; }
  PortNumberList availablePorts(const PhysicalDevice& device, int port,
                                bool withResilient) override;

  void setResilStates(const ResiliencyStateRefColl& states) override;
  DrawerChanges createBlanks() override;
  void swapPorts() override;
  DrawerChanges reRouteConn(Connection* connection) override;
  bool findOpenPort(PhysicalDevice* device, int port, PhysicalDevice*& foundDev, Port*& foundPort,
                    PhysicalDevice* stopDevice, bool* reached) override;
  DrawerChanges makeBackPlaneConns(Slot& slot, int port) override;
  using Drawer::swapPorts;

  // Comparison with the drawer's copy from a new discovery; compare always answers 1.
  int compare(Drawer& discovered);
  bool compareAttributes(Drawer& discovered);
  int compareRelationships(Drawer& discovered);
  // Discovery no longer finds the drawer, or finds it again: set aside or restored, one event.
  void setMissing();
  void setFound();

 private:
  void setMissingOrFound(bool missing);

  int iGatheredFullAttrs = 1;
};

}  // namespace kovra
