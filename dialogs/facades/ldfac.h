#pragma once
// What the logical-disk properties window shows of one logical disk as one host names it. The
// facade finds the disk the host names so (those its adapters serve first, then any with a record
// of the host: two hosts' disks of the same name are told apart), reads its fields (a state by its
// name), and reads them again after a refresh. The creator owns
// it and deletes it after the window. GUI thread, except refresh() (the refresh worker).

#include <string>

#include "model/fwd.h"

namespace kovra {

class NetworkImages;
class LogicalDisk;
class Host;

class LogDiskPropFacade {
 public:
  // Raises "Logical Disk with the given name not found" (or the set's failure for an unknown
  // host) on to its creator.
  LogDiskPropFacade(NetworkImages& set, const std::string& hostName, const std::string& diskName);

  LogicalDisk* logicalDisk() const { return iDisk; }
  NetworkImages& managementSet() const { return iSet; }

  // The disk asks its agents again (worker thread: nothing else touches it meanwhile); the
  // model's failure is raised on. reload() then shows what it holds now (GUI thread).
  void refresh();
  void reload();
  void setIdentify(bool on);
  bool identifying() const;

  const std::string& hostName() const { return iHostName; }
  const std::string& name() const { return iName; }
  const std::string& type() const { return iType; }
  const std::string& raidLevel() const { return iRaidLevel; }
  const std::string& capacity() const { return iCapacity; }
  const std::string& state() const { return iState; }
  const std::string& realState() const { return iRealState; }
  const StringColl& adapters() const { return iAdapters; }
  const StringColl& physicalDisks() const { return iPhysicalDisks; }

 private:
  NetworkImages& iSet;
  Host* iHost;
  LogicalDisk* iDisk = nullptr;
  std::string iHostName, iName, iType, iRaidLevel, iCapacity, iState, iRealState;
  StringColl iAdapters, iPhysicalDisks;
};

}  // namespace kovra
