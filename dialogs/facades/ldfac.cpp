#include "dialogs/facades/ldfac.h"

#include "core/attrvocab.h"
#include "dialogs/facades/hostfac.h"
#include "model/disk/logdisk.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/network/network.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

bool namedOnHost(LogicalDisk& disk, Host& host, const std::string& diskName) {
  try {
    return disk.nameForHost(&host) == diskName;
  } catch (const IException&) {
    return false;
  }
}

// The logical disk the host names so: first among those the host's adapters serve, else any of
// the set's logical disks with a record of the host by that name (a host that sees an array
// another host's adapter serves lists it too). Two hosts' disks of one name stay apart.
LogicalDisk* namedBy(NetworkImages& set, Host& host, const std::string& diskName) {
  for (IntController* adapter : host.controllers()) {
    for (LogicalDisk* disk : adapter->logicalDisks())
      if (namedOnHost(*disk, host, diskName)) return disk;
  }
  for (Network* network : set.allNetworks()) {
    for (LogicalDisk* disk : network->logicalDisks())
      if (namedOnHost(*disk, host, diskName)) return disk;
  }
  throw IInvalidRequest("Logical Disk with the given name not found");
}

}  // namespace

LogDiskPropFacade::LogDiskPropFacade(NetworkImages& set, const std::string& hostName,
                                     const std::string& diskName)
    : iSet(set), iHost(nullptr), iHostName(hostName) {
  ITrace::write(" Constructing properties object for logicalDisk: " + hostName + ":" + diskName);
  try {
    iHost = set.host(hostName);
    iDisk = namedBy(set, *iHost, diskName);
  } catch (const IException& e) {
    ITrace::write(
        " Could not get logicalDisk reference - can't make properties object.  Exception text: " +
        e.text());
    throw;
  }
  reload();
}

void LogDiskPropFacade::reload() {
  LogicalDisk& disk = *iDisk;
  iName = readOrBlank("logical disk name", [&] { return disk.nameForHost(iHost); });
  iType = readOrBlank("logical disk type", [&] { return disk.type(); });
  iRaidLevel = readOrBlank("RAID level", [&] { return disk.getAttribute(RDE_RaidLevel); });
  iCapacity = readOrBlank("capacity", [&] {
    std::string size = disk.getAttribute(RDE_SizeInMB);
    return isDigits(size) ? size + resourceText(15570) : size;
  });
  iState = readOrBlank("state", [&] { return disk.stateText(); });
  iRealState = readOrBlank("real state", [&] {
    return disk.attributes().withNumber(RDE_RealState, "LogicalDisk ").displayValue();
  });
  try {
    iAdapters = disk.controllerNames(iHostName);
    iPhysicalDisks = disk.physicalDiskNames(iHostName);
  } catch (const IException& e) {
    ITrace::write(" Could not read the logical disk's members: " + e.text());
  }
}

void LogDiskPropFacade::refresh() { iDisk->refresh(); }

void LogDiskPropFacade::setIdentify(bool on) { iDisk->setIdentify(on); }

bool LogDiskPropFacade::identifying() const { return iDisk->identify() != 0; }

}  // namespace kovra
