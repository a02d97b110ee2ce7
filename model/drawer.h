#pragma once
// Drawers (enclosures): boxes of numbered slots whose backplane joins slot ports to neighbouring
// slots or to the drawer's own external ports. A drawer owns its slots and resiliency elements.
// The enclosure classes are shells for now: they hold the members the network model needs
// (slots, resiliency elements, the wiring queries); their own behaviour comes with the
// enclosure model.

#include <cstdint>
#include <vector>

#include "model/unbuilt.h"

namespace kovra {

// A slot port (slot number, port 1 or 2 on the slot) or one of the drawer's own external ports.
struct DrawerPort {
  enum : std::uint8_t { drawerSlot = 0, drawerExternal = 1 };
  std::uint8_t iPortType = drawerSlot;
  int iID = 0;
  int iPort = 0;

  static DrawerPort slotPort(int slot, int port) { return DrawerPort{drawerSlot, slot, port}; }
  static DrawerPort externalPort(int number) { return DrawerPort{drawerExternal, number, 0}; }
  // Kind and number equal, and for slot ports the port number too.
  friend bool operator==(const DrawerPort& a, const DrawerPort& b) {
    return a.iPortType == b.iPortType && a.iID == b.iID &&
           (a.iPortType != drawerSlot || a.iPort == b.iPort);
  }
};

class Drawer : public NetworkResource {
 public:
  Drawer() = default;
  ~Drawer() override;

  // The port that the backplane joins to the given one; IException when the wiring has none.
  virtual DrawerPort connectionTo(const DrawerPort& port) const;
  // Whether the two slot ports form one of the drawer's resiliency pairs.
  virtual bool isResiliencyPair(const DrawerPort& a, const DrawerPort& b) const;
  // The first resiliency element whose slots include that slot; null when none.
  Resiliency* getResiliency(int slotNumber) const;

  // Slots in slot order and resiliency elements; both owned.
  const std::vector<Slot*>& slots() const { return iSlots; }
  const std::vector<Resiliency*>& resiliencyElements() const { return iResiliency; }
  // Takes ownership.
  Slot* addSlot(Slot* slot);
  Resiliency* addResiliency(Resiliency* element);

 protected:
  std::vector<Slot*> iSlots;
  std::vector<Resiliency*> iResiliency;
};

class DumbDrawer : public UnbuiltResource<Drawer> {
 public:
  explicit DumbDrawer(const ResourceId& id);
  ClassType whatClassAmI() const override { return CT_DumbDrawer; }
};

class SmartDrawer : public UnbuiltResource<Drawer> {
 public:
  explicit SmartDrawer(const ResourceId& id);
  ClassType whatClassAmI() const override { return CT_SmartDrawer; }
};

}  // namespace kovra
