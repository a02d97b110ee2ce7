#include "dialogs/facades/hostfac.h"

#include "core/attrvocab.h"
#include "model/disk/physdisk.h"
#include "model/host/host.h"
#include "model/host/intcont.h"
#include "mset/netimage.h"
#include "platform/exception.h"
#include "platform/trace.h"

namespace kovra {

std::string readOrBlank(const char* what, const std::function<std::string()>& read) {
  try {
    return read();
  } catch (const IException& e) {
    ITrace::write(std::string(" Could not read ") + what + ": " + e.text());
    return std::string();
  }
}

namespace {

Host& findHost(NetworkImages& set, const std::string& hostName) {
  try {
    return *set.host(hostName);
  } catch (const IException&) {
    ITrace::write(" Could not find host ref - can't make properties object.");
    throw;
  }
}

template <class F>
StringColl listOrEmpty(const char* what, F read) {
  try {
    return read();
  } catch (const IException& e) {
    ITrace::write(std::string(" Could not read ") + what + ": " + e.text());
    return StringColl();
  }
}

}  // namespace

HostPropertiesFacade::HostPropertiesFacade(NetworkImages& set, const std::string& hostName)
    : iSet(set), iPlanMode(!set.isLive()) {
  ITrace::write(" Constructing properties object for host: " + hostName);
  iHost = &findHost(set, hostName);
  Host& host = *iHost;
  iName = readOrBlank("host name", [&] { return host.getAttribute(RDE_Name); });
  readNamesAgain();
  iType = readOrBlank("host type", [&] { return host.type(); });
  iState = readOrBlank("host state", [&] { return host.stateText(); });
  if (iPlanMode) {
    iAdapters = listOrEmpty("adapters", [&] {
      StringColl ids;
      for (IntController* adapter : host.controllers()) ids.push_back(adapter->uniqueId());
      return ids;
    });
    iPhysicalDisks = listOrEmpty("disks", [&] {
      StringColl ids;
      for (PhysicalDisk* disk : host.physicalDisks()) ids.push_back(disk->uniqueId());
      return ids;
    });
  } else {
    iAdapters = listOrEmpty("adapters", [&] { return host.controllerNames(); });
    iLogicalDisks = listOrEmpty("logical disks", [&] { return host.logicalDiskLabels(); });
    iPhysicalDisks = listOrEmpty("disks", [&] { return host.physicalDiskNames(); });
  }
}

Host* HostPropertiesFacade::hostInSet() const {
  // Hosts leave the set only on this thread, so one still listed is still there.
  return iSet.hosts().contains(iHost) ? iHost : nullptr;
}

void HostPropertiesFacade::watchNames(IObserver& observer) {
  if (Host* host = hostInSet()) host->addObserver(observer);
}

void HostPropertiesFacade::stopWatchingNames(IObserver& observer) {
  if (Host* host = hostInSet()) host->removeObserver(observer);
}

bool HostPropertiesFacade::readNamesAgain() {
  Host* host = hostInSet();
  if (host == nullptr) return false;
  iShortName = readOrBlank("short name", [&] { return host->shortName(); });
  iDomain = readOrBlank("domain", [&] { return host->domainName(); });
  iIPAddress = readOrBlank("IP address", [&] { return host->ipAddress(); });
  return true;
}

}  // namespace kovra
