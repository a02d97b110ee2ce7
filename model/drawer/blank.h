#pragma once
// Blank: a blank filler module in a drawer slot. It passes the loop on: its two ports carry the
// backplane connections to the neighbouring slots, so a run of blanks acts as one longer
// backplane path. Its identity follows its position (the drawer's resource id and the slot
// number). Owned by its network; see Placeholder for what it shares with EmptyDevice.

#include "core/states.h"
#include "model/drawer/holder.h"

namespace kovra {

class Blank : public Placeholder {
 public:
  // A blank of the management set; in plan mode it takes a planned identifier. With `add` it
  // starts without change flags in the set's default network.
  Blank(ManagementSet& netImage, bool add);
  // Reads the "Blank" stanza and its ports (see Placeholder::loadStanza).
  Blank(InFile& file, Network& net, ManagementSet& netImage, List<RefMap<Port*>>& portMap,
        List<std::string>& hostRefs);
  ~Blank() override;

  // Called by the network just before it removes and destroys the blank.
  void removingBlank() { removing(); }

  ClassType whatClassAmI() const override { return CT_Blank; }
  void saveYourself(OutFile& file) override { saveStanza(file); }
  // Re-keys the blank (in its network too) by the slot's drawer and number.
  void setSlot(Slot* slot) override;

  bool clearChanges() override;
  bool updateState(std::uint8_t event, std::uint8_t realState) override;
  bool isModifiedAttribute() const override { return iState.iModifiedAttribute != 0; }
  bool isNew() const override { return iState.iNew != 0; }
  bool isMissing() const override { return iState.iMissing != 0; }
  bool isSuspect() const override { return iState.iSuspect != 0; }
  std::uint8_t summaryState() const override { return 0; }
  std::string stateText() const override { return iState.changeText(); }
  bool setSync(bool value) override { return NetworkResource::setSync(value); }
  DeviceState deviceState() const override { return DeviceState(); }
  void setDeviceState(const DeviceState&) override {}
  // The change marks, taken and put back as they were (nobody is told).
  const GenericState& marks() const { return iState; }
  void setMarks(const GenericState& marks) { iState = marks; }

  // The discovered copy's new connections are made again on this blank; answers them.
  ConnectionRefColl compare(Device& discovered, DiscoverResults& results) override;
  bool compareConnections(Device& discovered, ConnectionRefColl& made,
                          DiscoverResults& results) override;

 protected:
  const char* stanzaKind() const override { return "Blank"; }
  void saveState(OutFile& file) const override { iState.saveYourself(file); }
  void restoreState(const LineBlock& lines) override { iState.restore(lines); }

 private:
  GenericState iState;
};

}  // namespace kovra
