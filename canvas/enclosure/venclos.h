#pragma once
// VEnclosure: the base of the drawer and quadrant views. What the device views, the view stores
// and the canvas rely on is declared here; the enclosure views implement it.

#include "canvas/base/part.h"
#include "layout/lview.h"

namespace kovra {

class VDevice;

class VEnclosure : public part, public LayoutEnclosureView {
 public:
  // The drawer model shown (a quadrant view answers its drawer's).
  virtual Drawer* drawer() const = 0;
  virtual bool isMissing() const = 0;
  // Shown as one enclosure icon over its devices.
  bool showDrawer() const override = 0;
  virtual void setShowDrawer(bool show) = 0;
  // An override exempts the enclosure from one store-wide show-drawers change.
  virtual bool showDrawerOverride() const = 0;
  virtual void clearShowDrawerOverride() = 0;
  virtual void setLabelAdapter(const std::string& hostName) = 0;
  virtual void updateLabel(bool redraw) = 0;
  // The networks of the device views in its slots, each once.
  virtual std::vector<Network*> networksOfDevices() const = 0;
  // Whether a device view in its slots belongs to a network of the same name.
  virtual bool belongsToNetwork(const Network& network) const = 0;
  // After the network was placed (shown true, moved by offset) or hidden (false, (0, 0)).
  virtual void followNetwork(Network& network, bool shown, Point offset) = 0;
  // A device view in a slot shows itself selected, or not.
  virtual void markSelected(bool redraw) = 0;
  virtual void markDeselected(bool redraw) = 0;
  // The same, told which device: a quadrant view answers only for the devices of its slots.
  virtual void deviceSelected(VDevice& device, bool redraw) { markSelected(redraw); }
  virtual void deviceDeselected(VDevice& device, bool redraw) { markDeselected(redraw); }
  virtual void deviceStateChanged(VDevice& device) = 0;
  // A device view that goes while its model stays where it is (a merge drops a view of what the
  // open set holds already): its slot is left empty in the view alone, and it has no drawer.
  virtual void forgetDevice(VDevice& device) = 0;
  // Whether the drawer is drawn as quadrant views (a resilient cable inside it then stays shown).
  virtual bool isSplitIntoQuads() const { return false; }
  // Layout of a device held in a slot.
  virtual void layoutTo(const Point& p, VDevice& device) = 0;
  virtual Point layoutPosition(VDevice& device) = 0;
  // While shown as an icon: the rectangle given to a device, and the outer one.
  virtual Rect iconRectFor(const VDevice& device) const = 0;
  virtual Rect outerRectFor(const VDevice& device) const = 0;
  // The network layout gives the enclosure its bounding rectangle's size.
  LayoutPoint layoutExtent() const override {
    const Rect r = boundingRect();
    return {r.width(), r.height()};
  }
};

}  // namespace kovra
