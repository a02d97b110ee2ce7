#pragma once
// Controller: the abstract base of the adapters. Adds the logical disks an adapter serves, the
// hosts that reach it, its cache and RAID attributes, its compare mark, and the agent's change
// counters that the event polling compares. Logical disks and hosts are not owned.

#include <string>

#include "model/evcount.h"
#include "model/keyed.h"
#include "model/network/physdev.h"

namespace kovra {

using LogicalDiskColl = KeyedColl<LogicalDisk>;
using HostColl = KeyedColl<Host>;

class Controller : public PhysicalDevice {
 public:
  virtual bool addLogicalDisk(LogicalDisk* disk) = 0;
  // Removes the logical disk with that disk's key.
  virtual void removeLogicalDisk(LogicalDisk& disk) = 0;
  virtual LogicalDiskColl& logicalDisks() = 0;
  // Forgets the host; the local record loses it when it was that record's host.
  virtual void removeHost(Host& host) = 0;
  // Removes this very logical disk object (identity, not key).
  virtual void removeLogicalDiskEntry(LogicalDisk* disk) = 0;
  void forgetLogicalDisk(LogicalDisk* disk) { removeLogicalDiskEntry(disk); }
  // Detaches the adapter from its logical disks and hosts before it is removed; every port
  // must be free.
  virtual void removingController() = 0;
  virtual HostColl& hosts() = 0;
  virtual void setSlotNumber(int slot) = 0;
  virtual ResourceId& resourceIdRef() = 0;
  virtual std::string cacheSizeText() const = 0;
  virtual void setCacheSize(const std::string& size) = 0;
  virtual StringColl supportedRaidLevels() const = 0;
  virtual bool compared() const = 0;
  virtual void setCompared(bool compared) = 0;
  // Makes the host the adapter's only host and its local record's host.
  virtual void setHost(Host* host) = 0;
  // Reads the change counters of the adapter and its companion resource from the agent of the
  // discovery host; IAccessError " host missing " when that host is missing.
  virtual void initEventCounters() = 0;
  virtual const EventCounters& eventCounters() const = 0;
  virtual const EventCounters& companionEventCounters() const = 0;
  virtual void setEventCounters(const EventCounters& counters) = 0;
  virtual void setCompanionEventCounters(const EventCounters& counters) = 0;
  virtual bool eventCountersRead() const = 0;
  virtual void setEventCountersRead(bool read) = 0;
};

}  // namespace kovra
