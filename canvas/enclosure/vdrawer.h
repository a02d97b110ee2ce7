#pragma once
// VDrawer: the view of one drawer (enclosure) model. It keeps the device view of every slot
// (iDevices, slot 1 first, null for a slot without a view; the views are not owned), owns its
// quadrant views (iQuads) and a DrawerMonitor that turns the model's notifications into slot,
// state and type updates. Shown as an enclosure (iShowDrawer) it stands for the devices of its
// slots, which are rolled up into it; split into quadrants, its quadrant views do.
//
// Built hidden and in no store; the caller adds it. Destroying it while the canvas is not closing
// empties the model's slots, deletes the deletable device views and takes the model out of the
// management set. GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "canvas/enclosure/vencview.h"
#include "core/list.h"

class InFile;

namespace kovra {

class DrawerMonitor;
class VQuad;

// What a pop-up menu row of a slot shows (command 1100 + n adds a blank, 1120 + n removes).
struct SlotMenuRow {
  int slot = 0;
  std::string text;
  bool addEnabled = false;
  bool removeEnabled = false;
};

class VDrawer : public VEnclosureView {
 public:
  static constexpr int kMenuSlots = 16;
  static constexpr int kAddBlankCommand = 1100;
  static constexpr int kRemoveCommand = 1120;
  static constexpr int kSplitCommand = 736;
  static constexpr int kIdentifyCommand = 738;
  static constexpr int kRefreshCommand = 739;
  static constexpr int kDeleteCommand = 740;

  // A drawer view centred on the point with its quadrant views (in the rolled-up store).
  VDrawer(Drawer& model, Point centre, Canvas& canvas, bool snap);
  // Reads a "VDrawer" block. The references to its quadrant views, annotations and slot devices
  // are appended, in that order, to refs for the canvas to resolve. A drawer reference that names
  // no drawer of the set raises IAccessError naming the reference.
  VDrawer(InFile& file, Canvas& canvas, NetworkImages& set, List<std::string>& refs);
  ~VDrawer() override;

  // --- part
  PartType partType() const override { return PT_VDrawer; }
  void showPopupMenu(Point p) override;
  bool isDeletable() const override;
  Point anchorPoint() const override { return center(); }
  std::string typeCode() const override { return "Drawer"; }
  void saveYourself(OutFile& file) override;
  PortNumberList ports() const override;
  PortNumberList availablePorts() const override;
  PortNumberList availablePorts(int port) const override;
  std::string portLabel(int port) const override;
  std::string shortPortLabel(int port) const override;
  PortNumberList connectablePorts(part& other, int otherPort) const override;
  VConnection* connectTo(int port, part& other, int otherPort) override;
  part* connectionDevice(int port) override;
  int connectionPort(int port) const override;
  // The device view in the slot behind a drawer port, none for an empty slot (connectionDevice
  // makes the empty slot's placeholder).
  VDevice* deviceAtPort(int port) const;

  // --- VEnclosure
  Drawer* drawer() const override { return iDrawer; }
  bool isMissing() const override;
  bool showDrawer() const override { return iShowDrawer; }
  void setShowDrawer(bool show) override;
  bool showDrawerOverride() const override { return iOwnShowSetting; }
  void clearShowDrawerOverride() override { iOwnShowSetting = false; }
  void deviceSelected(VDevice& device, bool redraw) override;
  void deviceDeselected(VDevice& device, bool redraw) override;
  void deviceStateChanged(VDevice& device) override;
  void forgetDevice(VDevice& device) override;
  void layoutTo(const Point& p, VDevice& device) override;
  Point layoutPosition(VDevice& device) override;
  Rect iconRectFor(const VDevice& device) const override;
  Rect outerRectFor(const VDevice& device) const override;

  // --- EnclosurePropertiesInterface (vdrwprops.cpp)
  std::string type() override;
  std::string serialNumber() override;
  std::string uniqueId() override;
  std::string labelID() override { return "labelID-NI"; }
  std::string location() override;
  EnclosurePropertiesInterface& setLocation(const std::string& text) override;
  std::string displayMessage() override;
  std::string realState() override;
  std::string stateText() override;
  std::string failureSummary() override;
  std::string temperatureState() override { return "temperatureState-NI"; }
  std::string powerStatus() override { return "powerStatus-NI"; }
  std::string fanStatus() override { return "fanStatus-NI"; }
  std::string controllerStatus() override { return "controllerStatus-NI"; }
  std::string displayStatus() override { return "displayStatus-NI"; }
  std::string resiliency() override { return "resiliency-NI"; }
  const std::vector<VDevice*>& devices() override { return iDevices; }
  StringColl hosts() override;
  std::string name(const std::string& host) override;
  std::string hostStatus(const std::string& host) override;
  StringColl supportedTypes() override;
  std::string typeDescription(const std::string& type) override;
  std::string portSpeed(const std::string& type) override;
  EnclosurePropertiesInterface& setType(const std::string& type) override;
  std::string deviceVPD() override { return "deviceVPD-NI"; }
  std::string attributesText() override;
  EnclosurePropertiesInterface& setIdentify(bool on) override;
  EnclosurePropertiesInterface& refresh() override;
  bool isEmpty() override;
  bool isSmartDrawer() override;
  bool isSlotEmpty(int slot) override;

