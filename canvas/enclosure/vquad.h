#pragma once
// VQuad: the view of one quadrant of a drawer view: the box around the quadrant's slots with
// their markers and labels. It has no model of its own: it answers for its drawer view (the
// properties, the devices, the slot lists restricted to its slots) and is owned by it. While the
// drawer is not split the quadrant view waits in the rolled-up store. GUI thread only.

#include <string>
#include <vector>

#include "canvas/enclosure/vencview.h"
#include "core/list.h"

class InFile;

namespace kovra {

class VQuad : public VEnclosureView {
 public:
  // Quadrant `quadrant` of the drawer view with these slots, centred on the point.
  VQuad(int quadrant, VDrawer* drawer, const std::vector<int>& slots, Point centre, Canvas& canvas,
        bool snap);
  // Reads a "VQuad" block; its drawer view and annotations are appended to refs as references
  // for the canvas, which attaches the drawer view with setDrawer.
  VQuad(InFile& file, Canvas& canvas, List<std::string>& refs);

  // --- part
  PartType partType() const override { return PT_VQuad; }
  void showPopupMenu(Point p) override;
  bool isDeletable() const override { return false; }
  Point anchorPoint() const override;
  std::string typeCode() const override { return "Quad"; }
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

  // --- VEnclosure: its own answers for its slots, the drawer view's otherwise
  Drawer* drawer() const override;
  bool isMissing() const override;
  bool showDrawer() const override;
  void setShowDrawer(bool show) override;
  bool showDrawerOverride() const override;
  void clearShowDrawerOverride() override;
  void deviceSelected(VDevice& device, bool redraw) override;
  void deviceDeselected(VDevice& device, bool redraw) override;
  void deviceStateChanged(VDevice& device) override;
  void layoutTo(const Point& p, VDevice& device) override;
  Point layoutPosition(VDevice&) override { return center(); }
  Rect iconRectFor(const VDevice& device) const override;
  Rect outerRectFor(const VDevice&) const override { return boundingRect(); }

  // --- EnclosurePropertiesInterface: the drawer view's, except uniqueId, name and isEmpty
  std::string type() override;
  std::string serialNumber() override;
  std::string uniqueId() override;
  std::string labelID() override;
  std::string location() override;
  EnclosurePropertiesInterface& setLocation(const std::string& text) override;
  std::string displayMessage() override;
  std::string realState() override;
  std::string stateText() override;
  std::string failureSummary() override;
  std::string temperatureState() override;
  std::string powerStatus() override;
  std::string fanStatus() override;
  std::string controllerStatus() override;
  std::string displayStatus() override;
  std::string resiliency() override;
  const std::vector<VDevice*>& devices() override;
  StringColl hosts() override;
  std::string name(const std::string& host) override;
  std::string hostStatus(const std::string& host) override;
  StringColl supportedTypes() override;
  std::string typeDescription(const std::string& type) override;
  std::string portSpeed(const std::string& type) override;
  EnclosurePropertiesInterface& setType(const std::string& type) override;
  std::string deviceVPD() override;
  std::string attributesText() override;
  EnclosurePropertiesInterface& setIdentify(bool on) override;
  EnclosurePropertiesInterface& refresh() override;
  bool isEmpty() override;
  bool isSmartDrawer() override;
  bool isSlotEmpty(int slot) override;

  // --- the slots shown
  std::vector<int> slotNumbers() const override { return iSlots; }
  VDevice* deviceInSlot(int slot) const override;
  void forgetDevice(VDevice& device) override;
  Point slotCentre(int slot) const override;
  VDrawer* drawerView() const override { return iDrawer; }

  // --- the quadrant view's own operations
  // Attaches a restored quadrant view to its drawer view.
  void setDrawer(VDrawer* drawer);
  // A reference of the file resolved by the canvas: the drawer view, or an annotation.
  void takeReference(part* resolved);
  int quadrant() const { return iID; }
  bool holdsSlot(int slot) const;
  // The quadrant holding the slot rebuilds its markers; whether it holds the slot.
  bool slotChanged(int slot);
  void updateState();
  std::vector<int> validSlotsFor(VDevice& device) const;
  std::vector<int> freeSlots() const;
  // Set on quadrant views a merge brings: the next network placed takes them along.
  bool merged() const { return iMerged; }
  void setMerged(bool merged) { iMerged = merged; }

 protected:
  IPoint indicatorOffset() const override;
  IPoint stateOffset() const override;
  bool redrawDevicesOnSnap() const override { return true; }

 private:
  // The drawer ports of the answer that belong to the quadrant's slots.
  PortNumberList ownDrawerPorts(const PortNumberList& drawerPorts) const;
  int slotOfDevice(const VDevice& device) const;

  VDrawer* iDrawer;
  std::vector<int> iSlots;
  int iID = 0;
  bool iMerged = false;
};

}  // namespace kovra
