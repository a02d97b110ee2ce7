#pragma once
// EmptyDevice: the model's stand-in for an empty drawer slot, with two open ports, so that the
// drawer code treats an empty bay like a device whose ports are free. Change events move its marks
// (missing, found again as suspect) but never its real state, which no agent reports; the other
// marks stay as built or read. Owned by its network; see Placeholder.

#include "model/drawer/holder.h"

namespace kovra {

class EmptyDevice : public Placeholder {
 public:
  // An empty device with a planned identifier; outside live mode it joins the set's default
  // network.
  explicit EmptyDevice(ManagementSet& netImage);
  // Reads the "EmptyDevice" stanza and its ports (see Placeholder::loadStanza).
  EmptyDevice(InFile& file, Network& net, ManagementSet& netImage, List<RefMap<Port*>>& portMap,
              List<std::string>& hostRefs);
  ~EmptyDevice() override;

  // Called by the network just before it removes and destroys the device.
  void removingEmpty() { removing(); }

  ClassType whatClassAmI() const override { return CT_EmptyDevice; }
  void saveYourself(OutFile& file) override { saveStanza(file); }

  bool clearChanges() override { return false; }
  // Applies the event to the marks and notifies; the real state given is ignored. Answers true.
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  bool isModifiedAttribute() const override { return iState.iModifiedAttribute != 0; }
  bool isNew() const override { return iState.iNew != 0; }
  bool isMissing() const override { return iState.iMissing != 0; }
  bool isSuspect() const override { return iState.iSuspect != 0; }
  std::uint8_t summaryState() const override { return iState.summaryState(); }
  std::string stateText() const override { return iState.detailText(); }
  bool setSync(bool) override { return false; }
  bool inSync() const override { return false; }
  DeviceState deviceState() const override { return iState; }
  void setDeviceState(const DeviceState& state) override { iState = state; }

  ConnectionRefColl compare(Device&, DiscoverResults&) override { return {}; }
  bool compareConnections(Device&, ConnectionRefColl&, DiscoverResults&) override { return false; }
  bool findMatchingConnection(Connection&, Connection*& match) override {
    match = nullptr;
    return false;
  }

 protected:
  const char* stanzaKind() const override { return "EmptyDevice"; }
  void saveState(OutFile& file) const override { iState.saveYourself(file); }
  void restoreState(const LineBlock& lines) override { iState.restore(lines); }

 private:
  DeviceState iState;
};

}  // namespace kovra