  // --- the slots shown
  std::vector<int> slotNumbers() const override;
  VDevice* deviceInSlot(int slot) const override;
  // The views in the slots, slot 1 first, null for a slot without one.
  const std::vector<VDevice*>& slotViews() const { return iDevices; }
  Point slotCentre(int slot) const override;
  VDrawer* drawerView() const override { return const_cast<VDrawer*>(this); }

  // --- the drawer view's own operations
  // The drawer view whose slot holds the device view (through a quadrant view too), or none.
  static VDrawer* holding(const VDevice& device);
  // Attaches the view to another model (the monitor follows); outline and slots are kept.
  void setDrawer(Drawer& model);
  const std::vector<VQuad*>& quads() const { return iQuads; }
  bool isSplitIntoQuads() const override { return iSplitIntoQuads; }
  void splitIntoQuads();
  void joinQuads();
  bool isSetAside() const;
  // Whether the drawer's own menu offers Identify and Refresh: a discovered drawer, not set aside,
  // while the drawing is live (its disks' agents are asked).
  bool offersAgentCommands() const;
  // Slot contents (vdrwslot.cpp).
  // Re-reads which device sits in which slot of the model.
  void updateContents();
  // Puts a device view the model has accepted into a slot position.
  bool placeDevice(VDevice& device, int slot);
  // A view for an EmptyDevice the model put into a slot, placed there.
  void showPlaceholder(PhysicalDevice& model);
  void placeModelDevices();
  // Appends entries (a restored file's slot views) at the end of iDevices.
  bool appendDevices(const std::vector<VDevice*>& views);
  // Appends a restored quadrant view (the canvas resolves the file's references).
  void appendQuad(VQuad& quad);
  // The slot table keeps one entry per slot of the model: padded with empty entries or trimmed.
  void fitDevicesToSlots();
  // A reference of the file resolved by the canvas, in the order they were read: a quadrant
  // view, an annotation, a slot's device view, or none ("NULL": an empty slot entry).
  void takeReference(part* resolved);
  // After the references: one entry per slot, the slot views know their drawer view, markers.
  void finishRestore();
  // The model's slots, quadrants and outline changed with its type.
  void typeChanged();
  // Asks the model to put the device into the slot, or take it out, and makes the views agree.
  bool addDevice(VDevice& device, int slot);
  bool removeDevice(VDevice& device);
  void remove(int slot);
  // The state notification: new state bitmap of the view and its quadrants.
  void updateState();
  int chooseStateBitmap() const;
  // Slot markers (vdrwslot.cpp): the colour by number (0 white, 2 red, 4 green, 6 yellow,
  // 8 dark grey) and the marker graphic.
  int slotMarkColor(int slot, bool planMode) const;
  std::unique_ptr<Graphic> slotMarker(int slot, Point centre, bool planMode) const;
  // Sets and menus.
  std::vector<int> allSlots() const { return slotNumbers(); }
  bool isValidDevice(VDevice& device) const;
  std::vector<int> validSlotsFor(VDevice& device) const;
  std::vector<int> freeSlots() const;
  bool canRemove(int slot) const;
  std::string slotLabel(int slot) const;
  // The rows of the pop-up menu for these slots (the drawer's, or a quadrant's).
  std::vector<SlotMenuRow> slotMenuRows(const std::vector<int>& shownSlots) const;
  Rect layoutRect() const;
  // Brings the cable views in line with the removed, changed and made connections of a drawer
  // change; end views come from the stores, the moved device's view standing for its model.
  // A removed connection without a view fails only when strict.
  static void followCableChanges(Canvas& canvas, const class DrawerChanges& changes, VDevice* moved,
                                 bool strict);

 protected:
  void afterSelect(bool redraw) override;
  void afterDeselect(bool redraw) override;
  AnnotationColl carriedAnnotations() const override;
  IPoint indicatorOffset() const override;
  IPoint stateOffset() const override;

 private:
  void attach(Drawer& model);
  // The quadrant view holding the slot, or none.
  VQuad* quadOf(int slot) const;
  int slotOfDevice(const VDevice& device) const;
  void setDevice(int slot, VDevice* device);
  void moveToSlot(VDevice& device, int slot, bool redraw);
  // The device's cables: port labels, type (rolled up inside a drawer drawn whole) and ends (a
  // rolled-up cable's ends put at its devices).
  void followDevicesConnections(VDevice& device);
  void updateCableTypes(VDevice& device);
  void deleteQuads();
  void buildQuads(Point centre);
  // The views of the model's changes (new, changed and deleted cables, removed devices).
  void applyChanges(const class DrawerChanges& changes, VDevice& device, bool adding);
  VDevice* findView(const Device* device) const;

  Drawer* iDrawer = nullptr;
  std::vector<VQuad*> iQuads;  // owned
  std::vector<VDevice*> iDevices;
  bool iSplitIntoQuads = false;
  bool iShowDrawer = true;
  bool iOwnShowSetting = false;
  std::unique_ptr<DrawerMonitor> iMonitor;
};

// Puts a device view that has just left an enclosure on the drawing beside it (canvslot.cpp).
void placeBeside(Canvas& canvas, VDevice& device, const part& enclosure);

}  // namespace kovra
