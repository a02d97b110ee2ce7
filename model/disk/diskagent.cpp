// Requests that the user makes of real disks through the agents: identify lamps, standard
// diagnostics and the location string.
#include <map>

#include "agent/llaccess.h"
#include "core/attrtypes.h"
#include "core/eventlog.h"
#include "core/resattrs.h"
#include "model/host/host.h"
#include "model/locstring.h"
#include "model/disk/logdisk.h"
#include "model/mgmtset.h"
#include "model/network/network.h"
#include "model/disk/physdisk.h"
#include "platform/exception.h"
#include "platform/restext.h"

namespace kovra {

namespace {

void switchIdentify(PhysicalDisk& disk, bool on) {
  disk.discoverHost()->agentAccess().setIdentify(ResourceRefColl{&disk.resourceId()}, on);
}

}  // namespace

void PhysicalDisk::setIdentify(bool on) {
  iIdentify = on ? 1 : 0;
  if (on) {
    // Every lamp of the set goes out first, with one request to each discovery host for all the
    // disks it reaches (this disk's among them).
    std::vector<Host*> order;
    std::map<Host*, ResourceRefColl> byHost;
    for (Network* net : iNetImage->networks()) {
      for (PhysicalDisk* disk : net->physicalDisks()) {
        Host* host = disk->discoverHost();
        if (byHost.find(host) == byHost.end()) order.push_back(host);
        byHost[host].push_back(&disk->resourceId());
      }
    }
    for (Host* host : order) {
      try {
        host->agentAccess().setIdentify(byHost[host], false);
      } catch (const IAccessError&) {
        // A host that cannot put its lamps out does not keep this disk's lamp from going on.
      }
    }
  }
  switchIdentify(*this, on);
}

std::string PhysicalDisk::runDiagnostics() {
  std::unique_ptr<ResourceAttrs> reply =
      discoverHost()->agentAccess().runStandardDiagnostics(iResourceId);
  if (!reply) return std::string();
  const std::string value = reply->attributes().elementWithKey("RDE_StdDiagnostic").valueString();
  if (value != "0x0") {
    eventLog::instance().add(LoggedEvent(110, displayName() + resourceText(12102) + value,
                                         iResourceId.asString(), this));
  }
  return value;
}

void PhysicalDisk::setLocationString(const std::string& text) {
  Network* net = network();
  if (net && net->isPlanned()) {
    iLocationString = text;
    return;
  }
  sendLocationString(*this, aliasHosts(), text, iLocationString);
}

void LogicalDisk::setIdentify(bool on) {
  iIdentify = on ? 1 : 0;
  std::vector<PhysicalDisk*> switched;
  bool failed = false;
  std::string failure;
  for (PhysicalDisk* member : iPhysicalDisks) {
    try {
      member->discoverHost()->agentAccess().setIdentify(ResourceRefColl{&member->resourceId()}, on);
    } catch (const IException& e) {
      failed = true;
      failure = e.text();
      if (on) break;
      continue;  // switching off: every other member is still asked
    }
    if (on) switched.push_back(member);
  }
  if (!failed) return;
  if (on) {
    // The lamps that went on go out again, so the array does not show half lit.
    for (PhysicalDisk* member : switched) {
      try {
        member->discoverHost()->agentAccess().setIdentify(ResourceRefColl{&member->resourceId()},
                                                          false);
      } catch (const IException&) {
      }
    }
    iIdentify = 0;
  }
  throw IAccessError(failure);
}

}  // namespace kovra
