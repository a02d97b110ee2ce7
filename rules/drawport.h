#pragma once
// A port on an enclosure's backplane: the port of the device in a slot, or one of the
// enclosure's own external ports. A small value type; its text form is "S<slot>:<port>" or
// "P<number>".

#include <cstdint>
#include <string>

class DrawerPort {
 public:
  enum PortType : std::uint8_t { drawerSlot = 0, drawerExternal = 1 };

  DrawerPort() = default;
  DrawerPort(PortType type, std::int32_t id, std::int32_t portNumber)
      : iPortType(type), iID(id), iPortNumber(portNumber) {}
  // Port `port` of slot `slot`; the drawer's own external port `number`.
  static DrawerPort slotPort(std::int32_t slot, std::int32_t port) {
    return DrawerPort(drawerSlot, slot, port);
  }
  static DrawerPort externalPort(std::int32_t number) {
    return DrawerPort(drawerExternal, number, 0);
  }

  PortType portType() const { return iPortType; }
  std::int32_t ID() const { return iID; }
  // The port on the device in the slot; an external port throws IException "Received a request
  // for port number for a port".
  std::int32_t portNumber() const;

  // Same type and ID, and for slot ports the same port number.
  bool sameAs(const DrawerPort& other) const;
  friend bool operator==(const DrawerPort& a, const DrawerPort& b) { return a.sameAs(b); }

 private:
  PortType iPortType = drawerSlot;
  std::int32_t iID = 0;
  std::int32_t iPortNumber = 0;
};

struct DrawerPortPair {
  DrawerPort first;   // written left of the "-"
  DrawerPort second;  // written right of it
};

namespace kovra {

// Reads "S3:2" (slot 3, port 2) or "P4" (external port 4); empty numbers read as 0, numbers too
// large for 32 bits as 2147483647. Anything else throws IException "String does not contain a
// valid Drawer Port".
DrawerPort parseDrawerPort(const std::string& text);

}  // namespace kovra
