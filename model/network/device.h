#pragma once
// Device: the model objects that are devices on a storage network (logical disks, and through
// PhysicalDevice the adapters, physical disks, unknown devices, blanks and empty devices). Adds
// the per-host views of a device, its network, its state record and the comparison with the same
// device as a new discovery reports it. The network link is not owned.

#include <cstdint>
#include <string>
#include <vector>

#include "core/devstate.h"
#include "model/netres.h"

namespace kovra {

class Device : public NetworkResource {
 public:
  // The device's per-host records (an adapter keeps only its local host's).
  virtual std::vector<Alias*> aliases() const = 0;
  // The hosts of those records, in their order; records without a host are left out.
  virtual HostRefColl aliasHosts() const = 0;
  // The device's name as the named host knows it.
  virtual std::string name(const std::string& hostName) const = 0;
  virtual std::string name(Host& host) const = 0;
  // The name as that host's agent reports it; raises IException when the host has no record.
  virtual std::string nameForHost(Host* host) const = 0;
  // Whether the text form of the resource id equals the text.
  virtual bool matchesResourceId(const std::string& text) const = 0;
  bool resourceIdText(const std::string& text) const { return matchesResourceId(text); }

  virtual Network* network() const { return iNetwork; }
  virtual void setNetwork(Network* network) { iNetwork = network; }
  // The attributes of the device's record for that host; IException without one.
  virtual AttributeColl& attrs(Host& host) = 0;
  virtual void setName(const std::string& name, Host& host) = 0;
  virtual std::string serialNumber() const = 0;
  virtual void setSerialNumber(const std::string& serial) = 0;
  virtual DeviceState deviceState() const = 0;
  virtual void setDeviceState(const DeviceState& state) = 0;
  virtual std::string dbState(const std::string& hostName) const = 0;
  virtual std::string VPD() const = 0;

  // Comparison with the same device as discovery reports it. Each answers true when nothing
  // changed; compareConnections collects the connections its caller must handle.
  virtual bool compareAttributes(Device& discovered) = 0;
  virtual bool compareAssociations(Device& discovered) = 0;
  virtual bool compareConnections(Device& discovered, ConnectionRefColl& connections,
                                  DiscoverResults& results) = 0;
  // A connection on the device's ports with the same ends as the given one.
  virtual bool findMatchingConnection(Connection& connection, Connection*& match) = 0;
  virtual void setMissing() = 0;
  virtual ConnectionRefColl compare(Device& discovered, DiscoverResults& results) = 0;
  virtual void setFound() = 0;

 protected:
  // compareConnections, whose failure ends the comparison but not its caller: the connections
  // made before it stay made and are answered.
  ConnectionRefColl connectionsComparedWith(Device& discovered, DiscoverResults& results);

  Network* iNetwork = nullptr;
};

// A device whose change state is the DeviceState it holds: the state answers every such device
// gives alike.
template <class Base>
class WithDeviceState : public Base {
 public:
  using Base::Base;
  bool isModifiedAttribute() const override { return iState.iModifiedAttribute; }
  bool isNew() const override { return iState.iNew; }
  bool isMissing() const override { return iState.iMissing; }
  bool isSuspect() const override { return iState.iSuspect; }
  std::uint8_t summaryState() const override { return iState.summaryState(); }
  std::string stateText() const override { return iState.detailText(); }
  DeviceState deviceState() const override { return iState; }
  void setDeviceState(const DeviceState& state) override { iState = state; }

 protected:
  DeviceState iState;
};

}  // namespace kovra
