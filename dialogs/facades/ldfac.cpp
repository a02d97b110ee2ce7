#include "dialogs/facades/ldfac.h"

#include "core/attrvocab.h"
#include "dialogs/facades/hostfac.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "model/disk/logdisk.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/restext.h"
#include "platform/strings.h"
#include "platform/trace.h"

namespace kovra {

namespace {

LogicalDisk* served(Host& host, const std::string& diskName) {
  for (IntController* adapter : host.controllers()) {
    for (LogicalDisk* disk : adapter->logicalDisks()) {
      try {
        if (disk->nameForHost(&host) == diskName) return disk;
      } catch (const IException&) {
      }
    }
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
    iDisk = served(*iHost, diskName);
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
  iRealState = readOrBlank("real state", [&] { return disk.getAttribute(RDE_RealState); });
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
