#pragma once
// The state of a device for which the agents report a real state (adapters, disks, loops,
// enclosures and their parts, unknown devices, empty slots): the agent's real state, the change
// marks, and the summary code derived from them. A network keeps its rolled-up summary code in a
// NetState. Owners hold the record by value and notify NetworkResource::stateChangedId when
// update() or clearChanges() answers 1; the record notifies nobody and takes no lock.

#include <cstdint>
#include <string>

#include "core/lineblock.h"
#include "core/list.h"
#include "core/states.h"

// Summary codes, one byte. A DeviceState gives all but SC_Changed, which only the network roll-up
// gives.
enum NetworkState : std::uint8_t {
  SC_Good = 0,
  SC_Broken = 1,
  SC_Degraded = 2,
  SC_Exposed = 3,
  SC_Offline = 4,
  SC_Unknown = 5,
  SC_Changed = 6,
  SC_Attention = 7,
};

// The name of a summary code as a network's block stores it ("SC_Good" ...); empty above 7.
std::string summaryCodeName(std::uint8_t code);

class DeviceState {
 public:
  DeviceState() = default;
  virtual ~DeviceState() = default;
  DeviceState(const DeviceState&) = default;
  DeviceState& operator=(const DeviceState&) = default;

  virtual std::uint8_t realState() const { return iRealState; }
  virtual void setRealState(std::uint8_t state);
  virtual void clearRealState() { iRealStateInitialized = 0; }
  // The name of the real state.
  virtual std::string stateText() const;
  virtual std::int32_t inSync() const { return iInSync; }
  virtual void setInSync(std::int32_t value) { iInSync = value; }
  // SC_Unknown until a real state is set; an invalid real state is traced and gives SC_Degraded.
  virtual std::uint8_t summaryState() const;
  virtual std::int32_t isModifiedAttribute() const { return iModifiedAttribute; }
  virtual std::int32_t isNew() const { return iNew; }
  virtual std::int32_t isMissing() const { return iMissing; }
  virtual std::int32_t isSuspect() const { return iSuspect; }
  // The state as shown to users: missing, the summary's detail, or the marks of a good device.
  virtual std::string detailText() const;
  // The text of the summary state alone (or missing), without the marks of a good device.
  std::string summaryText() const;
  // Applies a change event and the device's new real state; a number other than the one held
  // makes the real state known (a missing event leaves that as it is). Answers 1: every update,
  // whether or not it changed the summary code, is worth telling the observers.
  virtual std::int32_t update(StateChangeEvent event, std::uint8_t realState);
  // Forgets the marks except missing; 1 when any was set.
  virtual std::int32_t clearChanges();
  virtual void saveYourself(std::string& block) const;
  virtual void saveYourself(OutFile& file) const;
  virtual void restore(List<std::string>& lines);
  virtual void restore(const LineBlock& block);

  // Sets one mark: 0 missing, 1 new, 2 changed attributes, 3 suspect; other codes nothing.
  std::int32_t setFlag(std::uint8_t mark);

  std::int32_t iRealStateInitialized = 0;
  std::uint8_t iRealState = 8;
  std::int32_t iInSync = 0;
  std::int32_t iNew = 1;
  std::int32_t iModifiedAttribute = 0;
  std::int32_t iSuspect = 0;
  std::int32_t iMissing = 0;
};

class NetState : public DeviceState {
 public:
  std::uint8_t summaryState() const override { return iNetState; }
  std::string detailText() const override;
  std::int32_t clearChanges() override;  // clears missing too
  void saveYourself(std::string& block) const override;
  void saveYourself(OutFile& file) const override;
  void restore(List<std::string>& lines) override;
  void restore(const LineBlock& block) override;

  std::uint8_t iNetState = SC_Unknown;  // set by the network's roll-up
};
