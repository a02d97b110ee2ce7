#pragma once
// Change marks of the model objects that have no agent real state: the enclosure's blank filler
// device (GenericState), hosts (HostState) and cables (ConnState). The owner holds its record by
// value, passes every change event to update() and notifies its observers when update() or
// clearChanges() answers 1; the records notify nobody. No locks: the owner's thread rules apply.

#include <cstdint>
#include <string>

#include "core/lineblock.h"
#include "core/list.h"

// Change events that discovery, the merge and refresh pass on (one byte). Codes not listed change
// nothing.
using StateChangeEvent = std::uint8_t;  // GenericState, HostState, DeviceState
using ConnStateEvent = std::uint8_t;    // ConnState
inline constexpr StateChangeEvent kEventMissing = 0;
inline constexpr StateChangeEvent kEventNew = 1;
inline constexpr StateChangeEvent kEventChanged = 2;  // for cables: seen again
inline constexpr StateChangeEvent kEventFoundAgain = 4;

class OutFile;

class GenericState {
 public:
  GenericState() = default;
  std::int32_t update(StateChangeEvent event);
  std::int32_t clearChanges();
  std::string changeText() const;
  void saveYourself(std::string& block) const;
  void saveYourself(OutFile& file) const;
  void restore(List<std::string>& lines);
  void restore(const LineBlock& block);

  std::int32_t iNew = 1;
  std::int32_t iSuspect = 0;
  std::int32_t iMissing = 0;
  std::int32_t iModifiedAttribute = 0;
  std::int32_t iInSync = 0;  // the owner's; not saved
};

class HostState {
 public:
  HostState() = default;
  std::int32_t update(StateChangeEvent event);
  std::int32_t clearChanges();
  std::string changeText() const;
  void saveYourself(std::string& block) const;
  void saveYourself(OutFile& file) const;
  void restore(List<std::string>& lines);
  void restore(const LineBlock& block);

  std::int32_t iNew = 1;
  std::int32_t iSuspect = 0;
  std::int32_t iMissing = 0;
  std::int32_t iModifiedAttribute = 0;
};

class ConnState {
 public:
  ConnState() = default;
  std::int32_t update(ConnStateEvent event);
  std::int32_t clearChanges();
  std::string changeText() const;
  void saveYourself(std::string& block) const;
  void saveYourself(OutFile& file) const;
  void restore(List<std::string>& lines);
  void restore(const LineBlock& block);

  std::int32_t iNew = 1;
  std::int32_t iSuspect = 0;
  std::int32_t iMissing = 0;
};
