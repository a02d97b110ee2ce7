#pragma once
// PhysicalDevice: the devices with numbered ports joined by cables (adapters, physical disks,
// unknown devices, blanks, empty devices). Ports are numbered from 1; position n of ports()
// holds port n. The device owns its present ports and the ports set aside while their
// connection is missing (each still holding that connection); it does not own connections.
// The port operations here serve every device class; a class overrides where it differs.

#include <string>

#include "model/network/device.h"

namespace kovra {

class PhysicalDevice : public Device {
 public:
  PhysicalDevice() = default;
  ~PhysicalDevice() override;

  // Has the discovery host's agent run its standard diagnostics on the device.
  virtual std::string runDiagnostics() = 0;

  virtual int numberOfPorts() const { return static_cast<int>(iPorts.size()); }
  // Free ports, ascending; with includeResilient also those whose connection is resilient.
  virtual PortNumberList availablePorts(bool includeResilient) const;
  // The partner of port (1-2, 3-4) when it is available; port outside 1..4 fails "false".
  virtual PortNumberList availablePorts(int port, bool includeResilient) const;
  // The ports a cable from otherPort of other may use (never a port to itself).
  virtual PortNumberList availablePortsFor(PhysicalDevice* other, int otherPort,
                                           bool includeResilient) const;
  // A new cable from this device's port to the other device's port; this device is its left
  // end. In a planned network the network takes the cable.
  virtual Connection* makeConnection(int thisPort, PhysicalDevice* other, int otherPort);
  virtual bool portIsConnected(int p) const;
  virtual bool portIsConnectable(int toPortNum, Port& other) const;
  virtual Port* port(int n) const;
  virtual PhysicalDevice* deviceConnectedToPort(int p) const;
  virtual PortSequence& ports() { return iPorts; }
  const PortSequence& ports() const { return iPorts; }
  PortSequence& missingPorts() { return iMissingPorts; }
  const PortSequence& missingPorts() const { return iMissingPorts; }
  // Both ports of every pair (1-2, 3-4, ...) of which a port carries a connection of the bus.
  virtual PortRefColl portsInBus(Bus* bus) const;
  virtual Connection* getConnection(int portNumber) const;
  // The connection held by the missing port at that position (from 1) of missingPorts().
  Connection* getMissingPortConnection(int position) const;
  // Every connection of the device but `except`: present ports by number, then missing ports.
  virtual ConnectionRefColl getAllOtherConnections(Connection* except) const;
  virtual ConnectionRefColl getAllOtherUnmarkedConnections(Connection* except) const;
  // Takes this very port object out of the missing ports and deletes it.
  bool removeMissingPort(Port* port);
  bool removePort(Port* port) { return removeMissingPort(port); }
  // The connection on the port went missing: the port keeps it and is set aside; a fresh port
  // with the same number and flags takes its place.
  virtual void addMissingPort(int portNumber);
  // The reverse: the set-aside port equal to `port` comes back; while its place is taken by a
  // connected port it stays set aside, still owned here, with its cable.
  virtual void restoreMissingPort(const Port& port);
  // A connection of the device that leads into the bus, over the even (2, 4) or odd (1, 3)
  // ports; ports above 4 are looked at in both cases. `connections` is used by the adapter.
  virtual Connection* getConnectionInBus(Bus& bus, bool even, const ConnectionRefColl& connections);
  // 1-2, 3-4; anything else fails "portNumber == 1".
  virtual int correspondingPort(int portNumber) const;
  virtual void setSlot(Slot* slot) { iSlot = slot; }
  virtual Slot* slot() const { return iSlot; }
  // Leaves its slot: the slot holds it no more (where it held this device), and it names none.
  void leaveSlot();
  virtual bool hasDrawerSpecifiedPorts() const;
  virtual PhysicalDevice& setDrawerSpecified(int value);
  virtual bool hasValidPortNumbers() const;
  // The first connection on the ports, in port order, with the same ends as the given one
  // (Connection::sameEnds); match is null and the answer false when there is none.
  bool findMatchingConnection(Connection& connection, Connection*& match) override;

  // The drawer that holds the device through its slot; null when in none.
  Drawer* drawer() const;
  // Exchanges the first two ports (numbers and positions) of a two-port device.
  void swapPorts();
  // Moves the end of the cable on device's port to newDevice's newPort. The target port is
  // checked first: when it is taken, IAccessError is raised and the cable stays as it was.
  static void BreakConnection(PhysicalDevice& device, int port, PhysicalDevice& newDevice,
                              int newPort);
  // The first present port whose connection joins the other device; null when none.
  Port* portConnectedTo(const PhysicalDevice& other) const;
  // The same over the missing ports.
  Port* missingPortConnectedTo(const PhysicalDevice& other) const;

 protected:
  // While loading: the last `count` ports read were the missing ones (they are written after the
  // present ones) and go back among the missing ports in the order written.
  void setAsideLastPorts(std::size_t count);
  // Appends `count` free ports numbered from 1 (used by constructors).
  void createPorts(int count);
  // Deletes the present ports (not the missing ones).
  void deletePorts();
  // Whether the other end of the connection is in the bus's device set.
  bool leadsIntoBus(const Connection& connection, const Bus& bus) const;

  // While alive, the missing ports stand after the present ones in iPorts, as a device's block
  // lists them; whatever happens meanwhile, iPorts ends as it began.
  class MissingPortsListed {
   public:
    explicit MissingPortsListed(PhysicalDevice& device)
        : iDevice(device), iPresent(device.iPorts.size()) {
      device.iPorts.insert(device.iPorts.end(), device.iMissingPorts.begin(),
                           device.iMissingPorts.end());
    }
    ~MissingPortsListed() { iDevice.iPorts.resize(iPresent); }
    MissingPortsListed(const MissingPortsListed&) = delete;
    MissingPortsListed& operator=(const MissingPortsListed&) = delete;

   private:
    PhysicalDevice& iDevice;
    std::size_t iPresent;
  };

  PortSequence iPorts;
  PortSequence iMissingPorts;
  Slot* iSlot = nullptr;
};

}  // namespace kovra
